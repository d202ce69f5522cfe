#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Runs a piece of work several times and keeps the best time, so that a figure
// is a property of the code rather than of a busy moment on the machine.
inline double bestSeconds(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    return *std::min_element(times.begin(), times.end());
}

// Times work and its baseline alternately, keeping the best of each, so that a
// burst of load on the machine hits both alike.
inline std::pair<double, double> bestInterleaved(
    int runs, const std::function<void()>& work, const std::function<void()>& baseline)
{
    double best = 1e30;
    double bestBase = 1e30;
    for (int i = 0; i < runs; ++i) {
        best = std::min(best, bestSeconds(1, work));
        bestBase = std::min(bestBase, bestSeconds(1, baseline));
    }
    return { best, bestBase };
}

// One figure as a ratio against its baseline measured in the same run.
inline void printRatio(const char* name, double seconds, double baselineSeconds, double target)
{
    const double ratio = seconds / baselineSeconds;
    std::printf("%-40s %8.4f s vs baseline %8.4f s  ratio %.2f (target <= %.2f) %s\n", name, seconds, baselineSeconds,
        ratio, target, ratio <= target ? "OK" : "OVER");
}

// Starts brivane-sim on a free loopback port with the given options; its port, or 0
// when it did not say it was ready within 20 seconds.
inline int startSimulator(QProcess& sim, const QStringList& options)
{
    sim.start(QStringLiteral(BRIVANE_BIN_DIR "/brivane-sim"),
        QStringList { QStringLiteral("--port"), QStringLiteral("0") } + options);
    QString seen;
    QElapsedTimer wait;
    wait.start();
    while (!seen.contains(QLatin1String("ready")) && wait.elapsed() < 20000) {
        sim.waitForReadyRead(200);
        seen += QString::fromLocal8Bit(sim.readAllStandardOutput());
    }
    return QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(seen).captured(1).toInt();
}
