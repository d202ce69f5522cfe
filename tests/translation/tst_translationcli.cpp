// brivane-cli's translation commands, and a translation fetched from and sent to
// the simulator.
#include "CliRunner.h"
#include "MiniDb.h"
#include "SimProcess.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstring>

using MiniDb::fileValue;

class TestTranslationCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void newSetDump();
    void import();
    void refusals_data();
    void refusals();
    void fetchAndSendThroughTheSimulator();

private:
    CliRunner::Result run(const QStringList& args) const { return m_cli.run(args); }

    QTemporaryDir m_dir;
    CliRunner m_cli { m_dir.path() };
};

void TestTranslationCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
}

void TestTranslationCli::newSetDump()
{
    const QString path = m_dir.filePath("cli.tk4lang");
    CliRunner::Result r = run({ "translation", "new", "-o", path });
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.startsWith("Created " + path));
    QCOMPARE(run({ "translation", "new", "-o", path }).code, 1);
    QCOMPARE(run({ "translation", "new", "-o", path, "--force" }).code, 0);

    const QString hostile = QStringLiteral("l'arm \"1\"\tzwei\nZeilen Ω");
    r = run({ "translation", "set", path, "2", hostile });
    QCOMPARE(r.code, 0);
    QCOMPARE(fileValue(path, "SELECT user FROM core_literals WHERE core_literals_id = 2"), hostile);

    r = run({ "translation", "dump", path, "--json" });
    QCOMPARE(r.code, 0);
    const QJsonArray list = QJsonDocument::fromJson(r.out.toUtf8()).array();
    QCOMPARE(list.size(), fileValue(path, "SELECT COUNT(*) FROM core_literals").toInt() - 1);
    const QJsonObject second = list.at(1).toObject();
    QCOMPARE(second.value("id").toInt(), 2);
    QCOMPARE(second.value("original").toString(), QStringLiteral("Pulse Inputs"));
    QCOMPARE(second.value("translation").toString(), hostile);

    // One literal a line, whatever its text holds.
    r = run({ "translation", "dump", path });
    QCOMPARE(r.code, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), list.size());
    QCOMPARE(lines.at(1), QStringLiteral("2\tPulse Inputs\tl'arm \"1\"\tzwei\\nZeilen Ω"));
}

void TestTranslationCli::import()
{
    // Every entry of the old list translated: each literal of the default database is found.
    QByteArray bytes(113, '\0');
    const float version = 11.25f;
    quint32 bits;
    std::memcpy(&bits, &version, 4);
    qToLittleEndian(bits, bytes.data() + 4);
    qToLittleEndian(quint16(1), bytes.data() + 74); // 866
    for (int i = 0; i < 4575; ++i)
        bytes += i % 2 ? QByteArray("\x02\x8f\xe0") : QByteArray("\0", 1); // "Пр" or empty
    const QString lgx = m_dir.filePath("old.LGX");
    QVERIFY(TestSupport::writeFile(lgx, bytes));
    const QString out = m_dir.filePath("imported.tk4lang");
    const CliRunner::Result r = run({ "translation", "import", lgx, "-o", out });
    QCOMPARE(r.code, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(1), QStringLiteral("empty 2288"));
    QCOMPARE(lines.at(3), QStringLiteral("mismatched 0"));
    const int matched = lines.at(0).section(' ', 1).toInt();
    const int missing = lines.at(2).section(' ', 1).toInt();
    QCOMPARE(matched + missing, 2287);
    QCOMPARE(fileValue(out, "SELECT COUNT(*) FROM core_literals WHERE user = 'Пр'").toInt(), matched);
    QCOMPARE(TestSupport::readFile(lgx), bytes);
}

void TestTranslationCli::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");

    QTest::newRow("no subcommand") << QStringList { "translation" } << 2 << "usage:";
    QTest::newRow("unknown subcommand") << QStringList { "translation", "merge" } << 2 << "usage:";
    QTest::newRow("new without -o") << QStringList { "translation", "new" } << 2 << "usage:";
    QTest::newRow("import of a .tk4lang")
        << QStringList { "translation", "import", "x.tk4lang", "-o", "y.tk4lang" } << 2 << "is not a .LGX file";
    QTest::newRow("set of a literal that is not there")
        << QStringList { "translation", "set", "@base", "99999", "x" } << 1 << "has no literal 99999";
    QTest::newRow("set of the first row")
        << QStringList { "translation", "set", "@base", "0", "x" } << 1 << "has no literal 0";
    QTest::newRow("set with a word for an id")
        << QStringList { "translation", "set", "@base", "two", "x" } << 2 << "ID must be a literal number";
    QTest::newRow("dump of a text file") << QStringList { "translation", "dump", "@text" } << 1
                                         << "does not appear to be a valid Tarnvik data file";
    QTest::newRow("dump of a missing file") << QStringList { "translation", "dump", "@missing" } << 1 << "not found.";
}

void TestTranslationCli::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, error);
    const QString base = m_dir.filePath("refusals.tk4lang");
    if (!QFile::exists(base))
        QCOMPARE(run({ "translation", "new", "-o", base }).code, 0);
    const QString text = m_dir.filePath("text.tk4lang");
    QVERIFY(TestSupport::writeFile(text, "1,Ready,Bereit\n"));
    args.replaceInStrings("@base", base)
        .replaceInStrings("@text", text)
        .replaceInStrings("@missing", m_dir.filePath("missing.tk4lang"));
    const QByteArray before = TestSupport::readFile(base);
    const CliRunner::Result r = run(args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(error), qPrintable(r.err));
    QCOMPARE(TestSupport::readFile(base), before);
}

void TestTranslationCli::fetchAndSendThroughTheSimulator()
{
    int ftpPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        ftpPort = probe.serverPort();
    }
    const QString uploads = m_dir.filePath("uploads");
    QVERIFY(QDir().mkpath(uploads));
    SimProcess sim;
    QVERIFY(sim.start(
        { "--ftp-port", QString::number(ftpPort), "--ftp-work-ms", "100", "--upload-dir", uploads, "--trace" }));
    const QStringList link { "--ip", "127.0.0.1", "--port", QString::number(sim.port()), "--ftp-port",
        QString::number(ftpPort) };

    // The controller's translation: its default literals, the first ones translated.
    const QString fetched = m_dir.filePath("unit.tk4lang");
    CliRunner::Result r = run(QStringList { "fetch" } + link + QStringList { "translation", "-o", fetched });
    QCOMPARE(r.code, 0);
    r = run({ "translation", "dump", fetched, "--json" });
    QCOMPARE(r.code, 0);
    const QJsonArray list = QJsonDocument::fromJson(r.out.toUtf8()).array();
    QCOMPARE(list.at(0).toObject().value("translation").toString(), QStringLiteral("Verladearm-Anordnung"));
    QCOMPARE(list.at(100).toObject().value("translation").toString(), QString());

    // Sent back: "DC1" first, then the file under the name the controller takes.
    QCOMPARE(run({ "translation", "set", fetched, "1", "Arme" }).code, 0);
    r = run(QStringList { "upload" } + link + QStringList { fetched });
    QCOMPARE(r.code, 0);
    QVERIFY(sim.frames().join('|').contains("DC1"));
    QDir dir(uploads);
    const QStringList sent = dir.entryList({ "newtrans.tk4lang*" }, QDir::Files);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(TestSupport::readFile(dir.filePath(sent.first())), TestSupport::readFile(fetched));
}

QTEST_GUILESS_MAIN(TestTranslationCli)
#include "tst_translationcli.moc"
