#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QTcpServer;
class SimFtpFiles;

// The controller's FTP server on loopback: active mode only (PORT), binary files in
// one folder (SimFtpFiles), the two accounts the controller knows. Commands:
// USER PASS SYST PWD CWD TYPE PORT LIST NLST RETR SIZE REST STOR DELE RNFR RNTO
// NOOP QUIT; every other is answered 502.
class SimFtpServer : public QObject {
    Q_OBJECT

public:
    SimFtpServer(SimFtpFiles& files, bool trace, QObject* parent = nullptr);

    // port -1: 21 when run as root, else (or when 21 is taken) any free port.
    bool start(int port, QString& error);
    quint16 port() const;

    // user -> password
    static QHash<QString, QString> accounts();

private:
    void accept();

    SimFtpFiles& m_files;
    bool m_trace;
    QTcpServer* m_server = nullptr;
};
