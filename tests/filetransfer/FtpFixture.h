#pragma once

#include "core/filetransfer/CTransferClock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

// The loopback FTP server of ftp_fixture.py (pyftpdlib with the controller's side
// added) in a folder of its own; stopped when destroyed.
class FtpFixture {
public:
    static QString python()
    {
        // The system's interpreter carries the packaged pyftpdlib.
        return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                     : QStringLiteral("python3");
    }
    static QString script() { return QStringLiteral(BRIVANE_SOURCE_DIR "/tests/filetransfer/ftp_fixture.py"); }

    bool start(const QStringList& options = {})
    {
        if (!m_root.isValid())
            return false;
        m_process.setProgram(python());
        m_process.setArguments(QStringList { script(), QStringLiteral("--root"), m_root.path() } + options);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        QDeadlineTimer deadline(20000);
        while (!m_out.contains("ready ") && !deadline.hasExpired()) {
            if (!m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                break;
            m_out += m_process.readAllStandardOutput();
        }
        const qsizetype at = m_out.indexOf("ready ");
        if (at < 0) {
            qWarning("fixture did not start: %s", m_process.readAllStandardError().constData());
            return false;
        }
        m_port = m_out.mid(at + 6, m_out.indexOf('\n', at) - at - 6).trimmed().toInt();
        return m_port > 0;
    }
    ~FtpFixture()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    int port() const { return m_port; }
    QString root() const { return m_root.path(); }
    QString pathOf(const QString& name) const { return m_root.filePath(name); }
    // Every line the server printed so far ("cmd RETR x", "command get trans log", "cleared").
    QStringList lines()
    {
        m_process.waitForReadyRead(100);
        m_out += m_process.readAllStandardOutput();
        QStringList list;
        for (const QByteArray& line : m_out.split('\n'))
            if (!line.isEmpty())
                list << QString::fromLatin1(line);
        return list;
    }

private:
    QTemporaryDir m_root;
    QProcess m_process;
    QByteArray m_out;
    int m_port = 0;
};

// Time that moves only by the transfer's own pauses, each slept for a fraction of
// its length, so that waits of minutes pass in moments.
class CFastClock : public CTransferClock {
public:
    explicit CFastClock(int divisor = 20)
        : m_divisor(divisor)
    {
    }
    qint64 nowMs() override { return m_now; }
    void pause(int ms, const std::function<void()>& pump) override
    {
        m_now += ms;
        ++m_pauses;
        if (ms / m_divisor > 0)
            QThread::msleep(ulong(ms / m_divisor));
        if (pump)
            pump();
        if (onPause)
            onPause(m_pauses);
    }
    std::function<void(int pauses)> onPause;

private:
    int m_divisor;
    qint64 m_now = 0;
    int m_pauses = 0;
};
