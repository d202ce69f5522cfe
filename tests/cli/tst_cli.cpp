#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// brivane-cli driven as a script would drive it.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newSetGetDiff();
    void dumpJson();
    void printLayout();
    void meta();
    void failures_data();
    void failures();

private:
    struct Result
    {
        int code;
        QString out;
    };
    Result run(const QStringList& args);
    QTemporaryDir m_dir;
};

void TestCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

TestCli::Result TestCli::run(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    env.insert("HOME", m_dir.path());
    env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(m_dir.path());
    p.start(TestSupport::binPath("brivane-cli"), args);
    if (!p.waitForFinished(120000))
        return {-1, "timeout"};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput())};
}

void TestCli::newSetGetDiff()
{
    const QString a = m_dir.filePath("a.tk4");
    const QString b = m_dir.filePath("b.tk4");
    QCOMPARE(run({"new", a}).code, 0);
    QCOMPARE(run({"new", b}).code, 0);
    Result same = run({"diff", a, b});
    QCOMPARE(same.code, 0);
    QVERIFY(same.out.contains("No differences."));

    const QString value = "Cust's \"ULSD\" Ölprodukt";
    QCOMPARE(run({"set", b, "recipe_config", "recipe_name", "4", value}).code, 0);
    QCOMPARE(run({"set", b, "meter_config", "valve_type", "8", "1", "--level", "5"}).code, 0);
    Result got = run({"get", b, "recipe_config", "recipe_name", "4"});
    QCOMPARE(got.code, 0);
    QCOMPARE(got.out, value + "\n");
    QCOMPARE(run({"get", b, "meter_config", "valve_type", "8"}).out, QStringLiteral("1\n"));

    Result diff = run({"diff", a, b});
    QCOMPARE(diff.code, 1);
    QVERIFY2(diff.out.contains("row 4:") && diff.out.contains(value), qPrintable(diff.out));
    QVERIFY2(diff.out.contains("security level:"), qPrintable(diff.out));
    QVERIFY(diff.out.contains("(meter_config.valve_type) row 8"));
}

void TestCli::dumpJson()
{
    const QString a = m_dir.filePath("json.tk4");
    QCOMPARE(run({"new", a}).code, 0);
    Result r = run({"dump", a, "--json"});
    QCOMPARE(r.code, 0);
    const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
    const QJsonArray dirs = root["directories"].toArray();
    QVERIFY(dirs.size() > 80);
    QCOMPARE(dirs.first().toObject()["name"].toString(), QStringLiteral("Config Directory"));
    QCOMPARE(dirs.last().toObject()["name"].toString(), QStringLiteral("Communications"));
    const QJsonObject system = dirs.at(2).toObject();
    QCOMPARE(system["table"].toString(), QStringLiteral("system_config"));
    QCOMPARE(system["subdirectories"].toArray().size(), 6);
    const QJsonObject first = system["subdirectories"].toArray().at(0).toObject()["parameters"].toArray().at(0).toObject();
    for (const char* key : {"id", "column", "description", "kind", "security_level", "values"})
        QVERIFY2(first.contains(key), key);
}

void TestCli::printLayout()
{
    const QString a = m_dir.filePath("print.tk4");
    QCOMPARE(run({"new", a}).code, 0);
    Result r = run({"print", a});
    QCOMPARE(r.code, 0);
    const QStringList pages = r.out.split('\f');
    QVERIFY(pages.size() > 5);
    for (const QString& page : pages.mid(0, pages.size() - 1))
        QCOMPARE(page.split('\n').size() - 1, 84); // each page ends with its line break
    QVERIFY(r.out.contains("***** System Directory Directory *****"));
    QVERIFY(r.out.contains("***** Recipe Directory Directory *****"));
}

void TestCli::meta()
{
    Result r = run({"meta", "--json"});
    QCOMPARE(r.code, 0);
    const QJsonObject counts = QJsonDocument::fromJson(r.out.toUtf8()).object()["counts"].toObject();
    QVERIFY(counts["editable_parameters"].toInt() >= 600);
    QVERIFY(counts["enumeration_groups"].toInt() >= 24);
    QVERIFY(counts["screens"].toInt() > 20);
    QVERIFY(counts["literals"].toInt() > 600);
    Result text = run({"meta"});
    QVERIFY(text.out.contains("arm_config-permissive_1_type"));
}

void TestCli::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QStringList{"dump", "nothere.tk4"} << 1 << "nothere.tk4 not found.";
    QTest::newRow("text file") << QStringList{"dump", "text.tk4"} << 1 << "older than 0.3.0 and cannot be opened.";
    QTest::newRow("unknown parameter") << QStringList{"get", "good.tk4", "recipe_config", "nope"} << 1 << "No parameter recipe_config.nope";
    QTest::newRow("row beyond table") << QStringList{"set", "good.tk4", "recipe_config", "recipe_name", "51", "x"} << 1 << "has 50 rows";
    QTest::newRow("read only") << QStringList{"set", "good.tk4", "system_config", "date_entry", "1", "x"} << 1 << "is read only";
    QTest::newRow("bad row") << QStringList{"get", "good.tk4", "recipe_config", "recipe_name", "0"} << 2 << "ROW must be a number from 1";
    QTest::newRow("save without extension") << QStringList{"new", "out.txt"} << 1 << " File should be saved with .tk4 extension.";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "unknown command";
}

void TestCli::failures()
{
    QFETCH(QStringList, args);
    QVERIFY(TestSupport::writeFile(m_dir.filePath("text.tk4"), "just text\n"));
    if (!QFile::exists(m_dir.filePath("good.tk4")))
        QCOMPARE(run({"new", m_dir.filePath("good.tk4")}).code, 0);
    const QByteArray before = TestSupport::readFile(m_dir.filePath("good.tk4"));
    Result r = run(args);
    QTEST(r.code, "code");
    QFETCH(QString, message);
    QVERIFY2(r.out.contains(message), qPrintable(r.out));
    QCOMPARE(TestSupport::readFile(m_dir.filePath("good.tk4")), before);
    QVERIFY(!QFile::exists(m_dir.filePath("out.txt")));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
