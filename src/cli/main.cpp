#include "app/CUserInterface.h"
#include "BrivaneVersion.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

void printUsage(QTextStream& out)
{
    out << "Usage: brivane-cli COMMAND [ARGUMENTS]\n"
           "Configures Tarnvik IV controllers without windows.\n\n"
           "Commands:\n"
           "  --version       print the program version\n"
           "  --help          print this text\n";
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
    out << "brivane-cli: unknown command \"" << args.first() << "\" (try --help)\n";
    return 2;
}
