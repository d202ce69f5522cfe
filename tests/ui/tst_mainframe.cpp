/*
 * Tests the main frame under Qt Test: the ribbon and menu layout, the document templates, when
 * each command is enabled, the new, save, open and close cycle, stored settings and looks,
 * parameter help and the search box history. Before each slot the fixture resets the frame, and
 * after it the frame is closed, so a slot calls start() to build the application and then drives
 * the frame through executeCommand or direct calls. Message boxes and file dialogs are answered
 * through m_ui: queued answers and file names are used in order, and its recorded texts show which
 * questions were asked. Screenshots go to an artifacts folder beside the build directory.
 */
#include "core/app/BusyFlag.h"
#include "core/app/CAppSettings.h"
#include "core/model/CMetadata.h"
#include "ui/app/AppIcons.h"
#include "ui/app/AppLook.h"
#include "ui/app/CAboutDlg.h"
#include "ui/app/CBrivaneApp.h"
#include "ui/app/CChildFrame.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CDocTemplate.h"
#include "ui/app/CDocument.h"
#include "ui/app/CGeneralSettingsDlg.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CParameterHelp.h"
#include "ui/app/CProgressWnd.h"
#include "ui/app/CRibbonAppMenu.h"
#include "ui/app/CRibbonBar.h"
#include "ui/app/CRibbonPanel.h"
#include "ui/app/CSearchBox.h"
#include "ui/app/CView.h"
#include "ui/app/CommandId.h"

#include "MainFrameFixture.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Takes the text by value and removes every '&' so mnemonic markers don't affect comparisons; for
// example "&Save As..." becomes "Save As...".
QString plain(QString text) { return text.remove(QLatin1Char('&')); }

// Walks a menu depth first, skips separators and appends each action's plain text before that
// action's submenu entries, so frameLayout can find entries nested under submenus such as New.
void collectMenuTexts(const QMenu* menu, QStringList& out)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        out << plain(a->text());
        if (a->menu())
            collectMenuTexts(a->menu(), out);
    }
}

// Counts the document's view updates, to see which commands refresh the views.
class SpyView : public QWidget, public CView {
public:
    // Only hands the document to CView; the spy does nothing else until the document sends it
    // updates.
    explicit SpyView(CDocument* doc)
        : CView(doc)
    {
    }
    // The spy is its own widget, because it is both the QWidget and the CView.
    QWidget* widget() override { return this; }
    // Ignores the sender and the hint and only counts calls, so generalOptions can compare the
    // count with the expected refreshes.
    void onUpdate(CView*, int) override { ++updates; }
    int updates = 0;
};

} // namespace

using FrameTest::onNextDialog;

// Qt Test runs the private slots in declaration order, and each slot ending in _data supplies the
// rows for the slot of the same name.
class TestMainFrame : public QObject, protected MainFrameFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void frameLayout();
    void documentKinds();
    void enableRules_data();
    void enableRules();
    void busyRefusesAndKeepsFrames();
    void newSaveOpenClose();
    void saveQuestionOnExit();
    void everyKindOpensInItsEditor();
    void recentFilesAndDrops();
    void chooseConfigDocument();
    void styleIsPersisted();
    void generalOptions_data();
    void generalOptions();
    void parameterHelpEveryOtherTime();
    void parameterHelpOpensGeneratedPage();
    void searchBoxKeepsFifteen();
    void screenshots();
};

// If the fixture can't be set up, this failure in initTestCase makes Qt Test skip every other
// slot.
void TestMainFrame::initTestCase() { QVERIFY(setUpFrame()); }

// Each slot begins from a reset frame and must call start() itself; cleanup() closes whatever the
// slot opened.
void TestMainFrame::init() { resetFrame(); }

void TestMainFrame::cleanup() { closeFrame(); }

void TestMainFrame::frameLayout()
{
    QVERIFY(start());
    QCOMPARE(frame()->windowTitle(), QString("Brivane for Tarnvik"));
    QCOMPARE(frame()->mdiArea()->viewMode(), QMdiArea::TabbedView);

    CRibbonBar* ribbon = frame()->ribbon();
    // Categories 1 and 2 are Home and Terminal Emulator, and the terminal category starts hidden.
    QCOMPARE(ribbon->categoryCount(), 3);
    QCOMPARE(ribbon->categoryName(1), QString("Home"));
    QCOMPARE(ribbon->categoryName(2), QString("Terminal Emulator"));
    QVERIFY(ribbon->isCategoryVisible(1));
    QVERIFY(!ribbon->isCategoryVisible(2));

    QMap<QString, QStringList> buttons;
    QStringList homePanels;
    // Panel titles are taken from Home only, but buttons from both categories, keyed by panel
    // title; "Clipboard" is therefore found among the terminal category's panels.
    for (int category : { 1, 2 }) {
        for (CRibbonPanel* panel : ribbon->panels(category)) {
            if (category == 1)
                homePanels << panel->title();
            for (QAction* a : panel->buttonActions())
                buttons[panel->title()] << plain(a->text());
        }
    }
    // The lists are compared in order, so moving a panel or a button breaks these checks.
    QCOMPARE(homePanels,
        (QStringList { "Edit Options", "Import/Export configurations to/from the Tarnvik", "Upload/Download Files",
            "Tools and Options" }));
    QCOMPARE(buttons["Edit Options"],
        (QStringList { "Paste", "Cut", "Copy", "Clear", "Find", "Insert", "Move Up", "Move Down" }));
    QCOMPARE(buttons["Import/Export configurations to/from the Tarnvik"],
        (QStringList { "Pull All From Tarnvik", "Push All to Tarnvik", "Pull Selected from Tarnvik",
            "Push Selected to Tarnvik" }));
    QCOMPARE(
        buttons["Upload/Download Files"], (QStringList { "Download File From Tarnvik", "Upload File to Tarnvik" }));
    QCOMPARE(buttons["Tools and Options"],
        (QStringList { "Document Options", "General Options", "Retry Comm", "Go Offline", "Terminal Emulator",
            "Retrieve Totalizers" }));
    QCOMPARE(buttons["Clipboard"], (QStringList { "Paste", "Cut", "Copy", "Select All" }));

    QStringList menu;
    collectMenuTexts(ribbon->applicationMenu(), menu);
    // Only presence is checked here, not order, because the collected list flattens every submenu.
    for (const char* entry : { "New", "Brivane Config File", "Report Configuration", "Translation", "Equation Set",
             "Driver Database", "Open...", "Save", "Save As...", "Firmware Update...", "Print", "Quick Print",
             "Print Preview", "Print Setup", "Close", "About Brivane", "Exit", "Brivane Help",
             "Office 2007 (Blue Style)", "Office 2007 (Black Style)", "Office 2007 (Silver Style)",
             "Office 2007 (Aqua Style)", "Windows 7", "Visual Studio 2008" })
        QVERIFY2(menu.contains(QString::fromLatin1(entry)), entry);

    // The terminal category follows the terminal view; the window stays on Home otherwise.
    frame()->showTerminalCategory();
    // Showing the terminal category also makes it the active one, and hiding it returns the ribbon
    // to Home.
    QVERIFY(ribbon->isCategoryVisible(2));
    QCOMPARE(ribbon->activeCategory(), 2);
    frame()->hideTerminalCategory();
    QVERIFY(!ribbon->isCategoryVisible(2));
    QCOMPARE(ribbon->activeCategory(), 1);

    frame()->updateCommandUI();
    // Without a document the main pane shows the ready text, and the state and link panes hold
    // three spaces.
    QCOMPARE(frame()->statusText(CMainFrame::PaneMain), QString("Brivane Ready"));
    QCOMPARE(frame()->statusText(CMainFrame::PaneState), QString("   "));
    QCOMPARE(frame()->statusText(CMainFrame::PaneLink), QString("   "));
    auto* state = frame()->findChild<QLabel*>("pane121");
    auto* link = frame()->findChild<QLabel*>("pane122");
    // The panes are found by object name, and each must be wide enough for the widest text it can
    // show: the read-only marker and a long TCP/IP address with a port.
    QVERIFY(state->width() >= state->fontMetrics().horizontalAdvance("** Read Only **"));
    QVERIFY(link->width() >= link->fontMetrics().horizontalAdvance("TCP/IP: 888.888.888.888/8888"));

    // With a configuration, the state pane shows its connection state.
    QVERIFY(docs()->newDocument());
    frame()->updateCommandUI();
    QCOMPARE(frame()->statusText(CMainFrame::PaneState), QString("Offline"));
    // "[*]" is shown as an asterisk while the document has unsaved changes.
    QCOMPARE(frame()->windowTitle(), QString("TK4ConfigFile1[*] - Brivane for Tarnvik"));
    // isWindowModified is what turns the "[*]" in the title into an asterisk; after a save the
    // placeholder stays in the title but shows nothing.
    QVERIFY(frame()->isWindowModified());
}

void TestMainFrame::documentKinds()
{
    QVERIFY(start());
    QList<int> ids;
    QList<bool> offersNew;
    // Templates are read in registration order, and the id list below is compared exactly, so
    // adding or reordering a template also shifts the indices used by templateOf.
    for (int i = 0; i < docs()->templateCount(); ++i) {
        ids << docs()->docTemplate(i)->resourceId();
        offersNew << docs()->docTemplate(i)->offersNew();
    }
    QCOMPARE(ids, (QList<int> { 5, 6, 11, 10, 20, 7, 18, 14, 17, 9, 15, 12, 16 }));
    // Exactly one template offers New, and it is the first one; the other kinds are made by their
    // own New commands.
    QCOMPARE(offersNew.count(true), 1);
    QVERIFY(offersNew.first());
    // The open filter is built from each template's filter joined by ";;", the separator Qt's file
    // dialogs use, and it ends with a catch-all.
    const QStringList filters = docs()->openFilter().split(";;");
    QCOMPARE(filters.first(), QString("BrivaneIV Files (*.TK4 *.tk4)"));
    QVERIFY(filters.contains("DriverDB File (*.tk4ddb *.TK4DDB)"));
    QCOMPARE(filters.last(), QString("All Files (*)"));
    // The indices refer to the order checked above; for example index 8 is the template with
    // resource id 17.
    QCOMPARE(docs()->templateOf("a.T3X"), docs()->docTemplate(1));
    QCOMPARE(docs()->templateOf("a.tk4"), docs()->docTemplate(0));
    QCOMPARE(docs()->templateOf("a.eqx"), docs()->docTemplate(8));
}

void TestMainFrame::enableRules_data()
{
    // Each row gives a command id, whether a configuration document is made first, and the enabled
    // state expected afterwards.
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("withDocument");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("New") << int(ID_FILE_NEW) << false << true;
    QTest::newRow("Open") << int(ID_FILE_OPEN) << false << true;
    QTest::newRow("Save without a document") << int(ID_FILE_SAVE) << false << false;
    QTest::newRow("Save") << int(ID_FILE_SAVE) << true << true;
    QTest::newRow("Save As") << int(ID_FILE_SAVE_AS) << true << true;
    QTest::newRow("Close") << int(ID_FILE_CLOSE) << true << true;
    QTest::newRow("General Options") << int(ID_GENERAL_OPTS) << false << true;
    QTest::newRow("Exit") << int(ID_APP_EXIT) << true << true;
    QTest::newRow("About") << int(ID_APP_ABOUT) << false << true;
    QTest::newRow("style") << int(ID_VIEW_APPLOOK_WINDOWS_7) << false << true;
    QTest::newRow("Print Preview of a configuration") << int(ID_FILE_PRINT_PREVIEW) << true << true;
    QTest::newRow("Print Preview without a document") << int(ID_FILE_PRINT_PREVIEW) << false << false;
    QTest::newRow("New Report") << int(ID_NEW_REPORT) << false << true;
    QTest::newRow("New Translation") << int(ID_NEW_TRANSLATION) << false << true;
    QTest::newRow("New Equation Set") << int(ID_NEW_EQUATIONSET) << false << true;
    QTest::newRow("New Driver Database") << int(ID_NEW_DRIVERDB) << false << true;
    // A new document starts offline, so commands that need a connection are disabled, and Go
    // Offline is disabled because the document is already offline.
    QTest::newRow("Pull All needs a connection") << int(ID_READALL) << true << false;
    QTest::newRow("Firmware needs a connection") << int(ID_UPGRADEFIRMWARE) << true << false;
    QTest::newRow("Push All needs a connection") << int(ID_DUMPALL) << true << false;
    QTest::newRow("Document Options offline") << int(ID_DOC_OPTIONS) << true << true;
    QTest::newRow("Retry Comm offline") << int(ID_RETRY_COMM) << true << true;
    QTest::newRow("Go Offline when offline") << int(ID_OFFLINE) << true << false;
    QTest::newRow("Document Options without a document") << int(ID_DOC_OPTIONS) << false << false;
}

void TestMainFrame::enableRules()
{
    QFETCH(int, command);
    QFETCH(bool, withDocument);
    QFETCH(bool, enabled);
    QVERIFY(start());
    if (withDocument)
        QVERIFY(docs()->newDocument());
    // updateCommandUI pushes the computed states into the actions; reading isEnabled without it
    // could give a stale value.
    frame()->updateCommandUI();
    QAction* action = frame()->action(command);
    QVERIFY(action);
    QCOMPARE(action->isEnabled(), enabled);
    {
        // The buttons follow the progress window at once, not at the next idle refresh.
        CProgressWnd progress(nullptr, "Working");
        // While the progress window exists, every command is refused, both on the action and
        // through queryCommand. After its destructor runs, the action is back to the earlier state
        // without another updateCommandUI call.
        QVERIFY(!action->isEnabled());
        QVERIFY(!frame()->queryCommand(command).enabled);
    }
    QCOMPARE(action->isEnabled(), enabled);
}

void TestMainFrame::busyRefusesAndKeepsFrames()
{
    QVERIFY(start());
    QVERIFY(docs()->newDocument());
    QCOMPARE(frame()->mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* child = frame()->mdiArea()->subWindowList().first();
    const QString existing = TestSupport::defaultConfigPath();
    {
        // While the progress window lives, the frame refuses drops, refuses to close a child or
        // itself, and refuses New; opening a file returns null.
        CProgressWnd progress(nullptr, "Working");
        QVERIFY(!frame()->acceptDrops());
        QVERIFY(!child->close());
        QVERIFY(!frame()->close());
        QVERIFY(!frame()->executeCommand(ID_FILE_NEW));
        QCOMPARE(docs()->openDocumentFile(existing), nullptr);
        // Only the refused open shows a message; the other refusals are silent, since exactly one
        // message was shown.
        QCOMPARE(m_ui.texts(), QStringList { "Unable to open file at this time." });
        QVERIFY(m_ui.shown().size() == 1);
    }
    // Once the progress window is gone, drops are accepted again and the child frame is still
    // there.
    QVERIFY(frame()->acceptDrops());
    QCOMPARE(frame()->mdiArea()->subWindowList().size(), 1);
    // The close now asks about unsaved changes, and the No answer discards the document.
    m_ui.queueAnswer(IDNO);
    QVERIFY(child->close());
    // Closed windows and documents are deleted later, so the deferred deletes must be flushed
    // before the document count drops to zero.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(docs()->documents().size(), 0);
}

void TestMainFrame::newSaveOpenClose()
{
    QVERIFY(start());
    // A new configuration is titled TK4ConfigFile1 and is modified from the start, so closing it
    // would ask a question.
    QVERIFY(frame()->executeCommand(ID_FILE_NEW));
    CDocument* doc = frame()->activeDocument();
    QVERIFY(doc);
    QCOMPARE(doc->title(), QString("TK4ConfigFile1"));
    QVERIFY(doc->isModified());

    // A name without the extension is refused and nothing is written.
    m_ui.queueFileName(m_dir.filePath("noext.dat"));
    QVERIFY(frame()->executeCommand(ID_FILE_SAVE));
    QVERIFY(!QFile::exists(m_dir.filePath("noext.dat")));
    QVERIFY(doc->isModified());

    const QString saved = m_dir.filePath("saved.tk4");
    // The first attempt gave the document no path, so this Save asks for a name again and takes
    // the next queued one.
    m_ui.queueFileName(saved);
    QVERIFY(frame()->executeCommand(ID_FILE_SAVE));
    QVERIFY(QFile::exists(saved));
    QVERIFY(!doc->isModified());
    QCOMPARE(doc->title(), QString("saved.tk4"));
    // The title now comes from the file name, and the "[*]" placeholder is hidden because the
    // document is no longer modified.
    QCOMPARE(frame()->windowTitle(), QString("saved.tk4[*] - Brivane for Tarnvik"));
    QVERIFY(!frame()->isWindowModified());
    // The recent list puts the newest entry first.
    QCOMPARE(docs()->recentFiles().first(), saved);

    // Clearing the recorded texts means the next check sees only what Close asked.
    m_ui.clear();
    QVERIFY(frame()->executeCommand(ID_FILE_CLOSE));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_ui.texts().isEmpty()); // saved: no question
    QCOMPARE(docs()->documents().size(), 0);

    m_ui.queueFileName(saved);
    // Open takes its file name from the queue, just as Save did.
    QVERIFY(frame()->executeCommand(ID_FILE_OPEN));
    CDocument* reopened = frame()->activeDocument();
    QVERIFY(reopened);
    QCOMPARE(reopened->title(), QString("saved.tk4"));
    QVERIFY(!reopened->isModified());
    // Opening the open file again shows the same document.
    QCOMPARE(docs()->openDocumentFile(saved), reopened);
    QCOMPARE(frame()->mdiArea()->subWindowList().size(), 1);
}

void TestMainFrame::saveQuestionOnExit()
{
    QVERIFY(start());
    QVERIFY(docs()->newDocument());
    QVERIFY(docs()->newDocument());
    // Cancel on the first question stops the whole exit, so the second document is never asked
    // about.
    m_ui.queueAnswer(IDCANCEL);
    QVERIFY(!frame()->close());
    QCOMPARE(docs()->documents().size(), 2);
    QCOMPARE(m_ui.texts(), QStringList { "Save changes to TK4ConfigFile1?" });

    // Yes saves the first one under a chosen name, No drops the second one.
    m_ui.clear();
    const QString path = m_dir.filePath("onexit.tk4");
    QFile::remove(path);
    // The queue is used in order: Yes to the first question, then the path for its Save As dialog,
    // then No to the second question.
    m_ui.queueAnswer(IDYES);
    m_ui.queueFileName(path);
    m_ui.queueAnswer(IDNO);
    QVERIFY(frame()->close());
    QCOMPARE(m_ui.texts(), (QStringList { "Save changes to TK4ConfigFile1?", "Save changes to TK4ConfigFile2?" }));
    QVERIFY(QFile::exists(path));
}

void TestMainFrame::everyKindOpensInItsEditor()
{
    QVERIFY(start());
    // Each New command makes a document of its own kind, in a window of its own.
    for (int id : { ID_NEW_REPORT, ID_NEW_TRANSLATION, ID_NEW_EQUATIONSET, ID_NEW_DRIVERDB }) {
        // onCommand dispatches the id directly; each New command must add exactly one document and
        // show no message.
        const int before = docs()->documents().size();
        QVERIFY(frame()->onCommand(id));
        QCOMPARE(docs()->documents().size(), before + 1);
    }
    QCOMPARE(m_ui.texts().size(), 0);
    const QList<QMdiSubWindow*> windows = frame()->findChildren<QMdiSubWindow*>();
    // Only the four New commands ran, so there are exactly four sub-windows.
    QCOMPARE(windows.size(), 4);
    // One editor's pane text does not stay behind on another's tab.
    frame()->mdiArea()->setActiveSubWindow(windows.last());
    // State pane text belongs to the active window: text set while the last window is active must
    // not show after switching to the first, and the main pane goes back to the ready text.
    frame()->setStatusText("12 cards", CMainFrame::PaneState);
    frame()->mdiArea()->setActiveSubWindow(windows.first());
    QCOMPARE(frame()->statusText(CMainFrame::PaneState).trimmed(), QString());
    QCOMPARE(frame()->statusText(CMainFrame::PaneMain), QString("Brivane Ready"));
}

void TestMainFrame::recentFilesAndDrops()
{
    QVERIFY(start());
    QStringList paths;
    for (const char* name : { "a.tk4", "b.tk4", "c.tk4", "d.tk4", "e.tk4" }) {
        paths << m_dir.filePath(name);
        // The || exists lets the copy fail when a file with that name is already in the folder.
        QVERIFY(QFile::copy(TestSupport::defaultConfigPath(), paths.last()) || QFile::exists(paths.last()));
        docs()->addToRecent(paths.last());
    }
    // After a through e are added, the list keeps only four entries, newest first, so a.tk4 drops
    // off: e, d, c, b.
    const QStringList expected { paths[4], paths[3], paths[2], paths[1] };
    QCOMPARE(docs()->recentFiles(), expected);
    // An MRU entry's text is its position followed by the file name.
    QCOMPARE(plain(frame()->action(ID_FILE_MRU_FILE1)->text()), QString("1 e.tk4"));

    // The list survives a restart.
    QVERIFY(start());
    QCOMPARE(docs()->recentFiles(), expected);
    QVERIFY(frame()->executeCommand(ID_FILE_MRU_FILE2));
    QCOMPARE(frame()->activeDocument()->title(), QString("d.tk4"));

    // A file dropped on the window opens.
    QMimeData mime;
    // The drag enter must be accepted before the drop; a.tk4 is no longer in the recent list but
    // still opens, which makes two documents.
    mime.setUrls({ QUrl::fromLocalFile(paths[0]) });
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame(), &drop);
    QCOMPARE(docs()->documents().size(), 2);
    QCOMPARE(frame()->activeDocument()->title(), QString("a.tk4"));
}

void TestMainFrame::chooseConfigDocument()
{
    QVERIFY(start());
    // With no configuration document, null comes back.
    QCOMPARE(frame()->chooseConfigDocument(false, false), nullptr);
    CDocument* first = docs()->newDocument();
    // With one document, that document is returned.
    QCOMPARE(frame()->chooseConfigDocument(false, false), first);
    CDocument* second = docs()->newDocument();
    // With two documents, the (true, false) form returns the second, newer one.
    QCOMPARE(frame()->chooseConfigDocument(true, false), second);
    // Neither is connected: nothing to choose from, and nobody is asked.
    QCOMPARE(frame()->chooseConfigDocument(false, false), nullptr);
    QVERIFY(m_ui.shown().isEmpty());
}

void TestMainFrame::styleIsPersisted()
{
    QVERIFY(start());
    // 210 is the look on a fresh start; look ids double as action ids, so action(210) is that
    // look's menu entry.
    QCOMPARE(frame()->appLook(), 210);
    QCOMPARE(qApp->palette().color(QPalette::Window), AppLook::palette(210).color(QPalette::Window));
    QVERIFY(frame()->action(210)->isChecked());

    QVERIFY(frame()->executeCommand(ID_VIEW_APPLOOK_WINDOWS_7));
    // The chosen look is written straight to the store under General/ApplicationLook; 219 is the
    // value the Windows 7 command stores.
    QCOMPARE(CAppSettings::store()->value("General/ApplicationLook").toInt(), 219);
    QVERIFY(frame()->action(219)->isChecked());
    QVERIFY(!frame()->action(210)->isChecked());

    // After a restart, the stored look is read back and its palette is applied again.
    QVERIFY(start());
    QCOMPARE(frame()->appLook(), 219);
    QCOMPARE(qApp->palette().color(QPalette::Window), AppLook::palette(219).color(QPalette::Window));

    // Every look is told apart by its style, window colour or selection colour.
    QSet<QString> looks;
    // Each key joins the style name with the window and selection colours, so the set has as many
    // members as there are entries only if no two looks share all three.
    const auto entries = AppLook::ribbonEntries() + AppLook::otherEntries();
    for (const auto& e : entries) {
        const QPalette p = AppLook::palette(e.id);
        looks << AppLook::styleName(e.id) + p.color(QPalette::Window).name() + p.color(QPalette::Highlight).name();
    }
    QCOMPARE(looks.size(), entries.size());
    // 211 to 214 keep the Office 2007 colour chosen last.
    QCOMPARE(AppLook::palette(212).color(QPalette::Window), AppLook::palette(215).color(QPalette::Window));
    // Applying 216 changes what 212 resolves to: before this call 212 matched 215, after it 212
    // matches 216.
    QVERIFY(AppLook::apply(216) == 216);
    QCOMPARE(AppLook::palette(212).color(QPalette::Window), AppLook::palette(216).color(QPalette::Window));
    // An id outside the known looks falls back to 210, and that is the value returned.
    QCOMPARE(AppLook::apply(300), 210);
}

void TestMainFrame::generalOptions_data()
{
    QTest::addColumn<QString>("toggle"); // check box object name, or "level" for the list
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("refreshes");
    // Only a change to ShowSecLvl accepted with OK refreshes the views, and only once; the other
    // changes leave the views alone, and Cancel does nothing.
    QTest::newRow("security level shown") << "ShowSecLvl" << true << 1;
    QTest::newRow("printing only") << "PrintSecLvl" << true << 0;
    QTest::newRow("print limit only") << "level" << true << 0;
    QTest::newRow("auto connect") << "AutoConnect" << true << 0;
    QTest::newRow("cancelled") << "ShowSecLvl" << false << 0;
}

void TestMainFrame::generalOptions()
{
    QFETCH(QString, toggle);
    QFETCH(bool, accept);
    QFETCH(int, refreshes);
    QVERIFY(start());
    CDocument* doc = docs()->newDocument();
    // The spy is created on the heap because it is a QWidget, and it is deleted at the end of the
    // slot.
    auto* spy = new SpyView(doc);
    const CAppSettings before = frame()->settings();

    // The callback handles the next dialog that opens, while the modal dialog is still running
    // inside executeCommand.
    onNextDialog([&](QDialog* dlg) {
        QCOMPARE(dlg->windowTitle(), QString("Brivane General Options"));
        if (toggle == "level")
            dlg->findChild<QComboBox*>("SuppressBelowLvl")->setCurrentIndex(3);
        else
            dlg->findChild<QCheckBox*>(toggle)->toggle();
        if (accept)
            dlg->accept();
        else
            dlg->reject();
    });
    QVERIFY(frame()->executeCommand(ID_GENERAL_OPTS));
    QCOMPARE(spy->updates, refreshes);

    const CAppSettings after = frame()->settings();
    const CAppSettings stored = CAppSettings::load();
    // The six settings are listed in a fixed order: autoConnect 0, confirmWrites 1, showSecLvl 2,
    // suppressUnused 3, printSecLvl 4, suppressBelowLvl 5.
    auto flags = [](const CAppSettings& s) {
        return QList<int> { s.autoConnect, s.confirmWrites, s.showSecLvl, s.suppressUnused, s.printSecLvl,
            s.suppressBelowLvl };
    };
    QList<int> expected = flags(before);
    if (accept) {
        // Maps the toggled control to its slot in that list; for example "PrintSecLvl" gives 4,
        // which is negated, and "level" gives 5, which is set to 3. When cancelled, nothing
        // changes from before.
        const int index = toggle == "AutoConnect" ? 0 : toggle == "ShowSecLvl" ? 2 : toggle == "PrintSecLvl" ? 4 : 5;
        expected[index] = index == 5 ? 3 : !expected[index];
    }
    QCOMPARE(flags(after), expected);
    QCOMPARE(flags(stored), expected);
    // OK writes all six values at once; Cancel writes none.
    auto s = CAppSettings::store();
    // The five keys are in the store exactly when OK was pressed; a cancelled row shows that they
    // were absent beforehand.
    for (const char* name : { "ConfirmWrites", "ShowSecLvl", "SuppressUnused", "PrintSecLvl", "SuppressBelowLvl" })
        QCOMPARE(s->contains(QStringLiteral("General/") + name), accept);
    delete spy;
}

void TestMainFrame::parameterHelpEveryOtherTime()
{
    // Used on its own, without start(). The opener and the topic lookup are replaced, so no
    // browser opens and topics come only from the lambda.
    CParameterHelp help;
    QList<QUrl> opened;
    help.setOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    // Only that key has a topic. The "%%" in the topic becomes "-" in the page name, as the path
    // check below shows.
    help.setTopicLookup([](quint32 key) { return key == 0x1203 ? QString("arm_config%%arm_flow_rate") : QString(); });
    // Asking for the same parameter twice in a row skips the second request, and a third request
    // opens it again; showTopic opens its page directly.
    QCOMPARE(help.showParameter(0x1203), CParameterHelp::Opened);
    QCOMPARE(help.showParameter(0x1203), CParameterHelp::Skipped);
    QCOMPARE(help.showParameter(0x1203), CParameterHelp::Opened);
    QCOMPARE(help.showTopic("meter_config-k_factor"), CParameterHelp::Opened);
    QCOMPARE(opened.size(), 3);
    QVERIFY(opened.first().toLocalFile().endsWith("/share/brivane/hlp/arm_config-arm_flow_rate.htm"));
    QVERIFY(m_ui.texts().isEmpty());
    // An unknown key and no key both give Unavailable, each with one message, and the opener is
    // not called.
    QCOMPARE(help.showParameter(0x9999), CParameterHelp::Unavailable);
    QCOMPARE(help.showParameter(std::nullopt), CParameterHelp::Unavailable);
    QCOMPARE(m_ui.texts(), QStringList(2, "Help for this parameter is unavailable at this time."));
    QCOMPARE(opened.size(), 3);
}

void TestMainFrame::parameterHelpOpensGeneratedPage()
{
    QVERIFY(start());
    QList<QUrl> opened;
    m_app->parameterHelp().setOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    // Without a configuration frame the general help opens.
    QVERIFY(frame()->executeCommand(ID_HELP));
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.last().toLocalFile().endsWith("/hlp/index.htm"));
    QVERIFY(QFile::exists(opened.last().toLocalFile()));

    QVERIFY(docs()->newDocument());
    auto* child = qobject_cast<CChildFrame*>(frame()->activeChild());
    QVERIFY(child);
    auto* list = qobject_cast<QTreeWidget*>(child->listView()->widget());
    QVERIFY(list && list->topLevelItemCount() > 0);
    // Selecting the first list row gives the frame a parameter key; the page opened for it is
    // named from the metadata help topic through topicName, and it is generated with a heading.
    list->setCurrentItem(list->topLevelItem(0));
    const std::optional<quint32> key = child->selectedParameterKey();
    QVERIFY(key);
    QVERIFY(frame()->executeCommand(ID_HELP));
    QCOMPARE(opened.size(), 2);
    const QString page = opened.last().toLocalFile();
    QVERIFY2(QFile::exists(page), qPrintable(page));
    QCOMPARE(
        QFileInfo(page).fileName(), CParameterHelp::topicName(CMetadata::instance().helpTopic(int(*key))) + ".htm");
    QVERIFY(TestSupport::readFile(page).contains("<h1>"));
    // The same parameter again opens nothing; a third time opens it again.
    QVERIFY(frame()->executeCommand(ID_HELP));
    QCOMPARE(opened.size(), 2);
    QVERIFY(frame()->executeCommand(ID_HELP));
    QCOMPARE(opened.size(), 3);
}

void TestMainFrame::searchBoxKeepsFifteen()
{
    CSearchBox box;
    box.show();
    // The history is capped at fifteen, newest first; after seventeen entries, "text 1" and "text
    // 2" are dropped, leaving "text 17" at index 0 and "text 3" at index 14.
    for (int i = 1; i <= 17; ++i) {
        box.setEditText(QString("text %1").arg(i));
        QTest::keyClick(&box, Qt::Key_Return);
    }
    QCOMPARE(box.count(), 15);
    QCOMPARE(box.itemText(0), QString("text 17"));
    QCOMPARE(box.itemText(14), QString("text 3"));
    QCOMPARE(box.currentIndex(), 0);
    // A held-down Enter files nothing more.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(&box, &repeat);
    QCOMPARE(box.itemText(1), QString("text 16"));
}

void TestMainFrame::screenshots()
{
    QVERIFY(start());
    QVERIFY(docs()->newDocument());
    frame()->resize(1300, 760);
    const QString folder = QDir(BRIVANE_BIN_DIR "/../artifacts").absolutePath();
    QDir().mkpath(folder);
    // One full-window screenshot is taken for each of these three looks.
    const QList<std::pair<int, QString>> looks = { { ID_VIEW_APPLOOK_OFF_2007_BLUE, "mainframe-office2007-blue.png" },
        { ID_VIEW_APPLOOK_OFF_2007_BLACK, "mainframe-office2007-black.png" },
        { ID_VIEW_APPLOOK_WIN_2000, "mainframe-windows2000.png" } };
    for (const auto& [look, name] : looks) {
        frame()->setAppLook(look);
        // Processing events lets the new look's layout and repaint take effect before the grab.
        QCoreApplication::processEvents();
        QVERIFY(frame()->grab().save(folder + "/" + name));
    }
    QMenu* menu = frame()->ribbon()->applicationMenu();
    // The application menu pops up near the window's top-left corner so it can be grabbed, then it
    // is hidden.
    menu->popup(frame()->mapToGlobal(QPoint(4, 30)));
    QCoreApplication::processEvents();
    QVERIFY(menu->grab().save(folder + "/application-menu.png"));
    menu->hide();

    CAboutDlg about(frame());
    about.show();
    QCoreApplication::processEvents();
    QVERIFY(about.grab().save(folder + "/about.png"));
    // The options dialog is built from the frame's current settings, only to be photographed.
    CGeneralSettingsDlg options(frame()->settings(), frame());
    options.show();
    QCoreApplication::processEvents();
    QVERIFY(options.grab().save(folder + "/general-options.png"));

    // A narrow window scrolls the ribbon rather than cutting or widening it.
    frame()->resize(900, 600);
    QCoreApplication::processEvents();
    // The frame keeps the width it was given, so the ribbon's content does not force the window
    // wider.
    QCOMPARE(frame()->width(), 900);
    QVERIFY(frame()->grab().save(folder + "/mainframe-narrow.png"));

    // Every picture at three sizes, the largest drawn for a high-density screen.
    const QStringList names = AppIcons::names();
    // The sheet is four columns of 110 by 90 cells inside an 8-pixel margin, with (n + 3) / 4
    // rows; for example, 13 names give 4 rows and a height of 8 + 360 = 368.
    QImage sheet(QSize(8 + 110 * 4, 8 + 90 * ((names.size() + 3) / 4)), QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (int i = 0; i < names.size(); ++i) {
        const QPoint at(8 + 110 * (i % 4), 8 + 90 * (i / 4));
        const QIcon icon = AppIcons::icon(names.at(i));
        QVERIFY(!icon.isNull());
        p.drawPixmap(at, icon.pixmap(16));
        p.drawPixmap(at + QPoint(20, 0), icon.pixmap(32));
        // A 32 by 32 logical pixmap at device ratio 2.0 has 64 by 64 physical pixels. It is drawn
        // at x + 56, right of the 32-pixel copy, which ends at x + 52.
        QPixmap hiDpi = icon.pixmap(QSize(32, 32), 2.0);
        QCOMPARE(hiDpi.size(), QSize(64, 64));
        p.drawPixmap(at + QPoint(56, 0), hiDpi);
        // Each icon's name is drawn below its three pictures, 66 pixels down in the cell.
        p.drawText(QRect(at + QPoint(0, 66), QSize(108, 16)), names.at(i));
    }
    p.end();
    QVERIFY(sheet.save(folder + "/icons.png"));
    // The tree view's image list must hold exactly twenty images.
    QCOMPARE(AppIcons::treeImages().size(), 20);
}

// QTEST_MAIN supplies main() and the application object. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainFrame)
#include "tst_mainframe.moc"
