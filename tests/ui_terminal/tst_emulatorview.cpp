/*
 * GUI tests for the terminal emulator view. Every test builds a fresh CBrivaneApp through start()
 * and opens configuration documents marked Online but with no link. It opens terminals directly
 * through the document manager, then drives them with key clicks, ribbon actions and frame
 * commands. Checks cover the history, the output pane, the command line and the ribbon's terminal
 * category. init() and cleanup() reset settings and the busy flag around each test and require
 * that no CEmulatorView outlives its application. The last test runs against a separately started
 * simulator process and sees what arrives there.
 */
#include "core/app/BusyFlag.h"
#include "core/app/CAppSettings.h"
#include "core/config/CBrivaneDoc.h"
#include "core/terminal/CTerminalEngine.h"
#include "ui/app/CBrivaneApp.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CQtUserInterface.h"
#include "ui/app/CRibbonBar.h"
#include "ui/app/CRibbonPanel.h"
#include "ui/app/CommandId.h"
#include "ui/config/CConfigDocument.h"
#include "ui/terminal/CEmulatorFrame.h"
#include "ui/terminal/CEmulatorView.h"
#include "ui/terminal/EmulatorCommands.h"

#include "CScriptedUserInterface.h"
#include "SimProcess.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <set>

namespace {

// The lines the terminal has executed, oldest first.
QStringList historyOf(CEmulatorView* view)
{
    // Copies each history entry in index order, so later typing cannot change a list already taken
    // for a comparison.
    QStringList lines;
    const CTerminalHistory& history = view->engine()->history();
    for (int i = 0; i < history.size(); ++i)
        lines << history.at(i);
    return lines;
}

// Types into a widget; '\n' is the Enter key.
void type(QWidget* widget, const QString& text)
{
    // Enter goes as a real Return key press so the view's key handling runs; every other character
    // is sent alone, so per-character handling (such as capitalising the mnemonic) applies just as
    // it would for a user.
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(widget, Qt::Key_Return);
        else
            QTest::keyClicks(widget, QString(c));
    }
}

// Deleting one widget with deleteLater can post further deferred deletes, so three rounds of
// delivering them and processing events let chains of closing frames and views finish before a
// test checks QPointers or view counts.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// An id with no action gives an empty string rather than a null dereference, so a
// startsWith/contains check simply fails.
QString tooltipOf(CMainFrame* frame, int id)
{
    QAction* a = frame->action(id);
    return a ? a->toolTip() : QString();
}

} // namespace

class TestEmulatorView : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once, then init and cleanup around every test function, so each
    // test gets its own application.
    void initTestCase();
    void init();
    void cleanup();

    void buttonTable();
    void ribbonFollowsTheTerminals();
    void ribbonButtonsFillTheCommandLine_data();
    void ribbonButtonsFillTheCommandLine();
    void typing_data();
    void typing();
    void armSelector();
    void historyKeys();
    void outputFollowsTheCut();
    void editCommands();
    void oneTerminalPerDocument();
    void closingEveryWay_data();
    void closingEveryWay();
    void closingDuringADelay_data();
    void closingDuringADelay();
    void againstTheSimulator();

private:
    // Creates a new application for the calling test; tests that never call it (buttonTable) leave
    // m_app empty, and cleanup then has nothing to exit.
    bool start();
    CMainFrame* frame() const { return m_app->mainFrame(); }
    CConfigDocument* newConfig();
    CEmulatorView* openTerminal(CConfigDocument* doc);

    // Holds the settings file and is the working directory, so the macro files written by name
    // below land there.
    QTemporaryDir m_dir;
    CScriptedUserInterface m_ui;
    std::unique_ptr<CBrivaneApp> m_app;
};

void TestEmulatorView::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before any application exists, so that every CBrivaneApp created by start() reads its
    // data from the share directory given at build time.
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    CAppSettings::setStoreFileForTesting(m_dir.filePath("settings.ini"));
    // Macros are written into m_dir and played by bare file name ("play long"), which depends on
    // the working directory being m_dir.
    QDir::setCurrent(m_dir.path());
}

void TestEmulatorView::init()
{
    // The settings file is deleted before the auto-connect value is written, so earlier tests
    // leave nothing behind, and no application tries to connect on its own at start.
    QFile::remove(m_dir.filePath("settings.ini"));
    CAppSettings::store()->setValue("General/AutoConnect", 0);
    m_ui.clear();
}

void TestEmulatorView::cleanup()
{
    // exitInstance runs before the application object is destroyed, so documents and frames close
    // through the program's own path.
    if (m_app)
        m_app->exitInstance();
    m_app.reset();
    // closingDuringADelay clears the flag partway through its work; resetting it here keeps a
    // later test from starting busy.
    BusyFlag::set(false);
    // A view still counted here means a terminal survived its application, whatever the test did.
    QCOMPARE(CEmulatorView::viewCount(), 0);
}

bool TestEmulatorView::start()
{
    m_app = std::make_unique<CBrivaneApp>(QStringList {});
    if (!m_app->initInstance())
        return false;
    // A fixed size keeps the ribbon layout the same on every run, which the tab-geometry check in
    // ribbonFollowsTheTerminals relies on.
    frame()->resize(1180, 760);
    frame()->show();
    return true;
}

CConfigDocument* TestEmulatorView::newConfig()
{
    // newDocument may give no configuration document; the cast then yields nullptr, which is
    // returned unchanged for the caller's QVERIFY.
    auto* doc = qobject_cast<CConfigDocument*>(frame()->docManager()->newDocument());
    // Online as far as the terminal asks, with no link: device commands answer
    // "Communications Disabled", the terminal's own commands work.
    if (doc)
        doc->core()->setConnectionState(ConnectionState::Online);
    return doc;
}

CEmulatorView* TestEmulatorView::openTerminal(CConfigDocument* doc)
{
    // Without a controller the command is disabled; the frame is what it would open.
    CDocManager* docs = frame()->docManager();
    // Template index 2 is the one whose frame casts to CEmulatorFrame; a failed createFrame or a
    // different frame type both give nullptr.
    auto* terminal = qobject_cast<CEmulatorFrame*>(docs->createFrame(docs->docTemplate(2), doc));
    return terminal ? terminal->view() : nullptr;
}

void TestEmulatorView::buttonTable()
{
    using namespace EmulatorCommands;
    // The counts hold for the whole command table: 9 panels and 96 commands, and every command's
    // panel index must fall in 0..8.
    QCOMPARE(int(panels().size()), 9);
    QCOMPARE(int(commands().size()), 96);
    std::set<int> ids;
    std::set<QString> mnemonics;
    QStringList atOnce;
    // Each command must have an id the frame knows, an id and a mnemonic found nowhere else in the
    // table, and a panel in range.
    for (const Command& c : commands()) {
        QVERIFY2(isCommandId(c.id), c.mnemonic);
        QVERIFY2(ids.insert(c.id).second, c.mnemonic);
        QVERIFY2(mnemonics.insert(QString::fromLatin1(c.mnemonic)).second, c.mnemonic);
        QVERIFY(c.panel >= 0 && c.panel < 9);
        // Every argument form starts with the mnemonic and says what it does.
        for (const QString& form : QString::fromLatin1(c.description).split(QLatin1Char('\r'))) {
            QVERIFY2(form.startsWith(QLatin1String(c.mnemonic)), qPrintable(form));
            QVERIFY2(form.contains(QLatin1String(" - ")), qPrintable(form));
        }
        if (c.atOnce)
            atOnce << QString::fromLatin1(c.mnemonic);
    }
    // The commands marked atOnce, in table order; these execute at once from the ribbon instead of
    // waiting for arguments.
    QCOMPARE(atOnce,
        (QStringList { "BA", "EE", "EQ", "RS", "EB", "ET", "RP", "IR", "RR", "SR", "CF", "LO", "SA", "SP", "ST", "PF",
            "DA", "OA", "SW" }));
    // A button string is the description forms, then '\n', then the command's long name.
    QCOMPARE(buttonString(*find(32843)),
        QString("AR - Resets all alarms (if none specified).\rAR <alarm_code> <directory> - Resets specified alarm.\r"
                "AR <alarm_code> <inj_alarm> <inj_num> - Resets specified alarm for specified Injector.\nAlarm Reset"));
    QCOMPARE(buttonString(*find(32865)),
        QString("EQ - Returns the state of condition flags as a bit field.\nEnquire Status"));
    QCOMPARE(buttonString(*find(32888)),
        QString("PC <directory> <param_num> <new_value> - Facilitates modification of program mode parameters by "
                "specifying the "
                "major directory, program code number, and new value.\rPC <directory> <param_num> +<new_value> - '+' "
                "indicates "
                "significant digits to the right of the decimal point in the <new_value>.\nProgram Code Change"));
    // An atOnce command's command-line text ends in "\r\n" (BA), while any other ends in a space
    // waiting for arguments (AB).
    QCOMPARE(commandLineText(*find(32847)), QString("BA\r\n"));
    QCOMPARE(commandLineText(*find(32839)), QString("AB "));
    QCOMPARE(QString::fromLatin1(panels()[7].name), QString("WritePrompt"));
    QCOMPARE(QString::fromLatin1(panels()[7].keytip), QString("zwp"));
    // 32838 has no entry in the table, so find returns null.
    QVERIFY(!find(32838));
}

void TestEmulatorView::ribbonFollowsTheTerminals()
{
    QVERIFY(start());
    CRibbonBar* ribbon = frame()->ribbon();
    CConfigDocument* first = newConfig();
    CConfigDocument* second = newConfig();
    QVERIFY(first && second);
    QVERIFY(!ribbon->isCategoryVisible(CMainFrame::CategoryTerminal));

    // Lists the titles of the terminal category's panels that are not hidden, in ribbon order.
    const auto visiblePanels = [ribbon] {
        QStringList names;
        for (CRibbonPanel* p : ribbon->panels(CMainFrame::CategoryTerminal)) {
            if (!p->isHidden())
                names << p->title();
        }
        return names;
    };
    // Ten titles against nine table panels: Clipboard is also present, and it is the one panel
    // left visible once the last terminal closes.
    const QStringList all { "Clipboard", "Delivery Status", "Batch/Trans", "Recipe", "System Info", "Configuration",
        "Reports/Logs", "Diagnostics", "WritePrompt", "Miscellaneous" };
    // Twice over, so that panels hidden with the last terminal come back with the next.
    for (int round = 0; round < 2; ++round) {
        QPointer<CEmulatorView> a = openTerminal(first);
        QVERIFY(a);
        QVERIFY(ribbon->isCategoryVisible(CMainFrame::CategoryTerminal));
        QCOMPARE(ribbon->activeCategory(), int(CMainFrame::CategoryTerminal));
        QCOMPARE(visiblePanels(), all);
        // Both category tabs have room once the terminal's is back.
        auto* tabs = ribbon->findChild<QTabBar*>("ribbonTabs");
        // Lets the ribbon lay out its tabs again after the category reappears, before the tab
        // geometry is read.
        QCoreApplication::processEvents();
        for (int tab : { 0, 1 })
            QVERIFY(tabs->rect().contains(tabs->tabRect(tab)));
        QPointer<CEmulatorView> b = openTerminal(second);
        QVERIFY(b);
        QCOMPARE(visiblePanels(), all);
        QCOMPARE(CEmulatorView::viewCount(), 2);

        // Panel index 1 of the category is Delivery Status.
        CRibbonPanel* status = ribbon->panels(CMainFrame::CategoryTerminal).at(1);
        QCOMPARE(status->property("keytip").toString(), QString("zds"));
        QStringList labels;
        for (QToolButton* button : status->buttons())
            labels << button->text();
        QCOMPARE(labels,
            (QStringList { "AR", "BA", "EA", "EE", "EQ", "FL", "LC", "LD", "LP", "LT", "RA", "RE", "RQ", "RS" }));
        // The tooltip is HTML: the long name in bold, one argument form per <br>, and angle
        // brackets escaped as &lt; and &gt;.
        QVERIFY(tooltipOf(frame(), 32865).startsWith("<b>Enquire Status</b>"));
        QVERIFY(tooltipOf(frame(), 32865).contains(">EQ - Returns the state of condition flags as a bit field.<"));
        QVERIFY(tooltipOf(frame(), 32843)
                    .contains("<br>AR &lt;alarm_code&gt; &lt;directory&gt; - Resets specified alarm.<br>"));

        // The window's title names the document.
        QCOMPARE(qobject_cast<CMdiChild*>(a->parentWidget())->windowTitle(),
            "Brivane Terminal Emulator - " + first->title());
        if (round == 1) {
            // Renaming the document updates the terminal frame's title straight away, with no
            // further event.
            first->setTitle("Renamed.tk4");
            QCOMPARE(qobject_cast<CMdiChild*>(a->parentWidget())->windowTitle(),
                QString("Brivane Terminal Emulator - Renamed.tk4"));
        }

        // The configuration's tree brings Home back; the terminal takes its category again.
        frame()->showHomeCategory();
        // The focus event is sent by hand as well, since setFocus alone may deliver none when the
        // window is not active.
        a->commandLine()->setFocus();
        QFocusEvent focusIn(QEvent::FocusIn);
        QApplication::sendEvent(a->commandLine(), &focusIn);
        QCOMPARE(ribbon->activeCategory(), int(CMainFrame::CategoryTerminal));

        // One terminal closing leaves the category; the last one takes it away.
        qobject_cast<CMdiChild*>(a->parentWidget())->close();
        // Closing the frame only schedules deletion, so events are settled before checking the
        // QPointer.
        settle();
        QVERIFY(!a);
        QVERIFY(ribbon->isCategoryVisible(CMainFrame::CategoryTerminal));
        qobject_cast<CMdiChild*>(b->parentWidget())->close();
        settle();
        QVERIFY(!b);
        QCOMPARE(CEmulatorView::viewCount(), 0);
        QVERIFY(!ribbon->isCategoryVisible(CMainFrame::CategoryTerminal));
        QCOMPARE(ribbon->activeCategory(), int(CMainFrame::CategoryHome));
        QCOMPARE(visiblePanels(), QStringList { "Clipboard" });
    }
}

void TestEmulatorView::ribbonButtonsFillTheCommandLine_data()
{
    // Rows give a command id, the line it executes at once (empty if none), and the text left on
    // the command line.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("executed"); // empty: nothing sent
    QTest::addColumn<QString>("commandLine"); // what waits for the arguments
    QTest::newRow("BA goes at once") << 32847 << "BA"
                                     << "";
    QTest::newRow("EQ goes at once") << 32865 << "EQ"
                                     << "";
    QTest::newRow("AB waits") << 32839 << ""
                              << "AB ";
    QTest::newRow("PC waits") << 32888 << ""
                              << "PC ";
}

void TestEmulatorView::ribbonButtonsFillTheCommandLine()
{
    QFETCH(int, id);
    QFETCH(QString, executed);
    QFETCH(QString, commandLine);
    QVERIFY(start());
    CEmulatorView* view = openTerminal(newConfig());
    QVERIFY(view);
    frame()->updateCommandUI();
    QVERIFY(frame()->action(id)->isEnabled());
    frame()->action(id)->trigger();

    // An atOnce command goes straight to the history and leaves the line empty; any other leaves
    // its mnemonic and a space, with the caret at the end.
    QCOMPARE(historyOf(view), executed.isEmpty() ? QStringList() : QStringList { executed });
    QCOMPARE(view->commandLine()->toPlainText(), commandLine);
    QCOMPARE(view->commandLine()->textCursor().position(), int(commandLine.size()));
    if (!commandLine.isEmpty()) {
        // Help speaks of the chosen command until the user types on.
        QCOMPARE(view->helpContext(), id - 10000);
        type(view->commandLine(), "1");
        QCOMPARE(view->helpContext(), 128);
    }
}

void TestEmulatorView::typing_data()
{
    // Each row types characters, then checks the text shown, the caret position and the lines
    // executed.
    QTest::addColumn<QString>("typed"); // '\n' is the Enter key
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QStringList>("executed");
    QTest::newRow("mnemonic in capitals") << "eq"
                                          << "EQ" << 2 << QStringList();
    QTest::newRow("arguments keep their case") << "pc 1 abC"
                                               << "PC 1 abC" << 8 << QStringList();
    // A single character followed by Enter executes nothing and stays on the line, while Enter on
    // an empty line does nothing.
    QTest::newRow("one character and Enter") << "e\n"
                                             << "E" << 1 << QStringList();
    QTest::newRow("Enter alone") << "\n"
                                 << "" << 0 << QStringList();
    QTest::newRow("two characters and Enter") << "eq\n"
                                              << "" << 0 << QStringList { "EQ" };
    QTest::newRow("one after another") << "eq\nrs 1\n"
                                       << "" << 0 << QStringList { "EQ", "RS 1" };
    QTest::newRow("trailing blanks go") << "ab 1 \n"
                                        << "" << 0 << QStringList { "AB 1" };
}

void TestEmulatorView::typing()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, caret);
    QFETCH(QStringList, executed);
    QVERIFY(start());
    CEmulatorView* view = openTerminal(newConfig());
    QVERIFY(view);
    QPlainTextEdit* line = view->commandLine();
    type(line, typed);
    QCOMPARE(line->toPlainText(), shown);
    QCOMPARE(line->textCursor().position(), caret);
    QCOMPARE(historyOf(view), executed);
    // Answers start in column 84: in a fixed pitch that still fits a window 800 pixels wide.
    const QFontMetricsF metrics(view->outputPane()->font());
    QCOMPARE(metrics.horizontalAdvance("i"), metrics.horizontalAdvance("M"));
    QVERIFY2(metrics.horizontalAdvance(QString(84, 'M')) <= 84 * 8.25,
        qPrintable(QString::number(metrics.horizontalAdvance("M"))));
    // What was executed is printed in the output pane, answers in column 84.
    QString printed;
    // Each executed line is formatted as the engine would, with the "Communications Disabled"
    // answer of a document that has no link.
    for (const QString& command : executed)
        printed += CTerminalEngine::formatLine(0, true, 1, command, "Communications Disabled");
    // QPlainTextEdit returns lines separated by '\n', so the expected text has its "\r\n" line
    // ends converted to match.
    QCOMPARE(view->outputPane()->toPlainText(), printed.replace("\r\n", "\n"));
}

void TestEmulatorView::armSelector()
{
    QVERIFY(start());
    CConfigDocument* doc = newConfig();
    QVERIFY(doc);
    // Only the first two of the six arm addresses are nonzero, so the selector offers two arms.
    doc->core()->settings().armAddress = { 11, 12, 0, 0, 0, 0 };
    CEmulatorView* view = openTerminal(doc);
    QVERIFY(view);
    QComboBox* arms = view->armSelector();
    QCOMPARE(arms->count(), 2);
    QCOMPARE(arms->itemText(0), QString("Arm 1"));
    QCOMPARE(arms->itemText(1), QString("Arm 2"));

    // Choosing index 1 (Arm 2) sends the next command to address 12, the second entry, and the
    // printed line starts with it.
    arms->setCurrentIndex(1);
    type(view->commandLine(), "eq\n");
    QCOMPARE(view->engine()->currentAddress(), 12);
    QVERIFY(view->outputPane()->toPlainText().startsWith("12EQ "));

    // ARM 1 in the terminal moves the selector.
    type(view->commandLine(), "arm 1\n");
    QCOMPARE(arms->currentText(), QString("Arm 1"));
    QCOMPARE(view->engine()->currentAddress(), 11);
    // An arm without an address is not offered.
    emit view->engine()->armChanged(3);
    QCOMPARE(arms->currentText(), QString("Arm 1"));
}

void TestEmulatorView::historyKeys()
{
    QVERIFY(start());
    CEmulatorView* view = openTerminal(newConfig());
    QVERIFY(view);
    QPlainTextEdit* line = view->commandLine();
    // Two commands are executed, so the history holds them oldest first as "ECHo one", "RS 1".
    type(line, "echo one\nrs 1\n");
    // Up recalls newest first and puts the caret at the end of the recalled line (4 for "RS 1").
    QTest::keyClick(line, Qt::Key_Up);
    QCOMPARE(line->toPlainText(), QString("RS 1"));
    QCOMPARE(line->textCursor().position(), 4);
    QTest::keyClick(line, Qt::Key_Up);
    QCOMPARE(line->toPlainText(), QString("ECHo one"));
    // Run off the end: the line empties; the next Up starts from the newest again.
    QTest::keyClick(line, Qt::Key_Up);
    QCOMPARE(line->toPlainText(), QString());
    // The output pane recalls too, Down from the oldest.
    QTest::keyClick(view->outputPane(), Qt::Key_Down);
    QCOMPARE(line->toPlainText(), QString("ECHo one"));
    QCOMPARE(historyOf(view), (QStringList { "ECHo one", "RS 1" }));
}

void TestEmulatorView::outputFollowsTheCut()
{
    QVERIFY(start());
    CEmulatorView* view = openTerminal(newConfig());
    QVERIFY(view);
    // Far more than the output keeps, nested once for the indentation.
    QByteArray inner;
    // 150 inner plus 150 outer echo lines give far more output than the engine keeps, so the
    // oldest output must be cut.
    for (int i = 0; i < 150; ++i)
        inner += "ECHO inner " + QByteArray::number(i) + "\r\n";
    QVERIFY(TestSupport::writeFile(m_dir.filePath("inner.MAC"), inner));
    QByteArray outer = "PLAY inner.MAC\r\n";
    for (int i = 0; i < 150; ++i)
        outer += "ECHO outer " + QByteArray::number(i) + "\r\n";
    QVERIFY(TestSupport::writeFile(m_dir.filePath("outer.MAC"), outer));
    type(view->commandLine(), "play outer.MAC\n");
    // Waits with events running, up to 60 seconds, because the macro runs on while the event loop
    // turns.
    QTRY_VERIFY_WITH_TIMEOUT(!view->engine()->macroRunning(), 60000);
    // The engine's kept output may not grow past 20256 characters, however much the macro printed.
    QVERIFY(view->engine()->output().size() <= 20256);
    // After the cut the pane must show exactly the engine's display text, not a longer copy of its
    // own.
    QCOMPARE(view->outputPane()->toPlainText(), view->engine()->displayText());
    // The last line is the final outer echo, padded with blanks after its text.
    QVERIFY(view->outputPane()->toPlainText().endsWith("outer 149" + QString(73, ' ') + " \n"));
    // CLS empties both.
    type(view->commandLine(), "cls\n");
    QCOMPARE(view->outputPane()->toPlainText(), QString());
}

void TestEmulatorView::editCommands()
{
    QVERIFY(start());
    frame()->show();
    // setFocus gives real focus only in an active window, and the focusWidget checks below depend
    // on it.
    QVERIFY(QTest::qWaitForWindowActive(frame()));
    CEmulatorView* view = openTerminal(newConfig());
    QVERIFY(view);
    type(view->commandLine(), "echo EQ\necho RS\n");
    QApplication::clipboard()->setText("EQ");

    // One row per focus state: the widget to focus, whether to select all in it, and the expected
    // Cut, Copy and Paste enabled states.
    struct Step {
        const char* what;
        QPlainTextEdit* focus;
        bool select;
        bool cut, copy, paste;
    };
    const Step steps[] = {
        { "output, nothing selected", view->outputPane(), false, false, false, false },
        { "output, selected", view->outputPane(), true, false, true, false },
        { "command line, empty", view->commandLine(), false, false, false, true },
    };
    for (const Step& s : steps) {
        s.focus->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(s.focus));
        if (s.select)
            s.focus->selectAll();
        frame()->updateCommandUI();
        QVERIFY2(frame()->action(ID_EDIT_CUT)->isEnabled() == s.cut, s.what);
        QVERIFY2(frame()->action(ID_EDIT_COPY)->isEnabled() == s.copy, s.what);
        QVERIFY2(frame()->action(ID_EDIT_PASTE)->isEnabled() == s.paste, s.what);
        // Select All stays disabled in all three states.
        QVERIFY2(!frame()->action(ID_EDIT_SELECT_ALL)->isEnabled(), s.what);
    }
    // Paste puts the clipboard on the command line; Copy from the output takes its text.
    QVERIFY(frame()->executeCommand(ID_EDIT_PASTE));
    QCOMPARE(view->commandLine()->toPlainText(), QString("EQ"));
    view->outputPane()->setFocus();
    QTRY_VERIFY(QApplication::focusWidget() == view->outputPane());
    view->outputPane()->selectAll();
    QVERIFY(frame()->executeCommand(ID_EDIT_COPY));
    QCOMPARE(QApplication::clipboard()->text(), view->outputPane()->toPlainText());
    // The output begins with the first executed command, EQ.
    QVERIFY(QApplication::clipboard()->text().startsWith("EQ "));
    // Undo takes the paste back.
    view->commandLine()->setFocus();
    QTRY_VERIFY(QApplication::focusWidget() == view->commandLine());
    QVERIFY(frame()->executeCommand(0xE12B));
    QCOMPARE(view->commandLine()->toPlainText(), QString());
}

void TestEmulatorView::oneTerminalPerDocument()
{
    QVERIFY(start());
    CConfigDocument* doc = newConfig();
    QVERIFY(doc);
    // Without a controller behind the link the command is not offered.
    frame()->updateCommandUI();
    // The document is marked Online, yet with no controller behind it the Home command and
    // canOpenEmulator both refuse.
    QVERIFY(!frame()->action(ID_EMULATOR)->isEnabled());
    QVERIFY(!doc->canOpenEmulator());

    CEmulatorView* view = openTerminal(doc);
    QVERIFY(view);
    // Asking again brings the same terminal forward.
    QCOMPARE(doc->openEmulator(), view);
    QCOMPARE(CEmulatorView::viewCount(), 1);
    int terminals = 0;
    // Counts only the terminal frames among the MDI subwindows, so the configuration's own window
    // is not counted.
    for (QMdiSubWindow* w : frame()->mdiArea()->subWindowList())
        terminals += qobject_cast<CEmulatorFrame*>(w) ? 1 : 0;
    QCOMPARE(terminals, 1);
    QCOMPARE(frame()->mdiArea()->activeSubWindow(), static_cast<QMdiSubWindow*>(CEmulatorFrame::of(doc)));
}

void TestEmulatorView::closingEveryWay_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("documentStays");
    // Rows pair a way of closing with whether the document must survive it and whether a long
    // macro is running at the time.
    QTest::addColumn<bool>("inMacro"); // a long macro is running when it happens
    QTest::newRow("terminal's tab") << "frame" << true << false;
    QTest::newRow("EXIT") << "exit" << true << false;
    QTest::newRow("EXIT in a macro") << "macro exit" << true << true;
    QTest::newRow("document closed") << "document" << false << false;
    QTest::newRow("document closed during a macro") << "document" << false << true;
    QTest::newRow("document's own tab") << "configuration frame" << false << false;
    QTest::newRow("program closed") << "program" << false << false;
}

void TestEmulatorView::closingEveryWay()
{
    QFETCH(QString, how);
    QFETCH(bool, documentStays);
    QFETCH(bool, inMacro);
    QVERIFY(start());
    QPointer<CConfigDocument> doc = newConfig();
    QVERIFY(doc);
    // Cleared so that closing the document or program asks no save question, since the scripted
    // interface has no answer queued.
    doc->setModifiedFlag(false);
    QPointer<CEmulatorView> view = openTerminal(doc);
    QVERIFY(view);
    type(view->commandLine(), "eq\n");
    if (inMacro) {
        QByteArray lines;
        for (int i = 0; i < 3000; ++i)
            lines += "ECHO line " + QByteArray::number(i) + "\r\n" + (i == 5 && how == "macro exit" ? "EXIT\r\n" : "");
        QVERIFY(TestSupport::writeFile(m_dir.filePath("long.MAC"), lines));
        type(view->commandLine(), "play long\n");
        QVERIFY(view->engine()->macroRunning());
        // A few lines in (the pane keeps only its last 20000 characters, so any line
        // from the fourth on will do).
        static const QRegularExpression fewLinesIn(QStringLiteral("line ([3-9]|\\d\\d+)"));
        // The "!view ||" ends the wait when the macro's own EXIT has already removed the view.
        QTRY_VERIFY(!view || view->outputPane()->toPlainText().contains(fewLinesIn));
    }

    if (how == "macro exit") {
        // The macro closes the terminal itself.
    } else if (how == "frame") {
        CEmulatorFrame::of(doc)->close();
    } else if (how == "exit") {
        type(view->commandLine(), "exit\n");
    } else if (how == "document") {
        doc->closeDocument();
    } else if (how == "configuration frame") {
        // Closes every frame of the document except the terminal, so the terminal must go with the
        // document rather than by its own close.
        for (CMdiChild* f : CMdiChild::framesOf(doc)) {
            if (!qobject_cast<CEmulatorFrame*>(f))
                f->close();
        }
    } else {
        frame()->close();
    }
    // Waits with events running until the view is deleted, however each way of closing gets there.
    QTRY_VERIFY(!view);
    settle();
    QCOMPARE(CEmulatorView::viewCount(), 0);
    QCOMPARE(bool(doc), documentStays);
    // No terminal is left, so the terminal category must be hidden in every row.
    QVERIFY(!frame()->ribbon()->isCategoryVisible(CMainFrame::CategoryTerminal));
    if (documentStays) {
        // The document works on, and a new terminal opens for it.
        QVERIFY(openTerminal(doc));
    }
}

void TestEmulatorView::closingDuringADelay_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("terminal's tab closed") << "frame";
    QTest::newRow("document closed") << "document";
    QTest::newRow("another tab chosen") << "switch";
}

void TestEmulatorView::closingDuringADelay()
{
    QFETCH(QString, action);
    QVERIFY(start());
    QPointer<CConfigDocument> doc = newConfig();
    QVERIFY(doc);
    doc->setModifiedFlag(false);
    QPointer<CEmulatorView> view = openTerminal(doc);
    QVERIFY(view);
    // The real progress window, which lets the program run while the delay waits.
    CQtUserInterface real(frame());
    CUserInterface::install(&real);
    // The guard puts the scripted interface back on every exit from the test, including a failed
    // QVERIFY.
    const auto restore = qScopeGuard([this] { CUserInterface::install(&m_ui); });
    // A Pull inside a macro ends its own progress window, which leaves the program
    // not busy while the macro's DELAY still runs: the frame may be asked to close then.
    QTimer::singleShot(300, frame(), [&] {
        BusyFlag::set(false);
        if (action == "document") {
            doc->closeDocument();
        } else if (action == "frame") {
            CEmulatorFrame::of(doc)->close();
        } else {
            for (CMdiChild* f : CMdiChild::framesOf(doc)) {
                if (!qobject_cast<CEmulatorFrame*>(f))
                    frame()->mdiArea()->setActiveSubWindow(f);
            }
        }
    });
    QElapsedTimer clock;
    clock.start();
    // Blocks until the line finishes, while the progress window keeps events running.
    view->executeText("DELAY 2");
    // Whatever happened meanwhile, the view was not deleted under its running line.
    if (action == "frame" || action == "switch") {
        // Another tab does not end the wait; nor can the terminal's own tab close now.
        QVERIFY(clock.elapsed() >= 900);
        settle();
        QVERIFY(view);
        return;
    }
    // The closing document ends the wait and takes the terminal along after the line;
    // its configuration window refuses to close while the operation still pumps, so
    // the document stays open rather than going under the running work.
    QVERIFY(clock.elapsed() < 900);
    QTRY_VERIFY(!view);
    settle();
    QVERIFY(doc);
    QCOMPARE(CEmulatorView::viewCount(), 0);
}

void TestEmulatorView::againstTheSimulator()
{
    SimProcess sim;
    // Started with "--trace"; what it receives is read back through sim.frames() below.
    QVERIFY(sim.start({ "--trace" }));
    QVERIFY(start());
    frame()->settings().hostPort = sim.port();
    auto* doc = qobject_cast<CConfigDocument*>(frame()->docManager()->newDocument());
    QVERIFY(doc);
    // Arm 2's address is 5, which the frame sent for the typed command must carry as "05".
    doc->core()->settings().armAddress = { 3, 5, 0, 0, 0, 0 };
    frame()->updateCommandUI();
    // Before connecting, the Home command is disabled, matching oneTerminalPerDocument.
    QVERIFY(!frame()->action(ID_EMULATOR)->isEnabled());
    doc->setIpAddress(0x7F000001);
    doc->connectQuietly();
    // connectQuietly is expected to leave the document Online as soon as it returns, with no
    // waiting.
    QCOMPARE(doc->core()->connectionState(), ConnectionState::Online);

    // Home's command opens the terminal; asked again, it shows the same one.
    frame()->updateCommandUI();
    QVERIFY(frame()->action(ID_EMULATOR)->isEnabled());
    QVERIFY(frame()->executeCommand(ID_EMULATOR));
    CEmulatorFrame* terminal = CEmulatorFrame::of(doc);
    QVERIFY(terminal);
    frame()->updateCommandUI();
    // A second run of the Home command must bring back the same frame, not open another.
    QVERIFY(frame()->executeCommand(ID_EMULATOR));
    QCOMPARE(CEmulatorFrame::of(doc), terminal);
    QCOMPARE(CEmulatorView::viewCount(), 1);
    CEmulatorView* view = terminal->view();

    // Arm 2 chosen: the command goes to arm 2's address, and its answer is printed.
    view->armSelector()->setCurrentIndex(1);
    // Typing "hi" is capitalised to HI and sent to address 5.
    type(view->commandLine(), "hi\n");
    QVERIFY2(sim.frames().contains("05 HI"), qPrintable(sim.frames().join(" | ")));
    // Only this one line has run, so the pane holds just its formatted line with address 5 and the
    // simulator's reply.
    QCOMPARE(view->outputPane()->toPlainText(),
        CTerminalEngine::formatLine(0, true, 5, "HI", "HI Tarnvik IV simulator 1.4.0").replace("\r\n", "\n"));

    // EXIT closes the terminal and leaves the document online.
    QPointer<CEmulatorView> watched = view;
    type(view->commandLine(), "exit\n");
    settle();
    // EXIT removes the view and its frame, but the document stays Online.
    QVERIFY(!watched);
    QVERIFY(!CEmulatorFrame::of(doc));
    QCOMPARE(doc->core()->connectionState(), ConnectionState::Online);
}

QTEST_MAIN(TestEmulatorView)
#include "tst_emulatorview.moc"
