/*
 * Simulates one loading arm that answers two-letter commands. handle changes the arm's phase: Idle
 * or TransactionDone, then Authorized, Loading, Stopped or BatchDone, and back to Idle after RE.
 * handle also sets or clears named status flags in m_flags, which status() turns into its reply.
 * advanceTo moves the loaded amount forward with time while the arm is Loading and ends the batch
 * once the amount reaches the preset. knows tells which codes handle accepts.
 */
#include "sim/SimArm.h"

#include <algorithm>
#include <cmath>

namespace {

// Reason codes passed to SimGrammar::rejection.
constexpr int kOutOfRange = 3;
constexpr int kFlowActive = 4;
constexpr int kAlarmCondition = 9;
constexpr int kOutOfSequence = 11;
constexpr int kCommAuthorized = 13;
constexpr int kNoTransaction = 18;
constexpr int kNoCurrentBatch = 39;

QByteArray digits(double value, int width)
{
    // Floors the value and pads it with zeros on the left: 123.9 at width 7 gives "0000123". Wider
    // numbers are kept whole, not cut.
    return QByteArray::number(qint64(std::floor(value))).rightJustified(width, '0');
}

} // namespace

bool SimArm::knows(QByteArrayView code)
{
    static const char* const codes[] = { "EQ", "AU", "AP", "SB", "SF", "SA", "ST", "SP", "EB", "ET", "RE", "AR", "RP",
        "RB", "RT", "TN", "FL", "RQ", "RS" };
    return std::any_of(std::begin(codes), std::end(codes), [&](const char* c) { return code == c; });
}

void SimArm::advanceTo(qint64 ms)
{
    // m_rate is per minute: 600 over 3000 ms adds 600 × 3000 / 60000 = 30. A time earlier than the
    // last one adds nothing.
    if (m_phase == Phase::Loading && ms > m_lastMs) {
        m_batch += double(m_rate) * double(ms - m_lastMs) / 60000.0;
        // An overshoot is clamped to the preset before the batch is marked done.
        if (m_batch >= m_preset) {
            m_batch = m_preset;
            stopFlow();
            m_phase = Phase::BatchDone;
            set("BD", true);
        }
    }
    // Time advances even when the arm is not Loading, so a later start does not count time spent
    // idle.
    m_lastMs = qMax(m_lastMs, ms);
}

void SimArm::setFlag(SimStatusFlags::Flag f, bool on)
{
    if (!f.isValid())
        return;
    if (on)
        m_flags[f.character] |= f.mask;
    else
        m_flags[f.character] &= ~f.mask;
    // Raising AL during a load stops the flow like ST, but leaves the ST flag unset.
    if (on && m_phase == Phase::Loading && f == SimStatusFlags::find("AL")) {
        stopFlow();
        m_phase = Phase::Stopped;
    }
}

QByteArray SimArm::status() const
{
    QByteArray answer(SimStatusFlags::kCharacters, SimStatusFlags::kBase);
    // Each character is kBase OR-ed with that character's flag bits.
    for (int i = 0; i < SimStatusFlags::kCharacters; ++i)
        answer[i] = char(SimStatusFlags::kBase | m_flags[i]);
    return answer;
}

void SimArm::stopFlow()
{
    set("FL", false);
    set("RL", false);
}

void SimArm::stop()
{
    if (m_phase != Phase::Loading)
        return;
    stopFlow();
    m_phase = Phase::Stopped;
    set("ST", true);
}

bool SimArm::authorize(QByteArray& answer)
{
    // Authorizing is allowed only when no transaction is open; otherwise the answer becomes
    // rejection 13.
    if (m_phase != Phase::Idle && m_phase != Phase::TransactionDone) {
        answer = SimGrammar::rejection(kCommAuthorized);
        return false;
    }
    // A new transaction starts with the default preset, no batches, and a transaction count raised
    // by one.
    m_phase = Phase::Authorized;
    m_preset = m_defaultPreset;
    m_batch = 0;
    m_earlierBatches = 0;
    m_batches = 0;
    ++m_transactions;
    set("AU", true);
    set("TP", true);
    set("TD", false);
    set("BD", false);
    set("ST", false);
    return true;
}

bool SimArm::handle(const SimGrammar::Command& command, QByteArray& answer)
{
    const QByteArray& code = command.code;
    // The code itself is the reply unless a branch replaces it or appends to it.
    answer = code;
    if (code == "EQ") {
        answer = status();
    } else if (code == "AU" || code == "AP") {
        authorize(answer);
    } else if (code == "SB" || code == "SF") {
        // Authorizes when need be, and sets the amount of the next batch.
        const int amount = SimGrammar::wholeNumber(command.args.value(0), 7);
        // The amount is checked before the phase. From Idle or TransactionDone it authorizes
        // first, and the amount then replaces the default preset set by authorize.
        if (amount <= 0)
            answer = SimGrammar::rejection(kOutOfRange);
        else if (m_phase == Phase::Loading)
            answer = SimGrammar::rejection(kFlowActive);
        else if (m_phase == Phase::Stopped)
            answer = SimGrammar::rejection(kOutOfSequence);
        else if ((m_phase != Phase::Idle && m_phase != Phase::TransactionDone) || authorize(answer))
            m_preset = amount;
    } else if (code == "SA") {
        if (m_phase == Phase::Loading) {
            answer = SimGrammar::rejection(kFlowActive);
        } else if (m_phase == Phase::Idle || m_phase == Phase::TransactionDone) {
            answer = SimGrammar::rejection(kNoTransaction);
        } else if (flag(SimStatusFlags::find("AL"))) {
            answer = SimGrammar::rejection(kAlarmCondition);
        } else {
            // From Authorized or BatchDone a new batch begins. After a batch of 500, SA moves 500
            // into m_earlierBatches, sets m_batch to 0 and raises m_batches by one.
            if (m_phase != Phase::Stopped) {
                // A new batch; a stopped one goes on where it stood.
                m_earlierBatches += m_batch;
                m_batch = 0;
                ++m_batches;
            }
            m_phase = Phase::Loading;
            set("FL", true);
            set("RL", true);
            set("BD", false);
            set("ST", false);
        }
    } else if (code == "ST") {
        // stop acts only while Loading; in any other phase the reply is just the echoed code.
        stop();
    } else if (code == "EB") {
        if (m_phase == Phase::Loading)
            answer = SimGrammar::rejection(kFlowActive);
        else if (m_phase == Phase::Idle || m_phase == Phase::TransactionDone)
            answer = SimGrammar::rejection(kNoTransaction);
        else if (m_batches == 0)
            answer = SimGrammar::rejection(kNoCurrentBatch);
        else {
            m_phase = Phase::BatchDone;
            set("BD", true);
            set("ST", false);
        }
    } else if (code == "ET") {
        if (m_phase == Phase::Loading) {
            answer = SimGrammar::rejection(kFlowActive);
        } else if (m_phase == Phase::Idle || m_phase == Phase::TransactionDone) {
            answer = SimGrammar::rejection(kNoTransaction);
        } else {
            // m_batch and m_earlierBatches are kept, so RB and RT still report the finished
            // transaction.
            m_phase = Phase::TransactionDone;
            for (const char* f : { "AU", "TP", "BD", "ST" })
                set(f, false);
            set("TD", true);
        }
    } else if (code == "RE") {
        // The latched flags; a finished transaction leaves the arm idle.
        for (const char* f : { "BD", "TD", "ST", "KY", "PF" })
            set(f, false);
        // Only TransactionDone returns to Idle; other phases stay as they are.
        if (m_phase == Phase::TransactionDone)
            m_phase = Phase::Idle;
    } else if (code == "AR") {
        set("AL", false);
    } else if (code == "RP") {
        answer += ' ' + digits(m_preset, 7);
    } else if (code == "RB") {
        answer += ' ' + digits(m_batch, 7);
    } else if (code == "RT") {
        // The transaction's total is the earlier batches plus the current one: 500 + 120.7 gives
        // "0000620".
        answer += ' ' + digits(m_earlierBatches + m_batch, 7);
    } else if (code == "TN") {
        answer += ' ' + digits(m_transactions, 4);
    } else if (code == "FL" || code == "RQ") {
        // The rate is reported only while Loading; in every other phase it reads 0.
        answer += ' ' + digits(m_phase == Phase::Loading ? m_rate : 0, 5);
    } else if (code == "RS") {
        static const char* const names[]
            = { "IDLE", "AUTHORIZED", "LOADING", "STOPPED", "BATCH DONE", "TRANSACTION DONE" };
        // The table is indexed by the Phase value, so its order must follow the enum's order.
        answer += QByteArray(" ") + names[int(m_phase)];
    } else {
        // An unknown code returns false, with the echoed code left in answer.
        return false;
    }
    return true;
}
