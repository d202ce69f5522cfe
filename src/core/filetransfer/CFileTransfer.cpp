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
constexpr int kWorkBufferBytes = 256;
// Returns to the start of the wait before each is reported.
constexpr int kQuietReturns = 9;

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// The text of a 256-byte buffer: its bytes up to the first NUL.
qsizetype textLength(const QByteArray& buffer)
{
    const qsizetype nul = buffer.indexOf('\0');
    return nul < 0 ? buffer.size() : nul;
}

} // namespace

CTransferRequest CTransferRequest::fromSettings(int kind, bool fetch, const QString& host)
{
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
    if (m_progress && (!m_progress->pump() || m_progress->cancelled()) && !m_cancel)
        cancel();
}

void CFileTransfer::pause(int ms)
{
    m_clock.pause(ms, [this] { pump(); });
}

int CFileTransfer::message(const QString& text, int buttons)
{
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
    disconnect();
    m_progress = nullptr;
    m_ownProgress.reset();
    return r;
}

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

CFileTransfer::Result CFileTransfer::fetch(const QString& chosen)
{
    const FetchInfo info = fetchInfo(m_req.kind);
    if (!info.valid) {
        const QString text = QStringLiteral("Invalid file transfer attempted...");
        message(text);
        return Result { Outcome::NothingDone, -1, text, {} };
    }
    const QFileInfo target(chosen);
    const QFileInfo folder(target.absolutePath());
    if (chosen.isEmpty() || !folder.isDir() || target.isDir()) {
        const QString text = QStringLiteral("Please enter a valid file path.");
        message(text);
        return Result { Outcome::NothingDone, -1, text, {} };
    }
    // Said now, not after a wait of minutes.
    if (!folder.isWritable()) {
        const QString text = QStringLiteral("Unable to save in the folder \"%1\": it cannot be written.")
                                 .arg(native(folder.filePath()));
        message(text);
        return Result { Outcome::NothingDone, -1, text, {} };
    }

    if (const int code = connect(true); code >= 0)
        return Result { Outcome::ConnectionFailed, code, fuErrorText(code, m_lastFailure), {} };

    qint64 startSec = m_clock.nowMs() / 1000;
    int limitMs = 10000;
    const QByteArray command = "get " + info.request.toLatin1();
    if (!retry([&] { return m_ftp.uploadBytes(QStringLiteral(".command"), command); }))
        return failed(QStringLiteral("Unable to send the request to the Tarnvik:\n%1").arg(m_lastFailure));
    pause(500);

    const QString tmpPath = m_req.dataFolder + info.produced + QStringLiteral(".tmp");
    int returns = 0;
    for (;;) {
        qint64 size = 0;
        QByteArray badLine;
        const Wait wait = waitForProduced(info, startSec, limitMs, size, badLine);
        if (wait == Wait::Cancelled) {
            const QString text = QStringLiteral("Request Cancelled.");
            status(text);
            message(text);
            return Result { Outcome::Cancelled, -1, text, {} };
        }
        if (wait == Wait::NothingFound) {
            const QString text = QStringLiteral("No information to pull from the Tarnvik.");
            status(text);
            message(text);
            return Result { Outcome::NothingDone, -1, text, {} };
        }
        if (wait == Wait::BadListing)
            return failed(QStringLiteral("The Tarnvik's file list is not in the expected format:\n%1")
                              .arg(QString::fromLatin1(badLine.left(200))));
        if (wait == Wait::Found) {
            status(QStringLiteral("Downloading file..."));
            const Download d = download(info.produced, size, tmpPath);
            if (d == Download::Cancelled)
                return Result { Outcome::Cancelled, -1, {}, {} };
            if (d == Download::LocalError)
                return failed(QStringLiteral("Unable to write \"%1\":\n%2").arg(native(tmpPath), m_localError));
            if (d == Download::Done)
                return saveFetched(info, tmpPath, chosen);
        }
        // The server kept failing: start watching again on a new connection.
        if (++returns > kQuietReturns)
            message(QStringLiteral("An unexpected error occured, please try again...\nError:\n%1").arg(m_lastFailure));
        reconnectQuietly();
    }
}

CFileTransfer::Wait CFileTransfer::waitForProduced(
    const FetchInfo& info, qint64& startSec, int& limitMs, qint64& size, QByteArray& badLine)
{
    QByteArray previous(kWorkBufferBytes, '\0');
    QByteArray current(kWorkBufferBytes, '\0');
    const QString workName = QLatin1Char('.') + info.produced;
    bool seen = false;
    for (;;) {
        if ((m_clock.nowMs() / 1000 - startSec) * 1000 >= limitMs)
            return Wait::NothingFound;
        if (m_cancel)
            return Wait::Cancelled;
        disconnect();
        pause(200);
        if (m_cancel)
            return Wait::Cancelled;
        if (connect(false) >= 0)
            return Wait::Failed;

        QByteArray listing;
        if (!retry([&] { return m_ftp.list("LIST -al", listing); }))
            return Wait::Failed;
        const bool working = FtpListing::names(listing, workName);
        bool done = false;
        if (working) {
            QByteArray head;
            if (!retry([&] { return m_ftp.readHead(workName, kWorkBufferBytes - 1, head); }))
                return Wait::Failed;
            previous = current;
            current.fill('\0');
            std::memcpy(current.data(), head.constData(), size_t(qMin<qsizetype>(head.size(), kWorkBufferBytes - 1)));
            if (!seen) {
                seen = true;
                status(QStringLiteral("Requesting Data..."));
                // From the first sighting the kind's own limit runs.
                startSec = m_clock.nowMs() / 1000;
                limitMs = info.waitLimitMs;
            } else {
                status(QStringLiteral("Collecting Data. Should not take more than ") + info.waitText);
                const qsizetype n = textLength(current);
                done = std::memcmp(previous.constData(), current.constData(), size_t(n)) == 0;
            }
        }
        if (!working || done) {
            if (!retry([&] { return m_ftp.list("LIST -al", listing); }))
                return Wait::Failed;
            const FtpListing::Size found = FtpListing::sizeOf(listing, info.produced, size, &badLine);
            if (found == FtpListing::Size::BadFormat)
                return Wait::BadListing;
            // A file of one byte is still being started by the controller.
            if (found == FtpListing::Size::Found && size >= 2)
                return Wait::Found;
        }
        pause(200);
    }
}

CFileTransfer::Download CFileTransfer::download(const QString& name, qint64 size, const QString& tmpPath)
{
    QFile file(tmpPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_localError = file.errorString();
        return Download::LocalError;
    }
    setBar(0);
    qint64 done = 0;
    const auto sink = [&](const char* data, qsizetype n) {
        if (file.write(data, n) != n) {
            m_localError = file.errorString();
            return false;
        }
        done += n;
        // A file that grows while it comes in stops the bar at 100.
        setBar(int(qMin<qint64>(100, done * 100 / qMax<qint64>(1, size))));
        pump();
        return !m_cancel;
    };
    const bool ok = retry([&] {
        file.resize(0);
        file.seek(0);
        done = 0;
        if (!m_ftp.download(name, sink))
            return false;
        if (done < size) {
            m_lastFailure = QStringLiteral("%1 ended after %2 of %3 bytes").arg(name).arg(done).arg(size);
            return false;
        }
        return true;
    });
    if (ok && !file.flush())
        m_localError = file.errorString();
    file.close();
    if (m_cancel) {
        file.remove();
        return Download::Cancelled;
    }
    if (!m_localError.isEmpty()) {
        file.remove();
        return Download::LocalError;
    }
    if (!ok)
        return Download::Failed;
    setBar(100);
    return Download::Done;
}

CFileTransfer::Result CFileTransfer::saveFetched(const FetchInfo& info, const QString& tmpPath, const QString& chosen)
{
    status(QStringLiteral("Processing file..."));
    disconnect();
    QString saved;
    QString error;
    const bool converted = isReport(m_req.kind) || m_req.kind == Equation;
    if (converted && m_req.convertFetched) {
        const QString deviceFile
            = m_req.dataFolder + (m_req.kind == Equation ? equationDeviceFile() : reportDeviceFile(m_req.kind));
        if (!TransferFiles::move(tmpPath, deviceFile, true, error))
            return failed(QStringLiteral("Unable to write \"%1\":\n%2").arg(native(deviceFile), error));
        pause(500);
        if (!m_req.convertFetched(m_req.kind, deviceFile, chosen))
            return failed(QStringLiteral("Unable to load file: ") + info.produced
                + QStringLiteral(". Please try the download again."));
        QFile::remove(deviceFile);
        saved = chosen;
    } else if (converted) {
        // Nothing reads the controller's format yet: its file is kept as it came,
        // beside the chosen path under the controller's extension.
        const QString deviceName = m_req.kind == Equation ? equationDeviceFile() : reportDeviceFile(m_req.kind);
        const QFileInfo target(chosen);
        saved = target.absolutePath() + QLatin1Char('/') + target.completeBaseName()
            + deviceName.mid(deviceName.lastIndexOf(QLatin1Char('.')));
        if (!TransferFiles::move(tmpPath, saved, true, error))
            return failed(QStringLiteral("Unable to save \"%1\":\n%2\nThe file is kept as \"%3\".")
                              .arg(native(saved), error, native(tmpPath)));
        message(QStringLiteral("The file was saved in the Tarnvik's own format as \"%1\".").arg(native(saved)));
    } else {
        saved = TransferFiles::freeName(chosen);
        if (!TransferFiles::move(tmpPath, saved, false, error))
            return failed(QStringLiteral("Unable to save \"%1\":\n%2\nThe file is kept as \"%3\".")
                              .arg(native(saved), error, native(tmpPath)));
        if (saved != chosen)
            message(QStringLiteral("Save Warning:\nFile \"%1\" already exists!\nSaved file as \"%2\" instead.")
                        .arg(native(chosen), native(saved)));
    }

    const bool hasEditor = m_req.kind == DriverDb || m_req.kind == Translation || converted;
    if (hasEditor && m_req.openInEditor)
        m_req.openInEditor(m_req.kind, saved);
    else if (hasEditor && !converted)
        message(QStringLiteral("The file was saved as \"%1\".").arg(native(saved)));
    message(QStringLiteral("File transfer complete."));
    status(QStringLiteral("Finished Downloading / Ready"));
    return Result { Outcome::Done, -1, {}, saved };
}

// ---------------------------------------------------------------- send

CFileTransfer::Result CFileTransfer::send(const QString& path)
{
    status(QStringLiteral("Uploading..."));
    const SendType type = m_req.kind == AnyFile ? sendTypeOf(path) : sendTypeOfKind(m_req.kind);
    if (!QFileInfo(path).isFile()) {
        const QString text = QStringLiteral("Invalid File Path");
        message(text);
        return Result { Outcome::NothingDone, -1, text, {} };
    }
    if (type == SendType::None) {
        const QString text = QStringLiteral("\"%1\" is not a kind of file the Tarnvik takes.").arg(native(path));
        message(text);
        return Result { Outcome::NothingDone, -1, text, {} };
    }

    if (const int code = connect(true); code >= 0)
        return Result { Outcome::ConnectionFailed, code, fuErrorText(code, m_lastFailure), {} };

    const Result nothing { Outcome::NothingDone, -1, {}, {} };
    QString localFile;
    QString remote;
    bool copyFirst = false;
    switch (type) {
    case SendType::Configuration: {
        disconnect();
        const int pushed = m_req.pushConfiguration ? m_req.pushConfiguration(path) : -1;
        if (pushed < 0) {
            message(QStringLiteral("Unable to connect to Tarnvik and transfer configuration."));
            return nothing;
        }
        if (pushed == 0)
            return nothing;
        break;
    }
    case SendType::Report: {
        int choice = m_req.kind - ReportBatch1;
        if (m_req.kind == AnyFile)
            choice = CUserInterface::current().chooseEntry(QStringLiteral("Select Report"),
                { QStringLiteral("Batch Report 1"), QStringLiteral("Transaction Report 1"),
                    QStringLiteral("Batch Report 2"), QStringLiteral("Transaction Report 2"),
                    QStringLiteral("Prover Report") });
        if (choice < 0 || choice > ReportProve - ReportBatch1)
            return nothing;
        if (!m_req.compileReport) {
            message(QStringLiteral("Report definitions cannot be converted for the Tarnvik in this version."));
            return nothing;
        }
        localFile = m_req.compileReport(path, choice);
        break;
    }
    case SendType::Equation:
        if (!m_req.compileEquation) {
            message(QStringLiteral("Equation sets cannot be converted for the Tarnvik in this version."));
            return nothing;
        }
        localFile = m_req.compileEquation(path);
        break;
    case SendType::Translation:
        if (!sendDc1())
            return nothing;
        copyFirst = true;
        break;
    case SendType::DriverDb:
        copyFirst = true;
        break;
    case SendType::Firmware:
        if (!clearDirectory())
            return Result { Outcome::Failed, -1, {}, {} };
        copyFirst = true;
        break;
    case SendType::None:
        return nothing;
    }

    if (type != SendType::Configuration) {
        if (copyFirst) {
            remote = remoteName(type);
            localFile = m_req.dataFolder + remote;
            QFile::remove(localFile);
            if (!QFile::copy(path, localFile))
                return failed(QStringLiteral("Unable to copy \"%1\" to \"%2\".").arg(native(path), native(localFile)));
        } else {
            if (localFile.isEmpty())
                return nothing;
            remote = QFileInfo(localFile).fileName();
        }
        const bool sent = upload(localFile, remote);
        QFile::remove(localFile);
        if (!sent)
            return failed(QStringLiteral("Unable to send the file to the Tarnvik:\n%1").arg(m_lastFailure));
    }
    disconnect();

    if (m_req.kind == Firmware) {
        status(QStringLiteral("Finalizing Upload..."));
        for (int i = 0; i < kFinalizeSteps; ++i)
            pause(kFinalizeStepMs);
    }
    message(QStringLiteral("File transfer complete."));
    status(QStringLiteral("Finished Uploading / Ready"));
    if (m_req.kind == Firmware)
        askToUpdate();
    return Result { Outcome::Done, -1, {}, {} };
}

bool CFileTransfer::sendDc1()
{
    TarnProtocol* p = m_req.protocol;
    if (!p)
        return false;
    p->setAddress(m_req.baseAddress);
    if (p->sendCommand("DC1").isEmpty())
        return false;
    QByteArray answer;
    if (p->receiveAnswer(answer) != 0) {
        message(QStringLiteral("Unable to upload file to the Tarnvik IV at this time. [err: NO%1]")
                    .arg(p->lastRejection(), 2, 10, QLatin1Char('0')));
        return false;
    }
    return true;
}

bool CFileTransfer::clearDirectory()
{
    QByteArray listing;
    if (!retry([&] { return m_ftp.list("LIST", listing); })) {
        message(QStringLiteral("Unable to read the Tarnvik's file list:\n%1").arg(m_lastFailure));
        return false;
    }
    if (FtpListing::isEmpty(listing))
        return true;
    status(QStringLiteral("Clearing the Tarnvik's folder..."));
    if (!retry([&] { return m_ftp.uploadBytes(QStringLiteral(".command"), "clear directory"); })) {
        message(QStringLiteral("Unable to send the request to the Tarnvik:\n%1").arg(m_lastFailure));
        return false;
    }
    reconnectQuietly();
    const qint64 start = m_clock.nowMs();
    for (;;) {
        if (!retry([&] { return m_ftp.list("LIST", listing); })) {
            message(QStringLiteral("Unable to read the Tarnvik's file list:\n%1").arg(m_lastFailure));
            return false;
        }
        if (FtpListing::isEmpty(listing))
            return true;
        // The wait has no end of its own; a controller that never empties its
        // folder must not hold the program for ever.
        if (m_clock.nowMs() - start >= kClearLimitMs) {
            message(QStringLiteral("The Tarnvik did not clear its folder; nothing was sent."));
            return false;
        }
        pause(500);
    }
}

bool CFileTransfer::upload(const QString& localFile, const QString& remote)
{
    QFile source(localFile);
    if (!source.open(QIODevice::ReadOnly)) {
        m_lastFailure = source.errorString();
        return false;
    }
    const qint64 size = source.size();
    const qint64 step = qMax<qint64>(1, size / 40);
    qint64 shown = 0;
    const auto progress = [&](qint64 sent) {
        if (sent - shown >= step) {
            shown = sent;
            setBar(int(qMin<qint64>(100, sent * 100 / qMax<qint64>(1, size))));
        }
        pump();
        return true;
    };
    const QString tmp = remote + QStringLiteral(".tmp");
    const bool sent = retry([&] {
        source.seek(0);
        shown = 0;
        return m_ftp.upload(tmp, source, progress);
    });
    if (!sent)
        return false;
    setBar(100);
    source.close();
    reconnectQuietly();
    return retry([&] { return m_ftp.rename(tmp, remote); });
}

void CFileTransfer::askToUpdate()
{
    const int answer
        = message(QStringLiteral("Update the Tarnvik IV now?\nRequired: The 'Comm Link Programming' parameter must be "
                                 "set to 'Level 5 Access'"),
            1);
    if (answer != IDYES) {
        message(QStringLiteral(
            "To update later, perform one of the following:\n(1) Send the \"UF\" command to the Tarnvik IV, "
            "or\n(2) From the user interface go to 'Update Firmware' in the Diagnostics menu"));
        return;
    }
    TarnProtocol* p = m_req.protocol;
    if (!p) {
        message(QStringLiteral("Brivane internal error, please try again."));
        return;
    }
    p->setAddress(m_req.baseAddress);
    if (p->sendCommand("UF").isEmpty()) {
        message(QStringLiteral("Brivane internal error, please try again."));
        return;
    }
    QByteArray answerText;
    if (p->receiveAnswer(answerText) != 0) {
        message(QStringLiteral("Unable to update the Tarnvik IV at this time. [err: NO%1]")
                    .arg(p->lastRejection(), 2, 10, QLatin1Char('0')));
        return;
    }
    message(QStringLiteral(
        "The Tarnvik IV has started updating.\nFor status updates open a web browser to the unit's IP address."));
}
