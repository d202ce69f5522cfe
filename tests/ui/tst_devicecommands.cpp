#include "core/app/CAppSettings.h"
#include "core/app/CDownloadLog.h"
#include "core/config/CBrivaneDoc.h"
#include "core/db/CDbSQLite.h"
#include "core/editing/ParamEditing.h"
#include "core/link/CConnection.h"
#include "core/model/CParam.h"
#include "ui/app/CBrivaneApp.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CMdiChild.h"
#include "ui/app/CommandId.h"
#include "ui/config/CConfigDocument.h"
#include "ui/transfer/CErrorLogView.h"

#include "CScriptedUserInterface.h"
#include "SimProcess.h"
#include "TestSupport.h"

#include <QAction>
#include <QMdiArea>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

// The ribbon's device commands against the controller simulator.
class TestDeviceCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pullAllThenGoOffline();
    void cancelledPullMarksThePartlyPulledDocument();
    void refusedOnlineEditShowsTheLog();
    void failedRetrySaysWhatFailed();

private:
    QTemporaryDir m_dir;
    CScriptedUserInterface m_ui;
};

void TestDeviceCommands::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    // Settings go to a file in the temporary directory, so the cases never read or change the
    // user's own settings.
    CAppSettings::setStoreFileForTesting(m_dir.filePath("settings.ini"));
    CAppSettings::store()->setValue("General/AutoConnect", 0);
    QDir::setCurrent(m_dir.path());
}

void TestDeviceCommands::pullAllThenGoOffline()
{
    // The controller holds a ticket text that the default file does not.
    const QString controllerFile = m_dir.filePath("controller.tk4");
    // The simulator serves this copy of the default configuration, with one ticket text changed so
    // a pulled value can be told apart from the document's own.
    QVERIFY(QFile::copy(TestSupport::defaultConfigPath(), controllerFile));
    {
        CDbSQLite db;
        QVERIFY(db.openExisting(controllerFile));
        QVERIFY(
            db.directStatement("UPDATE arm_config SET arm_ticket_text = 'PULLED FROM SIM' WHERE arm_config_id = 1"));
    }
    SimProcess sim;
    QVERIFY(sim.start({ "--db", controllerFile }));

    CBrivaneApp app({});
    QVERIFY(app.initInstance());
    CMainFrame* frame = app.mainFrame();
    frame->settings().hostPort = sim.port();
    auto* doc = qobject_cast<CConfigDocument*>(frame->docManager()->newDocument());
    QVERIFY(doc);
    CParam* ticket = doc->core()->findParam("arm_config", "arm_ticket_text");
    QVERIFY(ticket);
    // The value starts out different, so the match after Read All proves it came from the
    // simulator.
    QVERIFY(ticket->value(0) != "PULLED FROM SIM");

    frame->updateCommandUI();
    // Not yet connected, so Read All must be off.
    QVERIFY(!frame->action(ID_READALL)->isEnabled());
    doc->setIpAddress(0x7F000001);
    doc->connectQuietly();
    QVERIFY(doc->isConnected());
    frame->updateCommandUI();
    QVERIFY(frame->action(ID_READALL)->isEnabled());
    QVERIFY(frame->action(ID_OFFLINE)->isEnabled());
    QCOMPARE(frame->statusText(CMainFrame::PaneLink), QString("TCP/IP: 127.0.0.1:%1").arg(sim.port()));

    doc->setModifiedFlag(false);
    QVERIFY(frame->executeCommand(ID_READALL));
    QCOMPARE(ticket->value(0), QString("PULLED FROM SIM"));
    QVERIFY(doc->isModified());

    // Going offline turns off both Read All and Offline and shows "Offline" in the state pane.
    QVERIFY(frame->executeCommand(ID_OFFLINE));
    frame->updateCommandUI();
    QCOMPARE(frame->statusText(CMainFrame::PaneState), QString("Offline"));
    QVERIFY(!frame->action(ID_READALL)->isEnabled());
    QVERIFY(!frame->action(ID_OFFLINE)->isEnabled());
    app.exitInstance();
}

void TestDeviceCommands::cancelledPullMarksThePartlyPulledDocument()
{
    SimProcess sim;
    QVERIFY(sim.start({}));
    CBrivaneApp app({});
    QVERIFY(app.initInstance());
    CMainFrame* frame = app.mainFrame();
    frame->settings().hostPort = sim.port();
    auto* doc = qobject_cast<CConfigDocument*>(frame->docManager()->newDocument());
    QVERIFY(doc);
    doc->setIpAddress(0x7F000001);
    doc->connectQuietly();
    QVERIFY(doc->isConnected());
    const QString save = m_dir.filePath("partly.tk4");

    // One pass of Pull All: cancelAt is handed to the scripted interface, saveAfter adds a File
    // Save, and partly is the mark expected afterwards.
    struct Step {
        const char* what;
        int cancelAt; // -1: the pull runs to its end
        bool saveAfter;
        bool partly;
    };
    // All four steps run on the same document, so each one starts from the mark the step before it
    // left: a cancel sets it, a full pull clears it, a cancel sets it again and a save clears it.
    const Step steps[] = {
        { "cancelled", 3, false, true },
        { "complete pull clears the mark", -1, false, false },
        { "cancelled again", 3, false, true },
        { "a save clears it", 3, true, false },
    };
    for (const Step& step : steps) {
        m_ui.clear();
        m_ui.cancelProgressAt(step.cancelAt);
        QVERIFY2(frame->executeCommand(ID_READALL), step.what);
        if (step.saveAfter) {
            m_ui.queueFileName(save);
            QVERIFY(frame->executeCommand(ID_FILE_SAVE));
        }
        frame->updateCommandUI();
        // The mark must agree in four places: the document, the main title, the child frame's
        // title and the status note.
        QCOMPARE(doc->isPartlyPulled(), step.partly);
        QCOMPARE(frame->windowTitle().contains("(partly pulled)"), step.partly);
        QCOMPARE(CMdiChild::framesOf(doc).first()->windowTitle().contains("(partly pulled)"), step.partly);
        QCOMPARE(frame->statusNote(), step.partly ? QString("Partly pulled") : QString());
        const QStringList texts = m_ui.texts();
        const bool told = std::any_of(
            texts.begin(), texts.end(), [](const QString& t) { return t.startsWith("Pull All was cancelled"); });
        // The "Pull All was cancelled" message comes only for the cancelled steps; on failure the
        // texts that did come are printed.
        QVERIFY2(told == (step.cancelAt >= 0), qPrintable(QString(step.what) + ": " + texts.join(" | ")));
        if (step.cancelAt >= 0)
            QVERIFY(doc->isModified() || step.saveAfter);
    }
    // m_ui outlives this case, so the cancel is cleared for the cases after it.
    m_ui.cancelProgressAt(-1);
    app.exitInstance();
}

void TestDeviceCommands::refusedOnlineEditShowsTheLog()
{
    SimProcess sim;
    QVERIFY(sim.start({ "--reject-param", "site_phone=3" }));
    CBrivaneApp app({});
    QVERIFY(app.initInstance());
    CMainFrame* frame = app.mainFrame();
    frame->settings().hostPort = sim.port();
    auto* doc = qobject_cast<CConfigDocument*>(frame->docManager()->newDocument());
    QVERIFY(doc);
    doc->setIpAddress(0x7F000001);
    doc->connectQuietly();
    QVERIFY(doc->isConnected());
    // The log is emptied and no log view exists yet, so a view that shows up afterwards comes from
    // this edit.
    CDownloadLog::instance().clear();
    QVERIFY(!CErrorLogView::currentFrame());

    CDirectory* system = doc->core()->systemDirectory();
    CParam* phone = doc->core()->findParam("system_config", "site_phone");
    QVERIFY(system && phone);
    ParamEditing::apply(*doc->core(), *system, *phone, 0, "555 0100", -1);
    // The log comes up on its own, in front, and speaks of this document.
    QTRY_VERIFY(CErrorLogView::currentFrame());
    QCOMPARE(frame->mdiArea()->activeSubWindow(), CErrorLogView::currentFrame());
    QCOMPARE(CErrorLogView::currentFrame()->document(), doc);
    QVERIFY(CErrorLogView::current()->topLevelItem(0)->text(0).startsWith(
        "Unable to set System Directory Terminal Telephone"));
    // The error log in front does not take the main title from the document.
    QVERIFY(frame->windowTitle().startsWith(doc->title()));
    app.exitInstance();
}

void TestDeviceCommands::failedRetrySaysWhatFailed()
{
    // A loopback port on which nobody listens any more: the connection is refused.
    quint16 closedPort = 0;
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        closedPort = server.serverPort();
    }
    CBrivaneApp app({});
    QVERIFY(app.initInstance());
    CMainFrame* frame = app.mainFrame();
    frame->settings().hostPort = closedPort;
    auto* doc = qobject_cast<CConfigDocument*>(frame->docManager()->newDocument());
    QVERIFY(doc);
    doc->setIpAddress(0x7F000001);
    doc->core()->link().setWaiter([](int) {});
    m_ui.clear();
    frame->updateCommandUI();
    // The retry itself succeeds as a command; the failure shows only in the single message below.
    QVERIFY(frame->executeCommand(ID_RETRY_COMM));
    // The message and the status bar name the host, the port and what went wrong.
    QCOMPARE(m_ui.texts().size(), 1);
    const QString said = m_ui.texts().first();
    QVERIFY2(said.contains("127.0.0.1") && said.contains(QString::number(closedPort))
            && said.contains("refused", Qt::CaseInsensitive),
        qPrintable(said));
    // The status bar's main pane shows the very same text as the message.
    QCOMPARE(frame->statusText(CMainFrame::PaneMain), said);
    QCOMPARE(frame->statusText(CMainFrame::PaneState), QString("Offline"));
    app.exitInstance();
}

QTEST_MAIN(TestDeviceCommands)
#include "tst_devicecommands.moc"
