#pragma once

#include "core/terminal/CMacro.h"
#include "core/terminal/CTerminalHistory.h"
#include "core/terminal/CTerminalOutput.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class CProgress;
class CTerminalHost;

// The terminal of one configuration document, without widgets: it executes command
// lines (device commands, and its own PLAY, CLS, ECHO, PROMPT, ARM, ADDRESS, DELAY,
// WAITFOR, LOG, PUSH, PULL and EXIT), plays macros, prints the output lines, and
// keeps the history and the output text.
//
// How a view drives it:
// - On every change of its command line it calls reviewCommandLine() and writes back
//   the text and caret it returns; when execute is set it calls enterLine() with that
//   text and the arm chosen in its selector, then empties its command line.
// - Up and Down show recallOlder() and recallNewer() on the command line.
// - Its arm selector lists configuredArms() with armLabel(); a change calls setArm(),
//   and armChanged() moves the selection when an ARM command switches arms.
// - Its output pane follows printed() (append the text, then delete the given count
//   of characters from its start) and outputCleared(); displayText() gives the whole
//   pane at once. In both a line ends in a single "\n".
// - It disables the command line while isBusy(), follows stateChanged(), and sends
//   Escape or a Cancel to cancel(). The progress window, status bar texts and message
//   boxes come through CUserInterface.
// - closeRequested() (EXIT) must close the view later (a queued connection or
//   deleteLater), never inside the signal or inside a progress window's pump: the
//   engine is still executing the line. beep() asks for the system sound.
// Macro lines run from posted calls, each for a slice of kSliceMs, and the progress
// window's pump lets events in after every line, so the interface stays alive; a
// program without an event loop sets Pacing::Caller and calls runPendingLine() until
// it returns false.
class CTerminalEngine : public QObject {
    Q_OBJECT

public:
    // A device command longer than this does not fit the transmit buffer with its frame.
    static constexpr int kMaxCommandBytes = 1016;
    // The terminal takes answers into a buffer of 2048 bytes with its terminating zero.
    static constexpr int kMaxAnswerBytes = 2047;
    // Macros playing macros deeper than this are refused.
    static constexpr int kMaxNesting = 32;
    static constexpr int kWaitSliceMs = 10;
    // Macro lines run back to back for this long before queued events get a turn.
    static constexpr int kSliceMs = 20;

    enum class Pacing { Posted, Caller };

    // What becomes of the command line after a change.
    struct LineEdit {
        QString text; // the text to show
        int caret = -1; // where to put the caret; -1 leaves it
        bool changed = false; // text differs from what was given
        bool execute = false; // Enter was pressed on a line of two characters or more
    };

    // How the last macro run (from its outermost PLAY) went.
    struct MacroOutcome {
        bool finished = false; // the outermost macro read its last line (or EXIT)
        bool cancelled = false; // the user cancelled
        bool offline = false; // the link was lost and the macros abandoned
        QString error; // the first macro error, in the words shown
        QString file; // the macro file whose line gave it; empty for the outermost PLAY
        int line = 0; // that line's number from 1; 0 when none
        bool ok() const { return finished && !cancelled && !offline && error.isEmpty(); }
    };

    static const QString kOfflineText;

    explicit CTerminalEngine(CTerminalHost& host, QObject* parent = nullptr);
    // Abandons the macros and closes the log.
    ~CTerminalEngine() override;

    LineEdit reviewCommandLine(const QString& text);
    // A typed line: the address becomes that of the arm, then the line is executed.
    // False when nothing was executed (fewer than two characters, or busy).
    bool enterLine(const QString& text, int arm);
    // The single entry point for everything executed; false when busy.
    bool executeLine(const QString& line);
    QString recallOlder() { return m_history.older(); }
    QString recallNewer() { return m_history.newer(); }
    const CTerminalHistory& history() const { return m_history; }
    // Ends a DELAY, WAITFOR or SHELL at once and all macros at the end of the line.
    void cancel();

    // The arms 0-5 whose address is not 0.
    QList<int> configuredArms() const;
    static QString armLabel(int arm) { return QStringLiteral("Arm %1").arg(arm + 1); }
    int arm() const { return m_arm; }
    void setArm(int arm);
    int currentAddress() const { return m_address; }

    bool isBusy() const { return m_executing; }
    bool isWaiting() const { return m_waiting; }
    bool macroRunning() const { return !m_chain.empty(); }
    // A macro line met a document that was not online: the macro waits for the next
    // line executed while connected.
    bool macroHeld() const { return m_held; }
    int nestingLevel() const { return m_chain.empty() ? 0 : int(m_chain.size()) - 1; }
    const CMacro* currentMacro() const { return m_chain.empty() ? nullptr : m_chain.back().get(); }
    const MacroOutcome& macroOutcome() const { return m_outcome; }

    // The output text as kept (lines end in CR LF), and as a pane shows it.
    const QString& output() const { return m_output.text(); }
    QString displayText() const;
    const QString& lastCommand() const { return m_lastCommand; }
    const QString& lastAnswer() const { return m_lastAnswer; }
    bool lineSucceeded() const { return m_success; }
    int lastStatus() const { return m_lastStatus; }

    void setPacing(Pacing pacing) { m_pacing = pacing; }
    // Executes the macro's next line (or lets it go on); false when no macro is
    // running, it is held, or a line is being executed.
    bool runPendingLine();

    // One printed line: indentation, the address (withAddress), the command in its
    // field, a blank and the answer, then CR LF. Control characters show as \xNN.
    static QString formatLine(int level, bool withAddress, int address, const QString& command, const QString& answer);

signals:
    // A line for the output pane, ending in "\n", and how many characters to delete
    // from the pane's start afterwards.
    void printed(const QString& line, int removed);
    void outputCleared();
    void armChanged(int arm);
    void stateChanged();
    void closeRequested();
    void beep();
    // The outermost macro ended, failed to start, was cancelled or abandoned.
    void macroFinished();
    // An abandoned macro empties the command line.
    void commandLineCleared();

private:
    class Executing {
    public:
        explicit Executing(CTerminalEngine& engine);
        ~Executing();
        Executing(const Executing&) = delete;
        Executing& operator=(const Executing&) = delete;

    private:
        CTerminalEngine& m_engine;
    };

    bool execute(const QString& line, bool fromMacro);
    void runCommand();
    bool sendDeviceCommand();
    void printLine(bool withAddress);
    void append(const QString& line);

    void play(const QString& argument);
    void echo(const QString& text);
    void prompt(const QString& text);
    void switchArm(const QString& argument);
    void switchAddress(const QString& argument);
    void delay(const QString& argument);
    void waitFor(const QString& argument);
    void log(const QString& argument);
    void runShell(const QString& command);

    void macroStep();
    void fetchNextLine();
    void schedule();
    void continueMacro();
    // Executes the pending macro line or lets the macro go on; false when it cannot.
    bool stepMacro();
    void abandonAll();
    void finishOutcome(bool aborted, bool ran = true);
    void noteError(const QString& text, const QString& file, int line);
    void ensureProgress(const QString& text);
    // Keeps the interface alive; false once cancelled.
    bool pumpProgress();
    bool cancelRequested() const;
    void status(const QString& text);

    CTerminalHost& m_host;
    CTerminalHistory m_history;
    CTerminalOutput m_output;
    std::vector<std::unique_ptr<CMacro>> m_chain; // outermost first
    std::unique_ptr<CProgress> m_progress;
    std::optional<QString> m_pending; // the macro line to execute next
    MacroOutcome m_outcome;
    bool m_outcomeOpen = false;

    QString m_lastCommand;
    QString m_lastAnswer;
    QByteArray m_lastAnswerBytes;
    int m_lastStatus = 0;
    bool m_success = true;
    int m_arm = 0;
    int m_address = 1;

    Pacing m_pacing = Pacing::Posted;
    bool m_posted = false;
    bool m_executing = false;
    bool m_waiting = false;
    bool m_held = false;
    bool m_cancel = false;
    bool m_closing = false;
};
