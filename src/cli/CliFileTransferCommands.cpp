// fetch, upload and firmware: files between this machine and a controller's FTP server.
#include "cli/CliCommand.h"
#include "cli/CliLinkOptions.h"
#include "core/app/CAppSettings.h"
#include "core/app/CDataFolder.h"
#include "core/app/CDownloadLog.h"
#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/equation/DeviceFileHooks.h"
#include "core/filetransfer/CFileTransfer.h"
#include "core/link/CConnection.h"
#include "core/link/HostFraming.h"
#include "core/link/MiniProtocol.h"
#include "core/link/TerminalProtocol.h"
#include "core/session/CCoreSession.h"
#include "core/transfer/CTransfer.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>

#include <cstdio>
#include <unistd.h>

namespace {

// Status texts as lines and the bar as a percentage on standard error: redrawn in
// place on a terminal, a line a tenth in a log.
class CTransferProgress : public CProgress {
public:
    // Ends an open bar line so later output starts on a fresh line.
    ~CTransferProgress() override { endBar(); }
    void setText(const QString& text) override
    {
        // A repeated text is ignored; a new one first ends any bar line so it is not printed over
        // the percentage.
        if (text == m_text)
            return;
        m_text = text;
        endBar();
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::fflush(stderr);
    }
    // The third argument is ignored; only the bounds matter for the percentage.
    void setRange(int lower, int upper, int) override
    {
        m_lower = lower;
        m_upper = upper;
    }
    void setPos(int pos) override
    {
        m_pos = pos;
        const int span = m_upper - m_lower;
        // For example, with range 0..200 and pos 50 this gives 25; an empty or inverted range
        // shows 0.
        const int percent = span > 0 ? qBound(0, (pos - m_lower) * 100 / span, 100) : 0;
        // On a terminal the bar is redrawn whenever the percentage changes. In a log, a value is
        // printed only when its tens digit changes or at 100. For example, 3, 7, 12, 19, 100
        // prints 3, 12 and 100.
        if (percent == m_shown || (!m_terminal && m_shown >= 0 && percent / 10 == m_shown / 10 && percent != 100))
            return;
        m_shown = percent;
        if (m_terminal)
            std::fprintf(stderr, "\r%3d%%", percent);
        else
            std::fprintf(stderr, "%3d%%\n", percent);
        std::fflush(stderr);
    }
    int pos() const override { return m_pos; }
    // This progress never asks to stop, so transfers always run to their end.
    bool pump() override { return true; }
    bool cancelled() const override { return false; }

private:
    // m_shown returns to -1 so the next percentage is printed even if it equals the last one.
    void endBar()
    {
        if (m_terminal && m_shown >= 0)
            std::fprintf(stderr, "\n");
        m_shown = -1;
    }
    QString m_text;
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    // -1 means no percentage has been drawn since the last text.
    int m_shown = -1;
    // Tested once per object; it decides between in-place redraws and one line per step.
    const bool m_terminal = ::isatty(STDERR_FILENO) == 1;
};

// Messages on standard error; the one question (update now?) is answered by --update.
class CTransferInterface : public CSilentUserInterface {
public:
    explicit CTransferInterface(bool yes)
        : m_yes(yes)
    {
    }
    // Every message goes to standard error. Yes/No questions are answered by the constructor's
    // choice, and all other dialogs get OK.
    int message(const QString& text, const QString&, MsgButtons buttons, MsgIcon) override
    {
        QTextStream& err = cliErr();
        err << text << "\n";
        err.flush();
        if (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel)
            return m_yes ? IDYES : IDNO;
        return IDOK;
    }
    // Each progress request gets a fresh bar object.
    std::unique_ptr<CProgress> beginProgress(const QString&) override { return std::make_unique<CTransferProgress>(); }

private:
    bool m_yes;
};

// Ports of 0 keep the saved settings. The host link defaults to the mini protocol at address 1.
struct Options {
    QString ip;
    int hostPort = 0;
    int ftpPort = 0;
    bool mini = true;
    int address = 1;
    QString output;
    bool update = false;
    QStringList rest;
};

// False with the reason in error.
bool parseOptions(const QStringList& args, bool allowOutput, bool allowUpdate, Options& o, QString& error)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // When --update is not allowed it is treated as an ordinary "--" option needing a value,
        // and ends as an error.
        if (a == QLatin1String("--update") && allowUpdate) {
            o.update = true;
            continue;
        }
        // Any "--" word takes the next word as its value; "-o" does so only where output is
        // allowed, and otherwise stays a plain word.
        const bool valued = a.startsWith(QLatin1String("--")) || (a == QLatin1String("-o") && allowOutput);
        if (!valued) {
            o.rest << a;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = QStringLiteral("%1 needs a value").arg(a);
            return false;
        }
        const QString v = args.at(++i);
        LinkTarget target { o.ip, o.hostPort, o.mini, o.address };
        // Link options are offered to parseLinkValue first; Taken means it consumed the pair and
        // Bad ends parsing with its error.
        const LinkValue taken = parseLinkValue(a, v, target, error);
        if (taken == LinkValue::Bad)
            return false;
        if (taken == LinkValue::Taken)
            continue;
        if (a == QLatin1String("-o")) {
            o.output = v;
        } else if (a == QLatin1String("--ftp-port")) {
            if (!parseNumber(v, 1, 65535, o.ftpPort)) {
                error = QStringLiteral("--ftp-port: \"%1\" is not a TCP port").arg(v);
                return false;
            }
        } else {
            error = QStringLiteral("unknown option \"%1\"").arg(a);
            return false;
        }
    }
    // Every command using these options needs --ip, checked only after all words are read.
    if (o.ip.isEmpty()) {
        error = QStringLiteral("--ip is needed: the controller's address");
        return false;
    }
    return true;
}

// Maps a KIND word from the fetch usage to its transfer kind, or -1 for an unknown word.
int kindOf(const QString& name)
{
    using namespace TransferKinds;
    static const QList<QPair<QString, int>> kinds = {
        { QStringLiteral("trans-log"), TransactionLog },
        { QStringLiteral("event-log"), EventLog },
        { QStringLiteral("audit-log"), AuditLog },
        { QStringLiteral("equation"), Equation },
        { QStringLiteral("translation"), Translation },
        { QStringLiteral("driver-db"), DriverDb },
        { QStringLiteral("report-batch-1"), ReportBatch1 },
        { QStringLiteral("report-trans-1"), ReportTrans1 },
        { QStringLiteral("report-batch-2"), ReportBatch2 },
        { QStringLiteral("report-trans-2"), ReportTrans2 },
        { QStringLiteral("report-prove"), ReportProve },
    };
    for (const auto& k : kinds)
        if (k.first == name)
            return k.second;
    return -1;
}

// Settings, data folder and the installed interface for one command; undone on leaving.
class CTransferScope {
public:
    CTransferScope(const Options& o, bool yes)
        : m_ui(yes)
        , m_wasSilent(isSilentMode())
    {
        // The saved settings become the active ones for this command, and given ports override
        // them. They are not put back on leaving.
        CAppSettings::active() = CAppSettings::load();
        if (o.hostPort > 0)
            CAppSettings::active().hostPort = o.hostPort;
        if (o.ftpPort > 0)
            CAppSettings::active().ftpPort = o.ftpPort;
        const CDataFolder::Result found = CDataFolder::locateForThisMachine();
        // Only intermediate files go there: any folder we may write will do.
        CDataFolder::setCurrent(found.ok ? found.folder : QDir::tempPath() + QLatin1Char('/'));
        // m_ui is a member built before this body runs, so the installed pointer stays valid until
        // the destructor uninstalls it.
        CUserInterface::install(&m_ui);
        setSilentMode(false);
    }
    ~CTransferScope()
    {
        CUserInterface::install(nullptr);
        setSilentMode(m_wasSilent);
    }

private:
    CTransferInterface m_ui;
    bool m_wasSilent;
};

// Reads the port from the active settings, so it must run inside a CTransferScope, after any
// override was applied.
std::unique_ptr<TarnProtocol> hostLink(const Options& o)
{
    const int port = CAppSettings::active().hostPort;
    if (o.mini)
        return std::make_unique<MiniProtocol>(o.ip, port, o.address);
    return std::make_unique<TerminalProtocol>(o.ip, port, o.address);
}

int finish(const CFileTransfer::Result& r)
{
    // Only Done gives 0. A connection failure prints its message; an empty NothingDone gets a
    // generic line; other outcomes add nothing here.
    switch (r.outcome) {
    case CFileTransfer::Outcome::Done:
        return 0;
    case CFileTransfer::Outcome::ConnectionFailed:
        cliErr() << r.message << "\n";
        break;
    case CFileTransfer::Outcome::NothingDone:
        if (r.message.isEmpty())
            cliErr() << "Nothing was transferred.\n";
        break;
    default:
        break;
    }
    cliErr().flush();
    return 1;
}

// Asks the controller for a file of the given kind and saves it at the -o path, made absolute
// before the transfer.
int runFetch(const QStringList& args, QTextStream&)
{
    Options o;
    QString error;
    if (!parseOptions(args, true, false, o, error)) {
        cliErr() << "brivane-cli fetch: " << error << "\n";
        return 2;
    }
    // The kind is looked up only when exactly one plain word was given.
    const int kind = o.rest.size() == 1 ? kindOf(o.rest.first()) : -1;
    if (kind < 0 || o.output.isEmpty()) {
        cliErr() << "usage: brivane-cli fetch [link options] [--ftp-port P] KIND -o OUT\n"
                    "KIND: trans-log, event-log, audit-log, equation, translation, driver-db, report-batch-1,\n"
                    "      report-trans-1, report-batch-2, report-trans-2, report-prove\n";
        return 2;
    }
    // Questions are answered no, since fetch has no --update.
    CTransferScope scope(o, false);
    CTransferRequest request = CTransferRequest::fromSettings(kind, true, o.ip);
    DeviceFileHooks::install(request);
    CFileTransfer transfer(request);
    const CFileTransfer::Result r = transfer.run(QFileInfo(o.output).absoluteFilePath());
    if (r.ok())
        cliErr() << "Saved " << QDir::toNativeSeparators(r.savedPath) << "\n";
    return finish(r);
}

// A configuration file goes over the host protocol: Push All, as "push" does.
int pushConfiguration(const QString& path, const Options& o)
{
    // Automatic connection is turned off before the session starts; the link is opened explicitly
    // below.
    CBrivaneDoc::setAutoConnectAllowed(false);
    CCoreSession core;
    if (!core.start())
        return -1;
    if (o.hostPort > 0)
        CAppSettings::active().hostPort = o.hostPort;
    CBrivaneDoc doc;
    // Returns -1 when the session or connection fails, 0 when the document will not open, and 1
    // only when Push All succeeded with an empty download log.
    if (!doc.openDocument(path))
        return 0;
    CLinkSettings& s = doc.settings();
    // The document's link is redirected to the --ip host and protocol; protocol value 1 means mini
    // and 0 terminal.
    s.comPort = 0;
    s.ipAddress = QHostAddress(o.ip).toIPv4Address();
    s.protocol = o.mini ? 1 : 0;
    s.comAddress = o.address;
    // Cleared first so the lines printed afterwards come from this push only.
    CDownloadLog::instance().clear();
    CDownloadLog::instance().setDocumentTitle(doc.title());
    CConnection& link = doc.link();
    if (link.connect(false, false) < ConnectionState::LimitedAccess || !link.protocol())
        return -1;
    const bool pushed = CTransfer::pushAllCommand(doc, CDownloadLog::instance());
    link.disconnect();
    for (const QString& line : CDownloadLog::instance().lines())
        cliErr() << "  " << line.trimmed() << "\n";
    return pushed && CDownloadLog::instance().lines().isEmpty() ? 1 : 0;
}

// Sends one file, or a firmware image, to the controller. Firmware accepts --update, which also
// answers yes to the update question; neither takes -o.
int runSend(const QStringList& args, bool firmware)
{
    const char* name = firmware ? "firmware" : "upload";
    Options o;
    QString error;
    if (!parseOptions(args, false, firmware, o, error)) {
        cliErr() << "brivane-cli " << name << ": " << error << "\n";
        return 2;
    }
    if (o.rest.size() != 1) {
        cliErr() << (firmware ? "usage: brivane-cli firmware [link options] [--ftp-port P] IMAGE [--update]\n"
                              : "usage: brivane-cli upload [link options] [--ftp-port P] FILE\n");
        return 2;
    }
    const QString path = QFileInfo(o.rest.first()).absoluteFilePath();
    CTransferScope scope(o, o.update);
    const int kind = firmware ? TransferKinds::Firmware : TransferKinds::AnyFile;
    CTransferRequest request = CTransferRequest::fromSettings(kind, false, o.ip);
    DeviceFileHooks::install(request);
    // The host link is opened only when the controller must be asked something.
    std::unique_ptr<TarnProtocol> link;
    // A firmware update or a translation file needs the host link; other uploads go over FTP
    // alone.
    const bool needsLink
        = firmware ? o.update : TransferKinds::sendTypeOf(path) == TransferKinds::SendType::Translation;
    if (needsLink) {
        link = hostLink(o);
        // The request holds a raw pointer; link outlives transfer.run because both end with this
        // function.
        request.protocol = link.get();
        request.baseAddress = o.address;
    }
    // Captures o by reference, which stays valid while transfer.run may call it.
    request.pushConfiguration = [&o](const QString& file) { return pushConfiguration(file, o); };
    CFileTransfer transfer(request);
    return finish(transfer.run(path));
}

// Each registrar adds one command at static initialisation; the lambdas adapt the shared handlers
// to the command signature.
CliRegistrar fetchCmd({ QStringLiteral("fetch"), QStringLiteral("fetch [link options] [--ftp-port P] KIND -o OUT"),
    QStringLiteral("have the controller produce a file (a log, its equations, ...) and download it"),
    [](const QStringList& a, QTextStream& out) { return runFetch(a, out); } });
CliRegistrar uploadCmd({ QStringLiteral("upload"), QStringLiteral("upload [link options] [--ftp-port P] FILE"),
    QStringLiteral("send a file to the controller, its type told by its extension"),
    [](const QStringList& a, QTextStream&) { return runSend(a, false); } });
CliRegistrar firmwareCmd(
    { QStringLiteral("firmware"), QStringLiteral("firmware [link options] [--ftp-port P] IMAGE [--update]"),
        QStringLiteral("send a firmware image; --update then starts the update"),
        [](const QStringList& a, QTextStream&) { return runSend(a, true); } });

} // namespace
