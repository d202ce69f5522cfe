#include "CliRunner.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// brivane-cli's equation commands, run as a script runs them.
class TestEquationCli : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void setThroughTheControllerFile();
    void refusals();

private:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    CliRunner::Result run(const QStringList& args) const { return m_cli.run(QStringList { QStringLiteral("equation") } + args); }

    QTemporaryDir m_dir;
    CliRunner m_cli { m_dir.path() };
};

void TestEquationCli::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");

    QTest::newRow("user float") << QStringList { "USERFLOAT5 + 2.5", "--type", "3", "--register", "1" } << 0
                                << "USERFLOAT1 = USERFLOAT5 + 2.5 \n";
    QTest::newRow("new line defaults") << QStringList { "on and not off" } << 0 << "TEMPBOOL1 = ON AND NOT OFF \n";
    QTest::newRow("two numbers") << QStringList { "5 3" } << 1 << "Error 5 - SYNTAX ERROR\n";
    QTest::newRow("fourth operand of a register") << QStringList { "1 + 2 + 3 + 4", "--type", "3" } << 1
                                                  << "Error 8 - MAXIMUM ALLOWED OPERATIONS (4) EXCEEDED\n";
    QTest::newRow("empty") << QStringList { "" } << 1 << "Error 1 - NO VALUE SPECIFIED\n";
    QTest::newRow("bad type") << QStringList { "ON", "--type", "99" } << 2 << "";
}

void TestEquationCli::parse()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, out);
    const auto r = run(QStringList { QStringLiteral("parse") } + args);
    QCOMPARE(r.code, code);
    QCOMPARE(r.out, out);
}

void TestEquationCli::setThroughTheControllerFile()
{
    QCOMPARE(run({ "new", "-o", path("empty.tk4equ") }).code, 0);
    auto r = run({ "dump", path("empty.tk4equ"), "--json" });
    QCOMPARE(r.code, 0);
    QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).object().value("lines").toArray().size(), 0);
    // Nothing to compile.
    r = run({ "compile", path("empty.tk4equ"), "-o", path("equation.cfg") });
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("No Entries Defined. Nothing to upload."), qPrintable(r.err));
    QVERIFY(!QFile::exists(path("equation.cfg")));

    // A controller file written by hand: one line, TEMPFLOAT = 2.5 * 4 assigned to USERFLOAT 7.
    QByteArray cfg("EQUATIONS");
    cfg.append(11, '\0');
    cfg += QByteArray::fromHex("0105") + QByteArray::fromHex("9400") + QByteArray::fromHex("0100")
        + QByteArray::fromHex("01f4") + QByteArray::fromHex("0000");
    cfg += QByteArray::fromHex("0100" "0100" "01" "1419fb0000" "00000000 00000000 06000000 00000000 00000000"
                               "3f010000 02010000 00010000 00010000" "00000000");
    cfg += QByteArray(50, '\0');
    cfg += QByteArray::fromHex("1400 0100 00002040" "1900 0200 0400" "00000000");
    QCOMPARE(cfg.size(), 30 + 100 + 8 + 6 + 4);
    QVERIFY(TestSupport::writeFile(path("equation.cfg"), cfg));
    r = run({ "read", path("equation.cfg"), "-o", path("read.tk4equ") });
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = run({ "dump", path("read.tk4equ") });
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains("  1  USERFLOAT7 = 2.5 * 4 \n"), qPrintable(r.out));

    // Compiled again, the set gives the controller's file back (its sizes as the set counts them).
    r = run({ "compile", path("read.tk4equ"), "-o", path("again.cfg") });
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QByteArray again = TestSupport::readFile(path("again.cfg"));
    QCOMPARE(again.toHex(' '), cfg.toHex(' '));
}

void TestEquationCli::refusals()
{
    QVERIFY(TestSupport::writeFile(path("bad.tk4equ"), QByteArray("\x69\x77\x00\x00", 4)));
    auto r = run({ "dump", path("bad.tk4equ") });
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("bad.tk4equ is not an equation set that can be read"), qPrintable(r.err));
    r = run({ "import", path("missing.EQX"), "-o", path("out.tk4equ") });
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("missing.EQX not found."), qPrintable(r.err));
    QVERIFY(!QFile::exists(path("out.tk4equ")));
    QCOMPARE(run({ "compile", path("bad.tk4equ") }).code, 2);
    QCOMPARE(run({ "frobnicate" }).code, 2);
}

QTEST_GUILESS_MAIN(TestEquationCli)
#include "tst_equationcli.moc"
