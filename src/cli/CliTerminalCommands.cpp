// play and term: the terminal without windows, a macro or lines from standard input.
#include "cli/CliCommand.h"
#include "cli/CliLinkOptions.h"
#include "core/app/CDownloadLog.h"
#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/link/CConnection.h"
#include "core/session/CCoreSession.h"
#include "core/terminal/CTerminalEngine.h"
#include "core/terminal/CTerminalHost.h"

#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// The handler sets this and CCliProgress::cancelled reads it. A volatile sig_atomic_t is the kind
// of variable a signal handler may write.
volatile std::sig_atomic_t g_interrupted = 0;
std::atomic<int> g_waits { 0 }; // progress windows alive (lock-free, so safe in the handler)

// Ctrl-C is the Cancel of a macro, a delay or a wait; with none of them running
// it ends the program as ever.
void onInterrupt(int)
{
    // Ctrl-C exits with 130 (128 plus SIGINT's 2) when no wait is running, or when a second Ctrl-C
    // arrives before the first was handled. std::_Exit skips destructors and atexit handlers.
    if (g_waits == 0 || g_interrupted)
        std::_Exit(130);
    // The first Ctrl-C during a wait only marks the cancel; the running macro, delay or wait sees
    // it through cancelled().
    g_interrupted = 1;
}

class CCliProgress : public CProgress {
public:
    CCliProgress() { ++g_waits; }
    ~CCliProgress() override
    {
        // The flag is reset when the window closes, so a cancel does not carry over to the next
        // wait.
        --g_waits;
        g_interrupted = 0;
    }
    void setText(const QString&) override { }
    void setRange(int, int, int) override { }
    void setPos(int pos) override { m_pos = pos; }
    int pos() const override { return m_pos; }
    // pump answers false once a cancel is marked, and the core stops waiting on that.
    bool pump() override { return !cancelled(); }
    bool cancelled() const override { return g_interrupted != 0; }

private:
    int m_pos = 0;
};

// Standard output carries the terminal's lines alone: messages go to standard
// error and every question is answered OK (which is no Yes).
class CCliTerminalInterface : public CSilentUserInterface {
public:
    int message(const QString& text, const QString&, MsgButtons, MsgIcon) override
    {
        cliErr() << text << "\n";
        // Standard error is flushed at once, so messages appear in step with the terminal lines
        // flushed to standard output.
        cliErr().flush();
        return IDOK;
    }
    // Every progress window is a CCliProgress, which is how g_waits tells the handler that a wait
    // is running.
    std::unique_ptr<CProgress> beginProgress(const QString&) override { return std::make_unique<CCliProgress>(); }
};

// Members are built in the order ui, core, doc and destroyed in reverse, so the interface outlives
// the document. The destructor body runs first: it restores default SIGINT handling, drops the
// link and uninstalls the interface.
struct Session {
    CCliTerminalInterface ui;
    CCoreSession core;
    CBrivaneDoc doc;
    Session()
    {
        CUserInterface::install(&ui);
        setSilentMode(false);
        std::signal(SIGINT, onInterrupt);
    }
    ~Session()
    {
        std::signal(SIGINT, SIG_DFL);
        // The link is disconnected whenever the state compares at or above Unknown.
        if (doc.connectionState() >= ConnectionState::Unknown)
            doc.link().disconnect();
        CUserInterface::install(nullptr);
        setSilentMode(true);
    }
};

// Opens the file and connects; false (said) when the controller is not online.
bool openOnline(Session& s, const QString& file, const LinkOptions& o, const char* command)
{
    // Auto-connect is switched off before the file is opened, because the connection is made
    // explicitly below after the options are applied.
    CBrivaneDoc::setAutoConnectAllowed(false);
    if (!s.core.start() || !s.doc.openDocument(file))
        return false;
    applyLinkOptions(s.doc, o);
    // The terminal talks to arm addresses; arm 1's is the base address.
    if (o.address > 0)
        s.doc.settings().armAddress[0] = o.address;
    // Being online is not enough; a protocol object is also required, since the terminal engine
    // talks through it. Only the first line of the offline text is printed, followed by the link's
    // error.
    if (s.doc.link().connect(false, false) != ConnectionState::Online || !s.doc.link().protocol()) {
        cliErr() << "brivane-cli " << command << ": " << CTerminalEngine::kOfflineText.section(QLatin1Char('\n'), 0, 0)
                 << " " << s.doc.link().lastErrorText() << "\n";
        return false;
    }
    return true;
}

void printLines(CTerminalEngine& engine, QTextStream& out)
{
    // Each printed line ends with one terminator character, which chopped(1) drops. The connection
    // uses the engine as context, so it ends when the engine is destroyed, which happens before
    // out goes away.
    QObject::connect(&engine, &CTerminalEngine::printed, &engine, [&out](const QString& line, int) {
        out << cliPrintable(line.chopped(1)) << "\n";
        out.flush();
    });
}

void reportDownloadLog()
{
    // The download log goes to standard error, so standard output keeps only the terminal's lines.
    for (const QString& line : CDownloadLog::instance().lines())
        cliErr() << "  " << line.trimmed() << "\n";
}

int runPlay(const QStringList& args, QTextStream& out)
{
    LinkOptions o;
    if (!parseLinkOptions(args, o, cliErr()))
        return 2;
    QString output;
    const qsizetype dashO = o.rest.indexOf(QStringLiteral("-o"));
    if (dashO >= 0) {
        output = o.rest.value(dashO + 1);
        // qMin also covers a trailing "-o": with rest ["a.tk4","m.MAC","-o"], only the "-o" is
        // removed, output stays empty and the error follows.
        o.rest.remove(dashO, qMin<qsizetype>(2, o.rest.size() - dashO));
        if (output.isEmpty()) {
            cliErr() << "brivane-cli play: -o needs a file name\n";
            return 2;
        }
    }
    // --partial belongs to pull and is refused here.
    if (o.rest.size() != 2 || o.partial) {
        cliErr() << "usage: brivane-cli play [link options] FILE.tk4 MACRO.MAC [-o OUT.tk4]\n";
        return 2;
    }
    // The output name is checked before any connection is made, so a wrong name costs no session.
    if (!output.isEmpty() && !CBrivaneDoc::hasConfigExtension(output)) {
        cliErr() << "brivane-cli play: -o: " << output << " does not end in .tk4\n";
        return 2;
    }
    Session s;
    if (!openOnline(s, o.rest.at(0), o, "play"))
        return 1;
    CDocTerminalHost host(s.doc);
    CTerminalEngine engine(host);
    // With Caller pacing nothing runs on its own: the loop below drives each pending line until
    // runPendingLine returns false.
    engine.setPacing(CTerminalEngine::Pacing::Caller);
    printLines(engine, out);
    CDownloadLog::instance().clear();

    engine.executeLine(QStringLiteral("PLAY ") + o.rest.at(1));
    while (engine.runPendingLine()) { }
    reportDownloadLog();
    const CTerminalEngine::MacroOutcome& outcome = engine.macroOutcome();
    QString failure;
    // Only one reason is printed, with precedence held, then link lost, then user cancel.
    if (engine.macroHeld())
        failure = QStringLiteral("the controller went offline; the macro stopped");
    else if (outcome.offline)
        failure = QStringLiteral("the link to the controller was lost; the macro was abandoned");
    else if (outcome.cancelled)
        failure = QStringLiteral("Macro aborted by user");
    if (!outcome.error.isEmpty()) {
        QString where;
        if (!outcome.file.isEmpty())
            where = QStringLiteral("%1 line %2: ").arg(outcome.file).arg(outcome.line);
        cliErr() << "brivane-cli play: " << where << outcome.error << "\n";
    }
    if (!failure.isEmpty())
        cliErr() << "brivane-cli play: " << failure << "\n";
    // On any failure or held macro the configuration is not saved, even with -o.
    if (!outcome.ok() || engine.macroHeld()) {
        if (!output.isEmpty())
            cliErr() << "Nothing written to " << output << "\n";
        return 1;
    }
    if (!output.isEmpty()) {
        if (!s.doc.saveDocument(output))
            return 1;
        cliErr() << "Saved " << output << "\n";
    }
    return 0;
}

// Reads standard input line by line until end of input or until the engine asks to close. Each
// line runs to completion before the next is read. The exit code is 0 only if the controller is
// still online at the end.
int runTerm(const QStringList& args, QTextStream& out)
{
    LinkOptions o;
    if (!parseLinkOptions(args, o, cliErr()))
        return 2;
    if (o.rest.size() != 1 || o.partial) {
        cliErr() << "usage: brivane-cli term [link options] FILE.tk4\n";
        return 2;
    }
    Session s;
    if (!openOnline(s, o.rest.at(0), o, "term"))
        return 1;
    CDocTerminalHost host(s.doc);
    CTerminalEngine engine(host);
    engine.setPacing(CTerminalEngine::Pacing::Caller);
    printLines(engine, out);
    bool closing = false;
    // The flag is checked before each read, so a closing command stops input at once.
    QObject::connect(&engine, &CTerminalEngine::closeRequested, &engine, [&closing] { closing = true; });

    QTextStream in(stdin);
    QString line;
    while (!closing && in.readLineInto(&line)) {
        // As typed: the line goes to the selected arm, which ARM changes.
        engine.enterLine(line, engine.arm());
        while (engine.runPendingLine()) { }
    }
    return s.doc.connectionState() == ConnectionState::Online ? 0 : 1;
}

CliRegistrar playCmd({ QStringLiteral("play"), QStringLiteral("play [link options] FILE.tk4 MACRO.MAC [-o OUT.tk4]"),
    QStringLiteral("run a terminal macro against a controller, printing the terminal's lines (-o saves the "
                   "configuration afterwards, e.g. after a PULL; Ctrl-C cancels)"),
    runPlay });
CliRegistrar termCmd({ QStringLiteral("term"), QStringLiteral("term [link options] FILE.tk4"),
    QStringLiteral("execute terminal lines read from standard input, printing the terminal's lines"), runTerm });

} // namespace
