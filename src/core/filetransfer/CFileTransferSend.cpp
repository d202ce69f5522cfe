/*
 * Sends a file to the controller. send picks the send type from the path or the request's kind,
 * connects, and then prepares the file for that type. That can mean pushing a configuration
 * through the request's callback, compiling a report or equation set, sending "DC1" before a
 * translation, or emptying the controller's folder before firmware. upload puts each prepared file
 * on the server under a ".tmp" name and renames it; the local file is deleted afterwards. A
 * request of the Firmware kind then waits and offers to start the update with "UF" through the
 * request's protocol link.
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

// Configuration files never go through FTP here: the session is closed and pushConfiguration does
// the whole transfer. Every other type ends the switch with a local file and a remote name for the
// shared upload below, either a copy under the type's remote name or a compiled file under its own
// name.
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
        const QString text
            = QStringLiteral("\"%1\" is not a kind of file the Tarnvik takes.").arg(QDir::toNativeSeparators(path));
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
        // A missing callback counts as a failure to connect (-1); a 0 ends here without a further
        // message.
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
        // The report choice is an offset from ReportBatch1. For AnyFile the user picks it, and a
        // choice below zero or beyond ReportProve ends with nothing done.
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
        // clearDirectory shows its own messages, so its failure is returned as Failed with no
        // text.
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
            // QFile::copy does not replace an existing file, so any old copy is removed first.
            QFile::remove(localFile);
            if (!QFile::copy(path, localFile))
                return failed(QStringLiteral("Unable to copy \"%1\" to \"%2\".")
                                  .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(localFile)));
        } else {
            // An empty compile result means there is nothing to send.
            if (localFile.isEmpty())
                return nothing;
            remote = QFileInfo(localFile).fileName();
        }
        const bool sent = upload(localFile, remote);
        // The copy or compiled file is deleted whether or not the upload worked.
        QFile::remove(localFile);
        if (!sent)
            return failed(QStringLiteral("Unable to send the file to the Tarnvik:\n%1").arg(m_lastFailure));
    }
    disconnect();

    if (m_req.kind == Firmware) {
        status(QStringLiteral("Finalizing Upload..."));
        // Waits kFinalizeSteps × kFinalizeStepMs = 400 × 100 ms, that is 40 s, before reporting
        // completion; the test is on the request's kind, not the detected type.
        for (int i = 0; i < kFinalizeSteps; ++i)
            pause(kFinalizeStepMs);
    }
    message(QStringLiteral("File transfer complete."));
    status(QStringLiteral("Finished Uploading / Ready"));
    if (m_req.kind == Firmware)
        askToUpdate();
    return Result { Outcome::Done, -1, {}, {} };
}

// Sends "DC1" to the request's base address through the document's link. A missing link or an
// unsent command returns false without a message; a rejected answer shows the rejection as two
// digits, so 7 becomes "NO07".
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

// Returns true at once when the folder lists empty. Otherwise it writes "clear directory" into
// .command, reconnects, and lists again every 500 ms until the folder is empty or kClearLimitMs
// (120 s) has passed since the request. Each failure shows its message before returning false.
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

// Uploads to remote plus ".tmp" and only then renames it to remote on a new connection, so the
// final name appears only after the whole file is on the server. Each retry rewinds the file and
// the bar's mark.
bool CFileTransfer::upload(const QString& localFile, const QString& remote)
{
    QFile source(localFile);
    if (!source.open(QIODevice::ReadOnly)) {
        m_lastFailure = source.errorString();
        return false;
    }
    const qint64 size = source.size();
    // The bar moves in steps of a fortieth of the file: 1,000,000 bytes redraw about every 25,000,
    // and files under 40 bytes step on every byte.
    const qint64 step = qMax<qint64>(1, size / 40);
    qint64 shown = 0;
    const auto progress = [&](qint64 sent) {
        if (sent - shown >= step) {
            shown = sent;
            setBar(int(qMin<qint64>(100, sent * 100 / qMax<qint64>(1, size))));
        }
        pump();
        // The callback never stops the upload; it only draws the bar and pumps events.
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

// Any answer but IDYES shows how to update later. Yes sends "UF" through the request's link in the
// same way as sendDc1, but here every failure shows a message.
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
