#include "sim/SimLoadCommands.h"

SimLoadCommands::SimLoadCommands(const QSet<int>& addresses, int ratePerMinute, int defaultPreset, Clock clock)
    : m_clock(std::move(clock))
{
    for (int address : addresses)
        m_arms.emplace(address, SimArm(ratePerMinute, defaultPreset));
    if (!m_clock) {
        m_elapsed.start();
        m_clock = [this] { return m_elapsed.elapsed(); };
    }
}

void SimLoadCommands::apply(const SimFlagSchedule::Entry& entry)
{
    for (auto& [address, arm] : m_arms) {
        if (entry.address == 0 || entry.address == address)
            arm.setFlag(entry.flag, entry.on);
    }
}

void SimLoadCommands::setFlag(const SimFlagSchedule::Entry& entry) { apply(entry); }

void SimLoadCommands::catchUp(qint64 ms)
{
    // The flow runs up to each scheduled change before it is made: an alarm due at
    // 3 s stops a batch at its 3 s volume however late the next command comes.
    for (; m_nextEntry < m_schedule.size() && m_schedule.at(m_nextEntry).atMs <= ms; ++m_nextEntry) {
        const SimFlagSchedule::Entry& entry = m_schedule.at(m_nextEntry);
        for (auto& [address, arm] : m_arms)
            arm.advanceTo(entry.atMs);
        apply(entry);
    }
    for (auto& [address, arm] : m_arms)
        arm.advanceTo(ms);
}

void SimLoadCommands::tick()
{
    const qint64 now = m_clock();
    if (m_start < 0)
        m_start = now;
    catchUp(now - m_start);
}

bool SimLoadCommands::handle(int address, const QByteArray& command, QByteArray& answer)
{
    tick();
    // A code and nothing, or a code and its words: "DC1" is no "DC".
    if (command.size() < 2 || (command.size() > 2 && command.at(2) != ' '))
        return false;
    if (!SimArm::knows(QByteArrayView(command.constData(), 2)))
        return false;
    const auto arm = m_arms.find(address);
    if (arm == m_arms.end())
        return false;
    const SimGrammar::Command c = SimGrammar::split(command);
    if (c.code == "SP") {
        for (auto& [a, each] : m_arms)
            each.stop();
        answer = c.code;
        return true;
    }
    return arm->second.handle(c, answer);
}
