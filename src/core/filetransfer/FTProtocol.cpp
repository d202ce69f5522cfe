/*
 * Sends a saved document to the controller over FTP. sendDocument checks the target, copies the
 * file under temporaryName, logs in with the one-step account from CAppSettings, uploads the copy
 * under the original file name and deletes the copy again. Every failure is shown with
 * reportMessage before false is returned.
 */
#include "core/filetransfer/FTProtocol.h"

#include "core/app/CAppSettings.h"
#include "core/app/CUserInterface.h"
#include "core/filetransfer/CFtpSession.h"
#include "core/link/TarnProtocol.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Position of the last '/' or '\\' in the path, -1 when it has neither.
qsizetype lastSeparator(const QString& path)
{
    return qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

} // namespace

// Example: "C:/doc/site.v2.TK4" gives head "C:/doc/site" and tail ".TK4", so
// "C:/doc/site_Config.TK4"; a point that lies only in a folder name gives no tail.
QString FTProtocol::temporaryName(const QString& path)
{
    const qsizetype slash = lastSeparator(path);
    const qsizetype firstPoint = path.indexOf(QLatin1Char('.'), slash + 1);
    const qsizetype lastPoint = path.lastIndexOf(QLatin1Char('.'));
    const QString head = firstPoint < 0 ? path : path.left(firstPoint);
    const QString tail = lastPoint > slash ? path.mid(lastPoint) : QString();
    return head + QStringLiteral("_Config") + tail;
}

bool FTProtocol::sendDocument(const QString& path, const Target& target)
{
    if (!target.haveDocument)
        return false;
    if (!target.protocol) {
        reportMessage(QStringLiteral("Requires connection with Tarnvik IV.net"));
        return false;
    }
    if (!target.protocol->isMini()) {
        reportMessage(QStringLiteral("Minicomputer Mode Required for this function"));
        return false;
    }
    // A path without any folder part counts as a document that was never saved.
    if (lastSeparator(path) < 0) {
        reportMessage(QStringLiteral("Please Save the File before Downloading to Tarnvik"));
        return false;
    }
    const QString temp = temporaryName(path);
    // QFile::copy fails when the target exists, so a leftover copy from an earlier run goes first.
    QFile::remove(temp);
    if (!QFile::copy(path, temp)) {
        reportMessage(QStringLiteral(
            "File download failed for unknown reasons, please save the file before downloading to Tarnvik"));
        return false;
    }

    const CAppSettings& settings = CAppSettings::active();
    CFtpSession ftp;
    CFtpSession::Timeouts timeouts;
    timeouts.responseMs = kTimeoutMs;
    timeouts.stallMs = kTimeoutMs;
    bool connected = false;
    // Up to kConnectAttempts logins, stopping at the first that succeeds.
    for (int attempt = 0; attempt < kConnectAttempts && !connected; ++attempt)
        connected = ftp.open({ target.host, target.port, settings.oneStepUser, settings.oneStepPassword }, timeouts);
    bool ok = false;
    if (!connected) {
        reportMessage(QStringLiteral("Unable to establish connection with Tarnvik IV.net"));
    } else {
        QFile source(temp);
        // The server stores the copy's bytes under the original file name, not under the temporary
        // one.
        ok = source.open(QIODevice::ReadOnly) && ftp.upload(path.mid(lastSeparator(path) + 1), source);
        if (!ok)
            reportMessage(QStringLiteral(
                "File download failed for unknown reasons, please save the file before downloading to Tarnvik"));
    }
    QFile::remove(temp);
    ftp.close();
    return ok;
}
