#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QTcpSocket;

// A TCP socket whose connect, receive and send wait against a deadline while the
// interface keeps running. A wait already in progress anywhere refuses a second one.
class CTimeoutSocket {
public:
    CTimeoutSocket();
    ~CTimeoutSocket();

    int connectTimeout() const { return m_connectTimeout; }
    void setConnectTimeout(int seconds) { m_connectTimeout = seconds; }
    int ioTimeout() const { return m_ioTimeout; }
    void setIoTimeout(int seconds) { m_ioTimeout = seconds; }

    bool connectTo(const QString& host, quint16 port);
    // Up to max bytes once at least one has come; -1 on time-out, failure or close.
    int receive(QByteArray& out, int max);
    static constexpr int kPumpIntervalMs = 10;
    // Appends bytes up to and including end (at most max in all), leaving what
    // follows for the next read; false on a time-out or a closed link.
    bool receiveThrough(QByteArray& out, char end, int max, bool& overflow);
    bool send(const QByteArray& bytes);
    // Notices a close by the peer that has not been seen yet.
    bool isConnected();
    void close();

private:
    template <class Done, class Step> bool waitUntil(int timeoutSeconds, Done done, Step step);

    std::unique_ptr<QTcpSocket> m_socket;
    int m_connectTimeout = 10;
    int m_ioTimeout = 5;
    bool m_closed = true;
};
