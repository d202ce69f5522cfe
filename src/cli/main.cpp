/*
 * Entry point of the command-line tool, plus the helpers its commands share. Commands add
 * themselves to one list at static initialisation. main installs a user interface that answers
 * every question without waiting, handles help and version itself, and passes the remaining
 * arguments to the command whose name matches the first. Error text goes to one shared
 * standard-error stream. Texts can be escaped so that control characters stay visible.
 */
#include "cli/CliCommand.h"
#include "core/app/BrivaneVersion.h"
#include "core/app/CAppSettings.h"
#include "core/app/CDataFolder.h"
#include "core/app/CUserInterface.h"
#include "core/legacy/CT3xImport.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

// A function-local static, so registrars in other files can append to it during static
// initialisation in whatever order they run.
QList<CliCommand>& cliCommands()
{
    static QList<CliCommand> commands;
    return commands;
}

bool cliUseDataFolder()
{
    // Reloads the stored settings into the active copy before the data folder is located.
    CAppSettings::active() = CAppSettings::load();
    const CDataFolder::Result found = CDataFolder::locateForThisMachine();
    if (!found.ok) {
        cliErr() << found.error << "\n";
        return false;
    }
    CDataFolder::setCurrent(found.folder);
    return true;
}

QTextStream& cliErr()
{
    static QTextStream err(stderr);
    return err;
}

// Line ends become \r and \n. Other control characters except tab, DEL, and 0x80..0x9F become \x
// followed by two lowercase hex digits, so ESC gives "\x1b".
QString cliEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u == u'\n')
            out += QLatin1String("\\n");
        else if ((u < 0x20 && u != u'\t') || u == 0x7F || (u >= 0x80 && u < 0xA0))
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString cliPrintable(const QString& text)
{
    // Checked once per process. Escaping only on a terminal leaves piped output unchanged.
    static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    return terminal ? cliEscaped(text) : text;
}

namespace {

// Without windows every message goes to standard error with a plain line end, and
// every question is answered 1 (OK, which is no Yes), so a script never waits.
class CCliUserInterface : public CSilentUserInterface {
public:
    int message(const QString& text, const QString&, MsgButtons, MsgIcon) override
    {
        QTextStream& err = cliErr();
        err << text << "\n";
        err.flush();
        // Returned whatever buttons were asked for.
        return IDOK;
    }
};

void printUsage(QTextStream& out)
{
    out << "Usage: brivane-cli COMMAND [ARGUMENTS]\n"
           "Configures Tarnvik IV controllers without windows.\n\n"
           "Commands:\n";
    // A copy is sorted by name, so the registry order is left untouched.
    QList<CliCommand> commands = cliCommands();
    std::sort(
        commands.begin(), commands.end(), [](const CliCommand& a, const CliCommand& b) { return a.name < b.name; });
    for (const CliCommand& c : commands)
        out << "  " << c.usage.leftJustified(52) << " " << c.summary << "\n";
    out << "  " << QStringLiteral("--version").leftJustified(52) << " print the program version\n";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Veltrane"));
    QCoreApplication::setApplicationName(QStringLiteral("Brivane"));
    static CCliUserInterface ui;
    CUserInterface::install(&ui);
    // Every command that opens a configuration also takes a previous-generation file.
    CT3xImport::install();

    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("help")) {
        // Asked for, the usage is the result; without a command it is an error.
        printUsage(args.isEmpty() ? cliErr() : out);
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == QLatin1String("--version")) {
        out << BRIVANE_VERSION_STRING << "\n";
        return 0;
    }
    for (const CliCommand& c : cliCommands()) {
        if (c.name == args.first()) {
            const int rc = c.run(args.mid(1), out);
            // Both streams buffer their text, so they are flushed before the exit code is
            // returned.
            out.flush();
            cliErr().flush();
            return rc;
        }
    }
    cliErr() << "brivane-cli: unknown command \"" << args.first() << "\" (try --help)\n";
    return 2;
}
