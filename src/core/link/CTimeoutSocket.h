#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QTcpSocket;

// A TCP socket whose connect, receive and send wait against a deadline while the
// interface keeps running. A wait already in progress anywhere refuses a second one.
// A wait of n seconds ends once the clock in whole seconds is past the start's
// second plus n plus one.
class CTimeoutSocket {
public:
    CTimeoutSocket();
    ~CTimeoutSocket();

    int connectTimeout() const { return m_connectTimeout; }
    void setConnectTimeout(int seconds) { m_connectTimeout = seconds; }
    int ioTimeout() const { return m_ioTimeout; }
    void setIoTimeout(int seconds) { m_ioTimeout = seconds; }
    // Receives wait until this millisecond of the link clock instead of their own
    // deadline; -1 gives every receive its own.
    void setReceiveLimit(qint64 limitMs) { m_receiveLimit = limitMs; }

    bool connectTo(const QString& host, quint16 port);
    // Up to max bytes once at least one has come; -1 on time-out, failure or close.
    int receive(QByteArray& out, int max);
    static constexpr int kPumpIntervalMs = 10;
    // Appends bytes up to and including end (at most max in all), leaving what
    // follows for the next read; false on a time-out or a closed link.
    bool receiveThrough(QByteArray& out, char end, int max, bool& overflow);
    // Drops bytes up to and including the first c, looking at all that has come at
    // once; false on a time-out, a closed link or (overflow) more than maxSkip
    // bytes before it. skipped counts every byte dropped.
    bool skipThrough(char c, int maxSkip, qint64& skipped, bool& overflow);
    bool send(const QByteArray& bytes);
    // Drops every byte that has arrived and not been read; the number dropped.
    qint64 discardInput();
    // Notices a close by the peer that has not been seen yet.
    bool isConnected();
    // What the last look found, without looking again.
    bool lastSeenConnected() const { return !m_closed; }
    // The last failed wait ended because the peer had closed the link.
    bool closedByPeer() const { return m_closed && m_wasConnected; }
    // Why the last connect failed, in the system's words.
    QString errorText() const { return m_errorText; }
    void close();

private:
    template <class Done, class Step> bool waitUntil(qint64 limitMs, Done done, Step step);
    qint64 receiveLimit() const;

    std::unique_ptr<QTcpSocket> m_socket;
    int m_connectTimeout = 10;
    int m_ioTimeout = 5;
    qint64 m_receiveLimit = -1;
    bool m_closed = true;
    bool m_wasConnected = false;
    QString m_errorText;
};
