/*
 * Puts together one simulated controller from the options and serves it on a loopback TCP port
 * and, when asked, on a pseudo-terminal. start makes the FTP files first, then assemble fills the
 * controller with its command handlers, then the FTP server and the TCP listener start, and last
 * the pty link is made. Every TCP connection and the pty get their own SimLink, and all of them
 * share the one controller and the fault set filled in by the constructor. Each step that fails
 * ends start with the reason in error.
 */
#include "sim/SimServer.h"

#include "sim/SimBasicCommands.h"
#include "sim/SimFlagSchedule.h"
#include "sim/SimFtpFiles.h"
#include "sim/SimFtpHostCommands.h"
#include "sim/SimFtpServer.h"
#include "sim/SimLink.h"
#include "sim/SimLoadCommands.h"
#include "sim/SimParamStore.h"
#include "sim/SimPtyTransport.h"
#include "sim/SimTcpTransport.h"
#include "sim/SimTotals.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/resource.h>

SimServer::SimServer(const SimOptions& options, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_controller(options.addresses)
{
    // The fault settings are read once here, and every link made later is handed this same object.
    m_faults.echo = options.echo;
    m_faults.silent = options.silent;
    m_faults.noiseBytes = options.noiseBytes;
    m_faults.badLrc = options.badLrc;
    m_faults.dropAfter = options.dropAfter;
    m_faults.delayMs = options.delayMs;
    m_faults.trace = options.trace;
    m_faults.delayedCommands = options.delayedCommands;
    m_faults.duplicate = options.duplicate;
    m_faults.dripMs = options.dripMs;
    m_faults.silentAfter = options.silentAfter;
}

// Handlers go into the controller in the order below. When this returns false, the handlers
// already added stay in the controller and error holds the reason.
bool SimServer::assemble(SimController& controller, const SimOptions& options, QString& error, SimFtpFiles* ftpFiles)
{
    for (auto it = options.rejections.cbegin(); it != options.rejections.cend(); ++it)
        controller.setRejection(it.key(), it.value());
    for (auto it = options.longAnswers.cbegin(); it != options.longAnswers.cend(); ++it)
        controller.setLongAnswer(it.key(), it.value());
    auto load = std::make_unique<SimLoadCommands>(options.addresses, options.flowRate, options.defaultPreset);
    // A flag for an arm that is not here would be set in vain.
    auto served = [&](const SimFlagSchedule::Entry& entry, const QString& where) {
        // Address 0 always passes the check; any other address must be one of the served
        // addresses.
        if (entry.address == 0 || options.addresses.contains(entry.address))
            return true;
        error = QStringLiteral("%1: no arm answers at address %2 (see --addresses)").arg(where).arg(entry.address);
        return false;
    };
    for (const QString& text : options.flags) {
        SimFlagSchedule::Entry entry;
        if (!SimFlagSchedule::parseSetting(text, entry, error) || !served(entry, QStringLiteral("--flag ") + text))
            return false;
        load->setFlag(entry);
    }
    // The whole schedule is checked before it is handed over, so one bad entry leaves the load
    // cycle with no schedule.
    if (!options.flagSchedule.isEmpty()) {
        QList<SimFlagSchedule::Entry> schedule;
        if (!SimFlagSchedule::load(options.flagSchedule, schedule, error))
            return false;
        for (const SimFlagSchedule::Entry& entry : std::as_const(schedule)) {
            if (!served(entry, options.flagSchedule))
                return false;
        }
        load->setSchedule(std::move(schedule));
    }
    // The pointer is kept before the move so that the totals can poll the load cycle for flowed
    // volume.
    SimCommandHandler* loadCycle = load.get();
    controller.addHandler(std::move(load));
    // Totals from a file answer the configuration queries that describe them ahead
    // of any stored parameters; the built-in ones only what nobody else answers.
    std::unique_ptr<SimTotals> totals = SimTotals::fromOptions(options, loadCycle, error);
    if (!totals)
        return false;
    // With a totals file the handler goes in here and the pointer is left empty, so the later add
    // skips it. Without a file the order is load, FTP commands, basic, store, then the built-in
    // totals.
    if (!options.totalsPath.isEmpty())
        controller.addHandler(std::move(totals));
    // Before the store, which would take "DC1" for a parameter command.
    if (ftpFiles)
        controller.addHandler(std::make_unique<SimFtpHostCommands>(*ftpFiles));
    // The basic commands come before the store: after a log-out they report the
    // checking of the entries, which the store knows nothing of.
    auto basic = std::make_unique<SimBasicCommands>(options.verifyPolls, options.linkProgramming);
    SimBasicCommands* b = basic.get();
    controller.addHandler(std::move(basic));
    if (!options.dbPath.isEmpty()) {
        auto store = std::make_unique<SimParamStore>();
        if (!store->open(options.dbPath, &error))
            return false;
        for (auto it = options.paramRejections.cbegin(); it != options.paramRejections.cend(); ++it)
            store->rejectColumn(it.key(), it.value());
        // The basic commands are told of the store only once it has opened.
        b->setHasStore(true);
        controller.addHandler(std::move(store));
    }
    if (totals)
        controller.addHandler(std::move(totals));
    return true;
}

bool SimServer::start(QString& error)
{
    SimFtpFiles::Behaviour ftp;
    ftp.workStepMs = m_options.ftpWorkMs;
    ftp.logBytes = m_options.ftpLogBytes;
    ftp.uploadDir = m_options.uploadDir;
    ftp.neverWork = m_options.ftpNeverWork;
    ftp.oneByte = m_options.ftpOneByte;
    ftp.drops = m_options.ftpDrops;
    // These are made before assemble because the FTP host commands are built on them.
    m_ftpFiles = new SimFtpFiles(ftp, this);
    if (!assemble(m_controller, m_options, error, m_ftpFiles))
        return false;
    m_ftp = new SimFtpServer(*m_ftpFiles, m_options.trace, this);
    if (!m_ftp->start(m_options.ftpPort, error))
        return false;
    // Links stop well short of the descriptor limit: the store, the line and the
    // process itself need some, and a process without any fails in odd places.
    m_maxLinks = m_options.maxConnections;
    rlimit limit {};
    // Example: maxConnections 64 with a soft limit of 1024 gives min(64, 976) = 64. A soft limit
    // of 40 gives 1, and an unlimited one keeps 64.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        m_maxLinks = int(qBound<rlim_t>(
            1, qMin<rlim_t>(rlim_t(m_maxLinks), limit.rlim_cur > 48 ? limit.rlim_cur - 48 : 1), 1000000));
    m_server = new QTcpServer(this);
    if (!m_server->listen(QHostAddress::LocalHost, quint16(m_options.port))) {
        error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(m_options.port).arg(m_server->errorString());
        return false;
    }
    connect(m_server, &QTcpServer::newConnection, this, &SimServer::acceptConnections);
    connect(m_server, &QTcpServer::acceptError, this, &SimServer::acceptFailed);
    if (!m_options.ptyLink.isEmpty()) {
        auto* pty = new SimPtyTransport;
        if (!pty->open(m_options.ptyLink, error)) {
            delete pty;
            return false;
        }
        m_pty = pty;
        // The pty link is not counted against m_maxLinks.
        new SimLink(pty, m_controller, m_faults, this);
    }
    return true;
}

void SimServer::acceptConnections()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // Connections over the limit are still taken from the queue and closed at once, so the
        // pending queue empties.
        if (m_links >= m_maxLinks) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* transport = new SimTcpTransport(socket);
        auto* link = new SimLink(transport, m_controller, m_faults, this);
        ++m_links;
        // The count falls whenever a link is destroyed, and a closed transport deletes its link.
        connect(link, &QObject::destroyed, this, [this] { --m_links; });
        connect(transport, &SimTransport::closed, link, &QObject::deleteLater);
    }
}

void SimServer::acceptFailed()
{
    m_server->pauseAccepting();
    // Accepting resumes after 200 ms whatever the cause was; a new failure pauses it again.
    QTimer::singleShot(200, this, [this] { m_server->resumeAccepting(); });
}

// Returns 0 until start has made the listener.
quint16 SimServer::tcpPort() const { return m_server ? m_server->serverPort() : 0; }

quint16 SimServer::ftpPort() const { return m_ftp ? m_ftp->port() : 0; }

QString SimServer::ptySlave() const { return m_pty ? m_pty->slaveName() : QString(); }
