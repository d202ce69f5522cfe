/*
 * Runs one FTP send or fetch described by a CTransferRequest and reports progress and messages
 * through CUserInterface. run takes the externally set progress display, or creates one it owns,
 * then dispatches to fetch or send, and afterwards always disconnects and clears the progress
 * pointer. connect probes the port with a plain socket before opening the FTP session. retry
 * repeats an operation up to kAttempts times with a quiet reconnect between tries. m_cancel is the
 * shared stop flag, set by cancel() directly or through pump when the progress display is closed
 * or cancelled.
 */
#include "core/filetransfer/CFileTransfer.h"

#include "core/app/CAppSettings.h"
#include "core/app/CDataFolder.h"
#include "core/app/CUserInterface.h"
#include "core/filetransfer/CTransferClock.h"
#include "core/filetransfer/FtpListing.h"
#include "core/filetransfer/TransferFiles.h"
#include "core/link/CTimeoutSocket.h"
#include "core/link/TarnProtocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

using namespace TransferKinds;

namespace {

const QString kCaption = QStringLiteral("Brivane File Transfer");

} // namespace

CTransferRequest CTransferRequest::fromSettings(int kind, bool fetch, const QString& host)
{
    // Port and credentials come from the active settings; only kind, direction and host come from
    // the caller.
    const CAppSettings& s = CAppSettings::active();
    CTransferRequest r;
    r.kind = kind;
    r.fetch = fetch;
    r.host = host;
    r.port = s.ftpPort;
    r.user = s.ftpUser;
    r.password = s.ftpPassword;
    r.dataFolder = CDataFolder::current();
    return r;
}

CFileTransfer::CFileTransfer(CTransferRequest request, CTransferClock* clock)
    : m_req(std::move(request))
    , m_clock(clock ? *clock : CTransferClock::system())
{
}

CFileTransfer::~CFileTransfer() = default;

// Codes 0 and 1 match connect's failure returns; any other code shows the server's last error
// text.
QString CFileTransfer::fuErrorText(int code, const QString& lastError)
{
    if (code == 0)
        return QStringLiteral("File transfer connection failed, please check your settings and try again.");
    if (code == 1)
        return QStringLiteral("File transfer connection timed out, please try again.");
    return lastError;
}

void CFileTransfer::cancel()
{
    // Only the first cancel shows the status text.
    if (m_cancel)
        return;
    m_cancel = true;
    status(QStringLiteral("Canceling Request..."));
}

void CFileTransfer::status(const QString& text)
{
    if (m_progress)
        m_progress->setText(text);
}

void CFileTransfer::setBar(int percent)
{
    if (m_progress && m_progress->pos() != percent)
        m_progress->setPos(percent);
}

void CFileTransfer::pump()
{
    // The display reporting closed or cancelled triggers cancel at most once.
    if (m_progress && (!m_progress->pump() || m_progress->cancelled()) && !m_cancel)
        cancel();
}

void CFileTransfer::pause(int ms)
{
    // Waiting goes through pump, so a cancel is still noticed during pauses.
    m_clock.pause(ms, [this] { pump(); });
}

int CFileTransfer::message(const QString& text, int buttons)
{
    // Any nonzero buttons value shows a Yes/No question; zero shows an OK message.
    return CUserInterface::current().message(
        text, kCaption, buttons ? MsgButtons::YesNo : MsgButtons::Ok, buttons ? MsgIcon::Question : MsgIcon::None);
}

CFileTransfer::Result CFileTransfer::failed(const QString& text)
{
    message(text);
    disconnect();
    return Result { Outcome::Failed, -1, text, {} };
}

CFileTransfer::Result CFileTransfer::run(const QString& path)
{
    m_cancel = false;
    if (m_external) {
        m_progress = m_external;
    } else {
        m_ownProgress = CUserInterface::current().beginProgress(kCaption);
        m_progress = m_ownProgress.get();
    }
    m_progress->setRange(0, 100);
    m_progress->setPos(0);
    Result r = m_req.fetch ? fetch(path) : send(path);
    // Disconnecting again here is harmless, and clearing the pointer makes status and setBar do
    // nothing after run.
    disconnect();
    m_progress = nullptr;
    m_ownProgress.reset();
    return r;
}

// Returns -1 when connected, 1 when the FTP open timed out, and 0 for any other failure, with
// m_lastFailure holding the reason.
int CFileTransfer::connect(bool statusTexts)
{
    if (statusTexts)
        status(QStringLiteral("Connecting..."));
    {
        // The probe: is anything listening on the server's port at all?
        CTimeoutSocket probe;
        probe.setConnectTimeout(5);
        if (!probe.connectTo(m_req.host, quint16(m_req.port))) {
            m_lastFailure = probe.errorText();
            return 0;
        }
        probe.close();
    }
    CFtpSession::Account account { m_req.host, m_req.port, m_req.user, m_req.password };
    if (!m_ftp.open(account)) {
        m_lastFailure = m_ftp.lastResponse();
        return m_ftp.timedOut() ? 1 : 0;
    }
    if (statusTexts)
        status(QStringLiteral("Connected / Ready"));
    return -1;
}

void CFileTransfer::disconnect() { m_ftp.close(); }

// The status text is left alone, and the result is ignored because retry checks whether the
// session is open.
void CFileTransfer::reconnectQuietly()
{
    disconnect();
    pause(200);
    connect(false);
}

bool CFileTransfer::retry(const std::function<bool()>& operation)
{
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // A Cancel ends the attempts on a server that keeps failing.
        if (attempt > 1 && m_cancel)
            return false;
        if (attempt > 1)
            reconnectQuietly();
        m_localError.clear();
        // When the reconnect failed, this attempt is skipped but still counts toward kAttempts.
        if (m_ftp.isOpen()) {
            if (operation())
                return true;
            // Stopped on our side (cancelled, or the local file failed): no retry helps.
            if (m_ftp.stoppedBySink())
                return false;
            m_lastFailure = m_ftp.lastResponse();
        }
    }
    return false;
}

// ---------------------------------------------------------------- fetch
