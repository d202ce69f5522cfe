/*
 * Runs the command-line tool's driver database commands the way a script would, and checks their
 * exit codes, standard output and standard error exactly. All tests share one temporary folder,
 * which is also the runner's working path, and each writes its own files there. Refused commands
 * are also checked to leave an existing file byte for byte unchanged. The last test starts the
 * simulator through Sim and fetches its database. It checks each card's stored number against a
 * recomputation, then uploads a changed copy and reads it back from the simulator's FTP folder to
 * compare bytes.
 */
#include "core/driverdb/CDriverDatabase.h"
#include "core/filetransfer/CFtpSession.h"

#include "CliRunner.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// brivane-sim with its FTP folder on free ports and quick work files.
class Sim {
public:
    bool start(const QStringList& options = {})
    {
        m_process.setProgram(TestSupport::binPath(QStringLiteral("brivane-sim")));
        // Port 0 for both services lets the simulator pick free ports, which it then prints for
        // the parse below.
        m_process.setArguments(
            QStringList { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--ftp-port"),
                QStringLiteral("0"), QStringLiteral("--ftp-work-ms"), QStringLiteral("100") }
            + options);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        QByteArray out;
        // Output arrives in pieces, so reading goes on until the ready line appears or 20 s pass;
        // a failed wait ends the loop early and the port parse decides the result.
        QDeadlineTimer deadline(20000);
        while (!out.contains("brivane-sim: ready") && !deadline.hasExpired()) {
            // qMax keeps the wait at least 1 ms once the deadline's remaining time has dropped to
            // 0.
            if (!m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                break;
            out += m_process.readAllStandardOutput();
        }
        const QString text = QString::fromLatin1(out);
        // A missing line leaves captured(1) empty and toInt turns that into 0, so start() fails
        // unless both ports were printed.
        m_host
            = QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)")).match(text).captured(1).toInt();
        m_ftp = QRegularExpression(QStringLiteral("FTP on 127\\.0\\.0\\.1:(\\d+)")).match(text).captured(1).toInt();
        return m_host > 0 && m_ftp > 0;
    }
    ~Sim()
    {
        // Asks the process to end, kills it after 5 s, then waits again so it has exited before
        // QProcess is destroyed.
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Connection options in the form both fetch and upload take, placed before their subcommand
    // arguments.
    QStringList link() const
    {
        return { QStringLiteral("--ip"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(m_host),
            QStringLiteral("--ftp-port"), QString::number(m_ftp) };
    }
    int ftpPort() const { return m_ftp; }

private:
    QProcess m_process;
    int m_host = 0;
    int m_ftp = 0;
};

} // namespace

// brivane-cli ddb as scripts use it, and the simulator's driver database.
class TestDriverDbCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void newAddDump();
    void addRefuses_data();
    void addRefuses();
    void importReportsRefusedLines();
    void hid_data();
    void hid();
    void simulatorFetchAndSend();

private:
    CliRunner::Result run(const QStringList& args) const { return m_cli.run(args); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    // Built from m_dir's path, so it must stay declared after m_dir to be initialized after it.
    CliRunner m_cli { m_dir.path() };
};

void TestDriverDbCli::initTestCase() { QVERIFY(m_dir.isValid()); }

void TestDriverDbCli::newAddDump()
{
    const QString file = path(QStringLiteral("cards.tk4ddb"));
    // A second new on an existing file exits 1 instead of overwriting it.
    QCOMPARE(run({ "ddb", "new", "-o", file }).code, 0);
    QCOMPARE(run({ "ddb", "new", "-o", file }).code, 1);
    // The fields exercise CSV quoting: quotes and a comma, a pipe, and non-ASCII text.
    auto r = run({ "ddb", "add", file, "--raw", "00307000A", "--pin", "7", "--field1", "He said \"hi\", ok", "--field2",
        "a|b", "--field3", QStringLiteral("Ωμέγα") });
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(run({ "ddb", "add", file, "--raw", "1", "--pin", "0" }).code, 0);

    r = run({ "ddb", "dump", file, "--csv" });
    QCOMPARE(r.code, 0);
    // The PIN is padded to four digits (7 becomes 0007) and the HID number is derived from the raw
    // data (00307000A gives 10, as the hid decode row also expects, and 1 gives 0). Only the field
    // with quotes and a comma is wrapped, with its quotes doubled.
    QCOMPARE(r.out,
        QStringLiteral("id_number,hid_num,pin,field_1,field_2,field_3\n"
                       "00307000A,10,0007,\"He said \"\"hi\"\", ok\",a|b,Ωμέγα\n"
                       "1,0,0000,,,\n"));
    r = run({ "ddb", "dump", file, "--json" });
    const QJsonArray cards = QJsonDocument::fromJson(r.out.toUtf8()).array();
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards.at(0).toObject().value("field_1").toString(), QStringLiteral("He said \"hi\", ok"));
    QCOMPARE(cards.at(0).toObject().value("pin").toString(), QStringLiteral("0007"));
    r = run({ "ddb", "dump", file });
    // Without a format option the dump is an aligned text table; only its header and first row are
    // checked.
    QCOMPARE(r.out.section('\n', 0, 0), QStringLiteral("ID Number  HID #  PIN   Field #1          Field #2  Field #3"));
    QCOMPARE(r.out.section('\n', 1, 1), QStringLiteral("00307000A  10     0007  He said \"hi\", ok  a|b       Ωμέγα"));
}

void TestDriverDbCli::addRefuses_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    QTest::newRow("not hex") << QStringList { "--raw", "12G", "--pin", "1" }
                             << "Card data must be a valid hexadecimal string (characters 0-9, a-f only)";
    QTest::newRow("PIN 12345") << QStringList { "--raw", "12", "--pin", "12345" }
                               << "Pin field cannot be more than 4 characters";
    QTest::newRow("too long") << QStringList { "--raw", "12", "--pin", "1", "--field3", QString(70, 'x') }
                              << "Record Too Long - Total length (ID + PIN + FIELDS 1 - 3) must be < 75 characters";
    QTest::newRow("full") << QStringList { "--raw", "12", "--pin", "1" }
                          << "Cannot add a new card. The maximum number of cards has been reached.";
}

void TestDriverDbCli::addRefuses()
{
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    const QString file = path(QStringLiteral("refuse.tk4ddb"));
    CDriverDatabase db;
    // Only the full-database row needs kMaxCards cards on file first, each with a distinct
    // hexadecimal raw value.
    if (message.startsWith(QLatin1String("Cannot add"))) {
        for (int i = 0; i < CDriverDatabase::kMaxCards; ++i)
            db.cards() << CDriverCard { QString::number(i, 16), "0", "0001", "", "", "" };
    }
    QVERIFY(db.save(file, TestSupport::defaultDriverDbPath()));
    // The bytes before the refused add, to prove that a refusal writes nothing.
    const QByteArray before = TestSupport::readFile(file);
    const auto r = run(QStringList { "ddb", "add", file } + options);
    QCOMPARE(r.code, 1);
    // Error messages carry the tool's name as a prefix.
    QCOMPARE(r.err.trimmed(), QStringLiteral("brivane-cli: ") + message);
    QCOMPARE(TestSupport::readFile(file), before);
}

void TestDriverDbCli::importReportsRefusedLines()
{
    const QString text = path(QStringLiteral("old.3DB"));
    // Four CRLF lines: one good card in the layout raw, field 1, field 2, field 3, PIN, HID
    // number, and three lines each refused for a different reason.
    QVERIFY(TestSupport::writeFile(text, "ABC,F1,F2,F3,12,345\r\nXYZ,a,b,c,1,2\r\n1,2,3\r\n12,a,b,c,1x,3\r\n"));
    const QString out = path(QStringLiteral("imported.tk4ddb"));
    auto r = run({ "ddb", "import", text, "-o", out });
    // Refused lines don't fail the import: it still exits 0 and reports each one by its line
    // number on standard output.
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out,
        QStringLiteral("line 2: the raw card data \"XYZ\" is not hexadecimal\n"
                       "line 3: 3 fields where 6 are expected\n"
                       "line 4: the PIN \"1x\" is not a number\n"
                       "imported 1 cards, refused 3 lines\n"));
    // Saved as the editor would: the card number follows the raw data.
    r = run({ "ddb", "dump", out, "--csv" });
    // ABC yields 0 here, not the 345 the text carried.
    QCOMPARE(r.out.section('\n', 1, 1), QStringLiteral("ABC,0,0012,F1,F2,F3"));
    // The text itself dumps as it reads, its refusals on standard error.
    r = run({ "ddb", "dump", text, "--csv" });
    QCOMPARE(r.code, 0);
    // Taking everything from the second line on also proves that the refused lines produced no
    // rows.
    QCOMPARE(r.out.section('\n', 1), QStringLiteral("ABC,345,0012,F1,F2,F3\n"));
    QCOMPARE(r.err.count(QStringLiteral(": line ")), 3);
}

void TestDriverDbCli::hid_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    // The error rows expect empty standard output; giving both --raw and the facility and card
    // options exits 2, unlike the value errors' 1.
    QTest::newRow("odd") << QStringList { "--facility", "7", "--card", "1" } << 0 << "003070001\n";
    QTest::newRow("even") << QStringList { "--facility", "3", "--card", "1" } << 0 << "002030001\n";
    QTest::newRow("maxima") << QStringList { "--facility", "255", "--card", "65535" } << 0 << "002FFFFFF\n";
    QTest::newRow("facility too big") << QStringList { "--facility", "256", "--card", "1" } << 1 << "";
    QTest::newRow("card not a number") << QStringList { "--facility", "1", "--card", "x" } << 1 << "";
    QTest::newRow("decode") << QStringList { "--raw", "00307000A" } << 0
                            << "extended code: 3\nfacility: 7\ncard number: 10\n";
    QTest::newRow("decode not hex") << QStringList { "--raw", "00Z" } << 1 << "";
    QTest::newRow("both ways at once") << QStringList { "--raw", "1", "--facility", "1" } << 2 << "";
}

void TestDriverDbCli::hid()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, out);
    const auto r = run(QStringList { "ddb", "hid" } + args);
    QCOMPARE(r.code, code);
    QCOMPARE(r.out, out);
}

void TestDriverDbCli::simulatorFetchAndSend()
{
    Sim sim;
    QVERIFY(sim.start());
    const QString fetched = path(QStringLiteral("fetched.tk4ddb"));
    auto r = run(QStringList { "fetch" } + sim.link() + QStringList { "driver-db", "-o", fetched });
    // On failure both output streams are shown to tell what the tool said.
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    // A database with sample cards, whose numbers agree with their card data.
    CDriverDatabase db;
    QVERIFY2(db.load(fetched), qPrintable(db.errorString()));
    QVERIFY(db.count() >= 5);
    // Each card is put alone in a fresh database and recomputed, so a stored HID number that
    // doesn't follow from its raw data shows up as a mismatch for that card.
    for (const CDriverCard& c : db.cards()) {
        QCOMPARE(c.pin.size(), 4);
        const QString stored = c.hidNum;
        CDriverDatabase one;
        one.cards() << c;
        one.recomputeCardNumbers();
        QCOMPARE(one.cards().first().hidNum, stored);
    }

    // A database sent to it stays in its folder as newddb.tk4ddb.
    const QString mine = path(QStringLiteral("mine.tk4ddb"));
    // Dropping a card makes the upload differ from what the simulator served, so the byte
    // comparison below can't pass on the fetched file.
    db.cards().removeFirst();
    QVERIFY(db.save(mine, TestSupport::defaultDriverDbPath()));
    r = run(QStringList { "upload" } + sim.link() + QStringList { mine });
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    // Reads the upload back with the simulator's FTP account rather than through the tool,
    // comparing raw bytes with the saved file.
    CFtpSession ftp;
    QVERIFY(ftp.open(
        { QStringLiteral("127.0.0.1"), sim.ftpPort(), QStringLiteral("ftpuser"), QStringLiteral("4837Tolvin") }));
    QByteArray kept;
    // The callback appends each chunk; returning true keeps the transfer going.
    QVERIFY(ftp.download(QStringLiteral("newddb.tk4ddb"), [&](const char* data, qsizetype n) {
        kept.append(data, n);
        return true;
    }));
    QCOMPARE(kept, TestSupport::readFile(mine));
}

QTEST_GUILESS_MAIN(TestDriverDbCli)
#include "tst_driverdbcli.moc"
