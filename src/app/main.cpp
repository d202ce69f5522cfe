#include "app/CAppStartup.h"
#include "app/CQtUserInterface.h"
#include "BrivaneVersion.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", BRIVANE_VERSION_STRING);
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Veltrane"));
    QApplication::setApplicationName(QStringLiteral("Brivane"));
    QApplication::setApplicationVersion(QStringLiteral(BRIVANE_VERSION_STRING));

    CQtUserInterface ui;
    CUserInterface::install(&ui);

    CAppStartup startup(app.arguments().mid(1));
    if (!startup.run())
        return 1;

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Brivane for Tarnvik"));
    frame.resize(1100, 720);
    ui.setParentWidget(&frame);
    frame.show();
    if (startup.requests().close)
        return 0;
    return app.exec();
}
