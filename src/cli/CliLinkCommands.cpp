/*
 * Implements the send command, which passes host-protocol commands straight to one controller and
 * prints each answer. parseSendOptions fills a SendOptions from the leading "--" options. It hands
 * --ip, --port, --protocol and --address to the shared parseLinkValue and handles --com itself.
 * runSend then gets a TarnProtocol from one of two places: a serial port held by the
 * CSerialPortTable singleton, or a TCP MiniProtocol or TerminalProtocol that runSend owns. It
 * exchanges the commands in order on that one protocol, and once a protocol has been picked, every
 * exit clears the port table.
 */
#include "cli/CliCommand.h"
#include "cli/CliLinkOptions.h"
#include "core/app/CAppSettings.h"
#include "core/link/CSerialPortTable.h"
#include "core/link/HostFraming.h"
#include "core/link/MiniProtocol.h"
#include "core/link/SerialProtocolFactory.h"
#include "core/link/TerminalProtocol.h"

#include <QHostAddress>

namespace {

// com 0 means no serial port was asked for, which parseSendOptions uses to require exactly one of
// --ip and --com; port gets its default from the settings when parsing starts.
struct SendOptions {
    QString ip;
    int com = 0;
    int port = 0;
    bool mini = true;
    int address = 1;
    QStringList commands;
};

// False with the reason in error.
bool parseSendOptions(const QStringList& args, SendOptions& o, QString& error)
{
    // The saved host port is the default and must be in place before the loop, because
    // parseLinkValue writes --port straight into o.port.
    o.port = CAppSettings::load().hostPort;
    int i = 0;
    for (; i < args.size() && args.at(i).startsWith(QLatin1String("--")); ++i) {
        const QString& a = args.at(i);
        // Every option takes a value, so a trailing option with nothing after it is an error, not
        // a flag.
        if (i + 1 >= args.size()) {
            error = QStringLiteral("%1 needs a value").arg(a);
            return false;
        }
        const QString v = args.at(++i);
        // LinkTarget holds references, so a Taken result has already written into o's own fields.
        LinkTarget target { o.ip, o.port, o.mini, o.address };
        const LinkValue taken = parseLinkValue(a, v, target, error);
        if (taken == LinkValue::Bad)
            return false;
        // NotLink falls through to the options that only send knows, which here is --com alone.
        if (taken == LinkValue::Taken)
            continue;
        if (a == QLatin1String("--com")) {
            if (!parseNumber(v, 1, 256, o.com)) {
                error = QStringLiteral("--com: \"%1\" is not a port number from 1 to 256").arg(v);
                return false;
            }
        } else {
            error = QStringLiteral("unknown option \"%1\"").arg(a);
            return false;
        }
    }
    o.commands = args.mid(i);
    // This is true both when neither --ip nor --com is given (true == true) and when both are
    // given (false == false).
    if (o.ip.isEmpty() == (o.com == 0)) {
        error = QStringLiteral("give either --ip or --com");
        return false;
    }
    if (o.commands.isEmpty()) {
        error = QStringLiteral("no command to send");
        return false;
    }
    return true;
}

int runSend(const QStringList& args, QTextStream& out)
{
    SendOptions o;
    QString error;
    if (!parseSendOptions(args, o, error)) {
        cliErr() << "brivane-cli send: " << error << "\n";
        return 2;
    }
    // owned is set only on the TCP path; a serial protocol belongs to the port table and is not
    // deleted here.
    std::unique_ptr<TarnProtocol> owned;
    TarnProtocol* protocol = nullptr;
    if (o.com > 0) {
        SerialProtocolFactory::install();
        // The table reports a port that will not open.
        if (!CSerialPortTable::instance().acquire(o.com, o.mini)) {
            cliErr() << ComStream::statusText(ComStream::CannotOpen) << "\n";
            return 1;
        }
        // A table protocol that is not a TarnProtocol comes back as null from the cast and is
        // caught by the next check.
        protocol = dynamic_cast<TarnProtocol*>(CSerialPortTable::instance().protocol(o.com));
    } else {
        if (o.mini)
            owned = std::make_unique<MiniProtocol>(o.ip, o.port);
        else
            owned = std::make_unique<TerminalProtocol>(o.ip, o.port);
        protocol = owned.get();
    }
    // This one check covers a failed cast and a TCP protocol that did not open.
    if (!protocol || !protocol->isOpen()) {
        cliErr() << ComStream::statusText(ComStream::CannotOpen) << "\n";
        CSerialPortTable::instance().clear();
        return 1;
    }
    // The address is set once and applies to every command that follows.
    protocol->setAddress(o.address);
    int rc = 0;
    for (const QString& command : o.commands) {
        QByteArray answer;
        // Commands go out in the local 8-bit encoding, and the answer is decoded the same way.
        const int status = protocol->exchange(command.toLocal8Bit(), answer);
        if (status == ComStream::StatusOk) {
            // The peer's bytes, made harmless for a terminal.
            out << cliPrintable(QString::fromLocal8Bit(answer)) << "\n";
            continue;
        }
        // Any failed exchange makes the exit code 1, but the remaining commands are still sent.
        rc = 1;
        // A rejection prints its code as two digits: code 7 gives "NO07 - " followed by the peer's
        // text.
        if (status == ComStream::Rejected)
            out << QStringLiteral("NO%1 - %2")
                       .arg(protocol->lastRejection(), 2, 10, QLatin1Char('0'))
                       .arg(protocol->rejectionText())
                << "\n";
        else
            out << ComStream::statusText(status) << "\n";
        out.flush();
    }
    out.flush();
    // The owned TCP protocol is destroyed here, before the port table is cleared, rather than at
    // the end of the scope.
    owned.reset();
    CSerialPortTable::instance().clear();
    return rc;
}

// This registers the send command with the CLI, including its usage line, help text and handler.
CliRegistrar sendCommand(CliCommand {
    QStringLiteral("send"),
    QStringLiteral("send (--ip A.B.C.D | --com N) [--port P] [--protocol terminal|mini] [--address N] COMMAND..."),
    QStringLiteral("send host-protocol commands to a controller and print the answers"),
    runSend,
});

} // namespace
