// Download File, Upload File and Firmware Update in the program: when they may run,
// and a download from the ribbon through both dialogs to the saved file.
#include "core/app/CAppSettings.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CommandId.h"
#include "ui/config/CConfigDocument.h"
#include "ui/filetransfer/CFileDownloadDlg.h"
#include "ui/filetransfer/CFileTransferDlg.h"

#include "MainFrameFixture.h"
#include "SimProcess.h"
#include "TestSupport.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QtTest>

class TestFileTransferCommands : public QObject, protected MainFrameFixture {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(setUpFrame()); }
    void init()
    {
        resetFrame();
        CUserInterface::install(&m_ui);
    }
    void cleanup()
    {
        closeFrame();
        CUserInterface::install(nullptr);
    }

    void enablingFollowsTheLink();
};

void TestFileTransferCommands::enablingFollowsTheLink()
{
    // Port 0 lets the system pick a free port; the probe closes at the end of the block, so the
    // simulator started next can bind that same number for its FTP server.
    int ftpPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        ftpPort = probe.serverPort();
    }
    SimProcess sim;
    // The simulator's FTP server listens on the probed port, and the frame is pointed at both the
    // simulator's host port and this FTP port.
    QVERIFY(sim.start({ QStringLiteral("--ftp-port"), QString::number(ftpPort), QStringLiteral("--ftp-work-ms"),
        QStringLiteral("150") }));
    QVERIFY(start());
    CMainFrame* f = frame();
    f->settings().hostPort = sim.port();
    f->settings().ftpPort = ftpPort;
    auto* doc = qobject_cast<CConfigDocument*>(docs()->newDocument());
    QVERIFY(doc);
    FrameTest::settle();

    const int commands[] = { ID_DOWNLOADFILE, ID_UPLOADFILE, ID_UPGRADEFIRMWARE };
    // Actions change state only when updateCommandUI refreshes them, so it runs before each
    // isEnabled check; with the new document still offline, all three commands must be off.
    f->updateCommandUI();
    for (int id : commands)
        QVERIFY2(!f->action(id)->isEnabled(), qPrintable(QString::number(id)));

    doc->setIpAddress(0x7F000001);
    doc->connectQuietly();
    QVERIFY(doc->isConnected());
    f->updateCommandUI();
    for (int id : commands)
        QVERIFY2(f->action(id)->isEnabled(), qPrintable(QString::number(id)));

    // Download File: the choice, then the transfer into the chosen file.
    const QString target = m_dir.filePath(QStringLiteral("events.txt"));
    bool sawChoice = false;
    bool sawTransfer = false;
    // The handler for the second dialog is queued from inside the first, before accept, so it is
    // in place when the transfer dialog opens after the choice closes; an unexpected dialog is
    // rejected and leaves its flag false.
    FrameTest::onNextDialog([&](QDialog* dlg) {
        auto* choose = qobject_cast<CFileDownloadDlg*>(dlg);
        sawChoice = choose != nullptr;
        if (!choose)
            return dlg->reject();
        choose->findChild<QRadioButton*>(QStringLiteral("choice1"))->click(); // Event Log
        FrameTest::onNextDialog([&](QDialog* next) {
            auto* transfer = qobject_cast<CFileTransferDlg*>(next);
            sawTransfer = transfer != nullptr;
            if (!transfer)
                return next->reject();
            // The queued name answers the file dialog that Browse opens; Start then runs the fetch
            // into target.
            m_ui.queueFileName(target);
            transfer->findChild<QPushButton*>(QStringLiteral("browse"))->click();
            transfer->findChild<QPushButton*>(QStringLiteral("start"))->click();
        });
        choose->accept();
    });
    QVERIFY(f->executeCommand(ID_DOWNLOADFILE));
    QVERIFY(sawChoice);
    QVERIFY(sawTransfer);
    QVERIFY2(m_ui.texts().contains(QStringLiteral("File transfer complete.")),
        qPrintable(m_ui.texts().join(QLatin1Char('|'))));
    // The fetched event log must begin with its heading line, ended by CR LF.
    QVERIFY(TestSupport::readFile(target).startsWith("Event Log\r\n"));

    // Offline, nothing goes to the controller's FTP server.
    QVERIFY(f->executeCommand(ID_OFFLINE));
    // Once the actions are refreshed after going offline, all three must be off again.
    f->updateCommandUI();
    for (int id : commands)
        QVERIFY2(!f->action(id)->isEnabled(), qPrintable(QString::number(id)));
}

QTEST_MAIN(TestFileTransferCommands)
#include "tst_filetransfercommands.moc"
