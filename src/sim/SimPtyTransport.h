#pragma once

#include "sim/SimTransport.h"

class QSocketNotifier;

// A pseudo-terminal whose slave device stands for the controller's serial port.
class SimPtyTransport : public SimTransport {
    Q_OBJECT

public:
    explicit SimPtyTransport(QObject* parent = nullptr);
    ~SimPtyTransport() override;

    // Opens the pair and links the slave's device at linkPath; false with a message in error.
    bool open(const QString& linkPath, QString& error);
    QString slaveName() const { return m_slaveName; }

    void send(const QByteArray& bytes) override;
    // A serial line cannot be dropped; it falls silent.
    void drop(bool) override { m_dropped = true; }
    bool serial() const override { return true; }
    bool dropped() const { return m_dropped; }

private:
    void readMaster();

    int m_master = -1;
    int m_slave = -1;
    QString m_slaveName;
    QString m_linkPath;
    QSocketNotifier* m_notifier = nullptr;
    bool m_dropped = false;
};
