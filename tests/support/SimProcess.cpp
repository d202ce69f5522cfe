/*
 * Runs the simulator as a child process on a port the system picks, reads that port from its
 * start-up output, and gathers the frame lines it prints. The destructor stops it.
 */
#include "SimProcess.h"

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

SimProcess::~SimProcess() { stop(); }

bool SimProcess::start(const QStringList& options)
{
    stop();
    m_process.setProgram(TestSupport::binPath(QStringLiteral("brivane-sim")));
    m_process.setArguments(QStringList { QStringLiteral("--port"), QStringLiteral("0") } + options);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return false;
    QByteArray out;
    QDeadlineTimer deadline(20000);
    // qMax keeps each wait at 1 ms or more, since -1 would mean no time limit.
    while (!out.contains("brivane-sim: ready") && !deadline.hasExpired()) {
        if (!m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        out += m_process.readAllStandardOutput();
    }
    m_out = out;
    const auto match = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(QString::fromLatin1(out));
    m_port = match.hasMatch() ? match.captured(1).toInt() : 0;
    return out.contains("brivane-sim: ready") && m_port > 0;
}

bool SimProcess::startWithStore(const QString& store, const QStringList& options)
{
    if (TestSupport::writableCopy(TestSupport::defaultConfigPath(), store).isEmpty())
        return false;
    return start(QStringList { QStringLiteral("--db"), store } + options);
}

void SimProcess::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Asks the process to end first, and kills it after 10 s.
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    m_port = 0;
    m_out.clear();
}

// The output accumulates from the start, so each call returns every frame so far, not only the new
// ones.
QStringList SimProcess::frames()
{
    m_process.waitForReadyRead(200);
    m_out += m_process.readAllStandardOutput();
    QStringList list;
    for (const QByteArray& line : m_out.split('\n')) {
        if (line.startsWith("frame "))
            list << QString::fromLatin1(line.mid(6));
    }
    return list;
}
