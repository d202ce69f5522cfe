// The report editor in the program: closing a changed report every way, and Pull
// and Push against the simulated controller (when they are offered, what they
// refuse, and a push and a pull through both dialogs).
#include "core/app/CDataFolder.h"
#include "core/report/CReport.h"
#include "core/report/ReportDeviceFile.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CMdiChild.h"
#include "ui/app/CommandId.h"
#include "ui/config/CConfigDocument.h"
#include "ui/filetransfer/CFileTransferDlg.h"
#include "ui/report/CReportDestDlg.h"
#include "ui/report/CReportDocument.h"

#include "MainFrameFixture.h"
#include "SimProcess.h"
#include "TestSupport.h"

#include <QAction>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QtTest>

namespace {

// Picks a report in "Select Report", then presses Start in the transfer dialog
// (choosing target with Browse first for a fetch).
void answerTransfer(int choice, const QString& target, CScriptedUserInterface& ui, bool& sawBoth)
{
    FrameTest::onNextDialog([&ui, &sawBoth, choice, target](QDialog* dlg) {
        auto* dest = qobject_cast<CReportDestDlg*>(dlg);
        if (!dest)
            return dlg->reject();
        dest->findChild<QRadioButton*>(QStringLiteral("choice%1").arg(choice))->click();
        FrameTest::onNextDialog([&ui, &sawBoth, target](QDialog* next) {
            auto* transfer = qobject_cast<CFileTransferDlg*>(next);
            if (!transfer)
                return next->reject();
            sawBoth = true;
            if (!target.isEmpty()) {
                ui.queueFileName(target);
                transfer->findChild<QPushButton*>(QStringLiteral("browse"))->click();
            }
            transfer->findChild<QPushButton*>(QStringLiteral("start"))->click();
        });
        dest->accept();
    });
}

} // namespace

class TestReportFrame : public QObject, protected MainFrameFixture {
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

    void closingAsks();
    void pushAndPull();
};

void TestReportFrame::closingAsks()
{
    QVERIFY(start());
    CMainFrame* f = frame();
    const auto newChanged = [&] {
        f->executeCommand(ID_NEW_REPORT);
        auto* report = qobject_cast<CReportDocument*>(f->activeDocument());
        auto* item = new ReportItem;
        item->text = QStringLiteral("Item");
        report->insertItem(item);
        report->changed();
        return QPointer<CReportDocument>(report);
    };

    // File Close: Cancel keeps the report, No lets it go unsaved.
    QPointer<CReportDocument> report = newChanged();
    QVERIFY(report);
    m_ui.queueAnswer(IDCANCEL);
    f->executeCommand(ID_FILE_CLOSE);
    FrameTest::settle();
    QVERIFY(report);
    QCOMPARE(m_ui.texts(), QStringList { QStringLiteral("Save changes to %1?").arg(report->title()) });
    m_ui.queueAnswer(IDNO);
    f->executeCommand(ID_FILE_CLOSE);
    FrameTest::settle();
    QVERIFY(!report);

    // The tab's own close: Yes saves under the name chosen, then it closes.
    report = newChanged();
    const QString path = m_dir.filePath(QStringLiteral("closed.tk4rep"));
    m_ui.queueAnswer(IDYES);
    m_ui.queueFileName(path);
    f->activeChild()->close();
    FrameTest::settle();
    QVERIFY(!report);
    CReportDocument back;
    QVERIFY(back.onOpenDocument(path));
    QCOMPARE(back.items().size(), 1);

    // Leaving the program asks too, and Cancel keeps it running.
    report = newChanged();
    m_ui.clear();
    m_ui.queueAnswer(IDCANCEL);
    QVERIFY(!f->close());
    QVERIFY(report);
    QCOMPARE(m_ui.texts().size(), 1);
    report->setModifiedFlag(false);
}

void TestReportFrame::pushAndPull()
{
    int ftpPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        ftpPort = probe.serverPort();
    }
    const QString uploads = m_dir.filePath(QStringLiteral("uploads"));
    QVERIFY(QDir().mkpath(uploads));
    SimProcess sim;
    QVERIFY(sim.start({ QStringLiteral("--ftp-port"), QString::number(ftpPort), QStringLiteral("--ftp-work-ms"),
        QStringLiteral("60"), QStringLiteral("--upload-dir"), uploads }));
    QVERIFY(start());
    CMainFrame* f = frame();
    f->settings().hostPort = sim.port();
    f->settings().ftpPort = ftpPort;
    const QString data = m_dir.filePath(QStringLiteral("data/"));
    QVERIFY(QDir().mkpath(data));
    // A data folder of its own for the controller's files, with the default configuration.
    QVERIFY(QFile::copy(
        CDataFolder::current() + CDataFolder::defaultConfigName(), data + CDataFolder::defaultConfigName()));
    CDataFolder::setCurrent(data);

    QVERIFY(f->executeCommand(ID_NEW_REPORT));
    auto* report = qobject_cast<CReportDocument*>(f->activeDocument());
    QVERIFY(report);
    f->updateCommandUI();
    QVERIFY(!f->action(ID_READALL)->isEnabled());
    QVERIFY(!f->action(ID_DUMPALL)->isEnabled());

    // Once a configuration is online over the network, both are offered.
    auto* config = qobject_cast<CConfigDocument*>(docs()->newDocument(docs()->docTemplate(0)));
    QVERIFY2(config, qPrintable(m_ui.texts().join('|')));
    config->setIpAddress(0x7F000001);
    config->connectQuietly();
    QVERIFY(config->isConnected());
    const auto activateReport = [&] {
        for (CMdiChild* child : CMdiChild::framesOf(report))
            f->mdiArea()->setActiveSubWindow(child);
        FrameTest::settle();
        QCOMPARE(f->activeDocument(), report);
    };
    activateReport();
    f->updateCommandUI();
    QVERIFY(f->action(ID_READALL)->isEnabled());
    QVERIFY(f->action(ID_DUMPALL)->isEnabled());

    // A report with changes is not pushed.
    auto* item = new ReportItem;
    item->text = QStringLiteral("PUSHED HEADER");
    report->insertItem(item);
    report->changed();
    QVERIFY(f->executeCommand(ID_DUMPALL));
    QCOMPARE(m_ui.texts(), QStringList { "Please save file before attempting to push it to Tarnvik." });

    const QString saved = m_dir.filePath(QStringLiteral("pushed.tk4rep"));
    m_ui.queueFileName(saved);
    QVERIFY(f->executeCommand(ID_FILE_SAVE));
    QVERIFY(!report->isModified());
    QCOMPARE(report->pathName(), saved);

    m_ui.clear();
    bool sawBoth = false;
    answerTransfer(2, QString(), m_ui, sawBoth);
    QVERIFY(f->executeCommand(ID_DUMPALL));
    QVERIFY(sawBoth);
    QVERIFY2(m_ui.texts().contains(QStringLiteral("File transfer complete.")), qPrintable(m_ui.texts().join('|')));
    // The simulator keeps what arrives under the name it was sent as (".tmp").
    QString uploaded = uploads + QStringLiteral("/BAT_RPT2.CFG");
    if (!QFile::exists(uploaded))
        uploaded += QStringLiteral(".tmp");
    CReport sent;
    QString error;
    QVERIFY2(ReportDeviceFile::read(TestSupport::readFile(uploaded), sent, &error), qPrintable(error));
    QVERIFY(sent.itemCount() >= 1);
    QCOMPARE(sent.item(0)->text, QStringLiteral("PUSHED HEADER"));

    // Pull: the controller's prove report, saved where chosen and opened in the editor.
    m_ui.clear();
    sawBoth = false;
    const QString pulled = m_dir.filePath(QStringLiteral("prove.tk4rep"));
    answerTransfer(4, pulled, m_ui, sawBoth);
    QVERIFY(f->executeCommand(ID_READALL));
    QVERIFY(sawBoth);
    QVERIFY2(m_ui.texts().contains(QStringLiteral("File transfer complete.")), qPrintable(m_ui.texts().join('|')));
    FrameTest::settle();
    CReportDocument* opened = nullptr;
    for (CDocument* doc : docs()->documents()) {
        if (doc->pathName() == QFileInfo(pulled).absoluteFilePath())
            opened = qobject_cast<CReportDocument*>(doc);
    }
    QVERIFY(opened);
    QVERIFY(!opened->items().isEmpty());
    QVERIFY(!opened->isModified());
}

QTEST_MAIN(TestReportFrame)
#include "tst_reportframe.moc"
