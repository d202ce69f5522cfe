#pragma once

#include "sim/SimGrammar.h"
#include "sim/SimStatusFlags.h"

#include <array>

// One load arm going through its load cycle: idle, authorized, loading (the batch volume
// grows with the flow rate until the preset is reached), batch done, transaction done.
// The status flags follow the cycle; flags set from outside stay until the cycle next
// changes them. Time is handed in, in milliseconds, so that the cycle runs on any clock.
class SimArm {
public:
    enum class Phase { Idle, Authorized, Loading, Stopped, BatchDone, TransactionDone };

    SimArm(int ratePerMinute, int defaultPreset)
        : m_rate(ratePerMinute)
        , m_defaultPreset(defaultPreset)
        , m_preset(defaultPreset)
    {
    }

    // Lets the flow run up to this time; a batch that reaches its preset ends there.
    void advanceTo(qint64 ms);
    // The codes of the load cycle, "SP" (stop all arms) among them; a quick test that
    // spares the other commands the parsing.
    static bool knows(QByteArrayView code);
    // False for a command that is no part of the load cycle. Call advanceTo first.
    bool handle(const SimGrammar::Command& command, QByteArray& answer);
    // Stops the flow as a stop command does.
    void stop();

    bool flag(SimStatusFlags::Flag f) const { return f.isValid() && (m_flags[f.character] & f.mask) == f.mask; }
    // An alarm set while the product flows stops the flow.
    void setFlag(SimStatusFlags::Flag f, bool on);
    // The answer to "EQ".
    QByteArray status() const;
    Phase phase() const { return m_phase; }

private:
    void set(const char* name, bool on) { setFlag(SimStatusFlags::find(name), on); }
    bool authorize(QByteArray& answer);
    void stopFlow();

    int m_rate;
    int m_defaultPreset;
    int m_preset;
    Phase m_phase = Phase::Idle;
    std::array<int, SimStatusFlags::kCharacters> m_flags {};
    double m_batch = 0; // volume of the current batch
    double m_earlierBatches = 0; // volume of the transaction's finished batches
    int m_batches = 0; // batches started in this transaction
    int m_transactions = 0;
    qint64 m_lastMs = 0;
};
