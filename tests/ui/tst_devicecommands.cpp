#include "CScriptedUserInterface.h"
#include "TestSupport.h"
#include "../link/SimProcess.h"

#include "app/CAppSettings.h"
#include "app/CBrivaneApp.h"
#include "app/CCommandIds.h"
#include "app/CDocManager.h"
#include "app/CMainFrame.h"
#include "config/CBrivaneDoc.h"
#include "config/CConfigDocument.h"
#include "config/CDbSQLite.h"
#include "transfer/CParam.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

// The ribbon's device commands against the controller simulator.
class TestDeviceCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pullAllThenGoOffline();

private:
    QTemporaryDir m_dir;
    CScriptedUserInterface m_ui;
};

void TestDeviceCommands::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    CAppSettings::setStoreFileForTesting(m_dir.filePath("settings.ini"));
    CAppSettings::store()->setValue("General/AutoConnect", 0);
    QDir::setCurrent(m_dir.path());
}

void TestDeviceCommands::pullAllThenGoOffline()
{
    // The controller holds a ticket text that the default file does not.
    const QString controllerFile = m_dir.filePath("controller.tk4");
    QVERIFY(QFile::copy(TestSupport::defaultConfigPath(), controllerFile));
    {
        CDbSQLite db;
        QVERIFY(db.OpenExisting(controllerFile));
        QVERIFY(db.DirectStatement("UPDATE arm_config SET arm_ticket_text = 'PULLED FROM SIM' WHERE arm_config_id = 1"));
    }
    SimProcess sim;
    QVERIFY(sim.start({"--db", controllerFile}));

    CBrivaneApp app({});
    QVERIFY(app.initInstance());
    CMainFrame* frame = app.mainFrame();
    frame->settings().hostPort = sim.port();
    auto* doc = qobject_cast<CConfigDocument*>(frame->docManager()->newDocument());
    QVERIFY(doc);
    CParam* ticket = doc->core()->findParam("arm_config", "arm_ticket_text");
    QVERIFY(ticket);
    QVERIFY(ticket->value(0) != "PULLED FROM SIM");

    frame->updateCommandUI();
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

    QVERIFY(frame->executeCommand(ID_OFFLINE));
    frame->updateCommandUI();
    QCOMPARE(frame->statusText(CMainFrame::PaneState), QString("Offline"));
    QVERIFY(!frame->action(ID_READALL)->isEnabled());
    QVERIFY(!frame->action(ID_OFFLINE)->isEnabled());
    app.exitInstance();
}

QTEST_MAIN(TestDeviceCommands)
#include "tst_devicecommands.moc"
