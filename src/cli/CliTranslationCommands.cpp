// translation: new, dump, import and set on translation files.
#include "cli/CliCommand.h"
#include "core/app/CAppSettings.h"
#include "core/app/CDataFolder.h"
#include "core/app/CUserInterface.h"
#include "core/translation/CTranslation.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

// Printed to standard error by usage(), which every argument error returns, with exit code 2.
const char* const kUsage = "usage: brivane-cli translation new -o OUT.tk4lang [--force]\n"
                           "       brivane-cli translation dump FILE [--json]\n"
                           "       brivane-cli translation import FILE.LGX -o OUT.tk4lang [--force]\n"
                           "       brivane-cli translation set FILE.tk4lang ID TEXT\n";

int usage()
{
    cliErr() << kUsage;
    return 2;
}

// Opens a translation; a file of an older revision is migrated and its new self opened.
std::unique_ptr<CTranslation> openTranslation(const QString& path)
{
    // If opening fails but the document names a migrated path, a fresh CTranslation opens that
    // file instead. Null means neither could be opened.
    auto doc = std::make_unique<CTranslation>();
    if (doc->openDocument(path))
        return doc;
    if (!doc->migratedPath().isEmpty()) {
        auto migrated = std::make_unique<CTranslation>();
        if (migrated->openDocument(doc->migratedPath()))
            return migrated;
    }
    return nullptr;
}

// Takes "-o FILE" and "--force" out of args.
bool takeOutput(QStringList& args, QString& output, bool& force)
{
    // Every "--force" is removed, whether or not "-o" follows. False means there is no "-o" with a
    // value after it. An existing output without --force prints a message and returns true with
    // output cleared, so callers exit with 1 rather than with a usage error.
    force = args.removeAll(QStringLiteral("--force")) > 0;
    const qsizetype at = args.indexOf(QStringLiteral("-o"));
    if (at < 0 || at + 1 >= args.size())
        return false;
    output = args.at(at + 1);
    args.remove(at, 2);
    if (QFileInfo::exists(output) && !force) {
        cliErr() << "brivane-cli: " << output << " already exists; give --force to replace it\n";
        output.clear();
    }
    return true;
}

int cmdNew(QStringList args, QTextStream& out)
{
    QString output;
    bool force = false;
    // Nothing besides -o and --force may be given.
    if (!takeOutput(args, output, force) || !args.isEmpty())
        return usage();
    if (output.isEmpty())
        return 1;
    // Loads the stored settings and the data folder before the document is built.
    if (!cliUseDataFolder())
        return 1;
    CTranslation doc;
    if (!doc.newDocument() || !doc.saveDocument(output))
        return 1;
    out << "Created " << output << " with " << doc.count() << " literals\n";
    return 0;
}

int cmdDump(QStringList args, QTextStream& out)
{
    // --json may stand anywhere; what remains must be the one path.
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    if (args.size() != 1)
        return usage();
    if (!cliUseDataFolder())
        return 1;
    auto doc = openTranslation(args.at(0));
    if (!doc)
        return 1;
    // One indented JSON array, holding an object with id, original and translation for each
    // literal.
    if (json) {
        QJsonArray list;
        for (const CTranslation::Literal& l : doc->literals())
            list.append(QJsonObject {
                { QStringLiteral("id"), l.id },
                { QStringLiteral("original"), l.original },
                { QStringLiteral("translation"), l.translation },
            });
        out << QJsonDocument(list).toJson(QJsonDocument::Indented);
        return 0;
    }
    // One literal a line; texts with tabs or line ends are shown escaped so that
    // every line stays one literal.
    for (const CTranslation::Literal& l : doc->literals())
        out << l.id << '\t' << cliEscaped(l.original) << '\t' << cliEscaped(l.translation) << '\n';
    return 0;
}

int cmdImport(QStringList args, QTextStream& out)
{
    QString output;
    bool force = false;
    // Exactly one input must remain besides -o and its value.
    if (!takeOutput(args, output, force) || args.size() != 1)
        return usage();
    if (output.isEmpty())
        return 1;
    const QString input = args.at(0);
    // The input type is checked before the data folder is looked up, so a wrong file gives exit 2
    // without loading the settings.
    if (!CTranslation::isLgxPath(input)) {
        cliErr() << "brivane-cli: " << input << " is not a .LGX file\n";
        return 2;
    }
    if (!cliUseDataFolder())
        return 1;
    CTranslation doc;
    if (!doc.openDocument(input) || !doc.saveDocument(output))
        return 1;
    // The counts come from the import that openDocument carried out.
    const CTranslation::ImportCounts& c = doc.lastImport();
    out << "matched " << c.matched << "\n"
        << "empty " << c.empty << "\n"
        << "missing " << c.missing << "\n"
        << "mismatched " << c.mismatched << "\n";
    return 0;
}

int cmdSet(const QStringList& args, QTextStream& out)
{
    if (args.size() != 3)
        return usage();
    bool ok = false;
    // The ID is checked before the file, so a non-numeric ID is a usage error (2) even when the
    // file does not exist.
    const int id = args.at(1).toInt(&ok);
    if (!ok) {
        cliErr() << "brivane-cli: ID must be a literal number\n";
        return 2;
    }
    const QString path = args.at(0);
    if (CTranslation::isLgxPath(path)) {
        cliErr() << "brivane-cli: " << path << " is a .LGX file; import it first\n";
        return 2;
    }
    if (!cliUseDataFolder())
        return 1;
    auto doc = openTranslation(path);
    if (!doc)
        return 1;
    // The ID is looked up as a literal number, and the index found is used for the change and the
    // echo.
    const int index = doc->indexOfId(id);
    if (index < 0) {
        cliErr() << "brivane-cli: " << path << " has no literal " << id << "\n";
        return 1;
    }
    doc->setTranslation(index, args.at(2));
    // Saving writes the file the translation was opened from (the migrated one included).
    if (!doc->saveDocument(path))
        return 1;
    // Echoes the change: the literal's original and the new text, escaped as in dump.
    out << id << '\t' << cliEscaped(doc->literals()[size_t(index)].original) << '\t' << cliEscaped(args.at(2)) << '\n';
    return 0;
}

// Dispatches on the first argument; no argument, or an unknown subcommand, prints the usage and
// returns 2.
int translation(const QStringList& args, QTextStream& out)
{
    if (args.isEmpty())
        return usage();
    const QString sub = args.first();
    const QStringList rest = args.mid(1);
    if (sub == QLatin1String("new"))
        return cmdNew(rest, out);
    if (sub == QLatin1String("dump"))
        return cmdDump(rest, out);
    if (sub == QLatin1String("import"))
        return cmdImport(rest, out);
    if (sub == QLatin1String("set"))
        return cmdSet(rest, out);
    return usage();
}

CliRegistrar r1({ QStringLiteral("translation"), QStringLiteral("translation new|dump|import|set ..."),
    QStringLiteral("create, list, import (.LGX) and edit translation files"), translation });

} // namespace
