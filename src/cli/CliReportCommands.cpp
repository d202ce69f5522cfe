// report: report definitions (.tk4rep, previous-generation .RPX) and the
// controller's report files compiled from them.
#include "cli/CliCommand.h"
#include "core/model/CMetadata.h"
#include "core/report/CLegacyReferences.h"
#include "core/report/CReport.h"
#include "core/report/CReportCatalogue.h"
#include "core/report/ReportDeviceFile.h"
#include "core/report/ReportOffsets.h"
#include "core/session/CCoreSession.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// One text serves the usage errors of every report subcommand, and its last line gives the numbers
// that --choice accepts.
const char* const kUsage = "usage: brivane-cli report new -o OUT.tk4rep [--title TEXT] [--force]\n"
                           "       brivane-cli report dump FILE [--json]\n"
                           "       brivane-cli report compile FILE.tk4rep --choice N -o OUT.CFG\n"
                           "       brivane-cli report read IN.CFG --choice N -o OUT.tk4rep\n"
                           "       brivane-cli report import OLD.RPX -o OUT.tk4rep\n"
                           "N is the report: 0 batch detail 1, 1 transaction 1, 2 batch detail 2, 3 transaction 2, "
                           "4 prove.\n";

// Exit code 2 marks a usage error, as in the other commands; runtime failures return 1.
int usage()
{
    cliErr() << kUsage;
    return 2;
}

// Options of the form "--name VALUE" taken out of args; false when one lacks its value.
bool takeOption(QStringList& args, const QString& name, QString& value)
{
    // Only the first occurrence is taken. An absent option still returns true, with value
    // unchanged, so callers test whether the value is empty. For example, ["a","-o","x"] gives
    // value "x" and leaves ["a"].
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return true;
    // A name that is the last argument has no value, which is a usage error.
    if (at + 1 >= args.size())
        return false;
    value = args.at(at + 1);
    args.remove(at, 2);
    return true;
}

// An absent --choice leaves the text empty and fails. The choice must be a number from 0 to
// kChoiceCount - 1; anything else, such as "--choice x", returns false.
bool takeChoice(QStringList& args, int& choice)
{
    QString text;
    if (!takeOption(args, QStringLiteral("--choice"), text) || text.isEmpty())
        return false;
    bool ok = false;
    choice = text.toInt(&ok);
    return ok && choice >= 0 && choice < ReportDeviceFile::kChoiceCount;
}

// The metadata and the catalogue the registers are resolved in.
struct Session {
    // ok becomes true only once the core has started and the catalogue has been built. Every
    // command that resolves registers creates a Session first and stops with 1 when ok is false.
    CCoreSession core;
    bool ok = false;
    Session()
    {
        if (!core.start())
            return;
        QString problem;
        // registerJson looks codes up with CReportCatalogue::find, which is why the catalogue is
        // built from the default database here.
        if (!CReportCatalogue::instance().build(*core.defaultDb(), &problem)) {
            cliErr() << "Unable to build the report catalogue: " << problem << "\n";
            return;
        }
        ok = true;
    }
};

bool save(CReport& report, const QString& path)
{
    QString error;
    if (!report.save(path, &error)) {
        cliErr() << "Unable to save " << path << ": " << error << "\n";
        return false;
    }
    return true;
}

bool loadReport(CReport& report, const QString& path)
{
    QString error;
    if (!report.load(path, &error)) {
        cliErr() << "Unable to load " << path << ": " << error << "\n";
        return false;
    }
    return true;
}

// The base name keeps everything before the last dot, so "out/Daily.run.tk4rep" gives "Daily.run",
// cut to kMaxTitleLength characters.
QString titleOf(const QString& path) { return QFileInfo(path).completeBaseName().left(CReport::kMaxTitleLength); }

QJsonObject registerJson(uint32_t code)
{
    QJsonObject r;
    // The code is printed as eight hex digits: 0x1234 becomes "0x00001234".
    r[QStringLiteral("code")] = QStringLiteral("0x%1").arg(code, 8, 16, QLatin1Char('0'));
    const CReportColumn* c = CReportCatalogue::instance().find(code);
    if (!c) {
        r[QStringLiteral("resolved")] = false;
        return r;
    }
    r[QStringLiteral("resolved")] = true;
    r[QStringLiteral("table")] = c->tableName;
    r[QStringLiteral("column")] = c->columnName;
    r[QStringLiteral("description")] = c->description;
    r[QStringLiteral("data_type")] = c->dataType;
    // In batch_product_data the code carries two offsets: bits 4 to 11 are the batch and bits 0 to
    // 3 the product. For example, a code ending in 0x5A3 gives batch 0x5A (90) and product 3.
    // Codes of other tables go through offsetsOf.
    if (c->tableName == QLatin1String("batch_product_data")) {
        r[QStringLiteral("batch_offset")] = int((code >> 4) & 0xFF);
        r[QStringLiteral("product_offset")] = int(code & 0xF);
    } else {
        r[QStringLiteral("offset")] = CReportCatalogue::offsetsOf(code);
    }
    return r;
}

QString registerText(const QJsonObject& r)
{
    // A register missing from the catalogue prints only its code and the note, because the other
    // keys were never set.
    if (!r[QStringLiteral("resolved")].toBool())
        return r[QStringLiteral("code")].toString() + QStringLiteral(" (not in the catalogue)");
    // The key "offset" is present only for registers outside batch_product_data, and that decides
    // which form is printed.
    QString offsets = r.contains(QStringLiteral("offset"))
        ? QStringLiteral("offset %1").arg(r[QStringLiteral("offset")].toInt())
        : QStringLiteral("batch %1 product %2")
              .arg(r[QStringLiteral("batch_offset")].toInt())
              .arg(r[QStringLiteral("product_offset")].toInt());
    return QStringLiteral("%1 %2.%3 %4 \"%5\"")
        .arg(r[QStringLiteral("code")].toString(), r[QStringLiteral("table")].toString(),
            r[QStringLiteral("column")].toString(), offsets, cliPrintable(r[QStringLiteral("description")].toString()));
}

// Creates an empty report definition. With no --title, the title comes from the output file name.
int cmdNew(QStringList args, QTextStream& out)
{
    QString path;
    QString title;
    // removeAll lets --force stand anywhere and be repeated. It is removed before the leftover
    // check, so it does not count as an extra argument.
    const bool force = args.removeAll(QStringLiteral("--force")) > 0;
    // Both options are taken first; any argument left over afterwards is a usage error.
    if (!takeOption(args, QStringLiteral("-o"), path) || !takeOption(args, QStringLiteral("--title"), title)
        || path.isEmpty() || !args.isEmpty())
        return usage();
    // An existing file without --force is refused with 1, not the usage code, because the
    // arguments themselves were valid.
    if (QFileInfo::exists(path) && !force) {
        cliErr() << path << " already exists (use --force to replace it).\n";
        return 1;
    }
    if (title.size() > CReport::kMaxTitleLength) {
        cliErr() << "The title has more than " << CReport::kMaxTitleLength << " characters.\n";
        return 1;
    }
    CReport report;
    // Running with "-o out/Daily.tk4rep" and no title gives the title "Daily".
    report.reset(title.isEmpty() ? titleOf(path) : title);
    if (!save(report, path))
        return 1;
    out << "Created " << path << "\n";
    return 0;
}

// Every item and the page settings are first collected into one JSON object. That object is
// printed as it is with --json, and is otherwise the source for the text listing, so the two forms
// cannot drift apart.
int cmdDump(QStringList args, QTextStream& out)
{
    const bool json = args.removeAll(QStringLiteral("--json")) > 0;
    if (args.size() != 1)
        return usage();
    Session s;
    if (!s.ok)
        return 1;
    CLegacyReferences::instance().ensureLoaded();
    CReport report;
    if (!loadReport(report, args.first()))
        return 1;

    QJsonArray items;
    for (const auto& item : report.items()) {
        QJsonObject o;
        // Lines and columns are stored from 0 and shown from 1.
        o[QStringLiteral("line")] = item->line + 1;
        o[QStringLiteral("column")] = item->column + 1;
        o[QStringLiteral("width")] = item->width;
        o[QStringLiteral("type")] = item->type;
        o[QStringLiteral("type_text")] = CacheItem::typeText(item->type);
        o[QStringLiteral("text")] = item->text;
        o[QStringLiteral("format")] = item->format;
        // Registers are written only for data items, and a reference register only when it is
        // non-zero. The text listing relies on these keys being absent.
        if (item->isData()) {
            o[QStringLiteral("data_register")] = registerJson(item->dataRegister);
            if (item->refRegister)
                o[QStringLiteral("reference_register")] = registerJson(item->refRegister);
            o[QStringLiteral("use_reference_as_offset")] = item->useRefAsOffset != 0;
        }
        o[QStringLiteral("restriction")] = item->restriction;
        // value() gives an empty string for a restriction outside the list of texts.
        o[QStringLiteral("restriction_text")] = ReportOffsets::restrictionTexts().value(item->restriction);
        items.append(o);
    }
    QJsonObject head;
    head[QStringLiteral("file")] = args.first();
    head[QStringLiteral("title")] = report.title;
    head[QStringLiteral("columns_per_page")] = report.columnsPerPage;
    head[QStringLiteral("lines_per_page")] = report.linesPerPage;
    head[QStringLiteral("pages")] = report.pages;
    head[QStringLiteral("total_columns")] = report.totalColumns();
    head[QStringLiteral("total_lines")] = report.totalLines();
    head[QStringLiteral("form_feed")] = report.formFeed != 0;
    // A character set outside the list of names likewise yields an empty name.
    head[QStringLiteral("character_set")] = CReport::charSetNames().value(report.charSet);
    head[QStringLiteral("items")] = items;
    if (json) {
        out << QJsonDocument(head).toJson(QJsonDocument::Indented);
        return 0;
    }
    out << "Title: " << cliPrintable(report.title) << "\n"
        << "Page: " << report.columnsPerPage << " columns x " << report.linesPerPage << " lines, " << report.pages
        << (report.pages == 1 ? " page" : " pages") << "\n"
        << "End with form feed: " << (report.formFeed ? "yes" : "no") << "\n"
        << "Character set: " << head[QStringLiteral("character_set")].toString() << "\n"
        << "Items: " << report.itemCount() << "\n";
    // std::as_const keeps the range loop from detaching the shared QJsonArray.
    for (const auto& v : std::as_const(items)) {
        const QJsonObject o = v.toObject();
        out << QStringLiteral("  Line %1 Col %2  ")
                   .arg(o[QStringLiteral("line")].toInt(), 3, 10, QLatin1Char('0'))
                   .arg(o[QStringLiteral("column")].toInt(), 3, 10, QLatin1Char('0'))
            << o[QStringLiteral("type_text")].toString() << "  \"" << cliPrintable(o[QStringLiteral("text")].toString())
            << "\"";
        if (!o[QStringLiteral("format")].toString().isEmpty())
            out << "  format \"" << cliPrintable(o[QStringLiteral("format")].toString()) << "\"";
        out << "\n";
        if (o.contains(QStringLiteral("data_register")))
            out << "      data: " << registerText(o[QStringLiteral("data_register")].toObject()) << "\n";
        if (o.contains(QStringLiteral("reference_register")))
            out << "      reference: " << registerText(o[QStringLiteral("reference_register")].toObject())
                << (o[QStringLiteral("use_reference_as_offset")].toBool() ? " (its value is the offset)" : "") << "\n";
        // Restriction 0 means none, so it prints no line.
        if (o[QStringLiteral("restriction")].toInt() != 0)
            out << "      " << o[QStringLiteral("restriction_text")].toString() << "\n";
    }
    return 0;
}

// choice is checked and required, but the compile call does not receive it; it only names the
// report and its file name in the summary.
int cmdCompile(QStringList args, QTextStream& out)
{
    QString path;
    int choice = -1;
    if (!args.contains(QStringLiteral("--choice")) || !takeChoice(args, choice)
        || !takeOption(args, QStringLiteral("-o"), path) || path.isEmpty() || args.size() != 1)
        return usage();
    Session s;
    if (!s.ok)
        return 1;
    CReport report;
    if (!loadReport(report, args.first()))
        return 1;
    const ReportDeviceFile::CompileResult result = ReportDeviceFile::compile(report);
    // A compile error stops before anything is written. Corrupt items, by contrast, are only
    // reported, and the file is still written.
    if (!result.error.isEmpty()) {
        cliErr() << result.error << "\n";
        return 1;
    }
    for (const QString& text : result.corruptItems)
        cliErr() << ReportDeviceFile::corruptItemMessage(text) << "\n";
    QString error;
    if (!ReportDeviceFile::writeFile(path, result.bytes, &error)) {
        cliErr() << "Unable to create output file. " << error << "\n";
        return 1;
    }
    out << "Compiled " << ReportDeviceFile::choiceText(choice) << " (" << ReportDeviceFile::fileName(choice) << ") to "
        << path << ", " << result.bytes.size() << " bytes\n";
    // The file exists, but corrupt items still give exit code 1 so scripts notice them.
    return result.corruptItems.isEmpty() ? 0 : 1;
}

int cmdRead(QStringList args, QTextStream& out)
{
    QString path;
    int choice = -1;
    if (!args.contains(QStringLiteral("--choice")) || !takeChoice(args, choice)
        || !takeOption(args, QStringLiteral("-o"), path) || path.isEmpty() || args.size() != 1)
        return usage();
    Session s;
    if (!s.ok)
        return 1;
    QFile in(args.first());
    if (!in.open(QIODevice::ReadOnly)) {
        cliErr() << "Unable to read " << args.first() << ": " << in.errorString() << "\n";
        return 1;
    }
    // One byte past the maximum is read, so an input over the limit reaches read() longer than
    // kMaxFileSize instead of cut to exactly that size.
    const QByteArray bytes = in.read(ReportDeviceFile::kMaxFileSize + 1);
    CReport report;
    // The report starts reset with a title taken from the output file name before the bytes are
    // read into it.
    report.reset(titleOf(path));
    QString error;
    if (!ReportDeviceFile::read(bytes, report, &error)) {
        cliErr() << "Unable to load file: " << args.first() << ". " << error << "\n";
        return 1;
    }
    if (!save(report, path))
        return 1;
    out << "Read " << ReportDeviceFile::choiceText(choice) << ": " << report.itemCount() << " items to " << path
        << "\n";
    return 0;
}

// Converts an old definition by loading it through CReport::load and saving it to the -o path.
// Unlike dump, this fails with the loader's message when the legacy references cannot be loaded.
int cmdImport(QStringList args, QTextStream& out)
{
    QString path;
    if (!takeOption(args, QStringLiteral("-o"), path) || path.isEmpty() || args.size() != 1)
        return usage();
    Session s;
    if (!s.ok)
        return 1;
    QString error;
    if (!CLegacyReferences::instance().ensureLoaded(&error)) {
        cliErr() << error << "\n";
        return 1;
    }
    CReport report;
    if (!loadReport(report, args.first()))
        return 1;
    if (!save(report, path))
        return 1;
    out << "Imported " << args.first() << ": " << report.itemCount() << " items to " << path << "\n";
    return 0;
}

// Dispatches on the first word. The subcommands take their argument list by value because they
// remove options from it. An unknown or missing word prints the usage with code 2.
int report(const QStringList& args, QTextStream& out)
{
    if (args.isEmpty())
        return usage();
    const QString sub = args.first();
    const QStringList rest = args.mid(1);
    if (sub == QLatin1String("new"))
        return cmdNew(rest, out);
    if (sub == QLatin1String("dump"))
        return cmdDump(rest, out);
    if (sub == QLatin1String("compile"))
        return cmdCompile(rest, out);
    if (sub == QLatin1String("read"))
        return cmdRead(rest, out);
    if (sub == QLatin1String("import"))
        return cmdImport(rest, out);
    return usage();
}

// This registers the report command and its five subcommands with the CLI.
CliRegistrar reportCmd({ QStringLiteral("report"), QStringLiteral("report new|dump|compile|read|import ..."),
    QStringLiteral("report definitions: create, list, compile for the controller, read back, import .RPX"), report });

} // namespace
