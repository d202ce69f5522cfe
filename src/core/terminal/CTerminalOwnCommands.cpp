/*
 * Implements the engine's own commands: playing a macro file, echoing, prompting, switching arm or
 * address, delaying, waiting on a status flag, toggling the log, and running a macro's shell
 * command. The blocking ones (delay, waitFor, runShell) set m_waiting, loop in kWaitSliceMs slices
 * and call pumpProgress. pumpProgress lets the progress window handle events and returns false
 * once cancelRequested sees m_cancel or the window's Cancel. ensureProgress opens that window only
 * when none is open, so nested macros and waits share one.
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

void CTerminalEngine::play(const QString& argument)
{
    QString name = leftTrimmed(argument);
    // An argument of only white space opens the file dialog; if the dialog is cancelled, the name
    // is empty and nothing happens.
    if (name.isEmpty())
        name = CUserInterface::current().openFileName(
            QStringLiteral("Open"), QStringLiteral("Macro Files (*.mac *.MAC);;All Files (*)"));
    if (name.isEmpty())
        return;
    CTerminalLog& log = CTerminalLog::instance();
    // Asked only for a top-level macro; a nested play leaves the log as the outer macro set it.
    if (m_chain.empty() && log.isOpen()
        && reportMessage(
               QStringLiteral("Logging is enabled. Close logfile before running macro?\n(If the macro contains log "
                              "commands, select Yes will allow the macro to function as intended)"),
               QStringLiteral("Terminal Emulator"), MsgButtons::YesNo, MsgIcon::Question)
            == IDYES)
        log.close();
    m_lastAnswer.clear();
    // The play line is printed with an empty answer before the file is loaded.
    printLine(false);

    // A top-level macro starts a fresh outcome; a nested one adds to the running one.
    if (m_chain.empty()) {
        m_outcome = MacroOutcome();
        m_outcomeOpen = true;
    }
    CMacro* parent = m_chain.empty() ? nullptr : m_chain.back().get();
    auto macro = std::make_unique<CMacro>(name, parent);
    QString error;
    if (macro->error() != CMacro::NoError) {
        error = macro->errorText();
    } else if (int(m_chain.size()) >= kMaxNesting) {
        error = QStringLiteral("Macros may be nested only %1 deep").arg(kMaxNesting);
    } else {
        // A macro that plays itself would nest without end.
        const QString path = QFileInfo(macro->fileName()).canonicalFilePath();
        for (const auto& running : m_chain) {
            // Canonical paths compare equal for the same file however it was named.
            if (QFileInfo(running->fileName()).canonicalFilePath() == path)
                error = CMacro::errorText(CMacro::MacroRunning);
        }
    }
    if (!error.isEmpty()) {
        const QString text = QStringLiteral("Error executing %1... %2").arg(name, error);
        reportMessage(text);
        m_success = false;
        noteError(text, parent ? parent->fileName() : QString(), parent ? parent->lineNumber() : 0);
        // A failed top-level play closes the outcome as not run; a failed nested one leaves its
        // parent running with m_success false.
        if (m_chain.empty())
            finishOutcome(false, false);
        return;
    }
    // Shell commands from the macro go through runShell, so they share its waiting and Cancel
    // handling.
    macro->setShellRunner([this](const QString& command) { runShell(command); });
    m_chain.push_back(std::move(macro));
    // If a window is already open, its text is kept.
    ensureProgress(QStringLiteral("Executing macro...."));
    status(QStringLiteral("Running macro..."));
    emit stateChanged();
}

void CTerminalEngine::echo(const QString& text)
{
    m_lastCommand = leftTrimmed(text);
    m_lastAnswer.clear();
    printLine(false);
}

void CTerminalEngine::prompt(const QString& text)
{
    m_lastCommand = leftTrimmed(text);
    m_lastAnswer.clear();
    // The message box waits for OK before the line is printed.
    reportMessage(m_lastCommand, QString(), MsgButtons::Ok);
    printLine(false);
}

void CTerminalEngine::switchArm(const QString& argument)
{
    QString digits = argument;
    // Spaces anywhere are dropped, and only 1 to 9 digits are read, so toInt cannot overflow: "1
    // 2" reads as 12 and is refused, while " 3" selects arm index 2.
    digits.remove(QLatin1Char(' '));
    int n = 0;
    bool onlyDigits = !digits.isEmpty() && digits.size() <= 9;
    for (const QChar c : digits)
        onlyDigits = onlyDigits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (onlyDigits)
        n = digits.toInt();
    if (n >= 1 && n <= 6) {
        m_lastAnswer = QStringLiteral("Switched to arm %1 ").arg(n);
        m_arm = n - 1;
        // The address follows the new arm's configured address, or 0 when it has none.
        m_address = m_host.armAddress(m_arm);
        emit armChanged(m_arm);
    } else {
        m_lastAnswer = QStringLiteral("Invalid arm number entry. Must be an integer from 1-6");
        m_success = false;
    }
    printLine(false);
}

void CTerminalEngine::switchAddress(const QString& argument)
{
    // "12abc" gives 12, no digits give 0, and very large values stop at INT_MAX.
    m_address = int(leadingNumber(argument, INT_MAX));
    m_lastAnswer = QStringLiteral("Switched to address %1 ").arg(m_address);
    printLine(false);
}

void CTerminalEngine::delay(const QString& argument)
{
    // No digits means zero seconds, so the loop below ends at once.
    const qint64 seconds = leadingNumber(argument, UINT_MAX);
    m_lastAnswer = QStringLiteral("Delaying %1 secs").arg(seconds);
    printLine(false);
    ensureProgress(QStringLiteral("Executing delay...."));
    m_progress->setText(m_lastAnswer);
    m_waiting = true;
    emit stateChanged();
    // Whole seconds of calendar time: DELAY 5 lasts between four and five seconds.
    const qint64 end = QDateTime::currentSecsSinceEpoch() + seconds;
    // A Cancel ends the delay early; each pass sleeps kWaitSliceMs between pumps.
    while (QDateTime::currentSecsSinceEpoch() < end && pumpProgress())
        QThread::msleep(kWaitSliceMs);
    m_waiting = false;
    if (m_progress)
        m_progress->setText(QString());
    emit stateChanged();
}

void CTerminalEngine::waitFor(const QString& argument)
{
    m_lastAnswer.clear();
    printLine(false);
    QString arg = leftTrimmed(argument);
    // A '!' anywhere means wait for the flag to clear, and it is removed before the name is read:
    // "AB!" becomes "AB".
    const qsizetype bang = arg.indexOf(QLatin1Char('!'));
    const bool waitClear = bang >= 0;
    if (waitClear)
        arg.remove(bang, 1);
    // Only the first two characters name the flag, case-sensitively; anything after them is the
    // text shown in the window.
    const TerminalFlags::Flag* flag = TerminalFlags::find(QStringView(arg).left(2));
    if (!flag) {
        reportMessage(QStringLiteral("Unknown flag specified in WAITFOR command"));
        m_success = false;
        return;
    }
    // The flags are read from the answer to EQ, so EQ is left as the last command for the polls.
    m_lastCommand = QStringLiteral("EQ");
    ensureProgress(QStringLiteral("Waiting for status change"));
    const QString text = leftTrimmed(arg.mid(2));
    if (!text.isEmpty()) {
        // Custom text also beeps to draw attention; without it, the window names the flag.
        emit beep();
        m_progress->setText(text);
    } else {
        m_progress->setText(QStringLiteral("Waiting for %1 flag %2")
                                .arg(QLatin1String(flag->name), waitClear ? QStringLiteral("to Clear") : QString()));
    }
    m_waiting = true;
    emit stateChanged();
    for (;;) {
        // A poll that fails ends the wait: a lost link must not be polled for ever.
        if (!sendDeviceCommand()) {
            m_success = false;
            printLine(true);
            break;
        }
        // The loop ends when the flag's state differs from waitClear: set when waiting for set,
        // clear when waiting for clear.
        if (TerminalFlags::isSet(*flag, m_lastAnswerBytes) != waitClear)
            break;
        if (!pumpProgress())
            break;
    }
    m_waiting = false;
    if (m_progress)
        m_progress->setText(QString());
    emit stateChanged();
}

void CTerminalEngine::log(const QString& argument)
{
    CTerminalLog& log = CTerminalLog::instance();
    // LOG toggles: an open log is closed whatever the argument, otherwise the argument names the
    // new file.
    if (log.isOpen()) {
        log.close();
        status(QStringLiteral("Brivane Ready"));
    } else if (log.open(argument)) {
        status(QStringLiteral("Logging... type LOG with no arguments to close log file"));
    } else {
        reportMessage(QStringLiteral("Error: Must specify log file name"));
        m_success = false;
    }
}

void CTerminalEngine::runShell(const QString& command)
{
    QProcess process;
    CMacro::startShell(process, command);
    // A command that fails to start is skipped without an error and without entering the waiting
    // state.
    if (!process.waitForStarted())
        return;
    m_waiting = true;
    emit stateChanged();
    // The macro waits for the command, but a Cancel stops both.
    while (!process.waitForFinished(kWaitSliceMs)) {
        // Also checked here, because waitForFinished returns false when the process has already
        // stopped, not only on timeout.
        if (process.state() == QProcess::NotRunning)
            break;
        if (!pumpProgress()) {
            // Cancel kills the process and waits up to a second for it to end.
            process.kill();
            process.waitForFinished(1000);
            break;
        }
    }
    m_waiting = false;
    emit stateChanged();
}

void CTerminalEngine::ensureProgress(const QString& text)
{
    if (!m_progress) {
        m_progress = CUserInterface::current().beginProgress(QStringLiteral("Terminal Emulator"));
        m_progress->setText(text);
    }
}

bool CTerminalEngine::pumpProgress()
{
    if (m_progress)
        m_progress->pump();
    // Pumps first, so a Cancel clicked during this slice is seen.
    return !cancelRequested();
}

bool CTerminalEngine::cancelRequested() const { return m_cancel || (m_progress && m_progress->cancelled()); }

void CTerminalEngine::cancel()
{
    // A Cancel with nothing executing and no macro is ignored, so it cannot stop a later run.
    if (m_executing || !m_chain.empty())
        m_cancel = true;
}

void CTerminalEngine::status(const QString& text) { CUserInterface::current().setStatusText(text); }
