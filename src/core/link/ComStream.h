#pragma once

#include "app/CUserInterface.h"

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

    int status() const { return m_status; }
    void setStatus(int status) { m_status = status; }
    bool isOpen() const { return m_open; }
    int portNumber() const { return m_portNumber; }

protected:
    explicit ComStream(int portNumber)
        : m_portNumber(portNumber)
    {
    }

    int m_status = StatusOk;
    bool m_open = false;
    int m_portNumber = 0;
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
