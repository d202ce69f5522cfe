#include "CliCommand.h"

#include "app/CUserInterface.h"
#include "BrivaneVersion.h"

#include <QCoreApplication>

#include <algorithm>

QList<CliCommand>& cliCommands()
{
    static QList<CliCommand> commands;
    return commands;
}

namespace {

void printUsage(QTextStream& out)
{
    out << "Usage: brivane-cli COMMAND [ARGUMENTS]\n"
           "Configures Tarnvik IV controllers without windows.\n\n"
           "Commands:\n";
    QList<CliCommand> commands = cliCommands();
    std::sort(commands.begin(), commands.end(), [](const CliCommand& a, const CliCommand& b) { return a.name < b.name; });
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
    // No windows here: every message goes to standard output and is answered 1.
    setSilentMode(true);

    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("help")) {
        printUsage(out);
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == QLatin1String("--version")) {
        out << BRIVANE_VERSION_STRING << "\n";
        return 0;
    }
    for (const CliCommand& c : cliCommands()) {
        if (c.name == args.first()) {
            const int rc = c.run(args.mid(1), out);
            out.flush();
            return rc;
        }
    }
    out << "brivane-cli: unknown command \"" << args.first() << "\" (try --help)\n";
    return 2;
}
