/*
 * Runs the tool's equation subcommands in a temporary directory through CliRunner and checks each
 * exit code, standard output and error text. initTestCase writes a set that assigns TEMPBOOL3,
 * which a parse row later passes with --set. parse is driven by the rows of parse_data.
 * setThroughTheControllerFile builds a controller file byte by byte, reads it into a set and
 * compiles it back, expecting the same bytes. The exit codes checked are 0 for success, 1 when the
 * input is refused, and 2 for rejected arguments or an unknown command.
 */
#include "core/equation/CEquationDoc.h"
#include "core/equation/EquationSyntax.h"

#include "CliRunner.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

// brivane-cli's equation commands, run as a script runs them.
class TestEquationCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void parse_data();
    void parse();
    void setThroughTheControllerFile();
    void importPreviousGeneration();
    void refusals();

private:
    // Every file a test writes or reads lives in m_dir, so nothing touches the working directory
    // and the files go away with the temporary directory.
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    CliRunner::Result run(const QStringList& args) const
    {
        // Prefixes "equation" so each test passes only the subcommand and its arguments.
        return m_cli.run(QStringList { QStringLiteral("equation") } + args);
    }

    QTemporaryDir m_dir;
    // Declared after m_dir, so m_dir is already constructed when its path is handed to the runner.
    CliRunner m_cli { m_dir.path() };
};

void TestEquationCli::initTestCase()
{
    // A set that assigns TEMPBOOL3.
    CEquationDoc set;
    auto line = std::make_unique<CEquation>();
    line->resultType = EquationSyntax::TypeTempBool;
    line->registerNumber = 3;
    line->operandKind[0] = EquationSyntax::KindNamed;
    // Inserted at index 0, so the saved set holds just this line; with it passed through --set,
    // TEMPBOOL3 counts as defined.
    set.insertLine(0, std::move(line));
    QVERIFY(set.saveDocument(path("temps.tk4equ")));
}

void TestEquationCli::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");

    // Register results end with a space before the newline, while the output and timer rows
    // further down do not.
    QTest::newRow("user float") << QStringList { "USERFLOAT5 + 2.5", "--type", "3", "--register", "1" } << 0
                                << "USERFLOAT1 = USERFLOAT5 + 2.5 \n";
    // With no --type or --register, the line becomes TEMPBOOL1, and the keywords come back
    // upper-cased.
    QTest::newRow("new line defaults") << QStringList { "on and not off" } << 0 << "TEMPBOOL1 = ON AND NOT OFF \n";
    QTest::newRow("two numbers") << QStringList { "5 3" } << 1 << "Error 5 - SYNTAX ERROR\n";
    QTest::newRow("fourth operand of a register")
        << QStringList { "1 + 2 + 3 + 4", "--type", "3" } << 1 << "Error 8 - MAXIMUM ALLOWED OPERATIONS (4) EXCEEDED\n";
    QTest::newRow("empty") << QStringList { "" } << 1 << "Error 1 - NO VALUE SPECIFIED\n";
    QTest::newRow("temporary nobody assigns")
        << QStringList { "TEMPBOOL3 AND TRUE" } << 1 << "Error 9 - TEMP USED BEFORE DEFINITION\n";
    QTest::newRow("temporary of the set") << QStringList { "TEMPBOOL3 AND TRUE", "--set", path("temps.tk4equ") } << 0
                                          << "TEMPBOOL1 = TEMPBOOL3 AND TRUE \n";
    // An unknown type is rejected before parsing, so the exit code is 2 and nothing reaches
    // stdout.
    QTest::newRow("bad type") << QStringList { "ON", "--type", "99" } << 2 << "";
    // Outputs and timers take their number from the type.
    QTest::newRow("digital output 5") << QStringList { "USERBOOL1", "--type", "8" } << 0 << "DIGOUT5 = USERBOOL1\n";
    QTest::newRow("timer 16") << QStringList { "ON", "--type", "98" } << 0 << "TIMER16 = ON\n";
    QTest::newRow("analog output 2 given")
        << QStringList { "1.5", "--type", "101", "--register", "2" } << 0 << "ANA_OUT2 = 1.5\n";
    // Type 8 fixes the output at DIGOUT5, so asking for register 200 is rejected outright.
    QTest::newRow("output renumbered") << QStringList { "ON", "--type", "8", "--register", "200" } << 2 << "";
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
    // A new set dumps as JSON with an empty "lines" array.
    QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).object().value("lines").toArray().size(), 0);
    // Nothing to compile.
    r = run({ "compile", path("empty.tk4equ"), "-o", path("equation.cfg") });
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("No Entries Defined. Nothing to upload."), qPrintable(r.err));
    // A failed compile leaves no file behind.
    QVERIFY(!QFile::exists(path("equation.cfg")));

    // A controller file written by hand: one line, TEMPFLOAT = 2.5 * 4 assigned to USERFLOAT 7.
    QByteArray cfg("EQUATIONS");
    // Pads the name to 20 bytes; the five two-byte pieces that follow bring the header to 30.
    cfg.append(11, '\0');
    cfg += QByteArray::fromHex("0105") + QByteArray::fromHex("9400") + QByteArray::fromHex("0100")
        + QByteArray::fromHex("01f4") + QByteArray::fromHex("0000");
    cfg += QByteArray::fromHex("0100"
                               "0100"
                               "01"
                               "1419fb0000"
                               "00000000 00000000 06000000 00000000 00000000"
                               "3f010000 02010000 00010000 00010000"
                               "00000000");
    // The line record is 50 bytes of data followed by 50 zero bytes, making 100.
    cfg += QByteArray(50, '\0');
    cfg += QByteArray::fromHex("1400 0100 00002040"
                               "1900 0200 0400"
                               "00000000");
    // 148 bytes: the 30-byte header, the 100-byte line, then the 8-, 6- and 4-byte parts after it.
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
    // Comparing spaced hex makes any mismatch readable byte by byte.
    QCOMPARE(again.toHex(' '), cfg.toHex(' '));
}

void TestEquationCli::importPreviousGeneration()
{
    // Header, name, flag, one line: alarm 3 (its number still in operand 0) IF an old reference.
    auto le = [](quint64 v, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out += char((v >> (8 * i)) & 0xFF);
        return out;
    };
    // Copies the double's bit pattern into an integer so it can be written as 8 little-endian
    // bytes.
    auto f64 = [&](double v) {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        return le(bits, 8);
    };
    // Each string is padded with NULs to 33 bytes; le(9, 2) is the length of the 9-character
    // "CEquation" that follows.
    QByteArray eqx = le(30567, 4) + le(0, 4) + QByteArray("TarnvikIV EquationSet(.EQ4)").leftJustified(33, '\0')
        + QByteArray(33, '\0') + QByteArray("old").leftJustified(33, '\0') + le(0, 4) + le(1, 2) + le(0xFFFF, 2)
        + le(0, 2) + le(9, 2) + "CEquation" + le(42, 4) + le(0, 2);
    eqx += f64(3) + le(2, 4) + le(6, 4); // operand 0: the alarm's number; IF
    eqx += f64(double(0x05C80000)) + le(4, 4) + le(0, 4); // a reference the table does not know
    // Each operand is 16 bytes (an 8-byte double and two 4-byte integers); the remaining three of
    // the five are zero.
    for (int i = 0; i < 3; ++i)
        eqx += f64(0) + le(0, 4) + le(0, 4);
    eqx += le(0, 4);
    QVERIFY(TestSupport::writeFile(path("OLD.EQX"), eqx));

    auto r = run({ "import", path("OLD.EQX"), "-o", path("new.tk4equ") });
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // An operand that cannot be converted does not fail the import: it exits 0, and the zero-based
    // operand index is reported on stderr.
    QVERIFY2(r.err.contains("Issue converting operand 1 in equation 0."), qPrintable(r.err));
    r = run({ "dump", path("new.tk4equ"), "--json" });
    const QJsonObject line = QJsonDocument::fromJson(r.out.toUtf8()).object().value("lines").toArray().at(0).toObject();
    QCOMPARE(line.value("result").toString(), QStringLiteral("Set User Alarm"));
    QCOMPARE(line.value("register").toInt(), 3);
    // The unconverted reference appears in the text as @00000000.
    QCOMPARE(line.value("text").toString(), QStringLiteral("Set User Alarm = IF @00000000 "));
}

void TestEquationCli::refusals()
{
    // Four bytes that do not form a readable set.
    QVERIFY(TestSupport::writeFile(path("bad.tk4equ"), QByteArray("\x69\x77\x00\x00", 4)));
    auto r = run({ "dump", path("bad.tk4equ") });
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("bad.tk4equ is not an equation set that can be read"), qPrintable(r.err));
    r = run({ "import", path("missing.EQX"), "-o", path("out.tk4equ") });
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("missing.EQX not found."), qPrintable(r.err));
    // A missing input file creates no output.
    QVERIFY(!QFile::exists(path("out.tk4equ")));
    QCOMPARE(run({ "compile", path("bad.tk4equ") }).code, 2);
    // An unknown subcommand exits with 2, like the other rejected arguments.
    QCOMPARE(run({ "frobnicate" }).code, 2);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestEquationCli)
#include "tst_equationcli.moc"
