/*
 * Reads a macro file, or lines already in memory, strips leading white space and hands out the
 * lines for the caller to execute, one per nextLine() call. nextLine() passes each line through
 * examineLine(). That method handles comments, labels, GOTO, LOG and SHELL itself, and returns
 * Execute only for lines the caller must run. GOTO moves the read position through findLabel(),
 * which indexes the labels on first use. A macro gives lines only after start() has set it
 * Running; a load failure leaves it Empty with its error set.
 */
#include "core/terminal/CMacro.h"

#include "core/terminal/CTerminalLog.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

namespace {

// A line of white space alone becomes empty, and nextLine() later skips it.
QString leftTrimmed(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i);
}

QString rightTrimmed(QStringView text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.first(n).toString();
}

// This is a case-insensitive prefix test, so "LOGFILE" counts as LOG and "GOTOX" as GOTO.
bool startsWithWord(const QString& line, QLatin1String word) { return line.startsWith(word, Qt::CaseInsensitive); }

} // namespace

CMacro::CMacro(const QString& fileName, CMacro* parent)
    : m_parent(parent)
{
    QString name = fileName;
    if (!QFileInfo(name).isFile()) {
        // Only a bare name gets the extension: a missing "test.txt" stays missing.
        if (QFileInfo(name).fileName().contains(QLatin1Char('.'))) {
            m_error = FileNotFound;
            return;
        }
        name += QLatin1String(".MAC");
        if (!QFileInfo(name).isFile()) {
            m_error = FileNotFound;
            return;
        }
    }
    m_fileName = name;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = FileNotFound;
        return;
    }
    // The size is checked before reading, so an oversized file is never loaded.
    if (file.size() > kMaxFileBytes) {
        m_error = OutOfMemory;
        return;
    }
    const QByteArray bytes = file.readAll();
    qsizetype from = 0;
    while (from < bytes.size()) {
        // Each LF ends a line, and a final LF adds no empty line. For example, "A\r\nB\n" gives
        // "A" and "B", while "A\n\nB" keeps an empty middle line.
        qsizetype end = bytes.indexOf('\n', from);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line = QByteArrayView(bytes).sliced(from, end - from);
        if (line.endsWith('\r'))
            line.chop(1);
        m_lines << leftTrimmed(QString::fromLocal8Bit(line));
        from = end + 1;
    }
    // Every error path returns before this point, so a failed load never runs.
    start();
}

CMacro CMacro::fromLines(const QStringList& lines, const QString& name, CMacro* parent)
{
    CMacro m;
    m.m_parent = parent;
    m.m_fileName = name;
    for (const QString& line : lines)
        m.m_lines << leftTrimmed(line);
    m.start();
    return m;
}

void CMacro::start()
{
    m_state = Loaded;
    m_state = Running;
    m_error = NoError;
    m_next = 0;
}

QString CMacro::errorText(int code)
{
    // A text's index is its Error value, and codes out of range map to "LAST ERROR".
    static const char* const texts[] = {
        "No error",
        "Out of memory",
        "Command argument out of range",
        "Cannot perform operation while macro running",
        "Cannot perform operation while recording",
        "File not found",
        "Unable to create file",
        "Label not defined",
        "End of file",
        "LAST ERROR",
    };
    if (code < 0 || code > LastError)
        code = LastError;
    return QLatin1String(texts[code]);
}

QString CMacro::nextLine()
{
    // This is reset on every call, so yielded() describes only the latest call.
    m_yielded = false;
    if (m_state != Running)
        return QString();
    // skipped counts the lines this call skipped. The end-of-file test comes before the yield
    // test, so reaching the end wins. A yield keeps the position, and the next call resumes there.
    for (int skipped = 0;; ++skipped) {
        if (m_next >= m_lines.size()) {
            m_error = EndOfFile;
            m_state = Ended;
            return QString();
        }
        if (skipped >= kMaxSkipsInARow) {
            m_yielded = true;
            return QString();
        }
        // m_current is set before m_next moves, so lineNumber() names the line just read even
        // after a GOTO changes m_next.
        m_current = m_next;
        const QString& line = m_lines.at(m_next++);
        switch (examineLine(line)) {
        case Skip:
            continue;
        case Fail:
            // A failed GOTO has ended the macro. A failed LOG leaves it Running, so the next call
            // goes on with the following line.
            return QString();
        case Execute:
            return line;
        }
    }
}

CMacro::Verdict CMacro::examineLine(const QString& line)
{
    if (line.isEmpty() || line.startsWith(QLatin1String("//")))
        return Skip;
    if (startsWithWord(line, QLatin1String("GOTO"))) {
        // mid(5) drops "GOTO" and the one character after it, so "GOTO loop" searches for "loop".
        const int target = findLabel(line.mid(5));
        if (target < 0) {
            m_error = LabelNotDefined;
            m_state = Ended;
            return Fail;
        }
        // A GOTO counts as a skipped line, so a loop made only of labels and GOTOs still reaches
        // the yield limit.
        m_next = target;
        return Skip;
    }
    CTerminalLog& log = CTerminalLog::instance();
    if (startsWithWord(line, QLatin1String("LOG"))) {
        // LOG toggles: with a log open, any LOG line closes it and ignores its argument. Otherwise
        // the text after "LOG" names the file to open.
        if (log.isOpen()) {
            log.close();
            return Skip;
        }
        return log.open(line.mid(3)) ? Skip : Fail;
    }
    if (startsWithWord(line, QLatin1String("SHELL"))) {
        // The SHELL line itself is logged with CR LF, and the command is the text after "SHELL"
        // and one more character.
        log.write(line + QLatin1String("\r\n"));
        const QString command = line.mid(6);
        // A runner set by the caller replaces the default, which blocks until the process
        // finishes.
        if (m_shell)
            m_shell(command);
        else
            runShellCommand(command);
        return Skip;
    }
    // Only the bare words match, so "IF X" is not skipped here.
    if (line.compare(QLatin1String("IF"), Qt::CaseInsensitive) == 0
        || line.compare(QLatin1String("LET"), Qt::CaseInsensitive) == 0
        || line.compare(QLatin1String("ENDIF"), Qt::CaseInsensitive) == 0)
        return Skip;
    // A label; so a device command with a colon cannot be given in a macro.
    if (line.contains(QLatin1Char(':')))
        return Skip;
    return Execute;
}

int CMacro::findLabel(const QString& name) const
{
    // Blanks an editor leaves at a line's end must not hide a label.
    const QString wanted = (rightTrimmed(name) + QLatin1Char(':')).toCaseFolded();
    if (!m_labelsKnown) {
        // A GOTO loop searches again and again, many times in one slice: the lines
        // are looked through once. A label on the last line does not count.
        for (int i = 0; i + 1 < int(m_lines.size()); ++i) {
            const QString line = rightTrimmed(m_lines.at(i));
            if (line.endsWith(QLatin1Char(':')))
                m_labels[line.toCaseFolded()].append(i);
        }
        m_labelsKnown = true;
    }
    const auto found = m_labels.constFind(wanted);
    if (found == m_labels.constEnd())
        return -1;
    // From the next line on, then from the top.
    const auto after = std::lower_bound(found->begin(), found->end(), m_next);
    return (after != found->end() ? *after : found->first()) + 1;
}

void CMacro::startShell(QProcess& process, const QString& command)
{
#ifdef Q_OS_WIN
    process.setProgram(QStringLiteral("cmd.exe"));
    // cmd.exe gets the command text as given, while /bin/sh gets it as the single argument after
    // -c.
    process.setNativeArguments(QStringLiteral("/c ") + command);
#else
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments({ QStringLiteral("-c"), command });
#endif
    // The child's output goes to this process's own standard output and error rather than being
    // captured.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
}

void CMacro::runShellCommand(const QString& command)
{
    QProcess process;
    startShell(process, command);
    // A process that fails to start returns at once; a started one is waited for without a time
    // limit.
    if (process.waitForStarted())
        process.waitForFinished(-1);
}
