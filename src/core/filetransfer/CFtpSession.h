#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// One login on the controller's FTP server through libcurl: active mode (PORT),
// binary files, the server's own listing command. Every call blocks; the sinks
// and the progress callbacks run between pieces, so the caller can keep its
// window alive and stop a transfer. Credentials never appear in a URL, a log or
// an error text.
class CFtpSession {
public:
    struct Account {
        QString host;
        int port = 21;
        QString user;
        QString password;
    };
    struct Timeouts {
        int connectMs = 10000;
        // A transfer that moves nothing for this long has failed.
        int stallMs = 30000;
        // How long the server may take to answer a command or to connect back.
        int responseMs = 30000;
    };

    CFtpSession();
    ~CFtpSession();
    CFtpSession(const CFtpSession&) = delete;
    CFtpSession& operator=(const CFtpSession&) = delete;

    // Logs in; false with the reason in errorText().
    bool open(const Account& account, const Timeouts& timeouts);
    bool open(const Account& account);
    void close();
    bool isOpen() const { return m_curl != nullptr; }

    // Runs a listing command ("LIST -al") and reads its answer, at most maxBytes.
    bool list(const QByteArray& command, QByteArray& out, qsizetype maxBytes = 4 * 1024 * 1024);
    // The first maxBytes of a file (fewer when it is shorter).
    bool readHead(const QString& name, int maxBytes, QByteArray& out);
    // The whole file, piece by piece, to the end of what the server sends; a sink that returns false stops it (and the
    // call fails with stoppedBySink() true).
    bool download(const QString& name, const std::function<bool(const char*, qsizetype)>& sink);
    // Stores a file from a device read to its end; progress gets the bytes sent so
    // far and stops the transfer by returning false.
    bool upload(const QString& name, QIODevice& source, const std::function<bool(qint64)>& progress = {});
    bool uploadBytes(const QString& name, const QByteArray& bytes);
    bool rename(const QString& from, const QString& to);

    // The server's last answer line ("550 No such file"), or libcurl's reason when
    // the server said nothing.
    QString lastResponse() const;
    QString errorText() const { return m_error; }
    bool timedOut() const { return m_timedOut; }
    bool loginRefused() const { return m_loginRefused; }
    bool stoppedBySink() const { return m_stopped; }

private:
    struct Transfer;
    bool perform(const QString& path, Transfer& transfer);
    QByteArray urlOf(const QString& path) const;
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onWrite(char* data, size_t size, size_t count, void* transfer);
    static size_t onRead(char* data, size_t size, size_t count, void* transfer);

    void* m_curl = nullptr;
    Account m_account;
    Timeouts m_timeouts;
    QByteArray m_lastLine;
    QString m_error;
    bool m_timedOut = false;
    bool m_loginRefused = false;
    bool m_stopped = false;
};
