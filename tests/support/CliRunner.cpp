/*
 * Runs the built command-line program in a child process and collects its exit code and output.
 * The environment it uses is prepared once in the constructor.
 */
#include "CliRunner.h"

#include "TestSupport.h"

#include <QDir>
#include <QProcess>

CliRunner::CliRunner(const QString& home)
    : m_home(home)
    , m_env(QProcessEnvironment::systemEnvironment())
{
    // The data folder points at the build's share folder whether or not a home is given.
    m_env.insert(QStringLiteral("BRIVANE_DATA_DIR"), QStringLiteral(BRIVANE_SHARE_DIR));
    if (!home.isEmpty()) {
        m_env.insert(QStringLiteral("HOME"), home);
        setConfigHome(QDir(home).filePath(QStringLiteral("config")));
    }
}

void CliRunner::setConfigHome(const QString& folder) { m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder); }

QProcess* CliRunner::start(const QStringList& args, QObject* parent, const QStringList& prefix) const
{
    auto* p = new QProcess(parent);
    p->setProcessEnvironment(m_env);
    if (!m_home.isEmpty())
        p->setWorkingDirectory(m_home);
    if (m_merged)
        p->setProcessChannelMode(QProcess::MergedChannels);
    const QString cli = TestSupport::binPath(QStringLiteral("brivane-cli"));
    // For a prefix {a, b} and args {c}, program a runs with b, then the command-line program, then
    // c.
    if (prefix.isEmpty())
        p->start(cli, args);
    else if (args.isEmpty())
        p->start(prefix.first(), prefix.mid(1));
    else
        p->start(prefix.first(), prefix.mid(1) + QStringList { cli } + args);
    return p;
}

CliRunner::Result CliRunner::run(const QStringList& args) const
{
    // The process is a child of this stack object, so it is deleted on return whichever branch is
    // taken.
    QObject owner;
    QProcess* p = start(args, &owner);
    if (!p->waitForFinished(m_timeoutMs)) {
        p->kill();
        p->waitForFinished(5000);
        // A timeout gives code -1, with the same text in both channels.
        return { -1, QStringLiteral("timeout"), QStringLiteral("timeout") };
    }
    return resultOf(*p);
}

CliRunner::Result CliRunner::resultOf(QProcess& process)
{
    // A crash is no exit code a test could take for an answer.
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    return { code, QString::fromLocal8Bit(process.readAllStandardOutput()),
        QString::fromLocal8Bit(process.readAllStandardError()) };
}
