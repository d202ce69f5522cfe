/*
 * Starts the desktop program. It answers --version and --help on the console before any
 * QApplication exists, so neither needs a display. It then names the application, installs the Qt
 * user interface and runs the event loop between CBrivaneApp's initInstance and exitInstance. The
 * exit code is the loop's when that is non-zero, else the one exitInstance returns.
 */
#include "core/app/BrivaneVersion.h"
#include "core/app/CCommandLine.h"
#include "ui/app/CBrivaneApp.h"
#include "ui/app/CQtUserInterface.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        // --version anywhere among the arguments wins at once, even after other options.
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", BRIVANE_VERSION_STRING);
            return 0;
        }
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    // Before any window: --help works without a display.
    if (CCommandLine::asksForHelp(arguments)) {
        const QByteArray text = CCommandLine::usage().toLocal8Bit();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Veltrane"));
    QApplication::setApplicationName(QStringLiteral("Brivane"));
    QApplication::setApplicationVersion(QStringLiteral(BRIVANE_VERSION_STRING));

    CQtUserInterface ui;
    CUserInterface::install(&ui);

    // The arguments come from the application, not from argv, and the program name is dropped.
    CBrivaneApp brivane(app.arguments().mid(1));
    if (!brivane.initInstance()) {
        brivane.exitInstance();
        return 1;
    }
    const int loop = app.exec();
    const int status = brivane.exitInstance();
    // The interface pointer is uninstalled before ui goes out of scope.
    CUserInterface::install(nullptr);
    return loop != 0 ? loop : status;
}
