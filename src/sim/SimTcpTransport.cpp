#include "sim/SimTcpTransport.h"

#include <QTcpSocket>
#include <QTimer>

SimTcpTransport::SimTcpTransport(QTcpSocket* socket, QObject* parent)
    : SimTransport(parent)
    , m_socket(socket)
{
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &SimTcpTransport::readSome);
    // Queued: the link that owns this transport may be deleted in answer to it.
    connect(m_socket, &QTcpSocket::disconnected, this, &SimTransport::closed, Qt::QueuedConnection);
}

SimTcpTransport::~SimTcpTransport()
{
    // Closing the socket while it is destroyed must not reach a half-destroyed link.
    m_socket->disconnect(this);
    m_socket->abort();
}

void SimTcpTransport::readSome()
{
    m_readScheduled = false;
    if (!m_socket->isOpen())
        return;
    const QByteArray bytes = m_socket->read(kReadChunk);
    if (!bytes.isEmpty())
        emit received(bytes);
    if (m_socket->bytesAvailable() > 0 && !m_readScheduled) {
        m_readScheduled = true;
        QTimer::singleShot(0, this, &SimTcpTransport::readSome);
    }
}

void SimTcpTransport::send(const QByteArray& bytes)
{
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(bytes);
}

void SimTcpTransport::drop(bool hard)
{
    if (hard) {
        m_socket->abort();
        emit closed();
    } else {
        m_socket->disconnectFromHost();
    }
}

qint64 SimTcpTransport::queuedBytes() const { return m_socket->bytesToWrite(); }
