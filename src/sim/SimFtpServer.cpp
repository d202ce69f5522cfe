/*
 * Serves the simulated controller's FTP folder on loopback: SimFtpServer listens and hands each
 * accepted control socket to a Session, which parses command lines, checks the login against
 * accounts(), and reads or changes the shared SimFtpFiles. Transfers are active mode: PORT records
 * a port on the client's own address, and the next LIST, NLST, RETR or STOR opens one data socket
 * to it. While m_busy is set, every command except NOOP and ABOR is refused until finish() sends
 * the closing reply. Downloads are pumped in chunks as the socket drains, uploads pile up to a cap
 * and are stored when the client closes, and a session deletes itself when its control connection
 * goes.
 */
#include "sim/SimFtpServer.h"

#include "sim/SimFtpFiles.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>

#include <unistd.h>

namespace {

constexpr qsizetype kLineMax = 1024;
constexpr qsizetype kChunk = 64 * 1024;
// A file sent to the controller may not exceed this.
constexpr qsizetype kStoreMax = 256 * 1024 * 1024;

// One control connection and its data connections, one at a time.
class Session : public QObject {
public:
    Session(QTcpSocket* control, SimFtpFiles& files, bool trace, QObject* parent)
        : QObject(parent)
        , m_control(control)
        , m_files(files)
        , m_trace(trace)
    {
        // The session owns the control socket, so the socket is deleted with it; disconnected
        // schedules that deletion.
        control->setParent(this);
        connect(control, &QTcpSocket::readyRead, this, &Session::readCommands);
        connect(control, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        reply("220 Tarnvik IV FTP server ready.");
    }

private:
    void reply(const QByteArray& line)
    {
        if (m_control)
            m_control->write(line + "\r\n");
    }

    // Serves every complete line already buffered; readLine is capped, so a line too long for the
    // cap comes back without its '\n' and the session is dropped instead of parsing half a
    // command.
    void readCommands()
    {
        while (m_control && m_control->canReadLine()) {
            QByteArray line = m_control->readLine(kLineMax + 2);
            if (!line.endsWith('\n')) {
                reply("500 Line too long.");
                drop();
                return;
            }
            line = line.trimmed();
            if (!line.isEmpty())
                command(line);
        }
        // Bytes left without a line end and already longer than a line may be mean an overlong
        // line still arriving; it is cut off here rather than buffered without bound.
        if (m_control && m_control->bytesAvailable() > kLineMax) {
            reply("500 Line too long.");
            drop();
        }
    }

    // Nulling m_control stops reply() and the read loop at once, since deletion only comes later
    // from the event loop.
    void drop()
    {
        if (m_data)
            m_data->abort();
        if (m_control) {
            m_control->abort();
            m_control = nullptr;
        }
        deleteLater();
    }

    void trace(const QByteArray& verb, const QByteArray& arg)
    {
        if (!m_trace)
            return;
        QTextStream out(stdout);
        // The PASS argument is masked as "***" in the trace, so passwords never reach stdout.
        out << "ftp " << verb << (arg.isEmpty() ? "" : " ") << (verb == "PASS" ? QByteArray("***") : arg) << "\n";
    }

    // The file a command names: the folder has no subfolders.
    bool fileName(const QByteArray& arg, QString& name)
    {
        // Leading slashes are stripped, so "/log.txt" names "log.txt", while "a/b", "/", "." and
        // ".." are refused; the 550 is sent here, so callers only return on false.
        QByteArray n = arg;
        while (n.startsWith('/'))
            n.remove(0, 1);
        if (n.isEmpty() || n.contains('/') || n == "." || n == "..") {
            reply("550 No such file.");
            return false;
        }
        name = QString::fromLatin1(n);
        return true;
    }

    void command(const QByteArray& line)
    {
        const qsizetype blank = line.indexOf(' ');
        // Only the verb is upper-cased, so "retr x" works but the argument keeps its case as file
        // name or password.
        const QByteArray verb = (blank < 0 ? line : line.left(blank)).toUpper();
        const QByteArray arg = blank < 0 ? QByteArray() : line.mid(blank + 1);
        trace(verb, arg);
        if (verb == "QUIT") {
            reply("221 Goodbye.");
            m_control->disconnectFromHost();
            return;
        }
        if (verb == "USER") {
            m_user = QString::fromLatin1(arg);
            m_loggedIn = false;
            reply("331 Password required.");
            return;
        }
        if (verb == "PASS") {
            const auto known = SimFtpServer::accounts();
            // A PASS without a USER first fails, because m_user is still null; a new USER always
            // logs the session out until its PASS.
            m_loggedIn = !m_user.isNull() && known.contains(m_user) && known.value(m_user) == QString::fromLatin1(arg);
            reply(m_loggedIn ? "230 Logged in." : "530 Login incorrect.");
            return;
        }
        if (!m_loggedIn) {
            reply("530 Please log in.");
            return;
        }
        if (verb == "ABOR") {
            const bool busy = m_busy;
            if (busy)
                finish("426 Transfer aborted.");
            reply(busy ? "226 Abort successful." : "225 No transfer to abort.");
            return;
        }
        // ABOR is handled above this check so that it can end a running transfer; NOOP is the only
        // other command allowed meanwhile.
        if (m_busy && verb != "NOOP") {
            reply("425 A transfer is running.");
            return;
        }
        if (verb == "NOOP") {
            reply("200 OK.");
        } else if (verb == "SYST") {
            reply("215 UNIX Type: L8");
        } else if (verb == "PWD") {
            reply("257 \"/\" is the current directory.");
        } else if (verb == "CWD") {
            reply(arg == "/" ? "250 OK." : "550 No such directory.");
        } else if (verb == "TYPE") {
            const QByteArray t = arg.toUpper();
            // Only the types I, A and "L 8" are acknowledged; the data is always sent byte for
            // byte whatever was chosen.
            reply(t == "I" || t == "A" || t == "L 8" ? "200 Type set to " + t + '.'
                                                     : QByteArray("504 Type not supported."));
        } else if (verb == "PORT") {
            port(arg);
        } else if (verb == "REST") {
            bool ok = false;
            // A REST offset is taken from this command and cleared after any other, so it only
            // affects the command right after it; a bad or negative offset resets it to 0.
            m_rest = arg.toLongLong(&ok);
            if (!ok || m_rest < 0) {
                m_rest = 0;
                reply("501 Bad offset.");
            } else {
                reply("350 Restarting at " + arg + '.');
            }
        } else if (verb == "SIZE") {
            QString name;
            if (fileName(arg, name))
                reply(m_files.contains(name) ? "213 " + QByteArray::number(m_files.file(name).size())
                                             : QByteArray("550 No such file."));
        } else if (verb == "LIST" || verb == "NLST") {
            // The listing's options ("-al") are all the controller knows of.
            send(verb == "LIST" ? m_files.listing() : m_files.names(), false);
        } else if (verb == "RETR") {
            QString name;
            if (!fileName(arg, name))
                return;
            if (!m_files.contains(name)) {
                reply("550 No such file.");
                return;
            }
            const QByteArray bytes = m_files.file(name);
            // An offset beyond the end is clamped, so RETR after "REST 5000" on a 1000-byte file
            // sends nothing and still completes.
            const qint64 from = qMin<qint64>(m_rest, bytes.size());
            send(bytes.mid(from), m_files.takeDrop(name));
        } else if (verb == "STOR") {
            QString name;
            if (fileName(arg, name))
                receive(name);
        } else if (verb == "DELE") {
            QString name;
            if (fileName(arg, name))
                reply(m_files.remove(name) ? "250 Deleted." : "550 No such file.");
        } else if (verb == "RNFR") {
            QString name;
            if (!fileName(arg, name))
                return;
            if (!m_files.contains(name)) {
                reply("550 No such file.");
                return;
            }
            m_renameFrom = name;
            reply("350 Ready for RNTO.");
        } else if (verb == "RNTO") {
            QString name;
            if (!fileName(arg, name))
                return;
            if (m_renameFrom.isEmpty()) {
                reply("503 RNFR first.");
                return;
            }
            reply(m_files.rename(m_renameFrom, name) ? "250 Renamed." : "550 No such file.");
            // RNTO clears the pending source itself in both outcomes, so a second RNTO needs a
            // fresh RNFR.
            m_renameFrom.clear();
        } else {
            reply("502 Command not implemented.");
        }
        // These resets run only when the chain above falls through, so the early returns skip
        // them.
        if (verb != "REST")
            m_rest = 0;
        if (verb != "RNFR")
            m_renameFrom.clear();
    }

    void port(const QByteArray& arg)
    {
        const QList<QByteArray> parts = arg.split(',');
        bool ok = parts.size() == 6;
        quint32 address = 0;
        int p = 0;
        // Parses h1,h2,h3,h4,p1,p2: "127,0,0,1,200,10" gives address 0x7F000001 and port
        // 200*256+10 = 51210; any part outside 0..255, a part count other than six, or port 0 is
        // refused.
        for (int i = 0; ok && i < 6; ++i) {
            const int v = parts.at(i).trimmed().toInt(&ok);
            ok = ok && v >= 0 && v <= 255;
            if (i < 4)
                address = (address << 8) | quint32(v);
            else
                p = (p << 8) | v;
        }
        // Data goes back only to the client itself.
        if (!ok || p == 0 || QHostAddress(address) != QHostAddress(m_control->peerAddress().toIPv4Address())) {
            reply("501 Illegal PORT command.");
            return;
        }
        m_dataAddress = QHostAddress(address);
        m_dataPort = quint16(p);
        reply("200 PORT command successful.");
    }

    // Each PORT serves one transfer: m_dataPort is zeroed once the connection is started, so the
    // next transfer answers 425 until a new PORT.
    bool openData()
    {
        if (m_dataPort == 0) {
            reply("425 Use PORT first.");
            return false;
        }
        m_data = new QTcpSocket(this);
        m_busy = true;
        m_data->connectToHost(m_dataAddress, m_dataPort);
        m_dataPort = 0;
        // Errors are reported as 425 only while the data socket never connected; a failure after
        // connecting is left to the disconnected handler, which judges the transfer by how much
        // was sent.
        connect(m_data, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (!m_busy || !m_data)
                return;
            if (m_data->state() != QAbstractSocket::ConnectedState && !m_connected)
                finish("425 Can't open data connection.");
        });
        return true;
    }

    void finish(const QByteArray& line)
    {
        // The m_busy guard makes finish run once per transfer even when ABOR, a size limit and the
        // socket's own disconnected signal all reach it.
        if (!m_busy)
            return;
        m_busy = false;
        m_connected = false;
        if (m_data) {
            // Detaching this session's handlers first keeps the abort below from firing
            // disconnected back into finish or store.
            m_data->disconnect(this);
            m_data->abort();
            m_data->deleteLater();
            m_data = nullptr;
        }
        reply(line);
    }

    // Hands bytes out over a data connection; dropHalfway breaks the whole session off.
    void send(const QByteArray& bytes, bool dropHalfway)
    {
        if (!openData())
            return;
        m_out = bytes;
        m_sent = 0;
        reply("150 Opening BINARY mode data connection (" + QByteArray::number(bytes.size()) + " bytes).");
        // With dropHalfway the transfer stops at half the size, e.g. 1000 bytes gives cut 500; an
        // empty file gives cut 0, so the drop comes at once on connect.
        const qsizetype cut = dropHalfway ? bytes.size() / 2 : -1;
        connect(m_data, &QTcpSocket::connected, this, [this, cut] {
            m_connected = true;
            pump(cut);
        });
        connect(m_data, &QTcpSocket::bytesWritten, this, [this, cut] { pump(cut); });
        connect(m_data, &QTcpSocket::disconnected, this, [this] {
            // A close before all bytes were written is reported as 426 rather than complete.
            finish(m_sent >= m_out.size() ? "226 Transfer complete." : "426 Connection closed; transfer aborted.");
        });
    }

    void pump(qsizetype cut)
    {
        if (!m_data || !m_connected)
            return;
        // Reached on the bytesWritten after the cut is reached; drop() ends the whole session,
        // control connection included, not just the data socket.
        if (cut >= 0 && m_sent >= cut) {
            if (m_trace)
                QTextStream(stdout) << "ftp dropped after " << m_sent << " bytes\n";
            drop();
            return;
        }
        // At most four chunks (256 KiB) wait in the socket at a time; bytesWritten calls pump
        // again to refill, so large files are not copied into the socket buffer at once.
        while (m_sent < m_out.size() && m_data->bytesToWrite() < 4 * kChunk) {
            qsizetype n = qMin(kChunk, m_out.size() - m_sent);
            // The last chunk before the cut is shortened so exactly cut bytes go out.
            if (cut >= 0)
                n = qMin(n, cut - m_sent);
            if (n <= 0)
                break;
            m_data->write(m_out.constData() + m_sent, n);
            m_sent += n;
        }
        // The close waits until the socket has flushed everything; otherwise a later bytesWritten
        // call reaches this point.
        if (m_sent >= m_out.size() && m_data->bytesToWrite() == 0)
            m_data->disconnectFromHost();
    }

    void receive(const QString& name)
    {
        if (!openData())
            return;
        m_in.clear();
        reply("150 Opening BINARY mode data connection.");
        connect(m_data, &QTcpSocket::connected, this, [this] { m_connected = true; });
        connect(m_data, &QTcpSocket::readyRead, this, [this] {
            m_in += m_data->readAll();
            // Past kStoreMax the upload is ended with 552 and nothing is stored, since finish
            // detaches the disconnected handler that would store it.
            if (m_in.size() > kStoreMax)
                finish("552 The file is too large.");
        });
        connect(m_data, &QTcpSocket::disconnected, this, [this, name] {
            if (!m_data)
                return;
            // Bytes still unread when the peer closes are taken before storing, and a REST offset
            // plays no part in an upload.
            m_in += m_data->readAll();
            m_files.store(name, m_in);
            m_in.clear();
            finish("226 Transfer complete.");
        });
    }

    QPointer<QTcpSocket> m_control;
    SimFtpFiles& m_files;
    bool m_trace;
    QString m_user;
    bool m_loggedIn = false;
    QHostAddress m_dataAddress;
    quint16 m_dataPort = 0;
    // The data socket of the running transfer, or null; finish() nulls it and schedules its
    // deletion.
    QTcpSocket* m_data = nullptr;
    bool m_busy = false;
    // True once the data socket has connected; it separates a failed connect from a transfer
    // broken off later.
    bool m_connected = false;
    QByteArray m_out;
    qsizetype m_sent = 0;
    QByteArray m_in;
    qint64 m_rest = 0;
    QString m_renameFrom;
};

} // namespace

SimFtpServer::SimFtpServer(SimFtpFiles& files, bool trace, QObject* parent)
    : QObject(parent)
    , m_files(files)
    , m_trace(trace)
{
    // Without tracing, the folder's notes are not connected to anything.
    if (trace) {
        connect(&files, &SimFtpFiles::note, this,
            [](const QString& text) { QTextStream(stdout) << "ftp: " << text << "\n"; });
    }
}

QHash<QString, QString> SimFtpServer::accounts()
{
    // The accounts PASS is checked against, looked up by the USER name.
    return { { QStringLiteral("ftpuser"), QStringLiteral("4837Tolvin") }, { QStringLiteral("root"), QString() } };
}

bool SimFtpServer::start(int port, QString& error)
{
    m_server = new QTcpServer(this);
    bool listening = false;
    // For port -1, port 21 is tried only when the effective user is root, since lower ports
    // normally need privilege; otherwise, or when 21 is taken, port 0 lets the system pick a free
    // one, read back with port().
    if (port < 0) {
        // The standard port when we may have it; any other otherwise.
        listening = ::geteuid() == 0 && m_server->listen(QHostAddress::LocalHost, 21);
        if (!listening)
            listening = m_server->listen(QHostAddress::LocalHost, 0);
    } else {
        listening = m_server->listen(QHostAddress::LocalHost, quint16(port));
    }
    if (!listening) {
        // The message shows the port as given, so -1 for an automatic choice.
        error = QStringLiteral("cannot listen for FTP on 127.0.0.1:%1: %2").arg(port).arg(m_server->errorString());
        return false;
    }
    connect(m_server, &QTcpServer::newConnection, this, &SimFtpServer::accept);
    return true;
}

quint16 SimFtpServer::port() const { return m_server ? m_server->serverPort() : 0; }

void SimFtpServer::accept()
{
    // Drains every pending connection, as one newConnection signal may stand for several; each
    // Session is parented to the server and deletes itself on disconnect.
    while (QTcpSocket* socket = m_server->nextPendingConnection())
        new Session(socket, m_files, m_trace, this);
}
