/*
 * Executes one terminal line at a time, inside an Executing guard that marks the engine busy. A
 * line arriving from events pumped meanwhile is therefore refused. execute() records the command
 * and history and holds a macro line while offline. Otherwise runCommand() dispatches to a
 * built-in command or to sendDeviceCommand(), and then macroStep() moves any playing macro on.
 * Every result shown goes through formatLine() and append(), which feed the kept output, the log
 * file and the printed() signal. m_address follows the chosen arm and is what sendDeviceCommand()
 * hands to the protocol.
 */
#include "core/terminal/CTerminalEngine.h"

#include "core/app/CUserInterface.h"
#include "core/link/ComStream.h"
#include "core/link/HostFraming.h"
#include "core/link/TarnProtocol.h"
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

const QString CTerminalEngine::kOfflineText = QStringLiteral("Brivane is offline.\n\nPlease reconnect and try again.");

using namespace TerminalText;

CTerminalEngine::CTerminalEngine(CTerminalHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
    // The engine starts on the lowest configured arm, or on arm 0 when none is configured.
    const QList<int> arms = configuredArms();
    m_arm = arms.isEmpty() ? 0 : arms.first();
    m_address = m_host.armAddress(m_arm);
}

// Everything that may let events in (a progress window's pump, a message box) runs
// inside it, so that nothing started from those events runs in the middle.
CTerminalEngine::Executing::Executing(CTerminalEngine& engine)
    : m_engine(engine)
{
    m_engine.m_executing = true;
    emit m_engine.stateChanged();
}

CTerminalEngine::Executing::~Executing()
{
    m_engine.m_executing = false;
    emit m_engine.stateChanged();
}

CTerminalEngine::~CTerminalEngine()
{
    // No signals from here: the view that listens may be half gone.
    while (!m_chain.empty())
        m_chain.pop_back();
    m_progress.reset();
    CTerminalLog::instance().close();
}

QList<int> CTerminalEngine::configuredArms() const
{
    QList<int> arms;
    // An arm counts as configured when its address is above 0.
    for (int arm = 0; arm < 6; ++arm) {
        if (m_host.armAddress(arm) > 0)
            arms << arm;
    }
    return arms;
}

void CTerminalEngine::setArm(int arm)
{
    // An arm out of range is ignored. The address is not changed here; enterLine() takes it from
    // the arm.
    if (arm < 0 || arm >= 6)
        return;
    m_arm = arm;
}

CTerminalEngine::LineEdit CTerminalEngine::reviewCommandLine(const QString& text)
{
    LineEdit edit;
    edit.text = text;
    // A text equal to the last executed command comes back untouched, and the status bar is not
    // set.
    if (text == m_lastCommand)
        return edit;
    const qsizetype enter = text.indexOf(QLatin1Char('\r'));
    if (enter < 0) {
        // Without Enter, the caret moves to the end only when the case change altered the text.
        edit.text = typedCase(text);
        edit.changed = edit.text != text;
        if (edit.changed)
            edit.caret = int(edit.text.size());
    } else {
        edit.text.remove(QLatin1Char('\r'));
        edit.text.remove(QLatin1Char('\n'));
        edit.changed = true;
        // Enter at index 0 or 1 means fewer than two characters came before it, so the caret goes
        // there and nothing runs. For example, "A\r" gives "A" with caret 1, while "ST\r"
        // executes. A CR in mid-text also executes: "AB\rCD" runs "ABCD".
        if (enter < 2)
            edit.caret = int(enter);
        else
            edit.execute = true;
    }
    status(QStringLiteral("Brivane Ready"));
    return edit;
}

bool CTerminalEngine::enterLine(const QString& text, int arm)
{
    QString line = text;
    line.remove(QLatin1Char('\r'));
    line.remove(QLatin1Char('\n'));
    // This applies the same two-character minimum as reviewCommandLine().
    if (line.size() < 2 || m_executing)
        return false;
    setArm(arm);
    // Whatever address was current is replaced by the chosen arm's address.
    m_address = m_host.armAddress(m_arm);
    return execute(typedCase(line), false);
}

// Unlike enterLine(), this call leaves the case, arm and address as they are.
bool CTerminalEngine::executeLine(const QString& line) { return execute(line, false); }

bool CTerminalEngine::execute(const QString& line, bool fromMacro)
{
    if (m_executing)
        return false;
    // The guard lasts to the end of this method, macroStep() included, so the engine stays busy
    // throughout.
    Executing executing(*this);

    m_success = true;
    m_closing = false;
    m_lastStatus = ComStream::StatusOk;
    m_lastCommand = rightTrimmed(line);
    m_history.add(m_lastCommand);
    // Offline, the line counts as executed but nothing runs, and the macro is not stepped.
    if (m_host.connectionState() != kOnline) {
        // A macro line waits for the next line executed while connected.
        if (fromMacro) {
            m_pending = line;
            m_held = true;
        }
        reportMessage(kOfflineText);
        return true;
    }
    // Running the command first lets a PLAY started by this line, or a macro already playing, take
    // its step inside the same guard.
    runCommand();
    macroStep();
    return true;
}

void CTerminalEngine::runCommand()
{
    const QString line = m_lastCommand;
    // Any line that matches no built-in word goes to the device. Each mid() drops the keyword, so
    // "DELAY 5" passes " 5".
    if (begins(line, QLatin1String("PLAY"))) {
        play(line.mid(4));
    } else if (is(line, QLatin1String("CLS"))) {
        m_output.clear();
        emit outputCleared();
    } else if (begins(line, QLatin1String("ECHO"))) {
        echo(line.mid(4));
    } else if (begins(line, QLatin1String("PROMPT"))) {
        prompt(line.mid(6));
    } else if (begins(line, QLatin1String("ARM"))) {
        switchArm(line.mid(3));
    } else if (begins(line, QLatin1String("ADDRESS"))) {
        switchAddress(line.mid(7));
    } else if (begins(line, QLatin1String("DELAY"))) {
        delay(line.mid(5));
    } else if (begins(line, QLatin1String("WAITFOR"))) {
        waitFor(line.mid(7));
    } else if (begins(line, QLatin1String("LOG"))) {
        log(line.mid(3));
    } else if (is(line, QLatin1String("PUSH"))) {
        m_host.pushAll();
        // PUSH and PULL print the bare word and a fixed answer, without an address.
        m_lastCommand = QStringLiteral("PUSH");
        m_lastAnswer = QStringLiteral("Pushed Successfully");
        printLine(false);
    } else if (is(line, QLatin1String("PULL"))) {
        m_host.pullAll();
        m_lastCommand = QStringLiteral("PULL");
        m_lastAnswer = QStringLiteral("Pulled Successfully");
        printLine(false);
    } else if (is(line, QLatin1String("EXIT"))) {
        // m_closing is set before the signal, so handlers and the following macroStep() can see
        // it.
        m_closing = true;
        emit closeRequested();
    } else {
        if (!sendDeviceCommand())
            m_success = false;
        // The line prints even when nothing was sent, so the failure text appears in the output.
        printLine(true);
    }
}

bool CTerminalEngine::sendDeviceCommand()
{
    // These are cleared first, so a failed send leaves no earlier answer behind.
    m_lastAnswerBytes.clear();
    m_lastStatus = ComStream::StatusOk;
    TarnProtocol* protocol = m_host.protocol();
    if (!protocol) {
        reportMessage(
            QStringLiteral("Communications Not Yet configured.\n                       Close Terminal Emulator and "
                           "select 'Options|Options for this Document...'"));
        m_lastAnswer = QStringLiteral("Communications Disabled");
        return false;
    }
    // The limit counts bytes in the local 8-bit encoding, so one character can use more than one
    // byte.
    const QByteArray command = m_lastCommand.toLocal8Bit();
    // Said here rather than left to the frame: a controller drops a frame it cannot
    // hold, and the silence would look like a lost link.
    if (command.size() > kMaxCommandBytes) {
        m_lastAnswer = QStringLiteral("Command too long: %1 bytes, at most %2 can be sent")
                           .arg(command.size())
                           .arg(kMaxCommandBytes);
        return false;
    }
    if (hasControlBytes(command)) {
        m_lastAnswer = QStringLiteral("Command not sent: it holds control characters");
        return false;
    }
    if (!HostFraming::validAddress(m_address)) {
        m_lastAnswer = QStringLiteral("Command not sent: address %1 is not from %2 to %3")
                           .arg(m_address)
                           .arg(HostFraming::kMinAddress)
                           .arg(HostFraming::kMaxAddress);
        return false;
    }
    protocol->setAddress(m_address);
    // An empty result from sendCommand() means the send failed, and the protocol's status says
    // why.
    if (protocol->sendCommand(command).isEmpty()) {
        m_lastStatus = protocol->status();
        m_lastAnswer = ComStream::statusText(m_lastStatus);
        // A dropped connection goes offline even while a macro runs.
        if (m_lastStatus == ComStream::ConnectionDropped) {
            m_host.goOffline();
            reportMessage(kOfflineText);
        } else {
            protocol->reportError();
        }
        return false;
    }
    QByteArray answer;
    const int result = protocol->receiveAnswer(answer);
    if (result != ComStream::StatusOk) {
        m_lastStatus = result;
        if (result == ComStream::Rejected) {
            // The rejection code is shown with two digits, so code 7 becomes "NO07 - " followed by
            // its text.
            m_lastAnswer = QStringLiteral("NO%1 - %2")
                               .arg(protocol->lastRejection(), 2, 10, QLatin1Char('0'))
                               .arg(protocol->rejectionText());
            return false;
        }
        m_lastAnswer = ComStream::statusText(result);
        // Inside a macro the macro step decides; nothing is shown here.
        if (!macroRunning()) {
            if (result == ComStream::Timeout) {
                m_host.goOffline();
                reportMessage(kOfflineText);
            } else {
                protocol->reportError();
            }
        }
        return false;
    }
    // An answer over the limit is dropped whole, and only the length message is shown.
    if (answer.size() > kMaxAnswerBytes) {
        m_lastAnswer = QStringLiteral("Answer too long: %1 bytes, the terminal takes at most %2")
                           .arg(answer.size())
                           .arg(kMaxAnswerBytes);
        return false;
    }
    m_lastAnswerBytes = answer;
    m_lastAnswer = QString::fromLocal8Bit(answer);
    return true;
}

QString CTerminalEngine::formatLine(
    int level, bool withAddress, int address, const QString& command, const QString& answer)
{
    // Each nesting level indents by two blanks, and a negative level counts as 0.
    const int indent = 2 * qMax(0, level);
    QString escaped;
    const bool plain = std::none_of(command.cbegin(), command.cend(), [](QChar c) { return isControl(c.unicode()); });
    if (!plain)
        appendPrintable(escaped, command);
    const QStringView cmd = plain ? QStringView(command) : QStringView(escaped);
    QString out;
    out.reserve(indent + 90 + cmd.size() + answer.size());
    out.fill(QLatin1Char(' '), indent);
    qsizetype field;
    if (withAddress) {
        // Addresses are shown with at least two digits: 7 becomes "07", 123 stays "123", and -5
        // becomes "-05". Widening to qint64 lets the lowest int be negated.
        if (address < 0)
            out += QLatin1Char('-') + QString::number(-qint64(address)).rightJustified(2, QLatin1Char('0'));
        else if (address < 10)
            out += QLatin1Char('0') + QString::number(address);
        else
            out += QString::number(address);
        // As a C field: cut to a width that is not negative, else only padded.
        field = 80 - indent;
        out += field >= 0 ? cmd.left(field) : cmd;
        field = qAbs(field);
    } else {
        out += cmd;
        // With no address there is no cut. A two-digit address plus 80 gives the same 82 columns
        // as 82 here, so answers line up either way.
        field = qAbs(82 - indent);
    }
    // shown is the number of command characters actually written, which sets how much padding is
    // needed.
    const qsizetype shown = withAddress && 80 - indent >= 0 ? qMin(cmd.size(), field) : cmd.size();
    if (shown < field)
        out.resize(out.size() + field - shown, QLatin1Char(' '));
    out += QLatin1Char(' ');
    appendPrintable(out, answer);
    out += QLatin1String("\r\n");
    return out;
}

void CTerminalEngine::printLine(bool withAddress)
{
    append(formatLine(nestingLevel(), withAddress, m_address, m_lastCommand, m_lastAnswer));
}

void CTerminalEngine::append(const QString& line)
{
    // The returned cut tells how much was trimmed from the kept output's start.
    const CTerminalOutput::Cut cut = m_output.append(line);
    CTerminalLog::instance().write(line);
    // The signal's meta-method is looked up only once.
    static const QMetaMethod printedSignal = QMetaMethod::fromSignal(&CTerminalEngine::printed);
    // With no listener the pane text is not built, but the output and the log are still updated.
    if (!isSignalConnected(printedSignal))
        return;
    QString shown = line;
    shown.chop(2);
    shown += QLatin1Char('\n');
    // The pane holds each line without its CR, so the count of line ends cut is taken off the
    // characters cut.
    emit printed(shown, cut.characters - cut.lineEnds);
}

QString CTerminalEngine::displayText() const
{
    QString text = m_output.text();
    // Removing the CRs gives the form the pane holds.
    text.remove(QLatin1Char('\r'));
    return text;
}
