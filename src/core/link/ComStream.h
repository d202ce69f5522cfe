#pragma once

#include "core/app/CUserInterface.h"

#include <QByteArray>
#include <QString>

// The byte pipe to one controller. Every operation leaves its result in the status
// code, which is what callers inspect after a failure.
class ComStream {
public:
    enum Status : int {
        StatusOk = 0,
        CannotOpen = 1,
        TransmitError = 2,
        ParityError = 3,
        FramingError = 4,
        OverrunError = 5,
        ReceiveError = 6,
        Timeout = 7,
        Rejected = 8,
        ProtocolError = 9,
        ConnectionDropped = 10,
    };
    static QString statusText(int status);

    // No end character: read a fixed count (serial) or what one receive brings (network).
    static constexpr int kNoEnd = -1;

    virtual ~ComStream();

    // Writes all bytes; false on failure.
    virtual bool write(const QByteArray& bytes) = 0;
    // Replaces out with what was read and returns its length, 0 on failure. With an
    // end character the read stops right after it, so no byte past the frame is taken.
    virtual int read(QByteArray& out, int max, int end) = 0;
    virtual void onFrameWritten() { }
    virtual void onFrameBoundary() { }
    virtual QString describe(quint8 address) const = 0;
    // The network carries no checksum on commands.
    virtual bool skipsChecksum() const { return false; }
    virtual int dataBits() const = 0;
    virtual void runSettingsDialog() = 0;
    virtual void setTimeout(int seconds) = 0;
    // Shows "%1 - %2": the text (or "Communications error on port %d") and the status text.
    int reportError(
        const QString& text = QString(), MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::Error) const;

    // Reads exactly count bytes, one read after another; false on failure.
    bool readExact(QByteArray& out, int count);
    // Drops the bytes before the first start byte and the start byte itself. False
    // when it does not come: the read's status, or a protocol error once more than
    // maxSkip bytes went by. A port that buffers looks at all it holds at once.
    virtual bool skipPast(char start, int maxSkip);

    // Drops whatever has come in and not been read: before a command is sent, so
    // that a late or repeated answer to an earlier one is never taken for its answer.
    // The number of bytes dropped.
    virtual qint64 discardInput() { return 0; }

    // While an answer window is open every read of the port fails with a time-out
    // once the window's limit has passed, however steadily bytes keep coming: one
    // answer, not each byte of it, gets the time-out.
    bool answerWindowOpen() const { return m_answerLimitMs >= 0; }
    void openAnswerWindow();
    void closeAnswerWindow() { m_answerLimitMs = -1; }
    qint64 answerLimitMs() const { return m_answerLimitMs; }

    // Why the port could not be opened, or the link failed, in the words of the
    // system ("Connection refused", "Host unreachable"); empty when nothing failed.
    QString errorText() const { return m_errorText; }

    // Every byte this port wrote and read, for diagnostics and measurements.
    qint64 bytesWritten() const { return m_bytesWritten; }
    qint64 bytesRead() const { return m_bytesRead; }

    int status() const { return m_status; }
    void setStatus(int status) { m_status = status; }
    bool isOpen() const { return m_open; }
    int portNumber() const { return m_portNumber; }

protected:
    explicit ComStream(int portNumber)
        : m_portNumber(portNumber)
    {
    }

    // The first millisecond of the link clock at which an answer that began at
    // startMs has taken too long; -1 when answers are only bounded per read.
    virtual qint64 answerLimitFrom(qint64 startMs) const
    {
        Q_UNUSED(startMs);
        return -1;
    }

    int m_status = StatusOk;
    bool m_open = false;
    int m_portNumber = 0;
    qint64 m_answerLimitMs = -1;
    QString m_errorText;
    qint64 m_bytesWritten = 0;
    qint64 m_bytesRead = 0;
};

// Opens the port's answer window for as long as it lives, unless one is open
// already (an exchange that reads past stale answers keeps a single window).
class AnswerWindow {
public:
    explicit AnswerWindow(ComStream* port)
        : m_port(port && !port->answerWindowOpen() ? port : nullptr)
    {
        if (m_port)
            m_port->openAnswerWindow();
    }
    ~AnswerWindow()
    {
        if (m_port)
            m_port->closeAnswerWindow();
    }
    AnswerWindow(const AnswerWindow&) = delete;
    AnswerWindow& operator=(const AnswerWindow&) = delete;

private:
    ComStream* m_port;
};

// While a port waits it lets the interface run; this marks the wait so that nothing
// started from the interface can begin a second exchange in the middle of it.
class PortWaitGuard {
public:
    PortWaitGuard();
    ~PortWaitGuard();
    PortWaitGuard(const PortWaitGuard&) = delete;
    PortWaitGuard& operator=(const PortWaitGuard&) = delete;
    static bool busy();
};
