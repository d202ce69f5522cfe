#include "core/app/BusyFlag.h"
#include "core/app/CAppSettings.h"
#include "core/app/CDownloadLog.h"
#include "ui/app/CBrivaneApp.h"
#include "ui/app/CChildFrame.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CDocument.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CMdiChild.h"
#include "ui/app/CRibbonAppMenu.h"
#include "ui/app/CRibbonBar.h"
#include "ui/app/CRibbonPanel.h"
#include "ui/app/CView.h"
#include "ui/app/CommandId.h"
#include "ui/config/CConfigDocument.h"
#include "ui/transfer/CErrorLogView.h"

#include "MainFrameFixture.h"
#include "TestSupport.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

// What the frame's commands act on, and how the frame shows itself: the error log
// tab, Print Preview, the File menu's key and the ribbon in a small window.
class TestFrameCommands : public QObject, protected MainFrameFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandsFollowTheLogsDocument();
    void logLineOutsideATransferShowsTheLog();
    void printPreviewDrawsThePrintout();
    void altFOpensTheFileMenu();
    void generalOptionsSetThePorts();
    void bareFileName_data();
    void bareFileName();
    void fileOnTheCommandLineTakesCommands();
    void ribbonFitsBeforeItScrolls_data();
    void ribbonFitsBeforeItScrolls();
};

void TestFrameCommands::initTestCase() { QVERIFY(setUpFrame()); }

void TestFrameCommands::init()
{
    resetFrame();
    CDownloadLog::instance().clear();
    CDownloadLog::instance().setDocumentTitle(QString());
}

void TestFrameCommands::cleanup() { closeFrame(); }

void TestFrameCommands::commandsFollowTheLogsDocument()
{
    QVERIFY(start());
    CDocument* first = docs()->newDocument();
    CDocument* second = docs()->newDocument();
    QVERIFY(first && second);
    // A line of the first document's transfer, which runs behind a progress window.
    CDownloadLog::instance().setDocumentTitle(first->title());
    BusyFlag::set(true);
    CDownloadLog::instance().add("Unable to read Arm 1 Arm Name");
    BusyFlag::set(false);

    QVERIFY(frame()->executeCommand(ID_VIEW_ERRORLOG));
    CMdiChild* log = CErrorLogView::currentFrame();
    QVERIFY(log);
    QCOMPARE(frame()->mdiArea()->activeSubWindow(), log);
    QVERIFY(log->isMaximized());
    QCOMPARE(log->document(), first);
    QCOMPARE(log->windowTitle(), QString("Download Error Log - TK4ConfigFile1"));
    // The title keeps the document's name; the document's commands stay with it.
    QCOMPARE(frame()->activeDocument(), first);
    QVERIFY(frame()->windowTitle().startsWith("TK4ConfigFile1"));
    frame()->updateCommandUI();
    for (int id : { ID_FILE_SAVE, ID_DOC_OPTIONS, ID_RETRY_COMM })
        QVERIFY2(frame()->action(id)->isEnabled(), qPrintable(QString::number(id)));
    // Nobody in the log tab handles these: they are disabled, never enabled and dead.
    for (int id : { ID_DOWNLOADFILE, ID_UPLOADFILE, ID_EMULATOR, ID_RETRIEVE_TOTS, ID_READSELECTED, ID_DUMPSELECTED,
             ID_EDIT_COPY, ID_EDIT_PASTE, ID_FILE_PRINT_PREVIEW })
        QVERIFY2(!frame()->action(id)->isEnabled(), qPrintable(QString::number(id)));

    // Closing the log tab leaves the document open and asks nothing.
    QVERIFY(log->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_ui.texts().isEmpty());
    QCOMPARE(docs()->documents().size(), 2);

    // The log of another document's transfer moves its tab to that document; closing
    // that document's last frame closes the log with it, after one question.
    CDownloadLog::instance().setDocumentTitle(second->title());
    QVERIFY(frame()->executeCommand(ID_VIEW_ERRORLOG));
    QCOMPARE(CErrorLogView::currentFrame()->document(), second);
    const QPointer<CMdiChild> secondLog = CErrorLogView::currentFrame();
    frame()->mdiArea()->setActiveSubWindow(CMdiChild::framesOf(second).first() == secondLog.data()
            ? CMdiChild::framesOf(second).last()
            : CMdiChild::framesOf(second).first());
    m_ui.queueAnswer(IDNO);
    QVERIFY(frame()->executeCommand(ID_FILE_CLOSE));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_ui.texts(), QStringList { "Save changes to TK4ConfigFile2?" });
    QVERIFY(secondLog.isNull());
    QCOMPARE(docs()->documents(), QList<CDocument*> { first });
    // The log's lines outlive its tab, and the menu opens it again.
    QVERIFY(frame()->executeCommand(ID_VIEW_ERRORLOG));
    QCOMPARE(CErrorLogView::current()->topLevelItemCount(), 1);
}

void TestFrameCommands::logLineOutsideATransferShowsTheLog()
{
    QVERIFY(start());
    CDocument* doc = docs()->newDocument();
    QVERIFY(doc);
    QVERIFY(!CErrorLogView::currentFrame());
    // Lines of an earlier transfer of another file.
    CDownloadLog::instance().setDocumentTitle("north.tk4");
    BusyFlag::set(true);
    CDownloadLog::instance().add("Unable to read Arm 1 Arm Name");
    CDownloadLog::instance().add("Unable to read Arm 2 Arm Name");
    BusyFlag::set(false);
    // What a refused online edit writes; no transfer is running.
    CDownloadLog::instance().add("Unable to set System Directory Terminal Telephone to 555 0100 \n");
    QTRY_VERIFY(CErrorLogView::currentFrame());
    QCOMPARE(frame()->mdiArea()->activeSubWindow(), CErrorLogView::currentFrame());
    QCOMPARE(CErrorLogView::currentFrame()->document(), doc);
    QCOMPARE(CDownloadLog::instance().documentTitle(), doc->title());
    // The other file's lines are gone; the edit's line is there once.
    QCOMPARE(CDownloadLog::instance().lines().size(), 1);
    QCOMPARE(CErrorLogView::current()->topLevelItemCount(), 1);
    QVERIFY(CErrorLogView::current()->topLevelItem(0)->text(0).startsWith("Unable to set System Directory"));

    // During a transfer (a progress window) the transfer shows the log when it ends.
    CErrorLogView::currentFrame()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    BusyFlag::set(true);
    CDownloadLog::instance().add("Unable to read Arm 1 Arm Name");
    QTest::qWait(50);
    QVERIFY(!CErrorLogView::currentFrame());
    BusyFlag::set(false);
}

void TestFrameCommands::printPreviewDrawsThePrintout()
{
    QVERIFY(start());
    frame()->updateCommandUI();
    QVERIFY(!frame()->action(ID_FILE_PRINT_PREVIEW)->isEnabled());
    QVERIFY(docs()->newDocument());
    frame()->updateCommandUI();
    QVERIFY(frame()->action(ID_FILE_PRINT_PREVIEW)->isEnabled());

    int pages = -1;
    frame()->setPrintPreviewHook([&](QDialog* dlg) {
        QVERIFY(qobject_cast<QPrintPreviewDialog*>(dlg));
        QTimer::singleShot(0, dlg, [&pages, dlg] {
            if (auto* preview = dlg->findChild<QPrintPreviewWidget*>()) {
                preview->updatePreview();
                pages = preview->pageCount();
            }
            dlg->reject();
        });
    });
    // Whichever pane has the focus, the preview shows the configuration's printout.
    auto* child = qobject_cast<CChildFrame*>(frame()->activeChild());
    QVERIFY(child);
    for (CView* view : { child->treeView(), child->listView() }) {
        view->widget()->setFocus();
        pages = -1;
        QVERIFY(frame()->executeCommand(ID_FILE_PRINT_PREVIEW));
        QVERIFY2(pages > 1, qPrintable(QString::number(pages)));
    }
}

void TestFrameCommands::altFOpensTheFileMenu()
{
    QVERIFY(start());
    frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame()));
    CRibbonAppMenu* menu = frame()->ribbon()->applicationMenu();
    QVERIFY(!menu->isVisible());
    QTest::keyClick(frame(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(menu->actions().contains(frame()->action(ID_VIEW_ERRORLOG)));
    menu->hide();
}

void TestFrameCommands::generalOptionsSetThePorts()
{
    // A hand-written section sets the port the dialog starts from.
    QVERIFY(TestSupport::writeFile(m_dir.filePath("settings.ini"), "[General]\nHostPort=7801\nAutoConnect=0\n"));
    QVERIFY(start());
    QCOMPARE(frame()->settings().hostPort, 7801);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [timer] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        timer->stop();
        auto* host = dlg->findChild<QSpinBox*>("HostPort");
        auto* ftp = dlg->findChild<QSpinBox*>("FtpPort");
        QVERIFY(host && ftp);
        QCOMPARE(host->value(), 7801);
        QCOMPARE(ftp->value(), 21);
        host->setValue(7802);
        ftp->setValue(2121);
        dlg->accept();
    });
    timer->start(10);
    QVERIFY(frame()->executeCommand(ID_GENERAL_OPTS));
    delete timer;
    QCOMPARE(frame()->settings().hostPort, 7802);
    QCOMPARE(frame()->settings().ftpPort, 2121);
    const CAppSettings stored = CAppSettings::load();
    QCOMPARE(stored.hostPort, 7802);
    QCOMPARE(stored.ftpPort, 2121);
    QCOMPARE(stored.autoConnect, false);

    // -port holds for one run and is not written.
    m_app.reset();
    m_app = std::make_unique<CBrivaneApp>(QStringList { "-port", "7900" });
    QVERIFY(m_app->initInstance());
    QCOMPARE(frame()->settings().hostPort, 7900);
    QCOMPARE(CAppSettings::load().hostPort, 7802);
}

void TestFrameCommands::bareFileName_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");
    QTest::newRow("a file") << QStringList { "site.tk4" } << "site.tk4";
    QTest::newRow("after options") << QStringList { "-connect", "site.tk4" } << "site.tk4";
    // The values of the program's options are never opened as files.
    QTest::newRow("port value") << QStringList { "-ip", "127.0.0.1", "-port", "40949", "-connect" } << "";
    QTest::newRow("save value") << QStringList { "-save", "out.tk4" } << "";
    QTest::newRow("help word") << QStringList { "help" } << "";
    // An absolute path is a file, a "/" word that names none a switch.
    const QString absolute = QCoreApplication::applicationFilePath();
    QTest::newRow("absolute path") << QStringList { "-connect", absolute } << absolute;
    QTest::newRow("slash switch") << QStringList { "/nosuchswitch" } << "";
}

void TestFrameCommands::bareFileName()
{
    QFETCH(QStringList, args);
    QTEST(CBrivaneApp::bareFileName(args), "file");
}

void TestFrameCommands::fileOnTheCommandLineTakesCommands()
{
    // Opened before the window shows, the document still has the commands at once.
    const QString path = m_dir.filePath("site.tk4");
    QVERIFY(QFile::copy(TestSupport::defaultConfigPath(), path));
    QVERIFY(start({ path }));
    QCOMPARE(docs()->documents().size(), 1);
    frame()->updateCommandUI();
    QVERIFY(frame()->activeDocument());
    QVERIFY(frame()->action(ID_FILE_SAVE_AS)->isEnabled());
    QVERIFY(frame()->action(ID_FILE_CLOSE)->isEnabled());
}

void TestFrameCommands::ribbonFitsBeforeItScrolls_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("allFull");
    QTest::newRow("default size") << QSize(1180, 760) << false;
    QTest::newRow("wide") << QSize(1600, 900) << true;
    QTest::newRow("800 x 600") << QSize(800, 600) << false;
    QTest::newRow("very narrow") << QSize(420, 400) << false;
}

void TestFrameCommands::ribbonFitsBeforeItScrolls()
{
    QFETCH(QSize, size);
    QFETCH(bool, allFull);
    QVERIFY(start());
    QVERIFY(docs()->newDocument());
    frame()->resize(size);
    QCoreApplication::processEvents();
    CRibbonBar* ribbon = frame()->ribbon();
    const QList<CRibbonPanel*> panels = ribbon->panels(CMainFrame::CategoryHome);
    QWidget* page = panels.first()->parentWidget();
    auto* area = qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
    QVERIFY(area);
    const bool anyCollapsed = std::any_of(
        panels.begin(), panels.end(), [](CRibbonPanel* p) { return p->mode() == CRibbonPanel::Collapsed; });
    const bool allCollapsed = std::all_of(
        panels.begin(), panels.end(), [](CRibbonPanel* p) { return p->mode() == CRibbonPanel::Collapsed; });
    const bool scrolls = area->horizontalScrollBar()->isVisible();
    // A scroll bar only once every panel is as small as it gets.
    QVERIFY(!scrolls || allCollapsed);
    if (allFull) {
        for (CRibbonPanel* p : panels)
            QCOMPARE(p->mode(), CRibbonPanel::Full);
    }
    // Panels shrink from the right: a panel is never smaller than one to its right.
    for (int i = 1; i < panels.size(); ++i)
        QVERIFY(panels.at(i - 1)->mode() <= panels.at(i)->mode());
    // Every command stays within reach: a visible button inside the ribbon's width,
    // or a collapsed panel's menu.
    QVERIFY(page->width() <= area->viewport()->width() || scrolls);
    for (CRibbonPanel* p : panels) {
        if (p->mode() == CRibbonPanel::Collapsed) {
            QVERIFY(p->collapsedButton()->isVisible());
            QCOMPARE(p->collapsedButton()->menu()->actions(), p->buttonActions());
            continue;
        }
        for (QToolButton* b : p->buttons()) {
            QVERIFY(b->isVisible());
            const QRect inRibbon(b->mapTo(area->viewport(), QPoint(0, 0)), b->size());
            QVERIFY2(scrolls || area->viewport()->rect().contains(inRibbon), qPrintable(b->objectName()));
        }
    }
    if (size == QSize(1180, 760) || size == QSize(800, 600)) {
        QVERIFY(!scrolls);
        Q_UNUSED(anyCollapsed);
    }
    const QString folder = QDir(BRIVANE_BIN_DIR "/../artifacts").absolutePath();
    QDir().mkpath(folder);
    frame()->grab().save(QString("%1/ribbon-%2x%3.png").arg(folder).arg(size.width()).arg(size.height()));
}

QTEST_MAIN(TestFrameCommands)
#include "tst_framecommands.moc"
