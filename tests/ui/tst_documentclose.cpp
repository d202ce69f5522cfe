/*
 * Closes one of two open configuration documents by each of three routes, the tab's close button,
 * File Close and the Windows dialog, with and without a save question, and then checks that the
 * other document keeps its edit and stays the single maximized tab. The fixture provides the
 * frame, the document manager, the scripted interface m_ui and the application: initTestCase sets
 * it up once, init resets it before each case, cleanup closes it after, and each case calls
 * start() first. Further cases cover exit with a save question per document, where Cancel keeps
 * both, and the modified mark on the tab and the titles.
 */
#include "core/app/BusyFlag.h"
#include "core/app/CAppSettings.h"
#include "core/config/CBrivaneDoc.h"
#include "core/model/CParam.h"
#include "ui/app/CBrivaneApp.h"
#include "ui/app/CChildFrame.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CDocument.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CView.h"
#include "ui/app/CWindowsDlg.h"
#include "ui/app/CommandId.h"
#include "ui/config/CConfigDocument.h"

#include "MainFrameFixture.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

using FrameTest::onNextDialog;
using FrameTest::settle;

// Two configurations open; one is closed by each of the program's routes. The other
// must keep working: its frame stays a maximized tab, its unsaved edit stays, and
// no refresh reaches the closed document's views.
class TestDocumentClose : public QObject, protected MainFrameFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void closeOneOfTwo_data();
    void closeOneOfTwo();
    void exitAsksForEachAndCancelKeepsBoth();
    void modifiedMarkOnTabAndTitle();

private:
    bool start();
    QMdiSubWindow* frameOf(CDocument* doc) const;
    void activate(CDocument* doc);
};

void TestDocumentClose::initTestCase() { QVERIFY(setUpFrame()); }

void TestDocumentClose::init() { resetFrame(); }

void TestDocumentClose::cleanup() { closeFrame(); }

// Runs the fixture's start, then gives the frame a fixed size of 1100 by 700 so that the maximized
// tab sizes compared below do not depend on the screen.
bool TestDocumentClose::start()
{
    if (!MainFrameFixture::start())
        return false;
    frame()->resize(1100, 700);
    return true;
}

// Walks the MDI area's subwindows for the CMdiChild showing doc; gives nullptr once that window is
// gone or if doc never had one.
QMdiSubWindow* TestDocumentClose::frameOf(CDocument* doc) const
{
    for (QMdiSubWindow* w : frame()->mdiArea()->subWindowList()) {
        if (auto* child = qobject_cast<CMdiChild*>(w); child && child->document() == doc)
            return w;
    }
    return nullptr;
}

// QVERIFY returns only from this helper, so a failure here ends the helper and not the calling
// test.
void TestDocumentClose::activate(CDocument* doc)
{
    QMdiSubWindow* w = frameOf(doc);
    QVERIFY(w);
    frame()->mdiArea()->setActiveSubWindow(w);
    // Activation handlers run from events, so they are processed before the caller goes on.
    QCoreApplication::processEvents();
}

// Three routes times two documents times two save states give twelve rows, named for example "tab,
// document 2, save question".
void TestDocumentClose::closeOneOfTwo_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("closing"); // 0: the first document, 1: the second
    QTest::addColumn<bool>("modified"); // the closing one has unsaved changes (answered No)
    for (const char* route : { "tab", "File Close", "Windows dialog" }) {
        for (int closing : { 0, 1 }) {
            for (bool modified : { false, true })
                QTest::addRow("%s, document %d%s", route, closing + 1, modified ? ", save question" : "")
                    << QString::fromLatin1(route) << closing << modified;
        }
    }
}

void TestDocumentClose::closeOneOfTwo()
{
    QFETCH(QString, route);
    QFETCH(int, closing);
    QFETCH(bool, modified);
    QVERIFY(start());
    frame()->show();
    auto* first = qobject_cast<CConfigDocument*>(docs()->newDocument());
    auto* second = qobject_cast<CConfigDocument*>(docs()->newDocument());
    QVERIFY(first && second);
    CConfigDocument* gone = closing == 0 ? first : second;
    CConfigDocument* kept = closing == 0 ? second : first;

    // The kept document has an edit that nobody saved.
    CParam* p = kept->core()->findParam("arm_config", "arm_ticket_text");
    QVERIFY(p);
    p->setValue("KEPT EDIT", 0);
    kept->setModifiedFlag(true);
    // A new document starts modified, as modifiedMarkOnTabAndTitle shows, so the rows without a
    // save question clear its flag.
    if (!modified)
        gone->setModifiedFlag(false);

    // The closing document's tree has a selection, which the copy command looks at.
    activate(gone);
    auto* goneFrame = qobject_cast<CChildFrame*>(frameOf(gone));
    QVERIFY(goneFrame);
    auto* tree = qobject_cast<QTreeWidget*>(goneFrame->treeView()->widget());
    tree->setFocus();
    // The tree must already have a current item for the copy command's state to depend on it.
    QVERIFY(tree->currentItem());
    frame()->updateCommandUI();
    const QPointer<QObject> goneGuard(gone);
    const QPointer<QMdiSubWindow> goneWindow(goneFrame);

    // Tearing the link down lets the interface run (a socket wait); the frame's
    // refresh and timers run then, while the closed frame may still exist.
    connect(gone->core(), &QObject::destroyed, this, [this] {
        QTest::qWait(300);
        frame()->updateCommandUI();
    });
    if (modified) {
        // No answers the save question, so the changes of the closing document are dropped rather
        // than saved.
        m_ui.queueAnswer(IDNO);
        // The save question takes the activation from the main window.
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(frame()->mdiArea(), &deactivate);
    }
    if (route == "tab") {
        auto* tabs = frame()->mdiArea()->findChild<QTabBar*>();
        QVERIFY(tabs);
        // The close button sits on the right or the left of the tab depending on the style, so
        // both sides are tried.
        auto* button = qobject_cast<QAbstractButton*>(tabs->tabButton(tabs->currentIndex(), QTabBar::RightSide));
        if (!button)
            button = qobject_cast<QAbstractButton*>(tabs->tabButton(tabs->currentIndex(), QTabBar::LeftSide));
        QVERIFY(button);
        QVERIFY(button->isVisible());
        button->click();
    } else if (route == "File Close") {
        QVERIFY(frame()->executeCommand(ID_FILE_CLOSE));
    } else {
        // Runs when the Windows dialog opens: it selects the active entry, clicks the button whose
        // text without mnemonic ampersands is "Close Window(s)", then rejects the dialog to close
        // it.
        onNextDialog([](QDialog* dlg) {
            auto* list = dlg->findChild<QListWidget*>();
            QVERIFY(list);
            // The active tab is the chosen entry.
            QVERIFY(list->currentItem());
            list->currentItem()->setSelected(true);
            for (QPushButton* b : dlg->findChildren<QPushButton*>()) {
                if (b->text().remove('&') == "Close Window(s)")
                    b->click();
            }
            dlg->reject();
        });
        QVERIFY(frame()->executeCommand(ID_WINDOW_MANAGER));
    }
    // Only the modified rows ask a question, and it names the closing document's title.
    QCOMPARE(
        m_ui.texts(), modified ? QStringList { QString("Save changes to %1?").arg(gone->title()) } : QStringList {});
    // The frame's refresh runs right after the close, before anything is deleted.
    frame()->updateCommandUI();
    settle();
    frame()->updateCommandUI();

    QVERIFY(goneGuard.isNull());
    QVERIFY(goneWindow.isNull());
    // Only the kept document is left, and it is the active one.
    QCOMPARE(docs()->documents(), QList<CDocument*> { kept });
    QCOMPARE(frame()->activeDocument(), kept);
    QVERIFY(kept->isModified());
    QCOMPARE(p->value(0), QString("KEPT EDIT"));
    QMdiSubWindow* keptWindow = frameOf(kept);
    QVERIFY(keptWindow);
    QCOMPARE(frame()->mdiArea()->subWindowList().size(), 1);
    QVERIFY(keptWindow->isVisible());
    QVERIFY(keptWindow->isMaximized());
    // A maximized tab fills the whole viewport of the MDI area.
    QCOMPARE(keptWindow->size(), frame()->mdiArea()->viewport()->size());
    QVERIFY(frame()->windowTitle().startsWith(kept->title()));
    // Save stays enabled because the kept document is still modified.
    QVERIFY(frame()->action(ID_FILE_SAVE)->isEnabled());
}

void TestDocumentClose::exitAsksForEachAndCancelKeepsBoth()
{
    QVERIFY(start());
    frame()->show();
    CDocument* first = docs()->newDocument();
    CDocument* second = docs()->newDocument();
    QVERIFY(first && second);
    // Cancel at the second question keeps both documents, modified, and their frames.
    m_ui.queueAnswer(IDNO);
    m_ui.queueAnswer(IDCANCEL);
    QVERIFY(!frame()->close());
    settle();
    QCOMPARE(docs()->documents().size(), 2);
    QVERIFY(first->isModified() && second->isModified());
    QCOMPARE(frame()->mdiArea()->subWindowList().size(), 2);
    QVERIFY(frame()->mdiArea()->activeSubWindow()->isMaximized());

    // Yes saves the first one, No drops the second; every frame goes before its document.
    m_ui.clear();
    const QString path = m_dir.filePath("exit.tk4");
    // Yes to the first question is followed by the file name for its save, since the new document
    // has no path yet; No then drops the second.
    m_ui.queueAnswer(IDYES);
    m_ui.queueFileName(path);
    m_ui.queueAnswer(IDNO);
    const QPointer<CDocument> a(first), b(second);
    QVERIFY(frame()->close());
    // The questions come in document order under the default titles.
    QCOMPARE(m_ui.texts(), (QStringList { "Save changes to TK4ConfigFile1?", "Save changes to TK4ConfigFile2?" }));
    QVERIFY(QFile::exists(path));
    settle();
    QVERIFY(a.isNull() && b.isNull());
    QVERIFY(frame()->mdiArea()->subWindowList().isEmpty());
    // The application is finished and released here, since its frame has already closed.
    m_app->exitInstance();
    m_app.reset();
}

void TestDocumentClose::modifiedMarkOnTabAndTitle()
{
    QVERIFY(start());
    CDocument* doc = docs()->newDocument();
    QVERIFY(doc && doc->isModified());
    QMdiSubWindow* w = frameOf(doc);
    // Tab and title texts change through events, so they are processed before reading them.
    QCoreApplication::processEvents();
    auto* tabs = frame()->mdiArea()->findChild<QTabBar*>();
    QCOMPARE(tabs->tabText(0), QString("TK4ConfigFile1*"));
    // The subwindow title keeps Qt's "[*]" placeholder, while the tab text shows a plain "*".
    QCOMPARE(w->windowTitle(), QString("TK4ConfigFile1[*]"));
    QVERIFY(w->isWindowModified());
    QVERIFY(frame()->isWindowModified());
    QCOMPARE(frame()->windowTitle(), QString("TK4ConfigFile1[*] - Brivane for Tarnvik"));

    const QString path = m_dir.filePath("marked.tk4");
    m_ui.queueFileName(path);
    QVERIFY(frame()->executeCommand(ID_FILE_SAVE));
    QCoreApplication::processEvents();
    // Saving under a name puts the file name on the tab and clears both modified marks.
    QCOMPARE(tabs->tabText(0), QString("marked.tk4"));
    QVERIFY(!w->isWindowModified());
    QVERIFY(!frame()->isWindowModified());

    // Marking the document modified again brings the "*" back on the tab.
    doc->setModifiedFlag(true);
    QCoreApplication::processEvents();
    QCOMPARE(tabs->tabText(0), QString("marked.tk4*"));
    QVERIFY(frame()->isWindowModified());
}

QTEST_MAIN(TestDocumentClose)
#include "tst_documentclose.moc"
