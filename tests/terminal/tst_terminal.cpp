/*
 * Drives CTerminalEngine and CMacro against FakeTerminalHost, whose controller answers in memory,
 * and checks printed lines, the frames the controller received, status and box texts, and the
 * macro outcome. Each test gets a fresh TerminalTestInterface in init, and cleanup closes the
 * shared log. Files go into one temporary folder that is also the current directory, so macros are
 * found by bare name. play starts a macro with PLAY and waits on the event loop until it ends or
 * is held; lines splits the output on CR LF.
 */
#include "core/terminal/CMacro.h"
#include "core/terminal/CTerminalEngine.h"
#include "core/terminal/CTerminalLog.h"
#include "core/terminal/TerminalFlags.h"

#include "TerminalTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The terminal engine and its macros against a controller answering in memory.
class TestTerminal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void printLineFormats_data();
    void printLineFormats();
    void commandLineReview_data();
    void commandLineReview();
    void historyRecall();
    void outputTrimming();
    void macroFileName_data();
    void macroFileName();
    void macroLineFilter_data();
    void macroLineFilter();
    void gotoLoopYieldsAndCancelStops();
    void armAndAddress_data();
    void armAndAddress();
    void deviceAnswers_data();
    void deviceAnswers();
    void offlineHoldsTheMacro();
    void nestedMacrosIndentAndReturn();
    void badMacros_data();
    void badMacros();
    void lostLinkAbandonsMacros();
    void waitFor_data();
    void waitFor();
    void delayWaitsWholeSecondsAndCancels();
    void logFileHeaderAndLines();
    void pushPullExitAndCls();
    void shellLineRunsBeforeTheNext();

private:
    QString write(const QString& name, const QByteArray& bytes);
    // Plays a macro to its end (or abandonment) with posted lines and an event loop.
    void play(CTerminalEngine& engine, const QString& name);
    QStringList lines(const CTerminalEngine& engine) const;

    QTemporaryDir m_dir;
    TerminalTestInterface* m_ui = nullptr;
};

void TestTerminal::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Relative names resolve here, e.g. the shell test's shell.out lands in m_dir.
    QDir::setCurrent(m_dir.path());
}

// Each test starts with empty recorded texts, queued answers and progress settings.
void TestTerminal::init() { m_ui = new TerminalTestInterface; }

void TestTerminal::cleanup()
{
    // CTerminalLog is a single instance, so a log left open by one test would otherwise stay open
    // into the next.
    CTerminalLog::instance().close();
    delete m_ui;
    m_ui = nullptr;
}

QString TestTerminal::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    TestSupport::writeFile(path, bytes);
    return path;
}

void TestTerminal::play(CTerminalEngine& engine, const QString& name)
{
    QVERIFY(engine.executeLine(QStringLiteral("PLAY ") + name));
    // Ends the wait when the macro has finished or is held; 20 seconds bounds a macro that never
    // stops.
    QTRY_VERIFY_WITH_TIMEOUT(!engine.macroRunning() || engine.macroHeld(), 20000);
}

QStringList TestTerminal::lines(const CTerminalEngine& engine) const
{
    QStringList list = engine.output().split(QStringLiteral("\r\n"));
    // The output ends with CR LF, so split leaves an empty last item, which is dropped; empty
    // output thus gives an empty list.
    list.removeLast();
    return list;
}

void TestTerminal::printLineFormats_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("withAddress");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("line");

    // Each line pads to 82 characters before the blank that precedes the answer: two blanks of
    // indent per level, then for device commands the two-digit address and the command cut to 80 -
    // 2 * level characters. Terminal commands have no address and are not cut. E.g. "01" + "EQ" +
    // 78 blanks is 82, so the answer starts at index 83.
    const QString b78(78, QLatin1Char(' '));
    QTest::newRow("device command") << 0 << true << 1 << "EQ"
                                    << "EQ 0000"
                                    << "01EQ" + b78 + " EQ 0000\r\n";
    QTest::newRow("address of two digits, nested once") << 1 << true << 12 << "RS"
                                                        << "x"
                                                        << "  12RS" + QString(76, QLatin1Char(' ')) + " x\r\n";
    QTest::newRow("long device command is cut") << 0 << true << 3 << QString(90, QLatin1Char('A')) << "a"
                                                << "03" + QString(80, QLatin1Char('A')) + " a\r\n";
    QTest::newRow("nested long command cut shorter") << 2 << true << 3 << QString(90, QLatin1Char('A')) << "a"
                                                     << "    03" + QString(76, QLatin1Char('A')) + " a\r\n";
    QTest::newRow("terminal command") << 0 << false << 1 << "ECHO"
                                      << ""
                                      << "ECHO" + QString(78, QLatin1Char(' ')) + " \r\n";
    QTest::newRow("terminal command nested") << 1 << false << 1 << "PLAY b"
                                             << "a"
                                             << "  PLAY b" + QString(74, QLatin1Char(' ')) + " a\r\n";
    QTest::newRow("long terminal command is not cut")
        << 0 << false << 1 << QString(100, QLatin1Char('E')) << "z" << QString(100, QLatin1Char('E')) + " z\r\n";
    // Control characters in the answer print as \xNN escapes; the tab in the command stays as one
    // character, so 77 blanks fill to 82.
    QTest::newRow("control characters shown") << 0 << true << 7 << "E\tQ" << QStringLiteral("A\rB\x01")
                                              << "07E\tQ" + QString(77, QLatin1Char(' ')) + " A\\x0dB\\x01\r\n";
}

void TestTerminal::printLineFormats()
{
    QFETCH(int, level);
    QFETCH(bool, withAddress);
    QFETCH(int, address);
    QFETCH(QString, command);
    QFETCH(QString, answer);
    QFETCH(QString, line);
    const QString got = CTerminalEngine::formatLine(level, withAddress, address, command, answer);
    QCOMPARE(got, line);
    // The answers of both kinds start in column 84 while the command fits.
    if (command.size() <= 80 - 2 * level && !command.contains(QLatin1Char('\t')))
        QCOMPARE(got.mid(83, answer.size()), answer);
}

void TestTerminal::commandLineReview_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("execute");

    // The first two characters are raised to upper case as typed, and from the fourth on case is
    // kept. Enter after a two-character mnemonic executes with CR LF removed; after fewer it is
    // dropped and the caret sits at the end. A CR LF in the middle is cut out and the line
    // executes, e.g. "PV\r\n 1" gives "PV 1".
    QTest::newRow("mnemonic upper case at once") << "eq"
                                                 << "EQ" << 2 << false;
    QTest::newRow("blank after it") << "ab "
                                    << "AB " << 3 << false;
    QTest::newRow("fourth character keeps its case") << "AB x"
                                                     << "AB x" << -1 << false;
    QTest::newRow("Enter after two") << "EQ\r\n"
                                     << "EQ" << -1 << true;
    QTest::newRow("Enter after one") << "E\r\n"
                                     << "E" << 1 << false;
    QTest::newRow("Enter on empty") << "\r\n"
                                    << "" << 0 << false;
    QTest::newRow("Enter in the middle") << "PV\r\n 1"
                                         << "PV 1" << -1 << true;
}

void TestTerminal::commandLineReview()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(int, caret);
    QFETCH(bool, execute);
    FakeTerminalHost host;
    CTerminalEngine engine(host);
    const CTerminalEngine::LineEdit edit = engine.reviewCommandLine(text);
    QCOMPARE(edit.text, shown);
    QCOMPARE(edit.caret, caret);
    QCOMPARE(edit.execute, execute);
    QCOMPARE(m_ui->statusTexts().value(0), QStringLiteral("Brivane Ready"));
}

void TestTerminal::historyRecall()
{
    FakeTerminalHost host;
    CTerminalEngine engine(host);
    // 52 executed lines against a history of 51: ECHO 1 is pushed out, leaving ECHO 2 to ECHO 52.
    for (int i = 1; i <= 52; ++i)
        QVERIFY(engine.enterLine(QStringLiteral("ECHO %1").arg(i), 0));
    QVERIFY(!engine.enterLine(QStringLiteral("X"), 0)); // not executed, not kept
    QCOMPARE(engine.history().size(), 51);
    for (int i = 52; i >= 2; --i)
        QCOMPARE(engine.recallOlder(), QStringLiteral("ECHO %1").arg(i));
    QCOMPARE(engine.recallOlder(), QString()); // past the oldest: the command line empties
    // Up after the emptied line wraps round to the newest.
    QCOMPARE(engine.recallOlder(), QStringLiteral("ECHO 52"));
    QCOMPARE(engine.recallNewer(), QString()); // past the newest
    // Down after the emptied line wraps round to the oldest kept, ECHO 2.
    QCOMPARE(engine.recallNewer(), QStringLiteral("ECHO 2"));
    QCOMPARE(engine.recallNewer(), QStringLiteral("ECHO 3"));
    // Executing unsets the cursor: Up starts from the newest again.
    QVERIFY(engine.enterLine(QStringLiteral("EQ"), 0));
    QCOMPARE(engine.recallOlder(), QStringLiteral("EQ"));
}

void TestTerminal::outputTrimming()
{
    FakeTerminalHost host;
    CTerminalEngine engine(host);
    QString pane; // what a view following the signals shows
    int cuts = 0;
    // Mirrors a view: the printed line is appended, then removed characters drop from the front,
    // so after each line pane must equal displayText().
    connect(&engine, &CTerminalEngine::printed, this, [&](const QString& line, int removed) {
        pane += line;
        pane.remove(0, removed);
        if (removed > 0)
            ++cuts;
    });
    connect(&engine, &CTerminalEngine::outputCleared, this, [&] { pane.clear(); });
    QTemporaryDir logDir;
    QVERIFY(engine.executeLine(QStringLiteral("LOG ") + logDir.filePath("all.log")));
    const int lines = 400;
    int previous = 0;
    for (int i = 0; i < lines; ++i) {
        // Five zero-padded digits keep every line the same length, e.g. 7 prints as "00007".
        QVERIFY(engine.executeLine(QStringLiteral("ECHO %1").arg(i, 5, 10, QLatin1Char('0'))));
        const int size = int(engine.output().size());
        QVERIFY(size <= CTerminalOutput::kTrimAbove);
        if (size < previous)
            QCOMPARE(size, CTerminalOutput::kKeep); // cut back to exactly the last 20000
        previous = size;
        QCOMPARE(pane, engine.displayText());
    }
    // A hysteresis, not a cap on every line: lines of 90 characters cut every third line.
    QVERIFY(cuts > 0 && cuts < lines / 2);
    QVERIFY(
        engine.output().endsWith(QStringLiteral("00399") + QString(77, QLatin1Char(' ')) + QStringLiteral(" \r\n")));
    // The log is closed before its file is read back.
    engine.executeLine(QStringLiteral("LOG"));
    // The log keeps everything.
    const QByteArray log = TestSupport::readFile(logDir.filePath("all.log"));
    // One header line plus the 400 echoes, though the pane kept far fewer.
    QCOMPARE(log.count("\r\n"), lines + 1);
    QVERIFY(engine.executeLine(QStringLiteral("cls")));
    QVERIFY(engine.output().isEmpty());
    QVERIFY(pane.isEmpty());
}

void TestTerminal::macroFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("found");

    // Error 5 goes with "File not found". A name without a period that does not exist is retried
    // with .MAC added; one with a period is not, so other.txt fails although other.txt.MAC exists.
    QTest::newRow("bare name gets .MAC") << "test" << 0 << "test.MAC";
    QTest::newRow("existing name as it is") << "plain" << 0 << "plain";
    QTest::newRow("name with a period is not retried") << "other.txt" << 5 << "";
    QTest::newRow("nothing of the name") << "none" << 5 << "";
}

void TestTerminal::macroFileName()
{
    QFETCH(QString, name);
    QFETCH(int, error);
    QFETCH(QString, found);
    write("test.MAC", "EQ\n");
    write("plain", "EQ\n");
    write("other.txt.MAC", "EQ\n");
    const CMacro macro(m_dir.filePath(name), nullptr);
    QCOMPARE(macro.error(), error);
    QCOMPARE(macro.state(), error ? int(CMacro::Empty) : int(CMacro::Running));
    if (!found.isEmpty())
        QCOMPARE(QFileInfo(macro.fileName()).fileName(), found);
    QCOMPARE(CMacro::errorText(error), error ? QStringLiteral("File not found") : QStringLiteral("No error"));
}

void TestTerminal::macroLineFilter_data()
{
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("executed"); // up to the end or the first twelve lines
    QTest::addColumn<int>("error");

    // Blank lines, "//" comments, labels and IF, LET and ENDIF in any case are skipped, as is the
    // line holding a colon, "DV a:b"; leading blanks go but trailing ones stay. Rows that reach
    // the end expect error 8, a missing label 7, and the endless loop 0.
    QTest::newRow("comments, labels and keywords skipped")
        << QStringList { "// note", "", "   EQ  ", "START:", "IF", "let", "EndIf", "RS", "DV a:b" }
        << QStringList { "EQ  ", "RS" } << 8;
    // GOTO X on the third line jumps to the later X: rather than the first, so B is skipped.
    QTest::newRow("GOTO searches forward first")
        << QStringList { "X:", "A", "GOTO X", "B", "X:", "C" } << QStringList { "A", "C" } << 8;
    // No HERE: follows the GOTO, so the search restarts at the top; the label matches in another
    // case, and C repeats up to the twelve-line cap.
    QTest::newRow("GOTO wraps to the top")
        << QStringList { "B", "HERE:", "C", "GOTO here", "D" }
        << QStringList { "B", "C", "C", "C", "C", "C", "C", "C", "C", "C", "C", "C" } << 0;
    // Blanks around the GOTO target and after the label's colon are ignored, and case does not
    // matter.
    QTest::newRow("label blanks and case")
        << QStringList { "GOTO End  ", "A", "end: ", "B" } << QStringList { "B" } << 8;
    // END: as the file's last line is not found, so the macro ends with error 7 after A.
    QTest::newRow("label on the last line does not count")
        << QStringList { "A", "GOTO END", "B", "END:" } << QStringList { "A" } << 7;
    QTest::newRow("missing label ends the macro") << QStringList { "GOTO NOWHERE", "A" } << QStringList {} << 7;
}

void TestTerminal::macroLineFilter()
{
    QFETCH(QStringList, file);
    QFETCH(QStringList, executed);
    QFETCH(int, error);
    CMacro macro = CMacro::fromLines(file);
    QStringList got;
    // The twelve-line cap stops the endless GOTO row; a line returned as the state leaves Running
    // is not counted.
    while (macro.state() == CMacro::Running && got.size() < 12) {
        const QString line = macro.nextLine();
        if (macro.state() == CMacro::Running)
            got << line;
    }
    QCOMPARE(got, executed);
    QCOMPARE(macro.error(), error);
    if (error == CMacro::LabelNotDefined) {
        QCOMPARE(macro.errorText(), QStringLiteral("Label not defined"));
        // After the failure lineNumber() - 1 indexes the GOTO line, so lineNumber counts from one
        // here.
        QCOMPARE(macro.lines().at(macro.lineNumber() - 1).left(4), QStringLiteral("GOTO"));
    }
}

void TestTerminal::gotoLoopYieldsAndCancelStops()
{
    // Nothing to execute, for ever: the macro hands control back and Cancel ends it.
    CMacro macro = CMacro::fromLines({ "L:", "// spin", "GOTO L" });
    // Rather than spinning inside, nextLine returns an empty line with yielded set and the state
    // still Running.
    QCOMPARE(macro.nextLine(), QString());
    QVERIFY(macro.yielded());
    QCOMPARE(macro.state(), int(CMacro::Running));

    write("spin.MAC", "L:\nGOTO L\n");
    FakeTerminalHost host;
    CTerminalEngine engine(host);
    // The loop never executes a line, so only the cancel on the fifth pump can end it.
    m_ui->cancelAfterPumps = 5;
    play(engine, "spin");
    QVERIFY(!engine.macroRunning());
    QVERIFY(engine.macroOutcome().cancelled);
    QCOMPARE(m_ui->statusTexts().last(), QStringLiteral("Macro aborted by user"));
}

void TestTerminal::armAndAddress_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("arm");
    QTest::addColumn<int>("address");

    const QString invalid = QStringLiteral("Invalid arm number entry. Must be an integer from 1-6");
    // arm() is zero-based: ARM 2 selects index 1, whose address is 2. Refused entries keep arm 0
    // and the default address 1. Blanks are removed before parsing, so "ARM 0 2" selects arm 2.
    // Each answer ends in a blank.
    QTest::newRow("arm 2 lower case") << "arm 2"
                                      << "Switched to arm 2 " << 1 << 2;
    QTest::newRow("arm 7") << "ARM 7" << invalid << 0 << 1;
    QTest::newRow("no number") << "ARM" << invalid << 0 << 1;
    QTest::newRow("not only digits") << "ARM 1x" << invalid << 0 << 1;
    QTest::newRow("blanks removed") << "ARM 0 2"
                                    << "Switched to arm 2 " << 1 << 2;
    // ARM 3 is accepted although arms[2] is 0, so the address becomes 0.
    QTest::newRow("unconfigured arm") << "ARM 3"
                                      << "Switched to arm 3 " << 2 << 0;
    // ADDRESS takes the leading digits after blanks, "  17x" giving 17 and none giving 0; the arm
    // stays 0.
    QTest::newRow("address") << "ADDRESS  17x"
                             << "Switched to address 17 " << 0 << 17;
    QTest::newRow("address without digits") << "ADDRESS"
                                            << "Switched to address 0 " << 0 << 0;
}

void TestTerminal::armAndAddress()
{
    QFETCH(QString, line);
    QFETCH(QString, answer);
    QFETCH(int, arm);
    QFETCH(int, address);
    FakeTerminalHost host;
    CTerminalEngine engine(host);
    QList<int> switched;
    connect(&engine, &CTerminalEngine::armChanged, this, [&](int a) { switched << a; });
    // Only arms with a non-zero address are listed, here indexes 0 and 1.
    QCOMPARE(engine.configuredArms(), (QList<int> { 0, 1 }));
    QVERIFY(engine.executeLine(line));
    QCOMPARE(engine.lastAnswer(), answer);
    QCOMPARE(engine.lineSucceeded(), !answer.startsWith(QLatin1String("Invalid")));
    QCOMPARE(engine.arm(), arm);
    QCOMPARE(engine.currentAddress(), address);
    // armChanged is emitted only for a successful line starting with ARM; ADDRESS lines do not
    // emit it.
    QCOMPARE(
        switched.isEmpty(), !line.startsWith(QLatin1String("arm"), Qt::CaseInsensitive) || !engine.lineSucceeded());
    // Every line, refused or not, prints exactly one output line.
    QCOMPARE(lines(engine).size(), 1);
}

void TestTerminal::deviceAnswers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("answer"); // from the controller; null for none
    QTest::addColumn<QString>("printed"); // the answer as printed
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("offline");

    QTest::newRow("answer") << "eq" << QByteArray("EQ 0000") << "EQ 0000" << true << 0;
    // A NO answer gets its code's text appended, e.g. NO03 gives "NO03 - Value out of Range".
    QTest::newRow("rejection") << "ZZ 1" << QByteArray("NO03") << "NO03 - Value out of Range" << true << 0;
    // A null answer times out; the typed line takes the host offline once and shows the offline
    // box.
    QTest::newRow("no answer, typed: offline") << "RS" << QByteArray() << "Timeout waiting for response" << true << 1;
    // 2047 bytes is the largest answer printed; 2048 is reported instead.
    QTest::newRow("answer of 2048 bytes")
        << "RB" << QByteArray(2048, 'A') << "Answer too long: 2048 bytes, the terminal takes at most 2047" << true << 0;
    QTest::newRow("answer of 2047 bytes")
        << "RB" << QByteArray(2047, 'A') << QString(2047, QLatin1Char('A')) << true << 0;
    // Too long or holding control characters, the line is refused before anything reaches the
    // controller, so sent is false.
    QTest::newRow("line of 10000 characters")
        << "PV " + QString(9997, QLatin1Char('9')) << QByteArray("x")
        << "Command too long: 10000 bytes, at most 1016 can be sent" << false << 0;
    QTest::newRow("binary bytes") << QStringLiteral("PV \x01\x03") << QByteArray("x")
                                  << "Command not sent: it holds control characters" << false << 0;
}

void TestTerminal::deviceAnswers()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, answer);
    QFETCH(QString, printed);
    QFETCH(bool, sent);
    QFETCH(int, offline);
    FakeTerminalHost host([&](int, const QByteArray&) { return answer; });
    CTerminalEngine engine(host);
    QVERIFY(engine.enterLine(typed, 0));
    QCOMPARE(engine.lastAnswer(), printed);
    QCOMPARE(!host.commands.isEmpty(), sent);
    // Recorded as "address command": typed "eq" at address 1 arrives as "1 EQ".
    if (sent && offline == 0)
        QCOMPARE(host.commands.first(), "1 " + typed.toUpper().toLatin1());
    QCOMPARE(host.offlineCalls, offline);
    QCOMPARE(m_ui->texts().contains(CTerminalEngine::kOfflineText), offline > 0);
    QCOMPARE(lines(engine).size(), 1);
    // Sent or not, each case prints one line starting with the address 01.
    QVERIFY(lines(engine).first().startsWith(QLatin1String("01")));
}

void TestTerminal::offlineHoldsTheMacro()
{
    write("held.MAC", "EQ\nRS\nBA\n");
    FakeTerminalHost host;
    CTerminalEngine engine(host);
    host.state = 2; // read only: nothing executes
    QVERIFY(engine.enterLine(QStringLiteral("EQ"), 0));
    QVERIFY(lines(engine).isEmpty());
    // While read only, a typed line prints nothing and shows the offline box, yet still enters
    // history.
    QCOMPARE(m_ui->texts(), QStringList { CTerminalEngine::kOfflineText });
    QCOMPARE(engine.history().size(), 1);

    host.state = 4;
    // Caller pacing lets the test step the macro: each runPendingLine runs one queued line, and
    // returns false once the macro is held.
    engine.setPacing(CTerminalEngine::Pacing::Caller);
    QVERIFY(engine.executeLine(QStringLiteral("PLAY held")));
    QVERIFY(engine.runPendingLine());
    QCOMPARE(host.commands.size(), 1);
    host.state = 2;
    // Taken while read only, RS is not sent; the macro holds it rather than dropping it, as its
    // later sending shows.
    QVERIFY(engine.runPendingLine());
    QVERIFY(engine.macroHeld());
    QVERIFY(!engine.runPendingLine());
    QVERIFY(engine.macroRunning());
    QCOMPARE(host.commands.size(), 1);
    // Connected again, the next executed line lets the macro go on, with the line it held.
    host.state = 4;
    // HI runs first, then the held RS and BA follow, as the command list below shows.
    QVERIFY(engine.enterLine(QStringLiteral("HI"), 0));
    while (engine.runPendingLine()) { }
    QVERIFY(!engine.macroRunning());
    QCOMPARE(host.commands, (QList<QByteArray> { "1 EQ", "1 HI", "1 RS", "1 BA" }));
    QVERIFY(engine.macroOutcome().ok());
}

void TestTerminal::nestedMacrosIndentAndReturn()
{
    write("outer.MAC", "EQ\nPLAY inner\nRS\n");
    write("inner.MAC", "ECHO in\nPLAY deeper.mac\nBA\n");
    write("deeper.mac", "CF\n");
    FakeTerminalHost host;
    CTerminalEngine engine(host);
    QList<int> levels;
    // Records the nesting level at each printed line, so indentation can be matched to depth.
    connect(&engine, &CTerminalEngine::printed, this, [&] { levels << engine.nestingLevel(); });
    int finished = 0;
    connect(&engine, &CTerminalEngine::macroFinished, this, [&] { ++finished; });
    play(engine, "outer");
    const QStringList got = lines(engine);
    // Two blanks per level; a nested macro's PLAY line prints at its caller's level, and ECHO
    // prints its text without an address. deeper.mac is found as named since it has a period.
    const QStringList starts { "PLAY outer", "01EQ", "PLAY inner", "  in", "  PLAY deeper.mac", "    01CF", "  01BA",
        "01RS" };
    QCOMPARE(got.size(), starts.size());
    for (int i = 0; i < starts.size(); ++i)
        QVERIFY2(got.at(i).startsWith(starts.at(i) + QLatin1Char(' ')), qPrintable(got.at(i)));
    QCOMPARE(levels, (QList<int> { 0, 0, 0, 1, 1, 2, 1, 0 }));
    // macroFinished is emitted once for the three macros, when the outermost ends.
    QCOMPARE(finished, 1);
    QVERIFY(engine.macroOutcome().ok());
    QCOMPARE(engine.nestingLevel(), 0);
    QCOMPARE(m_ui->statusTexts().first(), QStringLiteral("Running macro..."));
    QCOMPARE(m_ui->statusTexts().last(), QStringLiteral("Macro complete"));
    QCOMPARE(m_ui->progress.first(), QStringLiteral("Executing macro...."));
}

void TestTerminal::badMacros_data()
{
    QTest::addColumn<QByteArray>("main");
    QTest::addColumn<QString>("message"); // a box, or empty
    QTest::addColumn<QString>("error"); // the outcome's error
    QTest::addColumn<int>("line");
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("missing nested macro") << QByteArray("PLAY gone\nEQ\n") << "Error executing gone... File not found"
                                          << "Error executing gone... File not found" << 1 << QStringList { "1 EQ" };
    QTest::newRow("plays itself") << QByteArray("EQ\nPLAY main\nRS\n")
                                  << "Error executing main... Cannot perform operation while macro running"
                                  << "Error executing main... Cannot perform operation while macro running" << 2
                                  << QStringList { "1 EQ", "1 RS" };
    QTest::newRow("undefined label") << QByteArray("EQ\nGOTO LATER\nRS\n") << ""
                                     << "Label not defined" << 2 << QStringList { "1 EQ" };
    // Lines of binary bytes or 10000 characters are not sent, and the macro goes on to RS with no
    // error.
    QTest::newRow("binary bytes and a long line")
        << QByteArray("EQ\n\x01\x02\x00\x7f\xff\n" + QByteArray(10000, 'B') + "\nRS\n") << ""
        << "" << 0 << QStringList { "1 EQ", "1 RS" };
    // An unknown WAITFOR flag shows a box but records no outcome error; the next line still runs.
    QTest::newRow("unknown flag") << QByteArray("WAITFOR XY\nRS\n") << "Unknown flag specified in WAITFOR command"
                                  << "" << 0 << QStringList { "1 RS" };
}

void TestTerminal::badMacros()
{
    QFETCH(QByteArray, main);
    QFETCH(QString, message);
    QFETCH(QString, error);
    QFETCH(int, line);
    QFETCH(QStringList, sent);
    write("main.MAC", main);
    FakeTerminalHost host;
    CTerminalEngine engine(host);
    play(engine, "main");
    QVERIFY(!engine.macroRunning());
    QCOMPARE(m_ui->texts(), message.isEmpty() ? QStringList() : QStringList { message });
    QCOMPARE(engine.macroOutcome().error, error);
    QCOMPARE(engine.macroOutcome().line, line);
    QVERIFY(engine.macroOutcome().finished);
    QStringList got;
    for (const QByteArray& c : host.commands)
        got << QString::fromLatin1(c);
    QCOMPARE(got, sent);
    QCOMPARE(m_ui->statusTexts().last(), QStringLiteral("Macro complete"));
    // What was not sent still shows, with a reason.
    for (const QString& l : lines(engine))
        QVERIFY(l.size() < 400);
}

void TestTerminal::lostLinkAbandonsMacros()
{
    write("lost.MAC", "EQ\nPLAY lost2\nRS\n");
    write("lost2.MAC", "BA\nCF\n");
    // BA gets a null answer, so the nested macro's first line times out.
    FakeTerminalHost host([](int, const QByteArray& command) { return command == "BA" ? QByteArray() : command; });
    CTerminalEngine engine(host);
    int cleared = 0;
    connect(&engine, &CTerminalEngine::commandLineCleared, this, [&] { ++cleared; });
    play(engine, "lost");
    QVERIFY(!engine.macroRunning());
    QVERIFY(engine.macroOutcome().offline);
    QVERIFY(!engine.macroOutcome().ok());
    QCOMPARE(host.offlineCalls, 1);
    QCOMPARE(m_ui->texts(), QStringList { CTerminalEngine::kOfflineText });
    // The lost link empties the command line once, along with the last command.
    QCOMPARE(cleared, 1);
    QVERIFY(engine.lastCommand().isEmpty());
    QVERIFY(lines(engine).last().endsWith(QLatin1String("Timeout waiting for response")));
    // Later lines are printed without indentation again.
    host.state = 4;
    QVERIFY(engine.executeLine(QStringLiteral("ECHO after")));
    QVERIFY(lines(engine).last().startsWith(QLatin1String("after ")));
}

void TestTerminal::waitFor_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<QByteArray>>("answers"); // to the polls; the last repeats
    QTest::addColumn<int>("cancelAfter");
    QTest::addColumn<int>("polls");
    QTest::addColumn<QString>("shown"); // the progress window's text while waiting
    QTest::addColumn<bool>("success");

    // Character 0: '0' is 0x30 (no low bits), '2' is 0x32 (mask 2, FL).
    QTest::newRow("set") << "WAITFOR FL" << QList<QByteArray> { "0", "0", "2" } << -1 << 3 << "Waiting for FL flag "
                         << true;
    // !FL is met once the bit is clear: "2" then "0" takes two polls.
    QTest::newRow("clear") << "WAITFOR !FL" << QList<QByteArray> { "2", "0" } << -1 << 2
                           << "Waiting for FL flag to Clear" << true;
    // PP is read from a later character of the answer; the text after the flag name replaces the
    // progress text and sets off a beep.
    QTest::newRow("later character, message")
        << "WAITFOR PP  loading done" << QList<QByteArray> { "000000000000000?" } << -1 << 1 << "loading done" << true;
    // An answer too short to hold PP's character counts as clear, so !PP is met on the first poll.
    QTest::newRow("short answer reads as not set")
        << "WAITFOR !PP" << QList<QByteArray> { "1" } << -1 << 1 << "Waiting for PP flag to Clear" << true;
    // An empty answer never sets TO; the cancel on the fifth pump ends the wait after five polls,
    // and the line still counts as succeeded.
    QTest::newRow("never set: Cancel") << "WAITFOR TO" << QList<QByteArray> { "" } << 5 << 5 << "Waiting for TO flag "
                                       << true;
    // A NO answer to the second poll fails the line and gets printed.
    QTest::newRow("rejected poll ends the wait")
        << "WAITFOR AU" << QList<QByteArray> { "0", "NO01" } << -1 << 2 << "Waiting for AU flag " << false;
}

void TestTerminal::waitFor()
{
    QFETCH(QString, line);
    QFETCH(QList<QByteArray>, answers);
    QFETCH(int, cancelAfter);
    QFETCH(int, polls);
    QFETCH(QString, shown);
    QFETCH(bool, success);
    int asked = 0;
    // Each poll takes the next answer, then the last repeats, e.g. {"0", "0", "2"} answers 0, 0,
    // 2, 2 and so on.
    FakeTerminalHost host([&](int, const QByteArray&) { return answers.value(asked++, answers.last()); });
    CTerminalEngine engine(host);
    m_ui->cancelAfterPumps = cancelAfter;
    bool beeped = false;
    connect(&engine, &CTerminalEngine::beep, this, [&] { beeped = true; });
    QVERIFY(engine.enterLine(line, 0));
    QCOMPARE(asked, polls);
    QCOMPARE(engine.lineSucceeded(), success);
    // A cancel empties the last command with the macros.
    QCOMPARE(engine.lastCommand(), cancelAfter >= 0 ? QString() : QStringLiteral("EQ"));
    QCOMPARE(m_ui->progress.value(0), QStringLiteral("Waiting for status change"));
    QCOMPARE(m_ui->progress.value(1), shown);
    QCOMPARE(beeped, !shown.startsWith(QLatin1String("Waiting")));
    // The polls are not printed; a failed one is, to say why the wait ended.
    QCOMPARE(lines(engine).size(), success ? 1 : 2);
    QCOMPARE(m_ui->statusTexts().last(),
        cancelAfter >= 0 ? QStringLiteral("Macro aborted by user") : QStringLiteral("Macro complete"));
    // Pins the flag table at 63 entries.
    QCOMPARE(TerminalFlags::count(), 63);
}

void TestTerminal::delayWaitsWholeSecondsAndCancels()
{
    FakeTerminalHost host;
    CTerminalEngine engine(host);
    QElapsedTimer t;
    t.start();
    QVERIFY(engine.enterLine(QStringLiteral("DELAY 2"), 0));
    // A window of 950 to 2600 ms is all the test asks of a two-second delay.
    QVERIFY2(t.elapsed() >= 950 && t.elapsed() < 2600, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(engine.lastAnswer(), QStringLiteral("Delaying 2 secs"));
    // The progress window shows its title, the delay text, then an empty text when done.
    QCOMPARE(m_ui->progress, (QStringList { "Executing delay....", "Delaying 2 secs", "" }));
    QCOMPARE(m_ui->statusTexts().last(), QStringLiteral("Macro complete"));

    // A cancel inside a nested macro's delay ends every macro at once.
    write("slow.MAC", "PLAY slower\nEQ\n");
    write("slower.MAC", "DELAY 100\nRS\n");
    // The third pump falls inside DELAY 100, so both macros end long before 100 seconds and
    // neither RS nor EQ prints.
    m_ui->cancelAfterPumps = 3;
    t.start();
    play(engine, "slow");
    QVERIFY(t.elapsed() < 5000);
    QVERIFY(engine.macroOutcome().cancelled);
    QCOMPARE(m_ui->statusTexts().last(), QStringLiteral("Macro aborted by user"));
    QVERIFY(lines(engine).last().startsWith(QLatin1String("  DELAY 100")));
    QVERIFY(engine.executeLine(QStringLiteral("ECHO after")));
    QVERIFY(lines(engine).last().startsWith(QLatin1String("after ")));
}

void TestTerminal::logFileHeaderAndLines()
{
    FakeTerminalHost host;
    CTerminalEngine engine(host);
    const QString path = m_dir.filePath("term.log");
    // Blanks between LOG and the name are skipped.
    QVERIFY(engine.executeLine(QStringLiteral("LOG   ") + path));
    QCOMPARE(m_ui->statusTexts().last(), QStringLiteral("Logging... type LOG with no arguments to close log file"));
    QVERIFY(engine.enterLine(QStringLiteral("EQ"), 0));
    // A macro asks whether to close the log first; No keeps it.
    write("logged.MAC", "ECHO x\n");
    // IDNO answers the close-log question, whose box is captioned Terminal Emulator.
    m_ui->queueAnswer(IDNO);
    play(engine, "logged");
    QCOMPARE(m_ui->shown().last().caption, QStringLiteral("Terminal Emulator"));
    QVERIFY(engine.executeLine(QStringLiteral("LOG")));
    QCOMPARE(m_ui->statusTexts().last(), QStringLiteral("Brivane Ready"));
    // The trailing CR LF leaves an empty last item after the split.
    const QStringList log = QString::fromLocal8Bit(TestSupport::readFile(path)).split(QStringLiteral("\r\n"));
    // The header gives weekday, month, two-digit day, year and time.
    QVERIFY(QRegularExpression(
        QStringLiteral("^Log started [A-Z][a-z]+day, [A-Z][a-z]+ \\d\\d, \\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                .match(log.value(0))
                .hasMatch());
    // After the header the log holds the output's first three lines: EQ, PLAY logged and x.
    QCOMPARE(log.mid(1, 3), lines(engine).mid(0, 3));
    QCOMPARE(log.size(), 5); // header, three lines, the empty rest
    // No name: refused with a box, nothing printed.
    QVERIFY(engine.executeLine(QStringLiteral("LOG")));
    QCOMPARE(m_ui->texts().last(), QStringLiteral("Error: Must specify log file name"));
    QVERIFY(!engine.lineSucceeded());
}

void TestTerminal::pushPullExitAndCls()
{
    // EXIT ends the macro and asks once to close, so the last ECHO is not reached: the four lines
    // are PLAY all, PULL, PUSH and x.
    write("all.MAC", "PULL\nPUSH\nECHO x\nEXIT\nECHO never\n");
    FakeTerminalHost host;
    CTerminalEngine engine(host);
    int closes = 0;
    connect(&engine, &CTerminalEngine::closeRequested, this, [&] { ++closes; });
    play(engine, "all");
    QCOMPARE(host.transfers, (QStringList { "pull", "push" }));
    const QStringList got = lines(engine);
    QCOMPARE(got.size(), 4);
    // PULL and PUSH print as terminal commands, without an address and padded to 82, with the
    // host's result as the answer.
    QCOMPARE(
        got.at(1), QStringLiteral("PULL") + QString(78, QLatin1Char(' ')) + QStringLiteral(" Pulled Successfully"));
    QCOMPARE(
        got.at(2), QStringLiteral("PUSH") + QString(78, QLatin1Char(' ')) + QStringLiteral(" Pushed Successfully"));
    QCOMPARE(closes, 1);
    QVERIFY(engine.macroOutcome().ok());
}

void TestTerminal::shellLineRunsBeforeTheNext()
{
    // The macro waits for the command; the line itself is neither sent nor printed.
    write("shell.MAC", "SHELL sleep 1; echo made > shell.out\nECHO after\n");
    FakeTerminalHost host;
    CTerminalEngine engine(host);
    bool madeBeforeEcho = false;
    // When "after" prints, the shell's file must already exist, so the one-second command finished
    // first.
    connect(&engine, &CTerminalEngine::printed, this, [&](const QString& line) {
        if (line.startsWith(QLatin1String("after")))
            madeBeforeEcho = QFile::exists(m_dir.filePath("shell.out"));
    });
    play(engine, "shell");
    QVERIFY(madeBeforeEcho);
    // Only PLAY shell and the echo are printed.
    QCOMPARE(lines(engine).size(), 2);
    QVERIFY(host.commands.isEmpty());
}

QTEST_GUILESS_MAIN(TestTerminal)
#include "tst_terminal.moc"
