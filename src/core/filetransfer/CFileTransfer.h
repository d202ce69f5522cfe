#pragma once

#include "core/filetransfer/CFtpSession.h"
#include "core/filetransfer/TransferKinds.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class CProgress;
class CTransferClock;
class TarnProtocol;

// What a transfer is asked to do, and the pieces of the program it may call on.
struct CTransferRequest {
    int kind = TransferKinds::AnyFile;
    bool fetch = true;
    // The FTP server: the configuration document's host, the port and the transfer
    // account from the settings.
    QString host;
    int port = 21;
    QString user;
    QString password;
    // Where intermediate files lie; ends in '/' or is empty (the current folder).
    QString dataFolder;

    // The connected configuration document's link, for "DC1" before a translation
    // and "UF" after a firmware image; none without a document.
    TarnProtocol* protocol = nullptr;
    int baseAddress = 1;

    // A configuration file sent: open it, reconnect and push all. 1 when pushed,
    // 0 when the push itself failed, -1 when it could not connect.
    std::function<int(const QString& path)> pushConfiguration;
    // A report or equation file sent: compile the controller's file into the data
    // folder and return its path (empty: nothing to send).
    std::function<QString(const QString& path, int reportChoice)> compileReport;
    std::function<QString(const QString& path)> compileEquation;
    // A fetched report (kinds 3 to 7) or equation set (8): read the controller's file
    // and save the document under the chosen path; false when it cannot be read.
    std::function<bool(int kind, const QString& deviceFile, const QString& chosenPath)> convertFetched;
    // Opens a fetched file in its editor.
    std::function<void(int kind, const QString& path)> openInEditor;

    // A request with the settings' port and account and the process's data folder.
    static CTransferRequest fromSettings(int kind, bool fetch, const QString& host);
};

// The file transfer with the controller's FTP server: a fetch writes ".command",
// watches the work file until the controller has produced the file, downloads it
// under ".tmp" and saves it; a send puts a file under ".tmp" and renames it. All of
// it runs on the calling thread and talks to the user through CUserInterface:
// status texts and the bar through one progress, messages and questions as
// messages. Dialogs and the command line only choose the request and the path.
class CFileTransfer {
public:
    enum class Outcome {
        Done, // the file went across
        NothingDone, // ended with a message (or by the user), nothing moved
        Cancelled, // the user cancelled a fetch
        ConnectionFailed, // the caller shows message (its fuError text)
        Failed, // ended with a message already shown
    };
    struct Result {
        Outcome outcome = Outcome::NothingDone;
        int fuError = -1;
        QString message;
        // Where a fetched file was saved.
        QString savedPath;
        bool ok() const { return outcome == Outcome::Done; }
    };

    static constexpr int kAttempts = 11;
    static constexpr int kFinalizeSteps = 400;
    static constexpr int kFinalizeStepMs = 100;
    // How long a firmware send waits for the controller to empty its folder.
    static constexpr int kClearLimitMs = 120000;

    explicit CFileTransfer(CTransferRequest request, CTransferClock* clock = nullptr);
    ~CFileTransfer();

    // Status texts and the bar go to this progress (not owned; a dialog's own bar and
    // status line) instead of one begun through CUserInterface.
    void setProgress(CProgress* progress) { m_external = progress; }

    // A fetch into path, or a send of the file at path, as the request says.
    Result run(const QString& path);
    // Sets the cancel flag; the fetch stops at its next step.
    void cancel();
    bool cancelled() const { return m_cancel; }

    // The text of a connection failure: 0 failed, 1 timed out, else the last error.
    static QString fuErrorText(int code, const QString& lastError);

private:
    enum class Wait { Found, NothingFound, Cancelled, Failed, BadListing };
    enum class Download { Done, Cancelled, LocalError, Failed };

    Result fetch(const QString& path);
    Result send(const QString& path);

    // fuError code, or -1 when connected.
    int connect(bool statusTexts);
    void disconnect();
    void reconnectQuietly();
    bool retry(const std::function<bool()>& operation);
    Wait waitForProduced(
        const TransferKinds::FetchInfo& info, qint64& startSec, int& limitMs, qint64& size, QByteArray& badLine);
    Download download(const QString& name, qint64 size, const QString& tmpPath);
    Result saveFetched(const TransferKinds::FetchInfo& info, const QString& tmpPath, const QString& chosen);
    bool sendDc1();
    bool clearDirectory();
    bool upload(const QString& localFile, const QString& remote);
    void askToUpdate();

    void status(const QString& text);
    void setBar(int percent);
    void pump();
    void pause(int ms);
    int message(const QString& text, int buttons = 0);
    Result failed(const QString& text);

    CTransferRequest m_req;
    CTransferClock& m_clock;
    CFtpSession m_ftp;
    std::unique_ptr<CProgress> m_ownProgress;
    CProgress* m_external = nullptr;
    CProgress* m_progress = nullptr;
    bool m_cancel = false;
    // Why the last operation failed: the server's answer or the local reason.
    QString m_lastFailure;
    QString m_localError;
};
