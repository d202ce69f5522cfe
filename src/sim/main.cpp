/*
 * Runs the simulator from the command line. --version and --help are answered before any other
 * parsing; otherwise the arguments become SimOptions, a SimServer is started, its ports are
 * printed, and the Qt event loop runs until SIGTERM or SIGINT ends it. The exit code is 0 for
 * version or help, 2 for bad arguments (followed by the help text) and 1 when the server cannot
 * start.
 */
#include "core/app/BrivaneVersion.h"
#include "sim/SimOptions.h"
#include "sim/SimServer.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The two ends of a local socket pair. The signal handler writes to end 1, and the event loop
// watches end 0.
int g_signalPipe[2] = { -1, -1 };

// Only writes one byte, because write is allowed inside a signal handler while calling into Qt is
// not. The byte's value does not matter.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// Ends the event loop on SIGTERM and SIGINT, so that the pseudo-terminal link is removed.
void quitOnSignals(QCoreApplication& app)
{
    // If the socket pair cannot be made, no handlers are installed and the signals keep their
    // default effect.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QLatin1String("--version"))) {
        out << BRIVANE_VERSION_STRING << "\n";
        return 0;
    }
    if (args.contains(QLatin1String("--help"))) {
        out << SimOptions::helpText();
        return 0;
    }
    SimOptions options;
    QString error;
    if (!SimOptions::parse(args, options, error)) {
        err << "brivane-sim: " << error << "\n" << SimOptions::helpText();
        return 2;
    }
    SimServer server(options);
    if (!server.start(error)) {
        err << "brivane-sim: " << error << "\n";
        return 1;
    }
    // Installed only after the server has started, so a failed start still exits through the
    // normal error path.
    quitOnSignals(app);
    out << "brivane-sim: listening on 127.0.0.1:" << server.tcpPort() << "\n";
    out << "brivane-sim: FTP on 127.0.0.1:" << server.ftpPort() << "\n";
    if (!options.ptyLink.isEmpty())
        out << "brivane-sim: serial line " << server.ptySlave() << " at " << options.ptyLink << "\n";
    out << "brivane-sim: ready\n";
    out.flush();
    return app.exec();
}
