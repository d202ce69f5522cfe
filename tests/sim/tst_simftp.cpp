// The simulator's FTP server, driven by the program's own file transfer: a fetch,
// a firmware image with its update, and the faults the server can show.
#include "core/filetransfer/CFileTransfer.h"
#include "core/filetransfer/CFtpSession.h"
#include "core/filetransfer/TransferKinds.h"
#include "core/link/TerminalProtocol.h"

#include "../filetransfer/FtpFixture.h"
#include "CScriptedUserInterface.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace TransferKinds;

namespace {

// brivane-sim with both servers on free ports and every FTP command traced.
class SimWithFtp {
public:
    // Both servers are asked for port 0, with tracing on and the caller's options after these
    // defaults. Output is read until the ready line appears or 20 seconds pass, and both ports are
    // parsed from it. A missing line leaves an empty capture, which toInt turns into 0. Start
    // therefore fails if the process is not up within 10 seconds or if either port is missing.
    bool start(const QStringList& options)
    {
        m_process.setProgram(TestSupport::binPath(QStringLiteral("brivane-sim")));
        m_process.setArguments(
            QStringList { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--ftp-port"),
                QStringLiteral("0"), QStringLiteral("--ftp-work-ms"), QStringLiteral("250"), QStringLiteral("--trace") }
            + options);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        QDeadlineTimer deadline(20000);
        while (!m_out.contains("brivane-sim: ready") && !deadline.hasExpired()) {
            // The wait is at least 1 ms and never -1, which QProcess treats as no timeout; a wait
            // that ends without data breaks the loop, so a silent process cannot hold it past the
            // deadline.
            if (!m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                break;
            m_out += m_process.readAllStandardOutput();
        }
        const QString out = QString::fromLatin1(m_out);
        m_hostPort
            = QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)")).match(out).captured(1).toInt();
        m_ftpPort = QRegularExpression(QStringLiteral("FTP on 127\\.0\\.0\\.1:(\\d+)")).match(out).captured(1).toInt();
        return m_hostPort > 0 && m_ftpPort > 0;
    }
    // The process is terminated first and killed only if it outlives 5 seconds; the last wait lets
    // it exit before the QProcess is destroyed.
    ~SimWithFtp()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    int hostPort() const { return m_hostPort; }
    int ftpPort() const { return m_ftpPort; }
    // The trace so far.
    QString trace()
    {
        m_process.waitForReadyRead(100);
        m_out += m_process.readAllStandardOutput();
        return QString::fromLatin1(m_out);
    }

private:
    QProcess m_process;
    QByteArray m_out;
    int m_hostPort = 0;
    int m_ftpPort = 0;
};

// A separator is appended because QTemporaryDir::path has none; unlike the report tests, no
// compile or convert step is set.
CTransferRequest requestFor(int kind, bool fetch, int port, const QString& dataFolder)
{
    CTransferRequest r;
    r.kind = kind;
    r.fetch = fetch;
    r.host = QStringLiteral("127.0.0.1");
    r.port = port;
    r.user = QStringLiteral("ftpuser");
    r.password = QStringLiteral("4837Tolvin");
    r.dataFolder = dataFolder + QLatin1Char('/');
    return r;
}

} // namespace

class TestSimFtp : public QObject {
    Q_OBJECT

private slots:
    // The temporary folder and the scripted interface are shared by all tests; texts and queued
    // answers are cleared before each test, and cleanup uninstalls the interface afterwards.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_ui.clear();
        CUserInterface::install(&m_ui);
    }
    void cleanup() { CUserInterface::install(nullptr); }

    void fetch_data();
    void fetch();
    void fetchFindsNothing_data();
    void fetchFindsNothing();
    void firmwareAndUpdate();
    void loginAndNames();

private:
    QTemporaryDir m_dir;
    CScriptedUserInterface m_ui;
};

// retrievals is how many times the trace should show the produced file being retrieved: 1, unless
// the server drops the connection.
void TestSimFtp::fetch_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("firstLine");
    QTest::addColumn<int>("retrievals");

    QTest::newRow("transaction log") << QStringList() << int(TransactionLog) << QByteArray("Transaction Log") << 1;
    QTest::newRow("event log") << QStringList() << int(EventLog) << QByteArray("Event Log") << 1;
    QTest::newRow("audit log") << QStringList() << int(AuditLog) << QByteArray("Audit Trail Log") << 1;
    // The first download breaks off halfway with the control connection; the
    // transfer reconnects and fetches it again.
    QTest::newRow("dropped once") << QStringList { QStringLiteral("--ftp-drops"), QStringLiteral("1"),
        QStringLiteral("--ftp-log-bytes"), QStringLiteral("3000000") }
                                  << int(TransactionLog) << QByteArray("Transaction Log") << 2;
}

void TestSimFtp::fetch()
{
    QFETCH(QStringList, options);
    QFETCH(int, kind);
    QFETCH(QByteArray, firstLine);
    QFETCH(int, retrievals);

    SimWithFtp sim;
    QVERIFY(sim.start(options));
    // The file is named after the data tag with blanks turned into underscores, e.g.
    // fetched_dropped_once.txt.
    const QString target = m_dir.filePath(
        QStringLiteral("fetched_%1.txt").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    CFileTransfer transfer(requestFor(kind, true, sim.ftpPort(), m_dir.path()));
    const CFileTransfer::Result r = transfer.run(target);
    QVERIFY2(r.ok(), qPrintable(m_ui.texts().join(QLatin1Char('|'))));
    QVERIFY(m_ui.texts().contains(QStringLiteral("File transfer complete.")));
    // The engine saw the work file change and settle before it took the file.
    QVERIFY(m_ui.progressTexts().contains(QStringLiteral("Requesting Data...")));

    QFile saved(r.savedPath);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // The first line, up to the first CRLF, must be the log's heading, and the file must end with
    // a CRLF.
    QCOMPARE(bytes.left(bytes.indexOf("\r\n")), firstLine);
    QVERIFY(bytes.endsWith("\r\n"));

    const QString produced = fetchInfo(kind).produced;
    const QString trace = sim.trace();
    // "ftp RETR " followed directly by the name does not match the retrieval of the dot-prefixed
    // name, which the next check also requires, so the count takes in only the plain name.
    QCOMPARE(trace.count(QStringLiteral("ftp RETR ") + produced), retrievals);
    QVERIFY(trace.contains(QStringLiteral("ftp RETR .") + produced));
    // Every command is traced, yet the password must never appear in the output.
    QVERIFY(!trace.contains(QStringLiteral("4837Tolvin")));
    if (retrievals > 1) {
        QVERIFY(trace.contains(QStringLiteral("ftp dropped after")));
        // After the drop, the saved file is still close to the 3000000 bytes asked for with
        // --ftp-log-bytes, so the second retrieval delivered the whole log rather than the part
        // before the break.
        QVERIFY(bytes.size() > 2900000);
    }
}

void TestSimFtp::fetchFindsNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("no work file") << QStringLiteral("--ftp-never-work");
    // A produced file of one byte is not taken; the wait runs out.
    QTest::newRow("one byte") << QStringLiteral("--ftp-one-byte");
}

void TestSimFtp::fetchFindsNothing()
{
    QFETCH(QString, fault);
    SimWithFtp sim;
    QVERIFY(sim.start({ fault }));
    // The transfer waits on this clock instead of the system clock used in the fetch test.
    CFastClock clock(4);
    const QString target = m_dir.filePath(QStringLiteral("nothing.txt"));
    CFileTransfer transfer(requestFor(Equation, true, sim.ftpPort(), m_dir.path()), &clock);
    const CFileTransfer::Result r = transfer.run(target);
    QCOMPARE(r.outcome, CFileTransfer::Outcome::NothingDone);
    QVERIFY(m_ui.texts().contains(QStringLiteral("No information to pull from the Tarnvik.")));
    QVERIFY(!QFileInfo::exists(target));
    const QString trace = sim.trace();
    // In both faults the request reaches the server but the produced file is never retrieved;
    // "produced" appears in the trace only with --ftp-one-byte, so under --ftp-never-work nothing
    // is produced at all.
    QVERIFY(trace.contains(QStringLiteral("ftp: request get equation")));
    QVERIFY(!trace.contains(QStringLiteral("ftp RETR equation_set.txt")));
    QCOMPARE(
        trace.contains(QStringLiteral("ftp: produced equation_set.txt")), fault == QLatin1String("--ftp-one-byte"));
}

// Sends a 50000-byte image, with a terminal link to the simulator's other port, and answers the
// two questions in the order they are asked. The trace must show the folder cleared before the
// image is stored under a .tmp name, then renamed, then passed to the update with all 50000 bytes.
void TestSimFtp::firmwareAndUpdate()
{
    SimWithFtp sim;
    QVERIFY(sim.start({}));
    // Something in the folder, so that it must be cleared first.
    {
        // A separate session leaves a file behind, so that the transfer finds the folder not
        // empty.
        CFtpSession ftp;
        QVERIFY(ftp.open(
            { QStringLiteral("127.0.0.1"), sim.ftpPort(), QStringLiteral("ftpuser"), QStringLiteral("4837Tolvin") }));
        QVERIFY(ftp.uploadBytes(QStringLiteral("old.txt"), "left over"));
    }
    const QString image = m_dir.filePath(QStringLiteral("tarnvik.img"));
    QByteArray bytes;
    for (int i = 0; i < 50000; ++i)
        bytes += char(i * 7);
    QVERIFY(TestSupport::writeFile(image, bytes));

    TerminalProtocol link(QStringLiteral("127.0.0.1"), sim.hostPort(), 1);
    CTransferRequest request = requestFor(Firmware, false, sim.ftpPort(), m_dir.path());
    request.protocol = &link;
    CFastClock clock(50);
    m_ui.queueAnswer(IDOK); // "File transfer complete."
    m_ui.queueAnswer(IDYES); // update now
    CFileTransfer transfer(request, &clock);
    QVERIFY2(transfer.run(image).ok(), qPrintable(m_ui.texts().join(QLatin1Char('|'))));
    QCOMPARE(m_ui.texts().last(),
        QStringLiteral(
            "The Tarnvik IV has started updating.\nFor status updates open a web browser to the unit's IP address."));

    const QString trace = sim.trace();
    const qsizetype cleared = trace.indexOf(QStringLiteral("ftp: cleared"));
    const qsizetype stored = trace.indexOf(QStringLiteral("ftp STOR update.img.tmp"));
    // Both lines must be found, and the clearing must come first; a missing line gives -1, which
    // fails either comparison.
    QVERIFY(cleared > 0 && stored > cleared);
    QVERIFY(trace.contains(QStringLiteral("ftp: renamed update.img.tmp to update.img")));
    QVERIFY(trace.contains(QStringLiteral("ftp: firmware update started with 50000 bytes")));
}

void TestSimFtp::loginAndNames()
{
    SimWithFtp sim;
    QVERIFY(sim.start({}));
    CFtpSession ftp;
    // A wrong password is refused and named nowhere.
    QVERIFY(
        !ftp.open({ QStringLiteral("127.0.0.1"), sim.ftpPort(), QStringLiteral("ftpuser"), QStringLiteral("wrong") }));
    QVERIFY(ftp.loginRefused());
    QVERIFY(!sim.trace().contains(QStringLiteral("wrong")));
    // The one-step account has no password.
    QVERIFY(ftp.open({ QStringLiteral("127.0.0.1"), sim.ftpPort(), QStringLiteral("root"), QString() }));
    QVERIFY(ftp.uploadBytes(QStringLiteral("a.tmp"), "12345"));
    QVERIFY(ftp.rename(QStringLiteral("a.tmp"), QStringLiteral("a")));
    // No way out of the folder.
    QVERIFY(!ftp.uploadBytes(QStringLiteral("../escape"), "x"));
    QByteArray listing;
    QVERIFY(ftp.list("LIST -al", listing));
    // The size field lies 26 characters before the name, 12 wide.
    const QByteArray line = listing.trimmed();
    QVERIFY(line.endsWith(" a"));
    // The listing ends with the entry for a, which holds the 5 bytes uploaded above. Its last
    // character is at size - 1, and the 12 characters starting 26 before it must be eleven blanks
    // and then 5, the size right-aligned.
    QCOMPARE(line.mid(line.size() - 1 - 26, 12), QByteArray("           5"));
}

QTEST_GUILESS_MAIN(TestSimFtp)
#include "tst_simftp.moc"
