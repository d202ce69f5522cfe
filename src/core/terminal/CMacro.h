#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

// One macro file being played: its lines (leading white space removed), where it
// stands, and the filter that skips comments and labels, follows GOTO and handles
// LOG and SHELL lines itself. Nested macros point to the one that played them.
class CMacro {
public:
    enum State { Empty = 0, Loaded = 1, Running = 2, Ended = 4 };
    enum Error {
        NoError = 0,
        OutOfMemory = 1,
        ArgumentOutOfRange = 2,
        MacroRunning = 3,
        Recording = 4,
        FileNotFound = 5,
        CannotCreate = 6,
        LabelNotDefined = 7,
        EndOfFile = 8,
        LastError = 9,
    };
    enum Verdict { Skip, Fail, Execute };

    // More skipped lines than this in a row (a GOTO loop over labels and comments)
    // hand control back, so the terminal can keep the interface alive and see a Cancel.
    static constexpr int kMaxSkipsInARow = 4096;
    // A larger file is not read.
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

    // An empty macro.
    CMacro() = default;
    // Loads the file (".MAC" is appended to a name without a period in its file
    // part when no file of that name exists) and starts it; error() tells whether
    // that worked.
    CMacro(const QString& fileName, CMacro* parent);
    // A macro from lines already in memory, started at once.
    static CMacro fromLines(const QStringList& lines, const QString& name = QString(), CMacro* parent = nullptr);

    // The next line to execute. An empty text when the macro has ended, when a line
    // failed (a LOG that could not open its file) or, with yielded() true, when it
    // skipped too many lines in a row and wants to be asked again.
    QString nextLine();
    Verdict examineLine(const QString& line);
    bool yielded() const { return m_yielded; }
    // Destroyed while running: it ends.
    void abandon() { m_state = Ended; }

    int state() const { return m_state; }
    int error() const { return m_error; }
    QString errorText() const { return errorText(m_error); }
    static QString errorText(int code);
    const QString& fileName() const { return m_fileName; }
    CMacro* parent() const { return m_parent; }
    const QStringList& lines() const { return m_lines; }
    int nextIndex() const { return m_next; }
    // The 1-based number of the line read last (0 before the first).
    int lineNumber() const { return m_current + 1; }

    // How a SHELL line's command runs; by default the system's command interpreter,
    // waited for.
    using ShellRunner = std::function<void(const QString& command)>;
    void setShellRunner(ShellRunner runner) { m_shell = std::move(runner); }
    static void runShellCommand(const QString& command);
    // Starts the command in the system's command interpreter.
    static void startShell(QProcess& process, const QString& command);

private:
    // The index after the line "name:", searched from the next line on and then
    // from the top; a label on the last line does not count. -1 when none.
    int findLabel(const QString& name) const;
    void start();

    QStringList m_lines;
    // Case-folded label lines ("name:") and where they stand, read on the first GOTO.
    mutable QHash<QString, QList<int>> m_labels;
    mutable bool m_labelsKnown = false;
    QString m_fileName;
    CMacro* m_parent = nullptr;
    int m_state = Empty;
    int m_error = NoError;
    int m_next = 0;
    int m_current = -1;
    bool m_yielded = false;
    ShellRunner m_shell;
};
