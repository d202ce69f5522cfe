#include "SimTcpTransport.h"

#include <QTcpSocket>

SimTcpTransport::SimTcpTransport(QTcpSocket* socket, QObject* parent)
    : SimTransport(parent)
    , m_socket(socket)
{
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { emit received(m_socket->readAll()); });
    connect(m_socket, &QTcpSocket::disconnected, this, &SimTransport::closed);
}

void SimTcpTransport::send(const QByteArray& bytes)
{
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(bytes);
}

void SimTcpTransport::drop() { m_socket->disconnectFromHost(); }
