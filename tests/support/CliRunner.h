#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QObject;
class QProcess;

// brivane-cli run as a script runs it: the built program in a process of its own,
// with the test's folder as its home, settings folder and working folder.
class CliRunner {
public:
    struct Result {
        int code;
        QString out;
        QString err;
    };

    explicit CliRunner(const QString& home = QString());
    // The folder its settings come from (by default home/config).
    void setConfigHome(const QString& folder);
    // Standard error joins standard output in Result::out, in the order written.
    void setMergedChannels(bool merged) { m_merged = merged; }
    void setTimeout(int ms) { m_timeoutMs = ms; }

    Result run(const QStringList& args) const;
    // Starts one run without waiting for it; a prefix runs it through another program
    // (a terminal, another user), and with no args the prefix is the whole command.
    QProcess* start(const QStringList& args, QObject* parent, const QStringList& prefix = {}) const;
    static Result resultOf(QProcess& process);

private:
    QString m_home;
    QProcessEnvironment m_env;
    bool m_merged = false;
    int m_timeoutMs = 240000;
};
