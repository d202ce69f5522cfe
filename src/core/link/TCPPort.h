#pragma once

#include "core/link/CTimeoutSocket.h"
#include "core/link/ComStream.h"

// A network link to the controller's host-protocol port.
class TCPPort : public ComStream {
public:
    // Connects at once; isOpen() tells whether it worked.
    TCPPort(const QString& host, int port);
    ~TCPPort() override;

    bool write(const QByteArray& bytes) override;
    int read(QByteArray& out, int max, int end) override;
    QString describe(quint8 address) const override;
    bool skipsChecksum() const override { return true; }
    int dataBits() const override { return 8; }
    void runSettingsDialog() override { }
    void setTimeout(int seconds) override { m_socket.setIoTimeout(seconds); }
    qint64 discardInput() override;
    bool skipPast(char start, int maxSkip) override;

    QString host() const { return m_host; }

    // After connecting, reads and writes wait this long.
    static constexpr int kIoTimeoutSeconds = 3;

protected:
    qint64 answerLimitFrom(qint64 startMs) const override;

private:
    // A read failed: a time-out, or the peer has closed the link for good.
    int readFailed(int status);

    CTimeoutSocket m_socket;
    // Dropping the input has just looked at the link: the write need not look again.
    bool m_justLooked = false;
    QString m_host;
};
