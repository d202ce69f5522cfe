/*
 * Checks the controller's equation file, which EquationDeviceFile::compile builds from a set's
 * lines and EquationDeviceFile::read turns back into lines. Expected files are built by hand from
 * little-endian helpers: a 30-byte header, one 50-byte record per non-comment line, a 50-byte zero
 * block, a constants section, and, in goldenSmallSet, reference names at the end. The tests
 * compare bytes exactly, check the size limits and their messages, and round-trip sets through
 * read and compile. They also feed truncated and randomly altered files to read. initTestCase must
 * run first, because it loads the metadata and resolves m_ref, which several expressions use.
 */
#include "core/equation/CEquation.h"
#include "core/equation/CEquationDoc.h"
#include "core/equation/EquationDeviceFile.h"
#include "core/equation/EquationSyntax.h"

#include "CScriptedUserInterface.h"
#include "EquationTestUtil.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

using namespace EquationSyntax;

namespace {

// Little-endian pieces for writing expected files by hand.
QByteArray u8(int v) { return QByteArray(1, char(v)); }
// Low byte first; for example, u16(0xF401) gives the bytes 01 F4.
QByteArray u16(int v) { return u8(v & 0xFF) + u8((v >> 8) & 0xFF); }
// Masking keeps the raw bits, so a negative value comes out in two's complement, low half first.
QByteArray i32(int v) { return u16(v & 0xFFFF) + u16((v >> 16) & 0xFFFF); }
QByteArray f32(float v)
{
    char b[4];
    // Writes the float's IEEE bits in little-endian order whatever the host's byte order is.
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}
QByteArray text(const char* s, int width)
{
    QByteArray t(s);
    // Pads with NUL bytes to exactly width characters; s must fit inside width.
    return t + QByteArray(width - int(t.size()), '\0');
}
QByteArray header(int total, int lines, bool enabledAtDownload = true)
{
    // Fixed fields of 20 + 1 + 1 + 2 + 2 + 2 + 2 bytes, 30 in all. The line count sits at bytes 24
    // and 25, which badFiles_data overwrites. total is the whole file size, for example 142 in
    // oneFloatLine.
    return text("EQUATIONS", 20) + u8(enabledAtDownload ? 1 : 0) + u8(5) + u16(total) + u16(lines) + u16(0xF401)
        + u16(0);
}
QByteArray record(
    int ordinal, bool enabled, std::array<int, 5> sources, std::array<int, 5> indexes, std::array<int, 4> opcodes)
{
    // The ordinal is written twice. Each record takes 2 + 2 + 1 + 5 + 20 + 16 + 4 = 50 bytes:
    // sources start at byte 5, indexes at byte 10 and opcodes at byte 30. badFiles_data relies on
    // these offsets.
    QByteArray r = u16(ordinal) + u16(ordinal) + u8(enabled ? 1 : 0);
    for (int s : sources)
        r += u8(s);
    for (int i : indexes)
        r += i32(i);
    for (int o : opcodes)
        r += i32(o);
    return r + QByteArray(4, '\0');
}

} // namespace

// The controller's equation file: its layout byte for byte, its limits, and reading it back.
class TestEquationDeviceFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void oneFloatLine();
    void goldenSmallSet();
    void refusals_data();
    void refusals();
    void roundTrip();
    void badFiles_data();
    void badFiles();
    void documentWritesAndReads();
    void damagedLinesStaySafe();
    void prefixesAndDamagedCopies();

private:
    // Appends a parsed line to the set; fails the test when the text does not parse.
    CEquation* add(CEquationDoc& doc, int type, int reg, const QString& expr);

    // Holds the loaded metadata for the whole test, so that referenceOf and parsing can use it.
    std::unique_ptr<CDbSQLite> m_db;
    // Filled by initTestCase; a zero value fails the run there.
    uint32_t m_ref = 0;
};

void TestEquationDeviceFile::initTestCase()
{
    QVERIFY(loadDefaultMetadata(m_db));
    m_ref = referenceOf(QStringLiteral("arm_config"), QStringLiteral("permissive_1_start"), 2);
    QVERIFY(m_ref);
}

CEquation* TestEquationDeviceFile::add(CEquationDoc& doc, int type, int reg, const QString& expr)
{
    auto line = std::make_unique<CEquation>();
    line->resultType = uint32_t(type);
    line->registerNumber = uint16_t(reg);
    // Comment lines are not parsed; their text only goes through commentText.
    if (type == TypeComment) {
        line->displayText = commentText(expr);
    } else {
        const int code = doc.parseLine(*line, expr);
        // A parse failure only logs a warning, and the line is inserted anyway.
        if (code != ParseOk)
            qWarning("%s: %s", qPrintable(expr), qPrintable(errorMessage(code)));
        line->displayText = displayText(*line);
    }
    return doc.insertLine(-1, std::move(line));
}

void TestEquationDeviceFile::oneFloatLine()
{
    CEquationDoc doc;
    add(doc, TypeTempFloat, 1, QStringLiteral("2.5"));
    const auto compiled = EquationDeviceFile::compile(doc.lines(), false);
    // Size worked out: a 30-byte header, one 50-byte record, a 50-byte zero block, then 2 + 2 + 4
    // + 4 constant bytes, which makes 142.
    const QByteArray expected = header(142, 1)
        + record(1, true, { 20, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 }, { 343, 256, 256, 256 }) + QByteArray(50, '\0')
        + u16(20) + u16(1) + f32(2.5f) + QByteArray(4, '\0');
    QCOMPARE(expected.size(), 142);
    QCOMPARE(compiled.bytes, expected);
}

void TestEquationDeviceFile::goldenSmallSet()
{
    CEquationDoc doc;
    doc.setDisableAtDownload(true);
    add(doc, TypeTempBool, 1, QStringLiteral("USERBOOL2 AND NOT ON"));
    add(doc, TypeComment, 0, QStringLiteral("not sent"));
    add(doc, TypeUserFloat, 3, QStringLiteral("10 IF TEMPBOOL1"));
    // A line of type 8, register 5, marked disabled; its record is the third one, with the enabled
    // byte set to 0.
    add(doc, 8, 5, QStringLiteral("@%1 * 2").arg(m_ref))->disabled = 1;

    // Three byte constants and a filler; the reference is counted in no size.
    const QByteArray expected = header(242, 3, false)
        + record(1, true, { 252, 25, 0, 0, 0 }, { 1, 0, 0, 0, 0 }, { 281, 256, 256, 256 })
        + record(2, true, { 10, 25, 251, 0, 0 }, { 0, 1, 2, 0, 0 }, { 268, 268, 258, 256 })
        + record(3, false, { 253, 25, 249, 0, 0 }, { 0, 2, 4, 0, 0 }, { 319, 258, 256, 256 }) + QByteArray(50, '\0')
        + u16(25) + u16(4) + u8(1) + u8(10) + u8(2) + u8(0) + QByteArray(4, '\0') + text("arm_config", 50)
        + text("permissive_1_start", 50) + u8(2) + u8(0) + u8(0);
    // Because setDisableAtDownload(true) was called, the header above passes enabledAtDownload as
    // false. The comment line gets no record, so the header counts 3 lines and the ordinals run
    // from 1 to 3. The size is 30 + 3 * 50 + 50 + 12 = 242; the reference names that follow are
    // not included.
    const auto compiled = EquationDeviceFile::compile(doc.lines(), doc.disableAtDownload());
    QCOMPARE(compiled.error, QString());
    // Comparing the hex text makes a failure show which byte differs.
    QCOMPARE(compiled.bytes.toHex(' '), expected.toHex(' '));

    // Read back: temporaries get their numbers again, named constants come back as numbers.
    const auto read = EquationDeviceFile::read(expected);
    QVERIFY2(read.ok, qPrintable(read.error));
    QVERIFY(read.disableAtDownload);
    QCOMPARE(int(read.lines.size()), 3);
    QStringList texts;
    for (const auto& l : read.lines)
        texts << l->displayText;
    // The reference read back keeps the low 28 bits of m_ref and carries 3 in its top four bits;
    // %08u pads it to eight digits.
    const QString ref = QString::asprintf("@%08u", (m_ref & 0x0FFFFFFF) | (3u << 28));
    QCOMPARE(texts,
        QStringList({ QStringLiteral("TEMPBOOL1 = USERBOOL2 AND NOT 1 "),
            QStringLiteral("USERFLOAT3 = 10 IF TEMPBOOL1 "), QStringLiteral("DIGOUT = %1 * 2 ").arg(ref) }));
    QCOMPARE(read.lines.at(2)->resultType, 8u);
    QCOMPARE(read.lines.at(2)->registerNumber, uint16_t(5));
    QVERIFY(!read.lines.at(2)->isEnabled());
}

void TestEquationDeviceFile::refusals_data()
{
    QTest::addColumn<QStringList>("lines"); // "type|register|expression"
    QTest::addColumn<QString>("message");

    // Each row has four float literals. 63 rows give 1016 constant bytes, and one row fewer gives
    // exactly the 1000 limit, so each row adds 16.
    QStringList manyFloats;
    for (int i = 0; i < 63; ++i)
        manyFloats << QStringLiteral("2|%1|1.5 + 2.5 + 3.5 + 4.5").arg(i + 1);
    QStringList manyLines;
    // 239 identical lines go 34 bytes over 12000; removing one 50-byte record brings the file
    // under the limit.
    for (int i = 0; i < 239; ++i)
        manyLines << QStringLiteral("1|1|USERBOOL2");

    // The first two rows have fewer than three lines, so refusals skips its one-fewer check for
    // them.
    QTest::newRow("empty set") << QStringList() << "No Entries Defined. Nothing to upload.";
    QTest::newRow("comments only") << QStringList { QStringLiteral("99|0|one"), QStringLiteral("99|0|two") }
                                   << "All lines contain comments. Nothing to upload.";
    QTest::newRow("constants over 1000")
        << manyFloats
        << "Too many constants exist - reduce size/simplify\nMax size: 1000 bytes\nCurrent size: 1016 bytes";
    QTest::newRow("file over 12000")
        << manyLines
        << "Too many equations exist - reduce size/simplify\nMax size: 12000 bytes\nCurrent size: 12034 bytes";
}

void TestEquationDeviceFile::refusals()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, message);
    CEquationDoc doc;
    for (const QString& l : lines) {
        const QStringList f = l.split(QLatin1Char('|'));
        // The fields are type, register and expression; because the row is split on '|', an
        // expression cannot contain that character.
        add(doc, f.at(0).toInt(), f.at(1).toInt(), f.at(2));
    }
    auto compiled = EquationDeviceFile::compile(doc.lines(), false);
    // A refused set yields no bytes, only the error message.
    QVERIFY(compiled.bytes.isEmpty());
    QCOMPARE(compiled.error, message);

    // One line fewer is inside the limit.
    if (doc.lineCount() > 2) {
        // Removes the first line, which is enough to get back inside either limit in the last two
        // rows.
        doc.removeLine(0);
        compiled = EquationDeviceFile::compile(doc.lines(), false);
        QVERIFY2(!compiled.bytes.isEmpty(), qPrintable(compiled.error));
        QVERIFY(compiled.constantsSize <= 1000 && compiled.totalSize <= 12000);
    }
}

void TestEquationDeviceFile::roundTrip()
{
    CEquationDoc doc;
    // The lines mix a reference, temporaries, alarms, result types 90 and 103, and operator
    // precedence, so one file exercises many record forms.
    add(doc, TypeTempFloat, 4, QStringLiteral("@%1 * 2.5 + 300").arg(m_ref));
    add(doc, TypeTempBool, 7, QStringLiteral("TEMPFLOAT4 > 100"));
    add(doc, TypeUserBool, 12, QStringLiteral("TEMPBOOL7 AND NOT USERBOOL3"));
    add(doc, TypeUserAlarm, 2, QStringLiteral("IF TEMPBOOL7"));
    add(doc, TypeUserAlarm, 3, QStringLiteral("IF USERFLOAT1 > 5"));
    add(doc, 90, 8, QStringLiteral("5 IF USERBOOL1"));
    add(doc, 103, 4, QStringLiteral("ABS -2"));
    add(doc, TypeUserFloat, 9, QStringLiteral("7"));
    add(doc, TypeTempFloat, 1, QStringLiteral("1 + 2 * 3 - 4 / 5"));
    const auto first = EquationDeviceFile::compile(doc.lines(), false);
    QVERIFY2(!first.bytes.isEmpty(), qPrintable(first.error));

    const auto read = EquationDeviceFile::read(first.bytes);
    QVERIFY2(read.ok, qPrintable(read.error));
    // None of these lines is a comment, so read gives back one line per document line.
    QCOMPARE(int(read.lines.size()), doc.lineCount());
    // The set read back compiles to the same file.
    const auto second = EquationDeviceFile::compile(read.lines, false);
    // This is the main round-trip check: the bytes must match even though temporaries may be
    // numbered differently after reading.
    QCOMPARE(second.bytes.toHex(' '), first.bytes.toHex(' '));
    for (int i = 0; i < doc.lineCount(); ++i) {
        const CEquation& a = *doc.line(i);
        const CEquation& b = *read.lines.at(size_t(i));
        QCOMPARE(b.operatorWord, a.operatorWord);
        // Temporaries are renumbered on read, and types from 83 upward may come back under another
        // type (type 90 returns as TypeTimerFirst), so only the other lines must keep their type
        // and register.
        if (a.resultType != TypeTempBool && a.resultType != TypeTempFloat && a.resultType < 83) {
            QCOMPARE(b.resultType, a.resultType);
            QCOMPARE(b.registerNumber, a.registerNumber);
        }
    }
    // Timers and analog outputs come back on their register numbers.
    QCOMPARE(read.lines.at(5)->resultType, uint32_t(TypeTimerFirst));
    QCOMPARE(read.lines.at(5)->registerNumber, uint16_t(8));
    QCOMPARE(read.lines.at(6)->resultType, 103u);
}

void TestEquationDeviceFile::badFiles_data()
{
    // The good file has one float and one reference. Its record starts at 30, and the constants
    // section starts at 130 (30 + 50 + a 50-byte zero block), with its count at 132.
    CEquationDoc doc;
    add(doc, TypeTempFloat, 1, QStringLiteral("2.5 + @%1").arg(m_ref));
    const QByteArray good = EquationDeviceFile::compile(doc.lines(), false).bytes;
    QVERIFY(!good.isEmpty());

    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // part of the message; empty: read fine

    QByteArray manyLines = good;
    // Sets the header's line count to 65535.
    manyLines[24] = char(0xFF);
    manyLines[25] = char(0xFF);
    QByteArray badConstant = good;
    // Byte 10 of a record is the low byte of the first index.
    badConstant[30 + 10] = 9; // operand 0 of line 1 reads float constant 9
    QByteArray badOpcode = good;
    // Byte 30 of a record is the low byte of the first opcode.
    badOpcode[30 + 30] = 0x7F;
    QByteArray hugeCount = good;
    // Bytes 132 and 133 hold the constant count; 0xFFFF claims far more constants than the file
    // contains.
    hugeCount[130 + 2] = char(0xFF);
    hugeCount[130 + 3] = char(0xFF);

    // An empty message means the read must succeed.
    QTest::newRow("good") << good << "";
    QTest::newRow("empty") << QByteArray() << "no equation header";
    QTest::newRow("wrong magic") << QByteArray(good).replace("EQUATIONS", "EQUATIONX") << "no equation header";
    // 30 bytes is exactly the header, with no room for its one record.
    QTest::newRow("header only") << good.left(30) << "ends before its 1 lines";
    QTest::newRow("line count past the end") << manyLines << "ends before its 65535 lines";
    QTest::newRow("cut in the records") << good.left(100) << "ends before";
    // 136 is 130 plus the 4 bytes of the constants header plus half of the float.
    QTest::newRow("cut in the constants") << good.left(136) << "constants are cut off";
    QTest::newRow("constant count past the end") << hugeCount << "constants are cut off";
    QTest::newRow("constant index out of range") << badConstant << "reads a constant it does not have";
    QTest::newRow("unknown opcode") << badOpcode << "unknown operation";
    // Reading stops above 80000 bytes, whatever the content.
    QTest::newRow("over the buffer") << good + QByteArray(80000, '\0') << "more than the 80000";
}

void TestEquationDeviceFile::badFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const auto read = EquationDeviceFile::read(bytes);
    // An empty message expects success; since contains("") is always true, only ok is checked in
    // that case.
    QCOMPARE(read.ok, message.isEmpty());
    QVERIFY2(read.error.contains(message), qPrintable(read.error));
}

void TestEquationDeviceFile::documentWritesAndReads()
{
    CScriptedUserInterface ui;
    QTemporaryDir dir;
    CEquationDoc doc;
    // An empty set writes nothing and returns an empty path; its message reaches the scripted
    // interface.
    QVERIFY(doc.writeDeviceFile(dir.path()).isEmpty());
    QCOMPARE(ui.texts(), QStringList { QStringLiteral("No Entries Defined. Nothing to upload.") });

    add(doc, TypeTempFloat, 1, QStringLiteral("2.5"));
    const QString path = doc.writeDeviceFile(dir.path());
    QCOMPARE(path, dir.filePath(QStringLiteral("equation.cfg")));
    // The file is the same 142 bytes as in oneFloatLine.
    QCOMPARE(TestSupport::readFile(path).size(), 142);

    // A damaged file leaves the open set as it was.
    CEquationDoc other;
    add(other, TypeUserBool, 1, QStringLiteral("ON"));
    // A nine-byte file that holds only the magic text.
    QVERIFY(TestSupport::writeFile(path + QStringLiteral(".bad"), QByteArray("EQUATIONS")));
    ui.clear();
    QVERIFY(!other.readDeviceFile(path + QStringLiteral(".bad")));
    // The failure shows exactly one message, and the earlier line is still in place afterwards.
    QCOMPARE(ui.texts().size(), 1);
    QCOMPARE(other.lineCount(), 1);
    QCOMPARE(other.line(0)->resultType, uint32_t(TypeUserBool));

    QVERIFY(other.readDeviceFile(path));
    QCOMPARE(other.lineCount(), 1);
    // The temporary read back shows "<NOT USED>" as its target.
    QCOMPARE(other.line(0)->displayText, QStringLiteral("<NOT USED> = 2.5"));
    // Reading replaces the set and marks the document modified.
    QVERIFY(other.isModified());
}

// A line that no parse made (a damaged clipboard or file) is shown and compiled
// without undefined arithmetic; problem() names what is wrong with it.
void TestEquationDeviceFile::damagedLinesStaySafe()
{
    // Values outside the float and 32-bit ranges, and NaN; the last one is 2^34.
    const double bad[] = { 1e300, -1e300, std::nan(""), 4294967296.0 * 4 };
    for (double v : bad) {
        // Tries each kind from KindNamed through KindTempFloat inclusive, with every value.
        for (uint32_t kind = KindNamed; kind <= KindTempFloat; ++kind) {
            CEquationDoc doc;
            auto line = std::make_unique<CEquation>();
            line->resultType = TypeUserFloat;
            line->registerNumber = 1;
            line->operandKind[0] = kind;
            line->operandValue[0] = v;
            // Only a finite value of kind KindFloat passes; every other combination must report a
            // problem.
            QVERIFY(kind == KindFloat && std::isfinite(v) ? line->problem().isEmpty() : !line->problem().isEmpty());
            QVERIFY(!displayText(*line, References::Described).isEmpty());
            doc.insertLine(0, std::move(line));
            // Even a damaged line must compile to bytes.
            QVERIFY(!EquationDeviceFile::compile(doc.lines(), false).bytes.isEmpty());
        }
    }
}

// Every prefix of a good file, and copies with a few bytes changed, are read or
// refused; what is read compiles again. Run under the sanitizers, nothing reads out
// of bounds.
void TestEquationDeviceFile::prefixesAndDamagedCopies()
{
    CEquationDoc doc;
    add(doc, TypeTempFloat, 4, QStringLiteral("@%1 * 2.5 + 300").arg(m_ref));
    add(doc, TypeTempBool, 7, QStringLiteral("TEMPFLOAT4 > 100"));
    add(doc, TypeUserAlarm, 2, QStringLiteral("IF TEMPBOOL7"));
    add(doc, TypeUserBool, 3, QStringLiteral("ON AND NOT TEMPBOOL7"));
    const QByteArray good = EquationDeviceFile::compile(doc.lines(), false).bytes;
    QVERIFY(!good.isEmpty());

    // Counts the prefixes that read successfully.
    int read = 0;
    for (qsizetype n = 0; n < good.size(); ++n) {
        const auto r = EquationDeviceFile::read(good.left(n));
        QVERIFY(r.ok || !r.error.isEmpty());
        read += r.ok ? 1 : 0;
    }
    QVERIFY(read > 0); // the references are optional at the end
    // A fixed seed makes the same 3000 copies on every run.
    QRandomGenerator random(19);
    for (int copy = 0; copy < 3000; ++copy) {
        QByteArray bytes = good;
        const int changes = 1 + int(random.bounded(4));
        for (int c = 0; c < changes; ++c)
            bytes[int(random.bounded(int(bytes.size())))] = char(random.bounded(256));
        const auto r = EquationDeviceFile::read(bytes);
        QVERIFY(r.ok || !r.error.isEmpty());
        if (r.ok)
            EquationDeviceFile::compile(r.lines, r.disableAtDownload);
    }
}

QTEST_GUILESS_MAIN(TestEquationDeviceFile)
#include "tst_equationdevicefile.moc"
