#pragma once

#include "sim/SimTransport.h"

class QTcpSocket;

class SimTcpTransport : public SimTransport {
    Q_OBJECT

public:
    // Takes the socket over.
    explicit SimTcpTransport(QTcpSocket* socket, QObject* parent = nullptr);
    ~SimTcpTransport() override;
    void send(const QByteArray& bytes) override;
    void drop(bool hard = false) override;
    bool serial() const override { return false; }
    qint64 queuedBytes() const override;

    // Input handed on at a time; the rest waits for the next turn of the event loop,
    // so that one busy link cannot keep the others waiting.
    static constexpr qint64 kReadChunk = 16 * 1024;

private:
    void readSome();

    QTcpSocket* m_socket;
    bool m_readScheduled = false;
};
