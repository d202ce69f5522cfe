// The file transfer against an FTP server we did not write (pyftpdlib on loopback,
// active mode), with the controller's side played by the fixture script.
#include "core/app/CAppSettings.h"
#include "core/filetransfer/CFileTransfer.h"
#include "core/filetransfer/FTProtocol.h"
#include "core/filetransfer/FtpListing.h"
#include "core/filetransfer/TransferFiles.h"
#include "core/filetransfer/TransferKinds.h"
#include "core/link/MiniProtocol.h"
#include "core/link/TerminalProtocol.h"

#include "../link/ScriptedStream.h"
#include "CScriptedUserInterface.h"
#include "FtpFixture.h"
#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace TransferKinds;

namespace {

// Kept in one place so that the login checks can search every text the transfer showed for it: a
// password must never reach a message, a progress line or a status line, even when the login
// fails.
const QString kPassword = QStringLiteral("4837Tolvin");

// Builds a request for the fixture on loopback, logging in with the test account and kPassword. A
// slash is appended to the data folder, so each path the transfer builds there has exactly one
// slash before the file name: the reader's path and the "Unable to write" messages below are
// compared as folder + "/" + name.
CTransferRequest requestFor(int kind, bool fetch, const FtpFixture& server, const QString& dataFolder)
{
    CTransferRequest r;
    r.kind = kind;
    r.fetch = fetch;
    r.host = QStringLiteral("127.0.0.1");
    r.port = server.port();
    r.user = QStringLiteral("ftpuser");
    r.password = kPassword;
    r.dataFolder = dataFolder + QLatin1Char('/');
    return r;
}

// Lists only plain files, hidden ones included, sorted by name. A leftover dot-file therefore
// fails the "data folder is empty" checks. Subfolders are not listed, so a folder left behind
// would not be noticed.
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// Thin wrapper kept so that the test bodies read the same as the other helpers. Returns false when
// the file cannot be written, and every caller wraps it in QVERIFY.
bool writeFile(const QString& path, const QByteArray& bytes) { return TestSupport::writeFile(path, bytes); }

} // namespace

// Each private slot is one case. A slot ending in _data supplies the rows for the slot of the same
// name. The "pure rules" cases call library functions directly. The "against the server" and "bad
// input" cases run a whole CFileTransfer against a fresh FtpFixture, with a CFastClock and a
// scripted user interface.
class TestFileTransfer : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function, and again before each data row. Both folders
    // therefore start empty each time, and no case's leftovers can satisfy or spoil another case's
    // file checks.
    void init();

    void accountsAreSettings();
    void listingSize_data();
    void listingSize();
    void sendType_data();
    void sendType();
    void browseFilter_data();
    void browseFilter();
    void freeName_data();
    void freeName();
    void oneStepCopyName_data();
    void oneStepCopyName();

    void fetchWatchesTheWorkFile();
    void fetchFindsNothing_data();
    void fetchFindsNothing();
    void cancelWhileWaiting();
    void cancelWhileDownloading();
    void cancelStopsTheRetries();
    void droppedDownloadIsRetried();
    void failuresBeyondAttemptsRestartTheWait();
    void fetchedReportOrEquation_data();
    void fetchedReportOrEquation();
    void existingFileGetsCounter();
    void uploadArrivesUnderTmpAndIsRenamed();
    void firmwareClearsFinalizesAndAsks_data();
    void firmwareClearsFinalizesAndAsks();
    void translationRefusedByController();
    void oneStepPut_data();
    void oneStepPut();

    void refusedBeforeConnecting_data();
    void refusedBeforeConnecting();
    void unexpectedListing();
    void fileGrowsWhileDownloading();
    void unwritableDataFolder();
    void fullDiskKeepsNothing();
    void refusedLoginKeepsPasswordOut();
    void cliFetchAndRefusal();

private:
    // Where the transfer keeps its temporaries and the controller's own files. Many cases require
    // this folder to be empty once a run ends.
    QTemporaryDir m_data;
    // Where chosen output paths, local upload sources and the settings store of
    // accountsAreSettings live.
    QTemporaryDir m_out;
};

// Removes files only. Folders created in m_out would survive into the next case.
void TestFileTransfer::init()
{
    for (const QString& f : filesIn(m_data.path()))
        QFile::remove(m_data.filePath(f));
    for (const QString& f : filesIn(m_out.path()))
        QFile::remove(m_out.filePath(f));
}

// ------------------------------------------------------------ pure rules

void TestFileTransfer::accountsAreSettings()
{
    // The store is redirected to a file in the temporary folder, so this case never reads or
    // writes the user's real settings.
    const QString ini = m_out.filePath("settings.ini");
    CAppSettings::setStoreFileForTesting(ini);
    // The folder has just been emptied, so this first load returns the built-in account defaults
    // checked below.
    CAppSettings s = CAppSettings::load();
    QCOMPARE(s.ftpUser, QString("ftpuser"));
    QCOMPARE(s.ftpPassword, QString("4837Tolvin"));
    QCOMPARE(s.oneStepUser, QString("root"));
    QCOMPARE(s.oneStepPassword, QString());
    s.ftpUser = "service";
    // The space, semicolon and equals sign check that saving and loading give back the same text,
    // even with characters that could split a stored line.
    s.ftpPassword = "p w;=";
    s.oneStepUser = "admin";
    s.oneStepPassword = "x";
    // Only saveFtpAccounts is called before the reload, so the round trip below shows that this
    // one call stores all four account fields.
    s.saveFtpAccounts();
    const CAppSettings back = CAppSettings::load();
    QCOMPARE(back.ftpUser, s.ftpUser);
    QCOMPARE(back.ftpPassword, s.ftpPassword);
    QCOMPARE(back.oneStepUser, s.oneStepUser);
    QCOMPARE(back.oneStepPassword, s.oneStepPassword);
    // The transfer request takes the account and the port in force.
    CAppSettings::active().ftpPort = 2121;
    CAppSettings::active().ftpUser = back.ftpUser;
    CAppSettings::active().ftpPassword = back.ftpPassword;
    // fromSettings reads the settings in force (active()), not the saved file. So the port, user
    // and password are put into active() first and then checked on the request.
    const CTransferRequest r = CTransferRequest::fromSettings(EventLog, true, "10.0.0.9");
    QCOMPARE(r.port, 2121);
    QCOMPARE(r.user, QString("service"));
    QCOMPARE(r.password, QString("p w;="));
    // Resets the shared settings and then clears the store override. Without this, later cases
    // would inherit port 2121 and the changed account, and every requestFor-based case sets its
    // own port anyway but the CLI and one-step cases would not.
    CAppSettings::active() = CAppSettings();
    CAppSettings::setStoreFileForTesting(QString());
}

// Each row is a listing, a name to look for, the expected FtpListing::Size as an int, and the
// size. The size is only compared when the result is Found.
void TestFileTransfer::listingSize_data()
{
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result"); // FtpListing::Size
    QTest::addColumn<qint64>("size");

    const int found = int(FtpListing::Size::Found), absent = int(FtpListing::Size::Absent),
              bad = int(FtpListing::Size::BadFormat);
    // Three lines in Unix long format with CRLF ends. The work file ".transaction_log.txt" comes
    // before "transaction_log.txt", so a match on the end of a line alone would find the wrong
    // file first.
    const QByteArray unix = "-rw-r--r--   1 root     root           13 Dec 13 07:19 .command\r\n"
                            "-rw-r--r--   1 root     root           38 Dec 13 07:19 .transaction_log.txt\r\n"
                            "-rw-r--r--   1 root     root      2048000 Dec 13 07:20 transaction_log.txt\r\n";
    QTest::newRow("unix line") << unix << "transaction_log.txt" << found << qint64(2048000);
    QTest::newRow("work file is its own line") << unix << ".transaction_log.txt" << found << qint64(38);
    // left(lastIndexOf("-rw")) cuts the listing just before its third line. Only the dot-prefixed
    // work file remains, and it must not count as the plain name.
    QTest::newRow("only the work file listed")
        << unix.left(unix.lastIndexOf("-rw")) << "transaction_log.txt" << absent << qint64(0);
    // A listed name that merely ends with the wanted name ("old_event_log.txt" against
    // "event_log.txt") is not a match.
    QTest::newRow("longer name is not the name")
        << QByteArray("-rw-r--r--   1 root     root           99 Dec 13 07:19 old_event_log.txt\r\n") << "event_log.txt"
        << absent << qint64(0);
    // A 12-digit size runs right up to the date with only one space before it. It also needs 64
    // bits: 123456789012 is beyond the int range.
    QTest::newRow("size fills the field") << QByteArray("-rw-r--r--   1 r r 123456789012 Dec 13 07:19 audit_log.txt\n")
                                          << "audit_log.txt" << found << qint64(123456789012);
    // The last line may lack a line end and is still parsed.
    QTest::newRow("last line without line end")
        << QByteArray("-rw-r--r--   1 root     root            1 Dec 13 07:19 driver.txt") << "driver.txt" << found
        << qint64(1);
    // A DOS-style line names the file but is not in the expected format. The result is BadFormat,
    // not Absent.
    QTest::newRow("dos listing") << QByteArray("12-13-26  07:15AM                 4000 driver.txt\r\n") << "driver.txt"
                                 << bad << qint64(0);
    QTest::newRow("line too short") << QByteArray("4000 driver.txt\r\n") << "driver.txt" << bad << qint64(0);
    // The group name runs straight into the size ("ftpgroup1234567"), so there is no separate size
    // field and the line is reported as BadFormat.
    QTest::newRow("group name in the size field")
        << QByteArray("-rw-r--r--   1 root  ftpgroup1234567 Dec 13 07:19 driver.txt\r\n") << "driver.txt" << bad
        << qint64(0);
    // An empty listing names nothing: the result is Absent, and names() is false.
    QTest::newRow("empty listing") << QByteArray() << "driver.txt" << absent << qint64(0);
}

void TestFileTransfer::listingSize()
{
    QFETCH(QByteArray, listing);
    QFETCH(QString, name);
    QFETCH(int, result);
    QFETCH(qint64, size);
    // Starts at zero so that a result other than Found cannot pass the comparison on a leftover
    // value.
    qint64 got = 0;
    QCOMPARE(int(FtpListing::sizeOf(listing, name, got)), result);
    if (result == int(FtpListing::Size::Found))
        QCOMPARE(got, size);
    // names() must be true exactly when sizeOf did not say Absent. So a BadFormat line still
    // counts as naming the file: for the DOS row, sizeOf gives BadFormat and names() gives true.
    QCOMPARE(FtpListing::names(listing, name), result != int(FtpListing::Size::Absent));
}

// Per these rows, the type depends on the exact case of the extension. ".TK4" is a configuration,
// while ".tk4" comes out as a report. ".img" is firmware, while ".IMG" is none. A path without any
// point is none.
void TestFileTransfer::sendType_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("type");
    QTest::newRow("configuration in capitals") << "/x/site.TK4" << int(SendType::Configuration);
    QTest::newRow("lower case found in the report string") << "/x/site.tk4" << int(SendType::Report);
    QTest::newRow("report") << "/x/a.tk4rep" << int(SendType::Report);
    QTest::newRow("equation") << "/x/a.tk4equ" << int(SendType::Equation);
    QTest::newRow("translation") << "/x/a.tk4lang" << int(SendType::Translation);
    QTest::newRow("driver database") << "/x/a.tk4ddb" << int(SendType::DriverDb);
    QTest::newRow("firmware") << "/x/a.img" << int(SendType::Firmware);
    QTest::newRow("firmware in capitals is none") << "/x/a.IMG" << int(SendType::None);
    QTest::newRow("text file") << "/x/a.txt" << int(SendType::None);
    QTest::newRow("no point at all") << "/x/firmware" << int(SendType::None);
    // A ".Document" extension is expected to count as a configuration, as the row's name
    // describes.
    QTest::newRow("a substring of a document string") << "/x/Brivane.Document" << int(SendType::Configuration);
}

void TestFileTransfer::sendType()
{
    QFETCH(QString, path);
    QFETCH(int, type);
    QCOMPARE(int(sendTypeOf(path)), type);
}

// The filter string is pipe-separated pairs of label and pattern, ended by "||". AnyFile lists
// every uploadable type and has an empty default extension.
void TestFileTransfer::browseFilter_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("extension");
    QTest::newRow("report") << int(ReportTrans1) << "Report File (*.tk4rep)|*.tk4rep|All Files (*.*)|*.*||"
                            << ".tk4rep";
    QTest::newRow("log") << int(AuditLog) << "Text File (*.txt)|*.txt|All Files (*.*)|*.*||"
                         << ".txt";
    QTest::newRow("firmware") << int(Firmware) << "Firmware File (*.img)|*.img|All Files (*.*)|*.*||"
                              << ".img";
    QTest::newRow("any file")
        << int(AnyFile)
        << "BrivaneIV Files (*.TK4)|*.TK4;.TK4|Report File (*.tk4rep)|*.tk4rep|Equation File (*.tk4equ)|*.tk4equ|"
           "Translation File (*.tk4lang)|*.tk4lang|DriverDB File (*.tk4ddb)|*.tk4ddb|All Files (*.*)|*.*||"
        << "";
}

void TestFileTransfer::browseFilter()
{
    QFETCH(int, kind);
    QFETCH(QString, filter);
    QFETCH(QString, extension);
    QCOMPARE(TransferKinds::browseFilter(kind), filter);
    QCOMPARE(TransferKinds::defaultExtension(kind), extension);
}

// The counter is two digits, starting at _01, inserted before the last point of the name. A name
// without a point gets it at the end.
void TestFileTransfer::freeName_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << QStringList {} << "log.txt"
                          << "log.txt";
    QTest::newRow("taken") << QStringList { "log.txt" } << "log.txt"
                           << "log_01.txt";
    // log.txt, log_01.txt and log_02.txt all exist, so the first free counter is 03.
    QTest::newRow("counter taken too") << QStringList { "log.txt", "log_01.txt", "log_02.txt" } << "log.txt"
                                       << "log_03.txt";
    // The counter goes before the last point only: "a.b.txt" becomes "a.b_01.txt", not
    // "a_01.b.txt".
    QTest::newRow("only the last point splits") << QStringList { "a.b.txt" } << "a.b.txt"
                                                << "a.b_01.txt";
    QTest::newRow("no extension") << QStringList { "log" } << "log"
                                  << "log_01";
}

void TestFileTransfer::freeName()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    // The existing names are created as real files, because freeName looks at the disk. init
    // empties m_out before each row, so the rows don't see each other's files.
    for (const QString& f : existing)
        QVERIFY(writeFile(m_out.filePath(f), "x"));
    QCOMPARE(TransferFiles::freeName(m_out.filePath(chosen)), m_out.filePath(expected));
}

// "_Config" is put before the extension. Unlike freeName, everything from the first point of the
// file name is replaced by the final extension.
void TestFileTransfer::oneStepCopyName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("copy");
    QTest::newRow("plain") << "/home/u/lang.tk4lang"
                           << "/home/u/lang_Config.tk4lang";
    // "a.b.tk4ddb" loses ".b" and becomes "a_Config.tk4ddb". Only the part before the first point
    // is kept.
    QTest::newRow("points in the name") << "/home/u/a.b.tk4ddb"
                                        << "/home/u/a_Config.tk4ddb";
    // A point in a folder name ("/.cfg/") is not part of the file name and is left alone.
    QTest::newRow("point in a folder") << "/home/u/.cfg/db.tk4ddb"
                                       << "/home/u/.cfg/db_Config.tk4ddb";
}

void TestFileTransfer::oneStepCopyName()
{
    QFETCH(QString, path);
    QFETCH(QString, copy);
    QCOMPARE(FTProtocol::temporaryName(path), copy);
}

// ------------------------------------------------------------ against the server

void TestFileTransfer::fetchWatchesTheWorkFile()
{
    FtpFixture server;
    // The fixture options set how the server side behaves. "--size 30000" is the length of the
    // produced file, which the size check below confirms.
    QVERIFY(server.start({ "--changes", "5", "--size", "30000" }));
    CScriptedUserInterface ui;
    // A divisor of 10 sleeps each pause for a tenth of its length: a 1000 ms wait costs 100 ms of
    // real time.
    CFastClock clock(10);
    CFileTransfer transfer(requestFor(TransactionLog, true, server, m_data.path()), &clock);
    const QString out = m_out.filePath("trans.txt");
    // run() blocks until the transfer ends, so every check below sees the final state of the
    // files, the messages and the server's output.
    const CFileTransfer::Result r = transfer.run(out);

    // On failure the messages the transfer showed are printed, joined with '|', to explain the
    // result.
    QVERIFY2(r.ok(), qPrintable(ui.texts().join('|')));
    QCOMPARE(r.savedPath, out);
    QCOMPARE(ui.texts(), QStringList { "File transfer complete." });
    QCOMPARE(TestSupport::readFile(out), TestSupport::readFile(server.pathOf("transaction_log.txt")));
    QCOMPARE(TestSupport::readFile(out).size(), 30000);
    // The request the transfer sent for this kind is left in the server's .command file. Its text
    // is compared exactly.
    QCOMPARE(TestSupport::readFile(server.pathOf(".command")), QByteArray("get trans log"));
    const QStringList steps = ui.progressTexts();
    QVERIFY(steps.contains("Requesting Data..."));
    QVERIFY(steps.contains("Collecting Data. Should not take more than 10 Minutes ..."));
    // The request must be shown before the download starts. indexOf gives -1 for a missing step,
    // which the contains checks above rule out.
    QVERIFY(steps.indexOf("Requesting Data...") < steps.indexOf("Downloading file..."));
    QCOMPARE(steps.last(), QString("Finished Downloading / Ready"));
    // Nothing is left in the data folder, and the server saw active mode only.
    QCOMPARE(filesIn(m_data.path()), QStringList {});
    const QStringList lines = server.lines();
    // Active mode only: a PORT command was sent and neither PASV nor EPSV was. The listing is
    // asked for with "LIST -al", which lists dot files too.
    QVERIFY(!lines.filter(QRegularExpression("^cmd PORT ")).isEmpty());
    QVERIFY(lines.filter(QRegularExpression("^cmd (PASV|EPSV)")).isEmpty());
    QVERIFY(!lines.filter(QRegularExpression("^cmd LIST -al")).isEmpty());
}

// minMs and maxMs bound the clock's reading at the end. CFastClock only advances by the transfer's
// own pauses, so these are the transfer's waits, not real time.
void TestFileTransfer::fetchFindsNothing_data()
{
    QTest::addColumn<QStringList>("fault");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("minMs");
    QTest::addColumn<qint64>("maxMs");
    // The work file never shows: ten seconds from the command, whatever the kind.
    QTest::newRow("no work file, event log")
        << QStringList { "--never-work" } << int(EventLog) << qint64(10000) << qint64(12000);
    // Seen, then a produced file of one byte: the kind's limit from the sighting.
    QTest::newRow("one-byte file, translation")
        << QStringList { "--one-byte", "--changes", "1" } << int(Translation) << qint64(10000) << qint64(20000);
}

void TestFileTransfer::fetchFindsNothing()
{
    QFETCH(QStringList, fault);
    QFETCH(int, kind);
    QFETCH(qint64, minMs);
    QFETCH(qint64, maxMs);
    FtpFixture server;
    QVERIFY(server.start(fault));
    CScriptedUserInterface ui;
    CFastClock clock(20);
    CFileTransfer transfer(requestFor(kind, true, server, m_data.path()), &clock);
    const QString out = m_out.filePath("nothing.txt");
    const CFileTransfer::Result r = transfer.run(out);
    // Finding nothing is NothingDone, not Failed. The only message is the one naming the empty
    // result.
    QCOMPARE(int(r.outcome), int(CFileTransfer::Outcome::NothingDone));
    QCOMPARE(ui.texts(), QStringList { "No information to pull from the Tarnvik." });
    // The first row must end between 10 and 12 seconds of clock time: the ten seconds from the
    // command plus at most one more wait.
    QVERIFY2(clock.nowMs() >= minMs && clock.nowMs() <= maxMs, qPrintable(QString::number(clock.nowMs())));
    QVERIFY(!QFileInfo::exists(out));
    QCOMPARE(filesIn(m_data.path()), QStringList {});
    // With a one-byte produced file the transfer gives up without downloading it: no RETR for the
    // translation file may appear.
    if (fault.contains("--one-byte"))
        QVERIFY(server.lines().filter(QRegularExpression("^cmd RETR translation_file")).isEmpty());
}

void TestFileTransfer::cancelWhileWaiting()
{
    FtpFixture server;
    QVERIFY(server.start({ "--never-work" }));
    CScriptedUserInterface ui;
    CFastClock clock(20);
    CFileTransfer transfer(requestFor(AuditLog, true, server, m_data.path()), &clock);
    // Called after every pause with the running count. run() is synchronous, so cancel() here is
    // the only way to reach the transfer during the wait. Pause 6 falls well inside the ten-second
    // wait for a work file that never appears.
    clock.onPause = [&](int pauses) {
        if (pauses == 6)
            transfer.cancel();
    };
    const QString out = m_out.filePath("audit.txt");
    const CFileTransfer::Result r = transfer.run(out);
    QCOMPARE(int(r.outcome), int(CFileTransfer::Outcome::Cancelled));
    QCOMPARE(ui.texts(), QStringList { "Request Cancelled." });
    QVERIFY(ui.progressTexts().contains("Canceling Request..."));
    // Cancelling must end the wait early. Under 5000 ms of clock time is half the ten-second limit
    // the wait would otherwise reach.
    QVERIFY(clock.nowMs() < 5000);
    QVERIFY(!QFileInfo::exists(out));
    QCOMPARE(filesIn(m_data.path()), QStringList {});
}

void TestFileTransfer::cancelWhileDownloading()
{
    FtpFixture server;
    // 3,000,000 bytes keeps the download going long enough for the cancel to land during it.
    QVERIFY(server.start({ "--changes", "1", "--size", "3000000" }));
    CScriptedUserInterface ui;
    // This cancel comes through the progress the interface hands out, not through
    // transfer.cancel().
    ui.cancelProgressAt(30);
    CFastClock clock(20);
    CFileTransfer transfer(requestFor(TransactionLog, true, server, m_data.path()), &clock);
    const QString out = m_out.filePath("trans.txt");
    const CFileTransfer::Result r = transfer.run(out);
    QCOMPARE(int(r.outcome), int(CFileTransfer::Outcome::Cancelled));
    // Ended without a message; the partial download is gone.
    QCOMPARE(ui.texts(), QStringList {});
    // Proves the cancel happened in the download step, where, unlike a cancel during the wait, no
    // message is shown.
    QVERIFY(ui.progressTexts().contains("Downloading file..."));
    QVERIFY(!QFileInfo::exists(out));
    QCOMPARE(filesIn(m_data.path()), QStringList {});
}

void TestFileTransfer::cancelStopsTheRetries()
{
    FtpFixture server;
    // Every download is cut before its first byte, so only the attempts can notice.
    QVERIFY(server.start({ "--changes", "1", "--size", "200000", "--drops", "50", "--drop-after", "0" }));
    CScriptedUserInterface ui;
    CFastClock clock(20);
    CFileTransfer transfer(requestFor(TransactionLog, true, server, m_data.path()), &clock);
    // Cancel as soon as the first cut download has been seen.
    clock.onPause = [&](int) {
        // lines() waits up to 100 ms for server output each time it is called. The cancel is
        // issued at the first pause after a RETR of the log appears, and again at every later
        // pause.
        if (!server.lines().filter(QRegularExpression("^cmd RETR transaction_log.txt$")).isEmpty())
            transfer.cancel();
    };
    const CFileTransfer::Result r = transfer.run(m_out.filePath("trans.txt"));
    // Cancelled in the download step: no message, nothing kept.
    QCOMPARE(int(r.outcome), int(CFileTransfer::Outcome::Cancelled));
    QCOMPARE(ui.texts(), QStringList {});
    // With 50 drops queued, fewer than three RETRs shows that the cancel ended the retries instead
    // of running through them.
    QVERIFY(server.lines().filter(QRegularExpression("^cmd RETR transaction_log.txt$")).size() < 3);
    QCOMPARE(filesIn(m_data.path()), QStringList {});
}

void TestFileTransfer::droppedDownloadIsRetried()
{
    FtpFixture server;
    // Two downloads are cut after 100000 bytes, and the third, whole one is 400000 bytes.
    QVERIFY(server.start({ "--changes", "1", "--size", "400000", "--drops", "2", "--drop-after", "100000" }));
    CScriptedUserInterface ui;
    CFastClock clock(20);
    CFileTransfer transfer(requestFor(EventLog, true, server, m_data.path()), &clock);
    const QString out = m_out.filePath("events.txt");
    const CFileTransfer::Result r = transfer.run(out);
    QVERIFY2(r.ok(), qPrintable(ui.texts().join('|')));
    QCOMPARE(TestSupport::readFile(out), TestSupport::readFile(server.pathOf("event_log.txt")));
    QCOMPARE(TestSupport::readFile(out).size(), 400000);
    // Two downloads cut short, the third whole; each retry logged in again.
    QCOMPARE(server.lines().filter(QRegularExpression("^cmd RETR event_log.txt$")).size(), 3);
    QCOMPARE(filesIn(m_data.path()), QStringList {});
}

void TestFileTransfer::failuresBeyondAttemptsRestartTheWait()
{
    // Ten rounds of eleven cut downloads, then five more and a whole one: only the
    // tenth return to the wait is reported.
    FtpFixture server;
    // 115 cuts = ten rounds of eleven (110) plus five more. Each cut comes after 65536 bytes of a
    // 200000-byte file. The 116th RETR delivers the whole file.
    QVERIFY(server.start({ "--changes", "1", "--size", "200000", "--drops", "115", "--drop-after", "65536" }));
    CScriptedUserInterface ui;
    // A divisor of 40 keeps the many returns to the wait short in real time.
    CFastClock clock(40);
    CFileTransfer transfer(requestFor(TransactionLog, true, server, m_data.path()), &clock);
    const QString out = m_out.filePath("trans.txt");
    const CFileTransfer::Result r = transfer.run(out);
    QVERIFY2(r.ok(), qPrintable(ui.texts().join('|')));
    // Exactly two messages: a single error report for the tenth return to the wait, then the
    // completion. Earlier rounds restart the wait silently.
    QCOMPARE(ui.texts().size(), 2);
    QVERIFY2(ui.texts().first().startsWith("An unexpected error occured, please try again...\nError:\n"),
        qPrintable(ui.texts().first()));
    QCOMPARE(ui.texts().last(), QString("File transfer complete."));
    // 110 + 5 + 1 = 116 downloads in all, which the count of RETR lines must match exactly.
    QCOMPARE(server.lines().filter(QRegularExpression("^cmd RETR transaction_log.txt$")).size(), 116);
    QCOMPARE(TestSupport::readFile(out), TestSupport::readFile(server.pathOf("transaction_log.txt")));
}

// reader -1 installs no converter, 0 installs one that fails, and 1 installs one that writes the
// target. "saved" is the name under m_out expected to hold the result, and it is empty when the
// transfer fails. "%1" in a text is replaced by that full path.
void TestFileTransfer::fetchedReportOrEquation_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("reader"); // -1 none, 0 fails, 1 saves the document
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QStringList>("texts");
    // With no reader, the controller's own bytes are saved next to the chosen file under the name
    // in "saved" ("rep.CFG" for a report, "rep.cfg" for an equation). The chosen file keeps its
    // old text.
    QTest::newRow("report, nothing reads it yet")
        << int(ReportBatch1) << -1 << "rep.CFG"
        << QStringList { "The file was saved in the Tarnvik's own format as \"%1\".", "File transfer complete." };
    QTest::newRow("equation, nothing reads it yet")
        << int(Equation) << -1 << "rep.cfg"
        << QStringList { "The file was saved in the Tarnvik's own format as \"%1\".", "File transfer complete." };
    QTest::newRow("report the reader refuses")
        << int(ReportProve) << 0 << ""
        << QStringList { "Unable to load file: report_prove.txt. Please try the download again." };
    QTest::newRow("report read and saved over the chosen file")
        << int(ReportTrans2) << 1 << "rep.tk4rep" << QStringList { "File transfer complete." };
}

void TestFileTransfer::fetchedReportOrEquation()
{
    QFETCH(int, kind);
    QFETCH(int, reader);
    QFETCH(QString, saved);
    QFETCH(QStringList, texts);
    FtpFixture server;
    QVERIFY(server.start({ "--changes", "1" }));
    const QString chosen = m_out.filePath("rep.tk4rep");
    // Pre-filled so the checks below can tell whether the chosen file was overwritten or left
    // alone.
    QVERIFY(writeFile(chosen, "an older report"));
    CTransferRequest request = requestFor(kind, true, server, m_data.path());
    QString readFrom;
    QByteArray readBytes;
    int readKind = -1;
    // The converter records what it was given: the kind, the path in the data folder, and that
    // file's bytes. It returns true only for reader 1, and only if writing the target worked.
    if (reader >= 0)
        request.convertFetched = [&](int k, const QString& deviceFile, const QString& target) {
            readFrom = deviceFile;
            readBytes = TestSupport::readFile(deviceFile);
            readKind = k;
            return reader == 1 && writeFile(target, "converted " + readBytes.left(10));
        };
    CScriptedUserInterface ui;
    CFastClock clock(20);
    CFileTransfer transfer(request, &clock);
    const CFileTransfer::Result r = transfer.run(chosen);
    // The name of the file the server side produces for this kind. Its bytes are what every copy
    // or conversion is compared against.
    const QString produced = fetchInfo(kind).produced;
    QStringList expected;
    for (const QString& t : texts)
        expected << (t.contains("%1") ? t.arg(m_out.filePath(saved)) : t);
    QCOMPARE(ui.texts(), expected);
    // Success exactly when a saved name is expected. The refusing reader turns the run into a
    // failure with the "Unable to load file" message.
    QCOMPARE(r.ok(), !saved.isEmpty());
    const QByteArray fetched = TestSupport::readFile(server.pathOf(produced));
    if (reader >= 0) {
        // The controller's file is read from the data folder under its own name.
        const QString deviceName = kind == Equation ? equationDeviceFile() : reportDeviceFile(kind);
        QCOMPARE(readKind, kind);
        // The converter is handed the file in the data folder under the controller's name for it.
        // requestFor's trailing slash makes this exactly one "/".
        QCOMPARE(readFrom, m_data.path() + "/" + deviceName);
        QCOMPARE(readBytes, fetched);
    }
    if (reader == 1)
        QCOMPARE(TestSupport::readFile(chosen), "converted " + fetched.left(10));
    else if (reader == -1)
        QCOMPARE(TestSupport::readFile(m_out.filePath(saved)), fetched);
    // Unless the converter wrote it, the chosen file must still hold its old text, including when
    // the reader refused.
    if (reader != 1)
        QCOMPARE(TestSupport::readFile(chosen), QByteArray("an older report"));
    // Checked only for rows where the reader did not refuse.
    if (reader != 0)
        QCOMPARE(filesIn(m_data.path()), QStringList {});
}

void TestFileTransfer::existingFileGetsCounter()
{
    FtpFixture server;
    QVERIFY(server.start({ "--changes", "1" }));
    // log.txt and log_01.txt already exist, so freeName must choose log_02.txt. Both older files
    // must keep their contents.
    QVERIFY(writeFile(m_out.filePath("log.txt"), "older"));
    QVERIFY(writeFile(m_out.filePath("log_01.txt"), "older still"));
    CScriptedUserInterface ui;
    CFastClock clock(20);
    CFileTransfer transfer(requestFor(TransactionLog, true, server, m_data.path()), &clock);
    const CFileTransfer::Result r = transfer.run(m_out.filePath("log.txt"));
    QVERIFY(r.ok());
    const QString used = m_out.filePath("log_02.txt");
    QCOMPARE(r.savedPath, used);
    // The warning names both the chosen path and the one used, and comes before the completion
    // message.
    QCOMPARE(ui.texts(),
        (QStringList { QStringLiteral("Save Warning:\nFile \"%1\" already exists!\nSaved file as \"%2\" instead.")
                           .arg(m_out.filePath("log.txt"), used),
            "File transfer complete." }));
    QCOMPARE(TestSupport::readFile(m_out.filePath("log.txt")), QByteArray("older"));
    QCOMPARE(TestSupport::readFile(m_out.filePath("log_01.txt")), QByteArray("older still"));
    QCOMPARE(TestSupport::readFile(used), TestSupport::readFile(server.pathOf("transaction_log.txt")));
}

void TestFileTransfer::uploadArrivesUnderTmpAndIsRenamed()
{
    FtpFixture server;
    QVERIFY(server.start());
    QByteArray bytes;
    // char(i * 7) runs through all 256 byte values within the first 256 bytes, because 7 and 256
    // share no factor. Any byte changed in transit would therefore show in the comparison.
    for (int i = 0; i < 5000; ++i)
        bytes += char(i * 7);
    const QString local = m_out.filePath("cards.tk4ddb");
    QVERIFY(writeFile(local, bytes));
    CScriptedUserInterface ui;
    CFastClock clock(20);
    CFileTransfer transfer(requestFor(AnyFile, false, server, m_data.path()), &clock);
    // A dialog hands in its own bar and status line.
    struct : CProgress {
        QStringList texts;
        QList<int> positions;
        void setText(const QString& text) override { texts << text; }
        void setRange(int, int, int) override { }
        void setPos(int pos) override { positions << pos; }
        int pos() const override { return positions.isEmpty() ? 0 : positions.last(); }
        bool pump() override { return true; }
        bool cancelled() const override { return false; }
    } dialog;
    // Once a progress is set, the texts go to it instead of the interface: ui.progressTexts()
    // stays empty below.
    transfer.setProgress(&dialog);
    const CFileTransfer::Result r = transfer.run(local);
    QVERIFY2(r.ok(), qPrintable(ui.texts().join('|')));
    QCOMPARE(ui.texts(), QStringList { "File transfer complete." });
    QCOMPARE(dialog.texts.first(), QString("Uploading..."));
    QCOMPARE(dialog.texts.last(), QString("Finished Uploading / Ready"));
    QCOMPARE(ui.progressTexts(), QStringList {});
    QCOMPARE(dialog.positions.last(), 100);
    // Positions may repeat but never go back, and they end at 100.
    QVERIFY(std::is_sorted(dialog.positions.begin(), dialog.positions.end()));
    // The server keeps the upload under a name chosen by its type ("newddb.tk4ddb"), not under the
    // local name "cards.tk4ddb".
    QCOMPARE(filesIn(server.root()), QStringList { "newddb.tk4ddb" });
    QCOMPARE(TestSupport::readFile(server.pathOf("newddb.tk4ddb")), bytes);
    const QStringList lines = server.lines();
    // STOR goes to a ".tmp" name, and RNFR of that name must come after it. So the final name only
    // appears once the whole file has arrived.
    const qsizetype stored = lines.indexOf("cmd STOR newddb.tk4ddb.tmp");
    QVERIFY(stored >= 0);
    QVERIFY(lines.indexOf("cmd RNFR newddb.tk4ddb.tmp", stored) > stored);
    QVERIFY(lines.contains("cmd RNTO newddb.tk4ddb"));
    QCOMPARE(filesIn(m_data.path()), QStringList {});
}

void TestFileTransfer::firmwareClearsFinalizesAndAsks_data()
{
    QTest::addColumn<int>("answer");
    // The bytes the scripted controller returns after the transfer writes to it. An empty value
    // means no protocol is attached at all.
    QTest::addColumn<QByteArray>("controller"); // its answer to UF; empty: no link
    QTest::addColumn<QString>("last");
    QTest::newRow("later")
        << int(IDNO) << QByteArray("*01OK\r\n")
        << "To update later, perform one of the following:\n(1) Send the \"UF\" command to the Tarnvik IV, "
           "or\n(2) From the user interface go to 'Update Firmware' in the Diagnostics menu";
    // Saying yes without a link is answered with the internal error message instead of a command.
    QTest::newRow("now, no document") << int(IDYES) << QByteArray() << "Brivane internal error, please try again.";
    QTest::newRow("now, refused") << int(IDYES) << QByteArray("*01NO05\r\n")
                                  << "Unable to update the Tarnvik IV at this time. [err: NO05]";
    QTest::newRow("now, accepted")
        << int(IDYES) << QByteArray("*01UF\r\n")
        << "The Tarnvik IV has started updating.\nFor status updates open a web browser to the "
           "unit's IP address.";
}

void TestFileTransfer::firmwareClearsFinalizesAndAsks()
{
    QFETCH(int, answer);
    QFETCH(QByteArray, controller);
    QFETCH(QString, last);
    FtpFixture server;
    // The fixture waits 0.4 s before emptying the folder, so a transfer that did not wait for the
    // clearing would store before the "cleared" line.
    QVERIFY(server.start({ "--clear-delay", "0.4" }));
    // Existing files on the server that the clearing must remove. Only update.img may remain
    // afterwards.
    QVERIFY(writeFile(server.pathOf("old_report.txt"), "old"));
    QVERIFY(writeFile(server.pathOf("update.img"), "previous image"));
    // 70000 bytes of one value. Its content only needs to arrive intact.
    const QByteArray image(70000, '\x5a');
    const QString local = m_out.filePath("tk4.img");
    QVERIFY(writeFile(local, image));

    std::unique_ptr<TerminalProtocol> link;
    ScriptedStream* wire = nullptr;
    CTransferRequest request = requestFor(Firmware, false, server, m_data.path());
    if (!controller.isEmpty()) {
        // The raw pointer is taken before the stream moves into the protocol, so the bytes written
        // can still be read afterwards. link is declared before transfer, so it outlives it.
        auto stream = std::make_unique<ScriptedStream>(true);
        wire = stream.get();
        wire->feedAfterWrite(controller);
        link = std::make_unique<TerminalProtocol>(std::move(stream));
        request.protocol = link.get();
    }
    CScriptedUserInterface ui;
    // Two queued answers: IDOK for the completion message, then the row's answer to the Yes/No
    // question. The third message gets no queued answer.
    ui.queueAnswer(IDOK);
    ui.queueAnswer(answer);
    // A divisor of 200 lets the forty seconds of finalizing cost about 200 ms of real time.
    CFastClock clock(200);
    qint64 uploadedAt = -1;
    // Records the clock when "Finalizing Upload..." is first seen among the progress texts,
    // checking once after each pause.
    clock.onPause = [&](int) {
        if (uploadedAt < 0 && ui.progressTexts().contains("Finalizing Upload..."))
            uploadedAt = clock.nowMs();
    };
    CFileTransfer transfer(request, &clock);
    const CFileTransfer::Result r = transfer.run(local);
    QVERIFY2(r.ok(), qPrintable(ui.texts().join('|')));

    // The folder was emptied before the image went, and the image was renamed.
    const QStringList lines = server.lines();
    const qsizetype cleared = lines.indexOf("cleared");
    QVERIFY(lines.contains("command clear directory"));
    // The clearing must finish before the image is stored. indexOf returns -1 if "cleared" is
    // missing, which the first half of the condition catches.
    QVERIFY(cleared >= 0 && cleared < lines.indexOf("cmd STOR update.img.tmp"));
    QCOMPARE(filesIn(server.root()), QStringList { "update.img" });
    QCOMPARE(TestSupport::readFile(server.pathOf("update.img")), image);
    // Forty seconds of finalizing before the question.
    QVERIFY(uploadedAt >= 0);
    // The recording happens after the pause in which the text appeared, so it can be a little
    // late. 100 ms of slack is allowed under the 40000 ms of finalizing.
    QVERIFY2(clock.nowMs() - uploadedAt >= 40000 - 100, qPrintable(QString::number(clock.nowMs() - uploadedAt)));
    QCOMPARE(ui.texts().size(), 3);
    QCOMPARE(ui.texts().at(0), QString("File transfer complete."));
    QCOMPARE(ui.texts().at(1),
        QString("Update the Tarnvik IV now?\nRequired: The 'Comm Link Programming' parameter must be "
                "set to 'Level 5 Access'"));
    // The question is the second message shown, and it must offer Yes and No.
    QCOMPARE(ui.shown().at(1).buttons, MsgButtons::YesNo);
    QCOMPARE(ui.texts().at(2), last);
    // The firmware command goes to the controller only when the user answered yes. After "later",
    // nothing at all is written.
    if (wire)
        QCOMPARE(wire->written(), answer == IDYES ? QByteArray("*01UF\r\n") : QByteArray());
}

void TestFileTransfer::translationRefusedByController()
{
    FtpFixture server;
    QVERIFY(server.start());
    const QString local = m_out.filePath("texts.tk4lang");
    QVERIFY(writeFile(local, "translation"));
    auto stream = std::make_unique<ScriptedStream>(true);
    ScriptedStream* wire = stream.get();
    wire->feedAfterWrite("*07NO24\r\n");
    TerminalProtocol link(std::move(stream));
    CTransferRequest request = requestFor(AnyFile, false, server, m_data.path());
    request.protocol = &link;
    // The base address shows as "07" in the command written and in the controller's refusal.
    request.baseAddress = 7;
    CScriptedUserInterface ui;
    CFastClock clock(20);
    CFileTransfer transfer(request, &clock);
    const CFileTransfer::Result r = transfer.run(local);
    QCOMPARE(int(r.outcome), int(CFileTransfer::Outcome::NothingDone));
    // The DC1 command is written before any upload. The controller's NO24 refusal then stops the
    // run before anything reaches the server.
    QCOMPARE(wire->written(), QByteArray("*07DC1\r\n"));
    // The refusal code from the reply is copied into the message in brackets.
    QCOMPARE(ui.texts(), QStringList { "Unable to upload file to the Tarnvik IV at this time. [err: NO24]" });
    QCOMPARE(filesIn(server.root()), QStringList {});
    QCOMPARE(filesIn(m_data.path()), QStringList {});
}

void TestFileTransfer::oneStepPut_data()
{
    // "none" attaches no link, "terminal" uses terminal framing, and "mini" uses the mini
    // protocol. An empty text means the send succeeds.
    QTest::addColumn<QString>("protocol"); // none, terminal, mini
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("sent") << "mini"
                          << "texts.tk4lang"
                          << "";
    QTest::newRow("no link") << "none"
                             << "texts.tk4lang"
                             << "Requires connection with Tarnvik IV.net";
    QTest::newRow("terminal framing") << "terminal"
                                      << "texts.tk4lang"
                                      << "Minicomputer Mode Required for this function";
    QTest::newRow("never saved") << "mini"
                                 << ""
                                 << "Please Save the File before Downloading to Tarnvik";
}

void TestFileTransfer::oneStepPut()
{
    QFETCH(QString, protocol);
    QFETCH(QString, name);
    QFETCH(QString, text);
    FtpFixture server;
    QVERIFY(server.start());
    // An empty name stands for a document never saved: a bare "Untitled" path with no file on
    // disk.
    const QString path = name.isEmpty() ? QStringLiteral("Untitled.tk4lang") : m_out.filePath(name);
    if (!name.isEmpty())
        QVERIFY(writeFile(path, "the translation"));
    std::unique_ptr<TarnProtocol> link;
    if (protocol == "mini")
        link = std::make_unique<MiniProtocol>(std::make_unique<ScriptedStream>(true));
    else if (protocol == "terminal")
        link = std::make_unique<TerminalProtocol>(std::make_unique<ScriptedStream>(true));
    // A filled target with the link (null for "none"), the loopback host and the fixture's port.
    FTProtocol::Target target { true, link.get(), QStringLiteral("127.0.0.1"), server.port() };
    CScriptedUserInterface ui;
    // sendDocument returns true exactly when no message is expected.
    QCOMPARE(FTProtocol::sendDocument(path, target), text.isEmpty());
    QCOMPARE(ui.texts(), text.isEmpty() ? QStringList {} : QStringList { text });
    if (text.isEmpty()) {
        // Under the file's own name, logged in with the one-step account; the copy is gone.
        QCOMPARE(filesIn(server.root()), QStringList { name });
        QCOMPARE(TestSupport::readFile(server.pathOf(name)), QByteArray("the translation"));
        // The one-step send logs in as "root", the one-step default account that
        // accountsAreSettings checks.
        QVERIFY(server.lines().contains("cmd USER root"));
        // Only the original remains in m_out: the "_Config" copy made for the send has been
        // removed.
        QCOMPARE(filesIn(m_out.path()), QStringList { name });
    } else {
        QCOMPARE(filesIn(server.root()), QStringList {});
    }
    // Without a configuration document nothing is tried and nothing is said.
    ui.clear();
    // A default-constructed target makes sendDocument return false without showing anything.
    QVERIFY(!FTProtocol::sendDocument(path, FTProtocol::Target {}));
    QCOMPARE(ui.texts(), QStringList {});
}

// ------------------------------------------------------------ bad input

void TestFileTransfer::refusedBeforeConnecting_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("fetch");
    // A leading '!' means the path is only named, never created. "!" alone gives an empty path,
    // and "!." names m_out itself.
    QTest::addColumn<QString>("file"); // under the output folder; created unless it starts with '!'
    QTest::addColumn<QString>("text");
    // The plain 2 is a kind for which no request exists, so it is refused as an invalid transfer.
    QTest::newRow("fetch of a kind without a request") << 2 << true << "!x.txt"
                                                       << "Invalid file transfer attempted...";
    QTest::newRow("fetch of the firmware kind") << int(Firmware) << true << "!x.img"
                                                << "Invalid file transfer attempted...";
    QTest::newRow("fetch into a missing folder") << int(EventLog) << true << "!missing/x.txt"
                                                 << "Please enter a valid file path.";
    QTest::newRow("fetch without a path") << int(EventLog) << true << "!"
                                          << "Please enter a valid file path.";
    QTest::newRow("fetch onto a folder") << int(EventLog) << true << "!."
                                         << "Please enter a valid file path.";
    QTest::newRow("send of a missing file") << int(AnyFile) << false << "!gone.tk4ddb"
                                            << "Invalid File Path";
    QTest::newRow("send of an unknown type") << int(AnyFile) << false << "notes.txt"
                                             << "\"%1\" is not a kind of file the Tarnvik takes.";
}

void TestFileTransfer::refusedBeforeConnecting()
{
    QFETCH(int, kind);
    QFETCH(bool, fetch);
    QFETCH(QString, file);
    QFETCH(QString, text);
    FtpFixture server;
    QVERIFY(server.start());
    QString path;
    if (file.startsWith('!'))
        path = file.size() > 1 ? m_out.filePath(file.mid(1)) : QString();
    else
        QVERIFY(writeFile(path = m_out.filePath(file), "x"));
    CScriptedUserInterface ui;
    CFastClock clock(20);
    CFileTransfer transfer(requestFor(kind, fetch, server, m_data.path()), &clock);
    const CFileTransfer::Result r = transfer.run(path);
    QCOMPARE(int(r.outcome), int(CFileTransfer::Outcome::NothingDone));
    // "%1" in the expected text is replaced by the path given to run().
    QCOMPARE(ui.texts(), QStringList { text.contains("%1") ? text.arg(path) : text });
    // No USER command was sent, so every refusal happened before logging in.
    QVERIFY(server.lines().filter(QRegularExpression("^cmd USER")).isEmpty());
}

void TestFileTransfer::unexpectedListing()
{
    FtpFixture server;
    QVERIFY(server.start({ "--odd-listing", "--changes", "1" }));
    CScriptedUserInterface ui;
    CFastClock clock(20);
    CFileTransfer transfer(requestFor(DriverDb, true, server, m_data.path()), &clock);
    const QString out = m_out.filePath("cards.tk4ddb");
    const CFileTransfer::Result r = transfer.run(out);
    QCOMPARE(int(r.outcome), int(CFileTransfer::Outcome::Failed));
    QCOMPARE(ui.texts().size(), 1);
    QVERIFY2(ui.texts().first().startsWith("The Tarnvik's file list is not in the expected format:\n"),
        qPrintable(ui.texts().first()));
    // The message includes the listing line it could not read, which names driver.txt.
    QVERIFY(ui.texts().first().contains("driver.txt"));
    QVERIFY(!QFileInfo::exists(out));
}

void TestFileTransfer::fileGrowsWhileDownloading()
{
    // Listed at 4000 bytes, 3000 more by the time it is read: all of it is kept.
    FtpFixture server;
    // Listed at 4000 bytes, with 3000 more added before the read. All 7000 must be kept rather
    // than cut at the listed size.
    QVERIFY(server.start({ "--changes", "1", "--size", "4000", "--grow", "3000" }));
    CScriptedUserInterface ui;
    CFastClock clock(20);
    CFileTransfer transfer(requestFor(AuditLog, true, server, m_data.path()), &clock);
    const QString out = m_out.filePath("audit.txt");
    QVERIFY(transfer.run(out).ok());
    QCOMPARE(ui.texts(), QStringList { "File transfer complete." });
    QCOMPARE(TestSupport::readFile(out).size(), 7000);
    QCOMPARE(TestSupport::readFile(out), TestSupport::readFile(server.pathOf("audit_log.txt")));
}

void TestFileTransfer::unwritableDataFolder()
{
    FtpFixture server;
    QVERIFY(server.start({ "--changes", "1" }));
    // A file where the data folder should be: the download cannot be created.
    const QString notAFolder = m_out.filePath("data");
    QVERIFY(writeFile(notAFolder, "a file"));
    CScriptedUserInterface ui;
    CFastClock clock(20);
    // A plain file stands where the data folder should be, so "data/event_log.txt.tmp" cannot be
    // created. The message must name that exact path.
    CFileTransfer transfer(requestFor(EventLog, true, server, notAFolder), &clock);
    const QString out = m_out.filePath("events.txt");
    const CFileTransfer::Result r = transfer.run(out);
    QCOMPARE(int(r.outcome), int(CFileTransfer::Outcome::Failed));
    QCOMPARE(ui.texts().size(), 1);
    QVERIFY2(
        ui.texts().first().startsWith(QStringLiteral("Unable to write \"%1/event_log.txt.tmp\":\n").arg(notAFolder)),
        qPrintable(ui.texts().first()));
    QVERIFY(!QFileInfo::exists(out));
}

void TestFileTransfer::fullDiskKeepsNothing()
{
    FtpFixture server;
    QVERIFY(server.start({ "--changes", "1", "--size", "600000" }));
    CScriptedUserInterface ui;
    CFastClock clock(20);
    CFileTransfer transfer(requestFor(TransactionLog, true, server, m_data.path()), &clock);
    const QString out = m_out.filePath("trans.txt");
    // A file size limit plays the full disk: writes past 200 kB fail.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
    rlimit small = old;
    // Only the soft limit is lowered, to 200000 bytes, which is below the 600000-byte download.
    // The hard limit stays, so the old value can be restored.
    small.rlim_cur = 200000;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const CFileTransfer::Result r = transfer.run(out);
    // Restored right after run() and before any check, because a failing QCOMPARE returns early
    // and would otherwise leave the limit on for every later case.
    setrlimit(RLIMIT_FSIZE, &old);
    QCOMPARE(int(r.outcome), int(CFileTransfer::Outcome::Failed));
    QCOMPARE(ui.texts().size(), 1);
    QVERIFY2(ui.texts().first().startsWith(
                 QStringLiteral("Unable to write \"%1/transaction_log.txt.tmp\":\n").arg(m_data.path())),
        qPrintable(ui.texts().first()));
    QVERIFY(!QFileInfo::exists(out));
    // The partial temporary must have been removed once the write failed.
    QCOMPARE(filesIn(m_data.path()), QStringList {});
}

void TestFileTransfer::refusedLoginKeepsPasswordOut()
{
    FtpFixture server;
    // The server expects a different password, so the login with kPassword is refused.
    QVERIFY(server.start({ "--password", "an0ther" }));
    CScriptedUserInterface ui;
    CFastClock clock(20);
    CFileTransfer transfer(requestFor(EventLog, true, server, m_data.path()), &clock);
    const CFileTransfer::Result r = transfer.run(m_out.filePath("events.txt"));
    QCOMPARE(int(r.outcome), int(CFileTransfer::Outcome::ConnectionFailed));
    // A refused login is a connection failure, not a failed FU command, so no error code comes
    // back.
    QCOMPARE(r.fuError, 0);
    QCOMPARE(r.message, QString("File transfer connection failed, please check your settings and try again."));
    // Every text shown and the returned message are joined and searched for kPassword.
    QVERIFY(!(ui.texts() + ui.progressTexts() + ui.statusTexts() + QStringList { r.message })
                 .join('\n')
                 .contains(kPassword));

    // Nothing answers at all: the probe fails the same way.
    FtpFixture closed;
    QVERIFY(closed.start());
    CTransferRequest nowhere = requestFor(EventLog, true, closed, m_data.path());
    // The second fixture only supplies the request. Its port is replaced by 1, where nothing is
    // expected to listen on loopback.
    nowhere.port = 1;
    CFileTransfer none(nowhere, &clock);
    // The same clock is reused. Only the error code is checked: no answer also gives 0.
    QCOMPARE(none.run(m_out.filePath("events.txt")).fuError, 0);
}

void TestFileTransfer::cliFetchAndRefusal()
{
    FtpFixture server;
    // "--interval 0.05" is passed because the CLI runs on real time, not a CFastClock.
    QVERIFY(server.start({ "--changes", "1", "--interval", "0.05" }));
    QTemporaryDir home;
    // Runs the CLI with HOME and the XDG folders pointed at a temporary home, so its settings come
    // only from there. The data-folder variable is set to an empty value. Returns -1 after 60 s,
    // and otherwise the exit code, with stderr followed by stdout in err.
    auto cli = [&](const QStringList& args, QByteArray& err) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.path());
        env.insert("XDG_DATA_HOME", home.path());
        env.insert("BRIVANE_DATA_DIR", QString());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home.path());
        p.start(TestSupport::binPath("brivane-cli"), args);
        if (!p.waitForFinished(60000))
            return -1;
        err = p.readAllStandardError() + p.readAllStandardOutput();
        return p.exitCode();
    };
    const QString out = m_out.filePath("audit.txt");
    const QStringList args { "fetch", "--ip", "127.0.0.1", "--ftp-port", QString::number(server.port()), "audit-log",
        "-o", out };
    QByteArray err;
    QCOMPARE(cli(args, err), 0);
    QCOMPARE(TestSupport::readFile(out), TestSupport::readFile(server.pathOf("audit_log.txt")));
    QVERIFY(err.contains("File transfer complete."));

    // The account is a setting: a wrong password is refused, and it is never printed.
    QVERIFY(writeFile(home.filePath("Veltrane/Brivane.conf"), "[General]\nFtpPassword=Secr3tWrong\n"));
    QCOMPARE(cli(args, err), 1);
    QVERIFY2(
        err.contains("File transfer connection failed, please check your settings and try again."), err.constData());
    QVERIFY(!err.contains("Secr3tWrong"));
    QVERIFY(!err.contains(kPassword.toLatin1()));

    // An unknown kind is a usage error with exit code 2, before any connection.
    QCOMPARE(cli({ "fetch", "--ip", "127.0.0.1", "no-such-kind", "-o", out }, err), 2);

    // An upload is typed by its extension, as the dialog does.
    QVERIFY(writeFile(home.filePath("Veltrane/Brivane.conf"), ""));
    const QString cards = m_out.filePath("cards.tk4ddb");
    QVERIFY(writeFile(cards, "driver cards"));
    QCOMPARE(cli({ "upload", "--ip", "127.0.0.1", "--ftp-port", QString::number(server.port()), cards }, err), 0);
    QCOMPARE(TestSupport::readFile(server.pathOf("newddb.tk4ddb")), QByteArray("driver cards"));
    // "audit.txt" is the file just fetched. Its ".txt" extension is not an uploadable type, so the
    // upload exits with 1.
    QCOMPARE(cli({ "upload", "--ip", "127.0.0.1", "--ftp-port", QString::number(server.port()), out }, err), 1);
    QVERIFY2(err.contains("is not a kind of file the Tarnvik takes"), err.constData());
}

// Creates a QCoreApplication without a GUI and runs every slot of TestFileTransfer in declaration
// order.
QTEST_GUILESS_MAIN(TestFileTransfer)
#include "tst_filetransfer.moc"
