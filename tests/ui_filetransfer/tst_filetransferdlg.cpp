// The file-transfer dialogs: when Start may be pressed, Cancel while the controller
// is being waited for, what the download choices fetch, and the accounts in General
// Options.
#include "core/app/CAppSettings.h"
#include "core/filetransfer/TransferKinds.h"
#include "ui/app/CGeneralSettingsDlg.h"
#include "ui/filetransfer/CFileDownloadDlg.h"
#include "ui/filetransfer/CFileTransferDlg.h"

#include "CScriptedUserInterface.h"
#include "SimProcess.h"
#include "TestSupport.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace TransferKinds;

namespace {

// Looks a child up by object name and returns null when none matches; callers dereference the
// result directly, so each name used must exist in the dialog.
template <typename T> T* child(QWidget& w, const char* name) { return w.findChild<T*>(QLatin1String(name)); }

// Listens on port 0 so the system picks a free port, which is released when probe is destroyed on
// return; returns 0 if listening fails, and callers treat that as a failed test.
int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace

class TestFileTransferDlg : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Queued answers and recorded texts are cleared before each test, so leftovers from one
        // test cannot answer another's dialogs.
        m_ui.clear();
        CUserInterface::install(&m_ui);
    }
    void cleanup() { CUserInterface::install(nullptr); }

    void startWaitsForBrowse_data();
    void startWaitsForBrowse();
    void cancelWhileWaiting();
    void sendOfAnyFileStaysOpen();
    void downloadChoices_data();
    void downloadChoices();
    void accountsInGeneralOptions();

private:
    QTemporaryDir m_dir;
    CScriptedUserInterface m_ui;
};

// Each row gives a transfer kind, whether it is a fetch from the controller or a send to it, and
// the prompt the dialog must show: fetches ask where to save, sends ask which file to upload.
void TestFileTransferDlg::startWaitsForBrowse_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("fetch");
    QTest::addColumn<QString>("prompt");

    QTest::newRow("fetch of a log") << int(TransactionLog) << true << "Please select save location:";
    QTest::newRow("send of any file") << int(AnyFile) << false << "Please select upload file:";
    QTest::newRow("firmware image") << int(Firmware) << false << "Please select upload file:";
}

void TestFileTransferDlg::startWaitsForBrowse()
{
    QFETCH(int, kind);
    QFETCH(bool, fetch);
    QFETCH(QString, prompt);

    // Only kind and fetch are set: no transfer is started here, so host, port and accounts are not
    // needed.
    CTransferRequest request;
    request.kind = kind;
    request.fetch = fetch;
    CFileTransferDlg dlg(request);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Brivane File Transfer"));
    QCOMPARE(child<QLabel>(dlg, "prompt")->text(), prompt);
    QCOMPARE(child<QLabel>(dlg, "status")->text(), QStringLiteral("Ready"));
    auto* start = child<QPushButton>(dlg, "start");
    QVERIFY(!start->isEnabled());

    // Browse declined: still nothing to start.
    m_ui.queueFileName(QString());
    child<QPushButton>(dlg, "browse")->click();
    QVERIFY(!start->isEnabled());

    const QString file = m_dir.filePath(QStringLiteral("chosen.txt"));
    QVERIFY(TestSupport::writeFile(file, "x"));
    m_ui.queueFileName(file);
    child<QPushButton>(dlg, "browse")->click();
    QVERIFY(start->isEnabled());
    // The path field may show native separators, so it is normalised before the comparison.
    QCOMPARE(QDir::fromNativeSeparators(child<QLineEdit>(dlg, "path")->text()), file);
    QVERIFY(child<QLineEdit>(dlg, "path")->isReadOnly());
    // A name typed without an extension gets the kind's own, with one dot.
    if (fetch) {
        // For the TransactionLog row, pulled comes back as pulled.txt.
        m_ui.queueFileName(m_dir.filePath(QStringLiteral("pulled")));
        child<QPushButton>(dlg, "browse")->click();
        QCOMPARE(QDir::fromNativeSeparators(child<QLineEdit>(dlg, "path")->text()), m_dir.filePath("pulled.txt"));
    }

    // A send from an editor comes with its file: Start at once, Browse fixed.
    if (!fetch && kind == AnyFile) {
        // The second constructor argument hands the file over up front, so the dialog needs no
        // Browse.
        CTransferRequest fromEditor;
        fromEditor.kind = Translation;
        fromEditor.fetch = false;
        CFileTransferDlg editorDlg(fromEditor, file);
        QVERIFY(child<QPushButton>(editorDlg, "start")->isEnabled());
        QVERIFY(!child<QPushButton>(editorDlg, "browse")->isEnabled());
    }
}

void TestFileTransferDlg::cancelWhileWaiting()
{
    const int ftpPort = freePort();
    QVERIFY(ftpPort > 0);
    SimProcess sim;
    // The controller never works on the request: the fetch waits until cancelled.
    QVERIFY(sim.start({ QStringLiteral("--ftp-port"), QString::number(ftpPort), QStringLiteral("--ftp-never-work") }));

    // A full request against the simulator's FTP port with the default accounts; dataFolder is
    // given with its trailing slash.
    CTransferRequest request;
    request.kind = EventLog;
    request.fetch = true;
    request.host = QStringLiteral("127.0.0.1");
    request.port = ftpPort;
    request.user = CAppSettings::defaultFtpUser();
    request.password = CAppSettings::defaultFtpPassword();
    request.dataFolder = m_dir.path() + QLatin1Char('/');
    CFileTransferDlg dlg(request);
    // Shown so that its visibility can be checked after the transfer ends.
    dlg.show();
    const QString target = m_dir.filePath(QStringLiteral("events.txt"));
    m_ui.queueFileName(target);
    child<QPushButton>(dlg, "browse")->click();
    auto* start = child<QPushButton>(dlg, "start");

    QString textWhileWaiting;
    bool exitWhileWaiting = true;
    bool stayedOpen = false;
    // start->click() below does not return until the transfer ends, so this timer fires during the
    // wait: it records the button text and Exit's state, tries both close and reject, then presses
    // Start again, which acts as Cancel; afterwards Start must be disabled and read Start.
    QTimer::singleShot(1500, &dlg, [&] {
        textWhileWaiting = start->text();
        exitWhileWaiting = child<QPushButton>(dlg, "exit")->isEnabled();
        // Closing is refused while the transfer runs.
        dlg.close();
        dlg.reject();
        stayedOpen = dlg.isVisible() && dlg.isRunning();
        start->click();
        QVERIFY(!start->isEnabled());
        QCOMPARE(start->text(), QStringLiteral("Start"));
    });
    // The elapsed time shows that the second click cut the wait short instead of the fetch running
    // out its wait.
    QElapsedTimer took;
    took.start();
    start->click();
    QVERIFY(took.elapsed() < 8000); // well before the ten seconds the wait would last
    QCOMPARE(textWhileWaiting, QStringLiteral("Cancel"));
    QVERIFY(!exitWhileWaiting);
    QVERIFY(stayedOpen);
    QCOMPARE(dlg.lastResult().outcome, CFileTransfer::Outcome::Cancelled);
    QCOMPARE(child<QLabel>(dlg, "status")->text(), QStringLiteral("Request Cancelled."));
    QVERIFY(m_ui.texts().contains(QStringLiteral("Request Cancelled.")));
    // A cancelled fetch must leave no file at the chosen path.
    QVERIFY(!QFileInfo::exists(target));
    // A fetch ends the dialog however it ended.
    QVERIFY(!dlg.isVisible());
}

void TestFileTransferDlg::sendOfAnyFileStaysOpen()
{
    const int ftpPort = freePort();
    QVERIFY(ftpPort > 0);
    SimProcess sim;
    QVERIFY(sim.start({ QStringLiteral("--ftp-port"), QString::number(ftpPort), QStringLiteral("--trace") }));
    CTransferRequest request;
    request.kind = AnyFile;
    request.fetch = false;
    request.host = QStringLiteral("127.0.0.1");
    request.port = ftpPort;
    request.user = CAppSettings::defaultFtpUser();
    request.password = CAppSettings::defaultFtpPassword();
    request.dataFolder = m_dir.path() + QLatin1Char('/');
    CFileTransferDlg dlg(request);
    dlg.show();
    const QString file = m_dir.filePath(QStringLiteral("site.tk4ddb"));
    // A 5000-byte file, so the upload carries real content.
    QVERIFY(TestSupport::writeFile(file, QByteArray(5000, 'd')));
    m_ui.queueFileName(file);
    child<QPushButton>(dlg, "browse")->click();
    auto* start = child<QPushButton>(dlg, "start");
    start->click();
    // On failure, the messages shown to the user are joined into the failure text.
    QVERIFY2(dlg.lastResult().ok(), qPrintable(m_ui.texts().join(QLatin1Char('|'))));
    QCOMPARE(child<QLabel>(dlg, "status")->text(), QStringLiteral("Finished Uploading / Ready"));
    // Ready for the next file: open, the path cleared, Start waiting for Browse.
    QVERIFY(dlg.isVisible());
    QVERIFY(child<QLineEdit>(dlg, "path")->text().isEmpty());
    QVERIFY(!start->isEnabled());
    QVERIFY(child<QPushButton>(dlg, "browse")->isEnabled());
    QVERIFY(child<QPushButton>(dlg, "exit")->isEnabled());
}

// choice is the radio button index, report the report combo index or -1 when the combo is unused,
// and kind the TransferKinds value the dialog must return; Report Files maps index 0 to
// ReportBatch1 and index 4 to ReportProve.
void TestFileTransferDlg::downloadChoices_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("report");
    QTest::addColumn<int>("kind");

    QTest::newRow("Transaction Log") << 0 << -1 << int(TransactionLog);
    QTest::newRow("Event Log") << 1 << -1 << int(EventLog);
    QTest::newRow("Audit Trail Log") << 2 << -1 << int(AuditLog);
    QTest::newRow("Equations File") << 3 << -1 << int(Equation);
    QTest::newRow("Report Files, first") << 4 << 0 << int(ReportBatch1);
    QTest::newRow("Report Files, prover") << 4 << 4 << int(ReportProve);
    QTest::newRow("Driver Database File") << 5 << -1 << int(DriverDb);
    QTest::newRow("Translation File") << 6 << -1 << int(Translation);
}

void TestFileTransferDlg::downloadChoices()
{
    QFETCH(int, choice);
    QFETCH(int, report);
    QFETCH(int, kind);

    CFileDownloadDlg dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("File Download Selection"));
    // Buttons are named choice0 to choice6 after their index.
    auto* button = child<QRadioButton>(dlg, qPrintable(QStringLiteral("choice%1").arg(choice)));
    QVERIFY(button);
    // The row tag up to its first comma is the button's label: "Report Files, first" gives "Report
    // Files".
    QCOMPARE(button->text(), QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(','), 0, 0));
    auto* reports = child<QComboBox>(dlg, "report");
    button->click();
    // The report kinds are offered only with "Report Files".
    QCOMPARE(reports->isEnabled(), report >= 0);
    if (report >= 0)
        reports->setCurrentIndex(report);
    QCOMPARE(dlg.kind(), kind);
}

void TestFileTransferDlg::accountsInGeneralOptions()
{
    // Settings are read from and written to a file in the temporary folder, so the user's own
    // settings stay untouched; the store is reset to its default at the end.
    CAppSettings::setStoreFileForTesting(m_dir.filePath(QStringLiteral("settings.ini")));
    CAppSettings settings = CAppSettings::load();
    QCOMPARE(settings.ftpUser, QStringLiteral("ftpuser"));
    QCOMPARE(settings.oneStepUser, QStringLiteral("root"));

    bool changed = false;
    // edit runs the dialog modally and blocks, so this zero-delay timer runs once its event loop
    // starts and finds the dialog as the active modal widget; it checks that both password fields
    // hide their text, changes the FTP user and both passwords, then accepts.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<CGeneralSettingsDlg*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        auto* password = child<QLineEdit>(*dlg, "FtpPassword");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(password->text(), QStringLiteral("4837Tolvin"));
        QCOMPARE(child<QLineEdit>(*dlg, "FtpOneStepPassword")->echoMode(), QLineEdit::Password);
        child<QLineEdit>(*dlg, "FtpUser")->setText(QStringLiteral("service"));
        password->setText(QStringLiteral("n3w pass"));
        child<QLineEdit>(*dlg, "FtpOneStepPassword")->setText(QStringLiteral("r00t"));
        dlg->accept();
    });
    // The store is read back to show that edit saved the changes; the one-step user, left alone,
    // keeps its default.
    QVERIFY(CGeneralSettingsDlg::edit(settings, nullptr, &changed));
    const CAppSettings stored = CAppSettings::load();
    QCOMPARE(stored.ftpUser, QStringLiteral("service"));
    QCOMPARE(stored.ftpPassword, QStringLiteral("n3w pass"));
    QCOMPARE(stored.oneStepUser, QStringLiteral("root"));
    QCOMPARE(stored.oneStepPassword, QStringLiteral("r00t"));
    // Nothing about them was said to the user.
    QVERIFY(m_ui.texts().isEmpty());
    CAppSettings::setStoreFileForTesting(QString());
}

QTEST_MAIN(TestFileTransferDlg)
#include "tst_filetransferdlg.moc"
