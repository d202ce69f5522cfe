#pragma once

#include "SimTransport.h"

class QTcpSocket;

class SimTcpTransport : public SimTransport {
    Q_OBJECT

public:
    // Takes the socket over.
    explicit SimTcpTransport(QTcpSocket* socket, QObject* parent = nullptr);
    void send(const QByteArray& bytes) override;
    void drop() override;
    bool serial() const override { return false; }

private:
    QTcpSocket* m_socket;
};
