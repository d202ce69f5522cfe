/*
 * Fetches a file from the controller. fetch checks the chosen path, connects, writes a "get"
 * request into ".command" and then loops over waitForProduced, which polls the server's listing on
 * fresh connections until the work file stops changing and the produced file is listed. download
 * then streams that file into a ".tmp" file in the data folder. saveFetched either hands it to the
 * request's converter, keeps it in the controller's format, or moves it to a free name beside the
 * chosen path. startSec and limitMs are shared by reference between fetch and waitForProduced, so
 * one deadline runs across every reconnection, and m_cancel is checked between steps.
 */
#include "core/app/CAppSettings.h"
#include "core/app/CDataFolder.h"
#include "core/app/CUserInterface.h"
#include "core/filetransfer/CFileTransfer.h"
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

// Size of the buffers that hold the head of the work file; readHead is asked for one byte less, so
// the last byte of a zero-filled buffer stays NUL and textLength always finds an end.
constexpr int kWorkBufferBytes = 256;
// Returns to the start of the wait before each is reported.
constexpr int kQuietReturns = 9;

// The text of a 256-byte buffer: its bytes up to the first NUL.
qsizetype textLength(const QByteArray& buffer)
{
    const qsizetype nul = buffer.indexOf('\0');
    return nul < 0 ? buffer.size() : nul;
}

} // namespace

// The three checks below each end with NothingDone and a message before any connection is made;
// connect returns -1 when connected, otherwise a code that fuErrorText turns into text.
CFileTransfer::Result CFileTransfer::fetch(const QString& chosen)
{
    const FetchInfo info = fetchInfo(m_req.kind);
    if (!info.valid) {
        const QString text = QStringLiteral("Invalid file transfer attempted...");
        message(text);
        return Result { Outcome::NothingDone, -1, text, {} };
    }
    // The path must be non-empty, its folder must exist and the path itself must not be a folder;
    // a chosen path that names an existing folder fails the last test.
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
                                 .arg(QDir::toNativeSeparators(folder.filePath()));
        message(text);
        return Result { Outcome::NothingDone, -1, text, {} };
    }

    if (const int code = connect(true); code >= 0)
        return Result { Outcome::ConnectionFailed, code, fuErrorText(code, m_lastFailure), {} };

    // The first limit is 10 s from now, counted in whole seconds: if the work file never shows up
    // in that time, the wait ends with NothingFound.
    qint64 startSec = m_clock.nowMs() / 1000;
    int limitMs = 10000;
    // The request is the Latin-1 text "get " plus the kind's request name, uploaded as the file
    // ".command".
    const QByteArray command = "get " + info.request.toLatin1();
    if (!retry([&] { return m_ftp.uploadBytes(QStringLiteral(".command"), command); }))
        return failed(QStringLiteral("Unable to send the request to the Tarnvik:\n%1").arg(m_lastFailure));
    // Gives the controller half a second after the command before the first poll.
    pause(500);

    // The download lands in the data folder under the produced name plus ".tmp", and saveFetched
    // moves it on from there.
    const QString tmpPath = m_req.dataFolder + info.produced + QStringLiteral(".tmp");
    // Counts returns to the wait after a server failure: the first nine pass silently, and from
    // the tenth on, each return also shows the last failure.
    int returns = 0;
    for (;;) {
        qint64 size = 0;
        QByteArray badLine;
        // startSec and limitMs are not reset here, so a return after a failure keeps the deadline
        // that is already running.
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
        // A Download::Failed result, like Wait::Failed, falls through to the reconnect below, and
        // the wait starts again.
        if (wait == Wait::Found) {
            status(QStringLiteral("Downloading file..."));
            const Download d = download(info.produced, size, tmpPath);
            if (d == Download::Cancelled)
                return Result { Outcome::Cancelled, -1, {}, {} };
            if (d == Download::LocalError)
                return failed(
                    QStringLiteral("Unable to write \"%1\":\n%2").arg(QDir::toNativeSeparators(tmpPath), m_localError));
            if (d == Download::Done)
                return saveFetched(info, tmpPath, chosen);
        }
        // The server kept failing: start watching again on a new connection.
        if (++returns > kQuietReturns)
            message(QStringLiteral("An unexpected error occured, please try again...\nError:\n%1").arg(m_lastFailure));
        reconnectQuietly();
    }
}

// Each round closes and reopens the connection, lists the folder, and reads the head of the work
// file ("." plus the produced name) while FtpListing::names finds it. When two reads in a row
// match, or when no work file is listed, it looks for the produced file itself. Any server error
// returns Failed at once and leaves the next attempt to fetch.
CFileTransfer::Wait CFileTransfer::waitForProduced(
    const FetchInfo& info, qint64& startSec, int& limitMs, qint64& size, QByteArray& badLine)
{
    QByteArray previous(kWorkBufferBytes, '\0');
    QByteArray current(kWorkBufferBytes, '\0');
    const QString workName = QLatin1Char('.') + info.produced;
    bool seen = false;
    for (;;) {
        // Time is compared in whole seconds: with startSec 100 and limitMs 10000, a clock at 110.4
        // s gives (110 − 100) × 1000 = 10000 and ends the wait.
        if ((m_clock.nowMs() / 1000 - startSec) * 1000 >= limitMs)
            return Wait::NothingFound;
        if (m_cancel)
            return Wait::Cancelled;
        // A fresh connection each round; connect(false) shows no status texts.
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
            // previous keeps the last head and current takes the new one; it is zero-filled first
            // so that a shorter head leaves no old bytes behind.
            previous = current;
            current.fill('\0');
            std::memcpy(current.data(), head.constData(), size_t(qMin<qsizetype>(head.size(), kWorkBufferBytes - 1)));
            // The first sighting only starts the kind's own limit, so a match needs at least a
            // second read.
            if (!seen) {
                seen = true;
                status(QStringLiteral("Requesting Data..."));
                // From the first sighting the kind's own limit runs.
                startSec = m_clock.nowMs() / 1000;
                limitMs = info.waitLimitMs;
            } else {
                status(QStringLiteral("Collecting Data. Should not take more than ") + info.waitText);
                // Only the text of the newest head is compared: previous "50%" and current "50%"
                // match. An empty current text (n = 0) always counts as a match.
                const qsizetype n = textLength(current);
                done = std::memcmp(previous.constData(), current.constData(), size_t(n)) == 0;
            }
        }
        // With no work file listed, the produced file may already be complete, so the folder is
        // listed again and searched for it.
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

// Writes the server's stream into tmpPath through sink, which redraws the bar and pumps events per
// chunk; a false from sink, for a write error or a cancel, stops the transfer. Each retry starts
// the file again from zero. The outcome is chosen in this order: cancel, then any local error
// (both delete the file), then server failure, which leaves it.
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
        // A stream that ends early counts as a failure, so retry runs it again; more bytes than
        // size are accepted.
        if (done < size) {
            m_lastFailure = QStringLiteral("%1 ended after %2 of %3 bytes").arg(name).arg(done).arg(size);
            return false;
        }
        return true;
    });
    // A failed flush makes a local error even after a good download.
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

// Reports and equation sets go one of two ways. With a converter they are moved under the
// controller's file name in the data folder, converted against chosen, and the moved file is
// deleted. Without one they are kept beside chosen. Every other kind is moved, without
// overwriting, to a free name based on chosen.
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
        // Overwrites any device file already in the data folder; on failure the .tmp file stays
        // where it is.
        if (!TransferFiles::move(tmpPath, deviceFile, true, error))
            return failed(
                QStringLiteral("Unable to write \"%1\":\n%2").arg(QDir::toNativeSeparators(deviceFile), error));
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
        // A chosen "/d/batch.v1.txt" keeps "/d/batch.v1" and takes the last suffix of the device
        // file name.
        saved = target.absolutePath() + QLatin1Char('/') + target.completeBaseName()
            + deviceName.mid(deviceName.lastIndexOf(QLatin1Char('.')));
        if (!TransferFiles::move(tmpPath, saved, true, error))
            return failed(QStringLiteral("Unable to save \"%1\":\n%2\nThe file is kept as \"%3\".")
                              .arg(QDir::toNativeSeparators(saved), error, QDir::toNativeSeparators(tmpPath)));
        message(QStringLiteral("The file was saved in the Tarnvik's own format as \"%1\".")
                    .arg(QDir::toNativeSeparators(saved)));
    } else {
        // freeName gives the path to use when chosen is taken, and move is told not to overwrite;
        // a changed name is reported below.
        saved = TransferFiles::freeName(chosen);
        if (!TransferFiles::move(tmpPath, saved, false, error))
            return failed(QStringLiteral("Unable to save \"%1\":\n%2\nThe file is kept as \"%3\".")
                              .arg(QDir::toNativeSeparators(saved), error, QDir::toNativeSeparators(tmpPath)));
        if (saved != chosen)
            message(QStringLiteral("Save Warning:\nFile \"%1\" already exists!\nSaved file as \"%2\" instead.")
                        .arg(QDir::toNativeSeparators(chosen), QDir::toNativeSeparators(saved)));
    }

    // Driver databases, translations and converted kinds open in the editor when the request has
    // one; without an editor, only driver databases and translations get a note of the saved path.
    const bool hasEditor = m_req.kind == DriverDb || m_req.kind == Translation || converted;
    if (hasEditor && m_req.openInEditor)
        m_req.openInEditor(m_req.kind, saved);
    else if (hasEditor && !converted)
        message(QStringLiteral("The file was saved as \"%1\".").arg(QDir::toNativeSeparators(saved)));
    message(QStringLiteral("File transfer complete."));
    status(QStringLiteral("Finished Downloading / Ready"));
    return Result { Outcome::Done, -1, {}, saved };
}

// ---------------------------------------------------------------- send
