#pragma once

#include <QObject>

// A byte pipe to the program: a TCP connection or the master side of a pseudo-terminal.
class SimTransport : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void send(const QByteArray& bytes) = 0;
    // Ends the connection, as a controller that drops it would; hard drops what is
    // still waiting to go out.
    virtual void drop(bool hard = false) = 0;
    // A serial line: minicomputer frames carry a checksum.
    virtual bool serial() const = 0;
    // Bytes written and not yet taken by the peer.
    virtual qint64 queuedBytes() const { return 0; }

signals:
    void received(const QByteArray& bytes);
    void closed();
};
