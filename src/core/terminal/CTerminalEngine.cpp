#include "core/terminal/CTerminalEngine.h"

#include "core/app/CUserInterface.h"
#include "core/link/ComStream.h"
#include "core/link/HostFraming.h"
#include "core/link/TarnProtocol.h"
#include "core/terminal/CTerminalHost.h"
#include "core/terminal/CTerminalLog.h"
#include "core/terminal/TerminalFlags.h"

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

namespace {

constexpr int kOnline = 4;

QString leftTrimmed(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i);
}

QString rightTrimmed(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.left(n);
}

bool begins(const QString& line, QLatin1String word) { return line.startsWith(word, Qt::CaseInsensitive); }

bool is(const QString& line, QLatin1String word) { return line.compare(word, Qt::CaseInsensitive) == 0; }

// Digits after leading white space, up to the first other character; 0 when there
// are none. Saturates instead of overflowing.
qint64 leadingNumber(const QString& text, qint64 max)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i)
        value = qMin(max, value * 10 + (text.at(i).unicode() - '0'));
    return value;
}

// Lines shorter than four characters are upper case, as the command line makes
// them while they are typed.
QString typedCase(const QString& text) { return text.size() < 4 ? text.toUpper() : text; }

bool isControl(char16_t u) { return (u < 0x20 && u != u'\t') || u == 0x7F; }

void appendPrintable(QString& out, const QString& text)
{
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return isControl(c.unicode()); })) {
        out += text;
        return;
    }
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (isControl(u))
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
}

bool hasControlBytes(const QByteArray& bytes)
{
    for (const char c : bytes) {
        const quint8 b = quint8(c);
        if ((b < 0x20 && b != '\t') || b == 0x7F)
            return true;
    }
    return false;
}

} // namespace

CTerminalEngine::CTerminalEngine(CTerminalHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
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
    for (int arm = 0; arm < 6; ++arm) {
        if (m_host.armAddress(arm) > 0)
            arms << arm;
    }
    return arms;
}

void CTerminalEngine::setArm(int arm)
{
    if (arm < 0 || arm >= 6)
        return;
    m_arm = arm;
}

CTerminalEngine::LineEdit CTerminalEngine::reviewCommandLine(const QString& text)
{
    LineEdit edit;
    edit.text = text;
    if (text == m_lastCommand)
        return edit;
    const qsizetype enter = text.indexOf(QLatin1Char('\r'));
    if (enter < 0) {
        edit.text = typedCase(text);
        edit.changed = edit.text != text;
        if (edit.changed)
            edit.caret = int(edit.text.size());
    } else {
        edit.text.remove(QLatin1Char('\r'));
        edit.text.remove(QLatin1Char('\n'));
        edit.changed = true;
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
    if (line.size() < 2 || m_executing)
        return false;
    setArm(arm);
    m_address = m_host.armAddress(m_arm);
    return execute(typedCase(line), false);
}

bool CTerminalEngine::executeLine(const QString& line) { return execute(line, false); }

bool CTerminalEngine::execute(const QString& line, bool fromMacro)
{
    if (m_executing)
        return false;
    Executing executing(*this);

    m_success = true;
    m_closing = false;
    m_lastStatus = ComStream::StatusOk;
    m_lastCommand = rightTrimmed(line);
    m_history.add(m_lastCommand);
    if (m_host.connectionState() != kOnline) {
        // A macro line waits for the next line executed while connected.
        if (fromMacro) {
            m_pending = line;
            m_held = true;
        }
        reportMessage(kOfflineText);
        return true;
    }
    runCommand();
    macroStep();
    return true;
}

void CTerminalEngine::runCommand()
{
    const QString line = m_lastCommand;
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
        m_lastCommand = QStringLiteral("PUSH");
        m_lastAnswer = QStringLiteral("Pushed Successfully");
        printLine(false);
    } else if (is(line, QLatin1String("PULL"))) {
        m_host.pullAll();
        m_lastCommand = QStringLiteral("PULL");
        m_lastAnswer = QStringLiteral("Pulled Successfully");
        printLine(false);
    } else if (is(line, QLatin1String("EXIT"))) {
        m_closing = true;
        emit closeRequested();
    } else {
        if (!sendDeviceCommand())
            m_success = false;
        printLine(true);
    }
}

bool CTerminalEngine::sendDeviceCommand()
{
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
    if (protocol->sendCommand(command).isEmpty()) {
        m_lastStatus = protocol->status();
        m_lastAnswer = ComStream::statusText(m_lastStatus);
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
        field = qAbs(82 - indent);
    }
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
    const CTerminalOutput::Cut cut = m_output.append(line);
    CTerminalLog::instance().write(line);
    static const QMetaMethod printedSignal = QMetaMethod::fromSignal(&CTerminalEngine::printed);
    if (!isSignalConnected(printedSignal))
        return;
    QString shown = line;
    shown.chop(2);
    shown += QLatin1Char('\n');
    emit printed(shown, cut.characters - cut.lineEnds);
}

QString CTerminalEngine::displayText() const
{
    QString text = m_output.text();
    text.remove(QLatin1Char('\r'));
    return text;
}

void CTerminalEngine::play(const QString& argument)
{
    QString name = leftTrimmed(argument);
    if (name.isEmpty())
        name = CUserInterface::current().openFileName(
            QStringLiteral("Open"), QStringLiteral("Macro Files (*.mac *.MAC);;All Files (*)"));
    if (name.isEmpty())
        return;
    CTerminalLog& log = CTerminalLog::instance();
    if (m_chain.empty() && log.isOpen()
        && reportMessage(
               QStringLiteral("Logging is enabled. Close logfile before running macro?\n(If the macro contains log "
                              "commands, select Yes will allow the macro to function as intended)"),
               QStringLiteral("Terminal Emulator"), MsgButtons::YesNo, MsgIcon::Question)
            == IDYES)
        log.close();
    m_lastAnswer.clear();
    printLine(false);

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
            if (QFileInfo(running->fileName()).canonicalFilePath() == path)
                error = CMacro::errorText(CMacro::MacroRunning);
        }
    }
    if (!error.isEmpty()) {
        const QString text = QStringLiteral("Error executing %1... %2").arg(name, error);
        reportMessage(text);
        m_success = false;
        noteError(text, parent ? parent->fileName() : QString(), parent ? parent->lineNumber() : 0);
        if (m_chain.empty())
            finishOutcome(false, false);
        return;
    }
    macro->setShellRunner([this](const QString& command) { runShell(command); });
    m_chain.push_back(std::move(macro));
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
    reportMessage(m_lastCommand, QString(), MsgButtons::Ok);
    printLine(false);
}

void CTerminalEngine::switchArm(const QString& argument)
{
    QString digits = argument;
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
    m_address = int(leadingNumber(argument, INT_MAX));
    m_lastAnswer = QStringLiteral("Switched to address %1 ").arg(m_address);
    printLine(false);
}

void CTerminalEngine::delay(const QString& argument)
{
    const qint64 seconds = leadingNumber(argument, UINT_MAX);
    m_lastAnswer = QStringLiteral("Delaying %1 secs").arg(seconds);
    printLine(false);
    ensureProgress(QStringLiteral("Executing delay...."));
    m_progress->setText(m_lastAnswer);
    m_waiting = true;
    emit stateChanged();
    // Whole seconds of calendar time: DELAY 5 lasts between four and five seconds.
    const qint64 end = QDateTime::currentSecsSinceEpoch() + seconds;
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
    const qsizetype bang = arg.indexOf(QLatin1Char('!'));
    const bool waitClear = bang >= 0;
    if (waitClear)
        arg.remove(bang, 1);
    const TerminalFlags::Flag* flag = TerminalFlags::find(QStringView(arg).left(2));
    if (!flag) {
        reportMessage(QStringLiteral("Unknown flag specified in WAITFOR command"));
        m_success = false;
        return;
    }
    m_lastCommand = QStringLiteral("EQ");
    ensureProgress(QStringLiteral("Waiting for status change"));
    const QString text = leftTrimmed(arg.mid(2));
    if (!text.isEmpty()) {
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
    if (!process.waitForStarted())
        return;
    m_waiting = true;
    emit stateChanged();
    // The macro waits for the command, but a Cancel stops both.
    while (!process.waitForFinished(kWaitSliceMs)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (!pumpProgress()) {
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
    return !cancelRequested();
}

bool CTerminalEngine::cancelRequested() const { return m_cancel || (m_progress && m_progress->cancelled()); }

void CTerminalEngine::cancel()
{
    if (m_executing || !m_chain.empty())
        m_cancel = true;
}

void CTerminalEngine::status(const QString& text) { CUserInterface::current().setStatusText(text); }

void CTerminalEngine::macroStep()
{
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
            if (m_host.connectionState() == kOnline) {
                m_host.goOffline();
                reportMessage(kOfflineText);
            }
            return;
        }
        if (!m_pending)
            fetchNextLine();
    }
    if (m_progress) {
        m_progress->pump();
        bool aborted = false;
        if (cancelRequested()) {
            aborted = true;
            abandonAll();
            m_pending.reset();
            m_lastCommand.clear();
            emit commandLineCleared();
        }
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
    if (m_chain.empty() || m_chain.back()->yielded())
        return;
    m_pending = typedCase(line);
}

void CTerminalEngine::schedule()
{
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
    while (stepMacro() && slice.elapsed() < kSliceMs) { }
}

bool CTerminalEngine::stepMacro()
{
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
    m_success = true;
    m_lastStatus = ComStream::StatusOk;
    macroStep();
    return true;
}

bool CTerminalEngine::runPendingLine() { return stepMacro(); }

void CTerminalEngine::abandonAll()
{
    while (!m_chain.empty()) {
        m_chain.back()->abandon();
        m_chain.pop_back();
    }
    m_held = false;
    emit stateChanged();
}

void CTerminalEngine::finishOutcome(bool aborted, bool ran)
{
    if (!m_outcomeOpen)
        return;
    m_outcomeOpen = false;
    m_outcome.cancelled = m_outcome.cancelled || aborted;
    m_outcome.finished = ran && !m_outcome.cancelled && !m_outcome.offline;
    emit macroFinished();
}

void CTerminalEngine::noteError(const QString& text, const QString& file, int line)
{
    if (!m_outcome.error.isEmpty())
        return;
    m_outcome.error = text;
    m_outcome.file = file;
    m_outcome.line = line;
}
