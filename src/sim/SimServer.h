#pragma once

#include "sim/SimController.h"
#include "sim/SimFaults.h"
#include "sim/SimOptions.h"

#include <QObject>

class QTcpServer;
class SimFtpFiles;
class SimFtpServer;
class SimPtyTransport;

// Listens on the loopback TCP port and, when asked, on a pseudo-terminal, and gives
// every connection its own link to the one controller.
class SimServer : public QObject {
    Q_OBJECT

public:
    explicit SimServer(const SimOptions& options, QObject* parent = nullptr);
    bool start(QString& error);
    // The handlers the options ask for, in the order they are asked: the load cycle
    // (which sees the time of every command), the FTP folder's commands, the basic
    // commands, the parameter store.
    static bool assemble(
        SimController& controller, const SimOptions& options, QString& error, SimFtpFiles* ftpFiles = nullptr);
    quint16 tcpPort() const;
    quint16 ftpPort() const;
    QString ptySlave() const;

private:
    void acceptConnections();
    // Out of descriptors (or another passing failure): stop accepting for a moment
    // and go on serving the links there are.
    void acceptFailed();

    SimOptions m_options;
    SimFaults m_faults;
    SimController m_controller;
    QTcpServer* m_server = nullptr;
    SimPtyTransport* m_pty = nullptr;
    SimFtpFiles* m_ftpFiles = nullptr;
    SimFtpServer* m_ftp = nullptr;
    int m_links = 0;
    int m_maxLinks = 64;
};
