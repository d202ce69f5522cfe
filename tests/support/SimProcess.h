#pragma once

#include <QProcess>
#include <QStringList>

// brivane-sim for one test: started with the given options on a free loopback port,
// ready once it says so, stopped (and its serial link removed) when destroyed.
class SimProcess {
public:
    SimProcess() = default;
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Starts (a running simulator is stopped first); false unless it said it is ready.
    bool start(const QStringList& options);
    // Starts it on a writable copy of the default configuration at store, so that
    // what it is sent lands in a file the test can read.
    bool startWithStore(const QString& store, const QStringList& options = {});
    void stop();
    int port() const { return m_port; }
    // With --trace: "ADDRESS TEXT" of every frame received so far.
    QStringList frames();

private:
    QProcess m_process;
    int m_port = 0;
    QByteArray m_out;
};
