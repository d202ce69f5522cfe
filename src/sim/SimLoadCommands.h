#pragma once

#include "sim/SimArm.h"
#include "sim/SimCommandHandler.h"
#include "sim/SimFlagSchedule.h"

#include <QElapsedTimer>
#include <QSet>

#include <functional>
#include <map>

// The status and load commands of the terminal, answered by one load cycle per arm
// (address n is arm n). Flags may be set at start and on a schedule whose times count
// from the first command the controller receives, so that a session started later
// still sees the whole schedule.
class SimLoadCommands : public SimCommandHandler {
public:
    // Milliseconds on any steady clock.
    using Clock = std::function<qint64()>;

    SimLoadCommands(const QSet<int>& addresses, int ratePerMinute, int defaultPreset, Clock clock = {});

    // Flags set before the first command.
    void setFlag(const SimFlagSchedule::Entry& entry);
    void setSchedule(QList<SimFlagSchedule::Entry> entries) { m_schedule = std::move(entries); }

    bool handle(int address, const QByteArray& command, QByteArray& answer) override;
    // Every command counts for the time, also those that others answer.
    void observe(int, const QByteArray&) override { tick(); }

private:
    // Runs the flow and the schedule up to the time since the first command.
    void tick();
    void catchUp(qint64 ms);
    void apply(const SimFlagSchedule::Entry& entry);

    std::map<int, SimArm> m_arms;
    QList<SimFlagSchedule::Entry> m_schedule;
    qsizetype m_nextEntry = 0;
    Clock m_clock;
    QElapsedTimer m_elapsed;
    qint64 m_start = -1;
};
