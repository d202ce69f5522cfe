/*
 * Checks the set's own archive, written by CEquationDoc::archiveBytes and read by readArchive, and
 * the open, save and save-changes flow on disk. Expected archives are built by hand: a 74-byte
 * file header with a 32-bit mark and a float version, then a 33-byte name, a 32-bit word that is 1
 * when disable-at-download is set, and a 16-bit line count. Each line follows a class tag: the
 * first tag spells "CEquation", and later ones are the two bytes 0x8001. The tests cover the
 * current version, version 0, files of the previous generation (mark 30567, read with the legacy
 * flag), and damaged and truncated files. Every refused read must leave the document as it was.
 */
#include "core/app/CDataFolder.h"
#include "core/equation/CEquation.h"
#include "core/equation/CEquationDoc.h"
#include "core/equation/EquationSyntax.h"

#include "CScriptedUserInterface.h"
#include "EquationTestUtil.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace EquationSyntax;

namespace {

// Low byte first.
QByteArray u16(int v) { return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char((v >> 8) & 0xFF)); }
QByteArray u32(quint32 v) { return u16(int(v & 0xFFFF)) + u16(int(v >> 16)); }
QByteArray f32(float v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}
QByteArray f64(double v)
{
    char b[8];
    qToLittleEndian(v, b);
    return QByteArray(b, 8);
}
// Pads with NUL bytes to width; text must fit.
QByteArray field(const QByteArray& text, int width) { return text + QByteArray(width - int(text.size()), '\0'); }

QByteArray fileHeader(quint32 magic, float version)
{
    // 4 + 4 + 33 + 33 = 74 bytes. After it come the name at 74, the flag word at 107, the line
    // count at 111, the first tag at 113 and the first line's type at 128.
    return u32(magic) + f32(version) + field("TarnvikIV EquationSet(.EQ4)", 33) + field("", 33);
}
// A 0xFFFF marker, a zero word and the name length 9, then the nine name characters: 15 bytes.
QByteArray firstTag() { return u16(0xFFFF) + u16(0) + u16(9) + QByteArray("CEquation"); }
QByteArray laterTag() { return u16(0x8001); }
// A line that is not a comment: five operands, each (value, kind, operator word).
QByteArray lineBody(quint32 type, int reg, QList<std::tuple<double, quint32, quint32>> operands, quint32 disabled = 0)
{
    // A 4-byte type and 2-byte register, then five 16-byte operands, then a 4-byte disabled word:
    // 90 bytes. Operands not given are written as zeros.
    QByteArray out = u32(type) + u16(reg);
    while (operands.size() < 5)
        operands << std::tuple<double, quint32, quint32> { 0, 0, 0 };
    for (const auto& [value, kind, word] : operands)
        out += f64(value) + u32(kind) + u32(word);
    return out + u32(disabled);
}
QByteArray commentBody(const QString& text)
{
    // A single length byte holds the character count, so the text must be under 256 characters; it
    // is followed by UTF-16 code units, low byte first.
    QByteArray out = u32(99) + QByteArray("\xFF\xFE\xFF", 3) + char(text.size());
    for (const QChar c : text)
        out += u16(c.unicode());
    return out;
}

} // namespace

// The set's own file: byte layout, older versions, the previous generation's files
// and damaged files.
class TestEquationFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void goldenFile();
    void versionZero();
    void previousGeneration();
    void damagedFiles_data();
    void damagedFiles();
    void openAndSave();
    void prefixesAndDamagedCopies();

private:
    std::unique_ptr<CDbSQLite> m_db;
};

void TestEquationFile::initTestCase()
{
    // The legacy conversion in previousGeneration needs this folder set before any read.
    QVERIFY(loadDefaultMetadata(m_db));
    // The previous generation's reference table is a file of the data folder.
    CDataFolder::setCurrent(QStringLiteral(BRIVANE_SHARE_DIR "/"));
}

void TestEquationFile::goldenFile()
{
    CEquationDoc doc;
    doc.setName(QStringLiteral("Tank farm"));
    doc.setDisableAtDownload(true);
    auto timer = std::make_unique<CEquation>();
    timer->resultType = TypeTimerFirst;
    timer->registerNumber = 1;
    // Parsing fills the operand values, kinds and operator words that the hand-built line repeats.
    QCOMPARE(doc.parseLine(*timer, QStringLiteral("USERFLOAT2 * 2.5")), int(ParseOk));
    timer->disabled = 1;
    doc.insertLine(-1, std::move(timer));
    auto comment = std::make_unique<CEquation>();
    comment->resultType = TypeComment;
    comment->displayText = QStringLiteral(";  Ä note");
    doc.insertLine(-1, std::move(comment));

    // Mark 30569, version 0.01, the flag word 1 from setDisableAtDownload, a line count of 2, then
    // the disabled timer line and the comment.
    const QByteArray expected = fileHeader(30569, 0.01f) + field("Tank farm", 33) + u32(1) + u16(2) + firstTag()
        + lineBody(83, 1, { { 3 * 256 + 2, 5, 17 }, { 2.5, 3, 0 } }, 1) + laterTag() + commentBody(";  Ä note");
    const QByteArray bytes = doc.archiveBytes();
    // The notice text is our own: compare around it.
    QCOMPARE(bytes.left(41).toHex(' '), expected.left(41).toHex(' '));
    QCOMPARE(bytes.mid(74).toHex(' '), expected.mid(74).toHex(' '));

    CEquationDoc back;
    QString error;
    QVERIFY2(back.readArchive(bytes, false, &error), qPrintable(error));
    QCOMPARE(back.name(), doc.name());
    QVERIFY(back.disableAtDownload());
    QCOMPARE(back.lineCount(), 2);
    // A timer keeps its number in the rebuilt text.
    QCOMPARE(back.line(0)->displayText, QStringLiteral("TIMER1 = USERFLOAT2 * 2.5 "));
    // The numeric operands and operator words must survive the round trip unchanged.
    QCOMPARE(back.line(0)->operandValue, doc.line(0)->operandValue);
    QCOMPARE(back.line(0)->operatorWord, doc.line(0)->operatorWord);
    QCOMPARE(back.line(0)->disabled, 1u);
    QCOMPARE(back.line(1)->displayText, QStringLiteral(";  Ä note"));
}

void TestEquationFile::versionZero()
{
    // Version 0.0 with the current mark; the second line follows the short later tag.
    const QByteArray bytes = fileHeader(30569, 0.0f) + field("old", 33) + u32(0) + u16(2) + firstTag()
        + lineBody(45, 3, { { 43 * 256 + 2, 5, 15 }, { 1, 2, 0 } }) + laterTag()
        + lineBody(41, 38, { { 1 * 256 + 7, 5, 0 } });
    CEquationDoc doc;
    QString error;
    QVERIFY2(doc.readArchive(bytes, false, &error), qPrintable(error));
    // In version 0, type 45 and the operand's upper byte 43 come back raised by 40, while type 41
    // and the upper byte 1 on the next line stay unchanged.
    QCOMPARE(doc.line(0)->resultType, 85u); // timer 3
    QCOMPARE(doc.line(0)->operandValue[0], double(83 * 256 + 2));
    QCOMPARE(doc.line(0)->displayText, QStringLiteral("TIMER3 = TIMER2 + 1 "));
    QCOMPARE(doc.line(1)->resultType, 41u);
    QCOMPARE(doc.line(1)->operandValue[0], double(1 * 256 + 7));
}

void TestEquationFile::previousGeneration()
{
    // An alarm line kept its number in the first operand; references use the old numbering.
    const quint32 oldRef = (4u << 24) | (19u << 16) | (1u << 8); // batch_product_data, prd_avg_frate
    const quint32 lost = (5u << 24) | (200u << 16);
    // Mark 30567 selects the previous generation; the first line is an alarm, and the second holds
    // a reference that cannot be converted.
    const QByteArray bytes = fileHeader(30567, 0.0f) + field("legacy", 33) + u32(0) + u16(2) + firstTag()
        + lineBody(42, 0, { { 4, 2, 6 }, { double(oldRef), 4, 12 }, { 5, 2, 0 } }) + laterTag()
        + lineBody(2, 1, { { double(lost), 4, 17 }, { 2, 2, 0 } });
    CEquationDoc doc;
    QString error;
    QStringList notes;
    // true selects legacy reading; notes collects conversion messages without failing the read.
    QVERIFY2(doc.readArchive(bytes, true, &error, &notes), qPrintable(error));
    const CEquation& alarm = *doc.line(0);
    QCOMPARE(alarm.resultType, uint32_t(TypeUserAlarm)); // 42 + 40 for the old version
    // The register comes from operand 0's value 4, and that operand becomes the integer 1.
    QCOMPARE(alarm.registerNumber, uint16_t(4));
    QCOMPARE(alarm.operandKind[0], uint32_t(KindInteger));
    QCOMPARE(alarm.operandValue[0], 1.0);
    // Arm 1 (the old unit 0), batch 2: the batch level sits above the product's four bits.
    const uint32_t converted
        = (4u << 28) | referenceOf(QStringLiteral("batch_product_data"), QStringLiteral("prd_avg_frate"), 2 << 4);
    QCOMPARE(alarm.operandValue[1], double(converted));
    QCOMPARE(notes, QStringList { QStringLiteral("Issue converting operand 0 in equation 1.") });
    // The unconvertible reference is read as 0, with a note instead of a refusal.
    QCOMPARE(doc.line(1)->operandValue[0], 0.0);

    // An alarm number that no register number can hold is refused, not wrapped.
    for (const double number : { -5.0, 70000.0, 2.5, 1e300 }) {
        const QByteArray bad = fileHeader(30567, 0.0f) + field("legacy", 33) + u32(0) + u16(1) + firstTag()
            + lineBody(42, 0, { { number, 0, 6 }, { 5, 2, 0 } });
        QVERIFY2(!doc.readArchive(bad, true, &error), qPrintable(QString::number(number)));
        QVERIFY2(error.contains("alarm"), qPrintable(error));
        // The two lines from the earlier successful read are still there after each refusal.
        QCOMPARE(doc.lineCount(), 2);
    }
}

void TestEquationFile::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // Offsets in this file: line count at 111, type at 128, first operand value at 134, its kind
    // at 142 and its operator word at 146.
    const QByteArray good
        = fileHeader(30569, 0.01f) + field("ok", 33) + u32(0) + u16(1) + firstTag() + lineBody(2, 1, { { 5, 2, 0 } });
    // Rows with an empty message only require a refusal with some error text.
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("wrong magic") << QByteArray(good).replace(0, 4, u32(30553)) << "mark (30553)";
    QTest::newRow("cut in the header") << good.left(50) << "";
    QTest::newRow("cut in the name") << good.left(90) << "";
    QTest::newRow("cut in a line") << good.left(good.size() - 3) << "";
    // Claims 60000 lines in a file that holds one.
    QTest::newRow("count past the end") << QByteArray(good).replace(74 + 33 + 4, 2, u16(60000)) << "";
    // The class name has the same length, so only the name check can reject it.
    QTest::newRow("another class") << QByteArray(good).replace("CEquation", "CacheItem") << "CacheItem";
    QTest::newRow("unknown result type") << QByteArray(good).replace(74 + 33 + 4 + 2 + 15, 4, u32(500))
                                         << "unknown result type 500";
    QTest::newRow("unknown operand kind")
        << QByteArray(good).replace(74 + 33 + 4 + 2 + 15 + 6 + 8, 4, u32(9)) << "unknown kind 9";
    QTest::newRow("unknown operator") << QByteArray(good).replace(74 + 33 + 4 + 2 + 15 + 6 + 12, 4, u32(99))
                                      << "unknown operator 99";
    QTest::newRow("byte constant of 1e300")
        << QByteArray(good).replace(74 + 33 + 4 + 2 + 15 + 6, 8, f64(1e300)) << "value its kind cannot hold";
    // Overwrites the value with 7 and the kind with 1.
    QTest::newRow("named constant 7") << QByteArray(good).replace(74 + 33 + 4 + 2 + 15 + 6, 12, f64(7) + u32(1))
                                      << "value its kind cannot hold";
}

void TestEquationFile::damagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    CEquationDoc doc;
    // The name and blank line let the test prove that a refused read changes neither.
    doc.setName(QStringLiteral("kept"));
    auto line = std::make_unique<CEquation>();
    doc.insertLine(-1, std::move(line));
    QString error;
    QVERIFY(!doc.readArchive(bytes, false, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY2(error.contains(message), qPrintable(error));
    QCOMPARE(doc.name(), QStringLiteral("kept"));
    QCOMPARE(doc.lineCount(), 1);
}

void TestEquationFile::openAndSave()
{
    CScriptedUserInterface ui;
    QTemporaryDir dir;
    CEquationDoc doc;
    QVERIFY(!doc.openDocument(dir.filePath(QStringLiteral("none.tk4equ"))));
    // A missing file fails with a "not found" message naming the full path.
    QCOMPARE(ui.texts().value(0), dir.filePath(QStringLiteral("none.tk4equ")) + QStringLiteral(" not found."));

    // A new document starts out modified.
    QVERIFY(doc.newDocument());
    QVERIFY(doc.isModified());
    auto line = std::make_unique<CEquation>();
    line->resultType = TypeUserBool;
    line->registerNumber = 2;
    QCOMPARE(doc.parseLine(*line, QStringLiteral("ON")), int(ParseOk));
    doc.insertLine(0, std::move(line));
    const QString path = dir.filePath(QStringLiteral("set.tk4equ"));
    QVERIFY(doc.saveDocument(path));
    QVERIFY(!doc.isModified());

    // An .EQX file opens modified, so that it is saved in the current form.
    const QString eqx = dir.filePath(QStringLiteral("OLD.EQX"));
    // The same bytes under an .EQX name; the file's extension alone marks it as previous
    // generation.
    QVERIFY(QFile::copy(path, eqx));
    CEquationDoc old;
    ui.clear();
    QVERIFY(old.openDocument(eqx));
    QVERIFY(old.isModified() && old.fromPreviousGeneration());
    QCOMPARE(ui.statusTexts().value(0), QStringLiteral("Equations Ready"));

    // Save changes? No leaves the file alone; Cancel keeps the document open.
    ui.queueAnswer(IDCANCEL);
    // Cancel makes saveModified return false.
    QVERIFY(!old.saveModified());
    QCOMPARE(ui.shown().last().text, QStringLiteral("Save changes to OLD.EQX?"));
    // Yes asks for a new name, proposed without ".EQX", and saves in the current form there.
    const QString renamed = dir.filePath(QStringLiteral("OLD.tk4equ"));
    ui.queueAnswer(IDYES);
    // Answers the file dialog that a Yes opens.
    ui.queueFileName(renamed);
    QVERIFY(old.saveModified());
    QCOMPARE(old.pathName(), renamed);
    QVERIFY(!old.isModified() && !old.fromPreviousGeneration());
    // The saved file starts with the current mark, 30569 (0x7769), written low byte first.
    QCOMPARE(TestSupport::readFile(renamed).left(4), QByteArray("\x69\x77\x00\x00", 4));
    old.setModifiedFlag();
    ui.queueAnswer(IDNO);
    // No returns true without writing.
    QVERIFY(old.saveModified());

    // A damaged or oversized file is refused and the open set stays as it was.
    QVERIFY(TestSupport::writeFile(path, QByteArray("garbage")));
    QVERIFY(!doc.openDocument(path));
    QCOMPARE(doc.lineCount(), 1);
    // The archive plus 5 MiB of zeros goes over the 4194304-byte limit.
    QVERIFY(TestSupport::writeFile(path, doc.archiveBytes() + QByteArray(5 * 1024 * 1024, '\0')));
    ui.clear();
    QVERIFY(!doc.openDocument(path));
    QVERIFY2(ui.texts().value(0).contains(QStringLiteral("more than 4194304")), qPrintable(ui.texts().value(0)));
    QCOMPARE(doc.lineCount(), 1);
}

// Every prefix of a good file is refused, and copies with a few bytes changed are
// read or refused, leaving the document as it was when refused.
void TestEquationFile::prefixesAndDamagedCopies()
{
    CEquationDoc doc;
    doc.setName(QStringLiteral("sample"));
    // Three temporary float lines on register 1, with a comment inserted at index 1.
    for (const char* text : { "USERFLOAT2 * 2.5", "10 IF USERBOOL1 AND NOT OFF", "ABS -3" }) {
        auto line = std::make_unique<CEquation>();
        line->resultType = TypeTempFloat;
        line->registerNumber = 1;
        QCOMPARE(doc.parseLine(*line, QString::fromLatin1(text)), int(ParseOk));
        doc.insertLine(-1, std::move(line));
    }
    auto comment = std::make_unique<CEquation>();
    comment->resultType = TypeComment;
    comment->displayText = QStringLiteral(";  a comment");
    doc.insertLine(1, std::move(comment));
    const QByteArray good = doc.archiveBytes();

    CEquationDoc target;
    target.setName(QStringLiteral("kept"));
    // Unlike the device file, an archive has no optional tail, so every proper prefix must be
    // refused.
    for (qsizetype n = 0; n < good.size(); ++n) {
        QString error;
        QVERIFY(!target.readArchive(good.left(n), false, &error));
        QVERIFY(!error.isEmpty());
    }
    QCOMPARE(target.name(), QStringLiteral("kept"));
    // A fixed seed makes the same 3000 copies on every run.
    QRandomGenerator random(10);
    for (int copy = 0; copy < 3000; ++copy) {
        QByteArray bytes = good;
        const int changes = 1 + int(random.bounded(4));
        for (int c = 0; c < changes; ++c)
            bytes[int(random.bounded(int(bytes.size())))] = char(random.bounded(256));
        CEquationDoc into;
        QString error;
        // Alternate copies are read with the legacy flag on.
        if (!into.readArchive(bytes, copy % 2 == 1, &error)) {
            QVERIFY(!error.isEmpty());
            // A refused read leaves the fresh document without lines.
            QCOMPARE(into.lineCount(), 0);
            continue;
        }
        for (const auto& line : into.lines())
            QVERIFY(line->problem().isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestEquationFile)
#include "tst_equationfile.moc"
