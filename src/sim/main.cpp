#include "BrivaneVersion.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QLatin1String("--version"))) {
        out << BRIVANE_VERSION_STRING << "\n";
        return 0;
    }
    out << "Usage: brivane-sim [--version] [--help]\n"
           "A Tarnvik IV controller simulator for tests, demonstrations and training.\n";
    return args.contains(QLatin1String("--help")) ? 0 : 2;
}
