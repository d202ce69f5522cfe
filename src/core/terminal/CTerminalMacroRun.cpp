/*
 * Drives macro execution over a chain of nested macros, innermost at the back. continueMacro calls
 * stepMacro repeatedly for one time slice. stepMacro either executes the pending line or calls
 * macroStep, which handles closing, a lost link and Cancel, fetches the next line and, when pacing
 * is Posted, queues the next slice. Once the chain empties, finishOutcome records the run's result
 * a single time and emits macroFinished.
 */
#include "core/app/CUserInterface.h"
#include "core/link/ComStream.h"
#include "core/link/HostFraming.h"
#include "core/link/TarnProtocol.h"
#include "core/terminal/CTerminalEngine.h"
#include "core/terminal/CTerminalHost.h"
#include "core/terminal/CTerminalLog.h"
#include "core/terminal/TerminalFlags.h"
#include "core/terminal/TerminalText.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaMethod>
#include <QMetaObject>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <climits>

using namespace TerminalText;

void CTerminalEngine::macroStep()
{
    // With macros running, any hold is lifted first, then closing or a lost link ends every macro
    // before another line is fetched.
    if (!m_chain.empty()) {
        m_held = false;
        if (m_closing) {
            abandonAll();
            m_pending.reset();
            m_progress.reset();
            finishOutcome(false);
            return;
        }
        // The link is gone: everything stops and the document goes offline.
        if (!m_success && (m_lastStatus == ComStream::Timeout || m_lastStatus == ComStream::ConnectionDropped)) {
            abandonAll();
            m_pending.reset();
            m_lastCommand.clear();
            emit commandLineCleared();
            m_progress.reset();
            m_outcome.offline = true;
            finishOutcome(false);
            // Only a document that is still online is taken offline and told so.
            if (m_host.connectionState() == kOnline) {
                m_host.goOffline();
                reportMessage(kOfflineText);
            }
            return;
        }
        // A line already pending is kept; otherwise the next one is read, which may pop macros
        // that have ended.
        if (!m_pending)
            fetchNextLine();
    }
    if (m_progress) {
        // The progress window handles its events here, so a Cancel pressed during the last line is
        // seen before the next one.
        m_progress->pump();
        bool aborted = false;
        if (cancelRequested()) {
            aborted = true;
            abandonAll();
            m_pending.reset();
            m_lastCommand.clear();
            emit commandLineCleared();
        }
        // The status text and the progress window end only once the chain is empty, whether
        // through Cancel or because the outermost macro ended.
        if (m_chain.empty()) {
            status(aborted ? QStringLiteral("Macro aborted by user") : QStringLiteral("Macro complete"));
            m_progress.reset();
            m_cancel = false;
            finishOutcome(aborted);
        }
    }
    if (m_chain.empty()) {
        m_cancel = false;
        finishOutcome(false);
    } else {
        schedule();
    }
}

void CTerminalEngine::fetchNextLine()
{
    QString line = m_chain.back()->nextLine();
    // nextLine may end the innermost macro; each ended macro is popped and its parent asked for a
    // line, so returning from a nested macro takes no extra step.
    while (!m_chain.empty() && m_chain.back()->state() == CMacro::Ended) {
        const CMacro& ended = *m_chain.back();
        if (ended.error() == CMacro::LabelNotDefined) {
            // Said where it happened, so that a typing error in a label is found.
            const int number = ended.lineNumber();
            m_lastCommand = number >= 1 && number <= ended.lines().size() ? ended.lines().at(number - 1) : QString();
            m_lastAnswer = ended.errorText();
            printLine(false);
            noteError(ended.errorText(), ended.fileName(), number);
        }
        m_chain.pop_back();
        emit stateChanged();
        if (!m_chain.empty())
            line = m_chain.back()->nextLine();
    }
    // If the chain has ended, or the innermost macro has yielded, nothing becomes pending.
    if (m_chain.empty() || m_chain.back()->yielded())
        return;
    // Short lines are upper-cased as if typed: "eq" becomes "EQ".
    m_pending = typedCase(line);
}

void CTerminalEngine::schedule()
{
    // m_posted allows at most one queued continuation at a time.
    if (m_pacing != Pacing::Posted || m_posted)
        return;
    m_posted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_posted = false;
            continueMacro();
        },
        Qt::QueuedConnection);
}

void CTerminalEngine::continueMacro()
{
    // Lines follow one another for a slice of time before the event loop gets its
    // turn: a return to the loop for every line would cost more than a short line.
    // The progress window still lets events in after every line.
    QElapsedTimer slice;
    slice.start();
    // Stops when stepMacro refuses (a line executing, a hold, or no macro) or once kSliceMs has
    // passed.
    while (stepMacro() && slice.elapsed() < kSliceMs) { }
}

bool CTerminalEngine::stepMacro()
{
    // A re-entry guard: nothing runs while a line executes, while held, or with no macro.
    if (m_executing || m_held || m_chain.empty())
        return false;
    if (m_pending) {
        const QString line = *m_pending;
        m_pending.reset();
        execute(line, true);
        return true;
    }
    // Nothing to execute yet (a long run of skipped lines): look again, and let a
    // Cancel in.
    Executing executing(*this);
    // Reset so that macroStep does not read the previous line's failure as a lost link.
    m_success = true;
    m_lastStatus = ComStream::StatusOk;
    macroStep();
    return true;
}

bool CTerminalEngine::runPendingLine() { return stepMacro(); }

void CTerminalEngine::abandonAll()
{
    // Each macro, innermost first, is told to abandon before it is destroyed.
    while (!m_chain.empty()) {
        m_chain.back()->abandon();
        m_chain.pop_back();
    }
    m_held = false;
    emit stateChanged();
}

void CTerminalEngine::finishOutcome(bool aborted, bool ran)
{
    // m_outcomeOpen makes finishing happen once per run; play reopens it when a top-level macro
    // starts.
    if (!m_outcomeOpen)
        return;
    m_outcomeOpen = false;
    // cancelled stays set once set; finished needs a run that was neither cancelled nor cut off by
    // going offline.
    m_outcome.cancelled = m_outcome.cancelled || aborted;
    m_outcome.finished = ran && !m_outcome.cancelled && !m_outcome.offline;
    emit macroFinished();
}

void CTerminalEngine::noteError(const QString& text, const QString& file, int line)
{
    // Only the first error of a run is kept, so later reports from outer macros are ignored.
    if (!m_outcome.error.isEmpty())
        return;
    m_outcome.error = text;
    m_outcome.file = file;
    m_outcome.line = line;
}
