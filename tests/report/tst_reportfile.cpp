/*
 * Exercises the report file format end to end: hand-built byte images of the current .tk4rep
 * layout and of the previous-generation .RPX layout go through CReport, and the parsed fields, the
 * rewritten bytes and the refusal messages are compared with fixed expectations. Helpers in the
 * anonymous namespace assemble those images field by field with the little-endian and padding
 * helpers from ReportFixture. Other slots cover the legacy reference table and its conversion to
 * register codes, catalogue lookups, offset levels, format-string checking and item ordering.
 * initTestCase runs first, and if loading the report metadata fails, QtTest skips every other
 * slot.
 */
#include "core/app/CDataFolder.h"
#include "core/report/CLegacyReferences.h"
#include "core/report/CReport.h"
#include "core/report/CReportCatalogue.h"
#include "core/report/ReportFormat.h"
#include "core/report/ReportOffsets.h"

#include "ReportFixture.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// One item of a .tk4rep, with its fields in the order handTk4rep writes them.
struct HandItem {
    qint32 line, column, type;
    quint32 data;
    QString format, text;
    quint32 ref;
    qint32 restriction, useRef;
};

// Encodes a string the way handTk4rep stores item format and text: a fixed prefix, a one-byte
// count of UTF-16 units, then each unit little-endian. The count is a single char, so strings
// longer than 255 units do not fit.
QByteArray utf16String(const QString& s)
{
    QByteArray b = QByteArray::fromHex("fffeff") + QByteArray(1, char(s.size()));
    for (QChar c : s)
        b += le16(c.unicode());
    return b;
}

// Common start of both generations: a 4-byte magic, 4 version bytes, then two 33-byte padded
// fields. That makes 74 bytes, so the first page field of either format begins at offset 74, and
// the notice begins at offset 41.
QByteArray header(quint32 magic, const QByteArray& versionBytes)
{
    return le32(magic) + versionBytes + padded("TarnvikIV Report Def (.RPX)", 33) + padded("notice", 33);
}

// A .tk4rep written out from the documented layout.
QByteArray handTk4rep(const QByteArray& title, const QList<HandItem>& items, int columns = 80, int lines = 60)
{
    // 30553 is the magic that previousGenerationFile expects at the start of a saved
    // current-format file.
    QByteArray b = header(30553, QByteArray::fromHex("0ad7233c"));
    // Columns, lines, then pages 2, charSet 3 and formFeed 0, which
    // handWrittenFileReadsAndWritesBack reads back. The fields sit at offsets 74, 78, 82, 86 and
    // 90, and brokenFilesAreRefused patches them there.
    b += le32(columns) + le32(lines) + le32(2) + le32(3) + le32(0);
    b += padded(title, 33);
    // The item count is 16 bits and sits at 74 + 5 × 4 + 33 = 127, right after the title.
    b += le16(quint16(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        const HandItem& it = items[i];
        // Only the first item carries the class definition with its name. Later items refer back
        // to it by the short tag, so any tag other than the one defined makes the file unreadable.
        b += i == 0 ? QByteArray::fromHex("ffff00000900") + "CacheItem" : le16(0x8001);
        b += le32(it.line) + le32(it.column) + le32(it.type) + le32(it.data);
        b += utf16String(it.format) + utf16String(it.text);
        b += le32(it.ref) + le32(it.restriction) + le32(it.useRef);
    }
    return b;
}

// One fixed-size record of the old format. The flag byte is followed by five bytes of padding.
struct OldRecord {
    qint32 line, column;
    quint32 kind, ref;
    QByteArray format, text;
    quint32 refRef;
    qint32 restriction;
    char flag;
};

// A previous-generation .RPX: version 1.0, so no form-feed field.
QByteArray handRpx(const QList<OldRecord>& records)
{
    // 30551 differs from the current magic, and the reader relies on that value to choose the old
    // layout.
    QByteArray b = header(30551, QByteArray::fromHex("0000803f"));
    // Four page fields instead of five, so everything after them sits 4 bytes earlier than in a
    // .tk4rep.
    b += le32(80) + le32(60) + le32(1) + le32(0);
    b += padded("OLD", 33);
    // The 16 filler bytes after the count are written as 'x' so that the reader has to skip them
    // rather than parse them.
    b += le16(quint16(records.size())) + QByteArray(16, 'x');
    for (const OldRecord& r : records) {
        b += le32(r.line) + le32(r.column) + le32(r.kind) + le32(r.ref);
        // Fixed-width Latin-1 fields: 14 bytes of format and 255 of text. Together with the
        // numbers, each record is 299 bytes.
        b += padded(r.format, 14) + padded(r.text, 255);
        b += le32(r.refRef) + le32(r.restriction) + QByteArray(1, r.flag) + QByteArray(3, '\0') + QByteArray(2, '\0');
    }
    return b;
}

// The low bits of each code are zero, so the tests can OR an offset into them, as with kBatchIv |
// 3.
const quint32 kBatchIv = 0x41E06000; // batch_data.batch_iv, FLOAT
const quint32 kBatchRecipe = 0x21E00000; // batch_data.batch_recipe, INTEGER
const quint32 kPrdAvgFrate = 0x42005000; // batch_product_data.prd_avg_frate, FLOAT

} // namespace

class tst_reportfile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void handWrittenFileReadsAndWritesBack();
    void roundTripKeepsEveryField();
    void brokenFilesAreRefused_data();
    void brokenFilesAreRefused();
    void previousGenerationFile();
    void referenceTableHoldsTheFixedExamples();
    void referenceConversion_data();
    void referenceConversion();
    void catalogueEntries_data();
    void catalogueEntries();
    void offsetLevels_data();
    void offsetLevels();
    void formatCheck_data();
    void formatCheck();
    void itemsStaySorted();
    void damagedFilesStayInBounds();
};

// loadReportMetadata is a fixture function. If it fails here, QtTest runs none of the slots that
// follow.
void tst_reportfile::initTestCase() { QVERIFY(loadReportMetadata()); }

void tst_reportfile::handWrittenFileReadsAndWritesBack()
{
    // The items are given already in (line, column) order, so item(1) is the data item and the
    // written bytes can match the input byte for byte.
    const QList<HandItem> items = {
        { 0, 0, 2, 0, "", "Ticket", 0, 0, 0 },
        { 4, 10, 0, kBatchIv | 3, "%8.1f", QString::fromUtf8("NNNNNNNN"), kBatchRecipe | 3, 2, 1 },
    };
    const QByteArray bytes = handTk4rep("Daily", items);
    CReport report;
    QString error;
    QVERIFY2(report.fromBytes(bytes, &error), qPrintable(error));
    QCOMPARE(report.title, QString("Daily"));
    QCOMPARE(report.columnsPerPage, 80);
    QCOMPARE(report.linesPerPage, 60);
    QCOMPARE(report.pages, 2);
    QCOMPARE(report.totalLines(), 120);
    QCOMPARE(report.charSet, 3);
    QCOMPARE(report.formFeed, 0);
    QCOMPARE(report.itemCount(), 2);
    const CacheItem& data = *report.item(1);
    QCOMPARE(data.line, 4);
    QCOMPARE(data.column, 10);
    QCOMPARE(data.dataRegister, kBatchIv | 3);
    QCOMPARE(data.refRegister, kBatchRecipe | 3);
    QCOMPARE(data.format, QString("%8.1f"));
    // The width comes from the format: "%8.1f" gives 8, matching the eight 'N' characters of the
    // hand-written text.
    QCOMPARE(data.width, 8);
    QCOMPARE(data.restriction, 2);
    QCOMPARE(data.useRefAsOffset, 1);
    QVERIFY(data.dataEntry());
    QCOMPARE(data.dataEntry()->columnName, QString("batch_iv"));
    QCOMPARE(data.refEntry()->columnName, QString("batch_recipe"));

    // Written again, only the notice (ours, not the hand-written one) differs.
    QByteArray expected = bytes;
    // Offset 41 is the notice field (4 magic + 4 version + 33 tool name). Everything else,
    // including the first item's class definition, must be reproduced exactly.
    expected.replace(41, 33, padded(QByteArray("(c) Veltrane"), 33));
    QCOMPARE(report.toBytes().toHex(), expected.toHex());
}

void tst_reportfile::roundTripKeepsEveryField()
{
    CReport report;
    // 32 characters is the longest title that still leaves room for the terminating NUL in the
    // 33-byte field.
    report.reset(QString(32, QChar('T')));
    report.columnsPerPage = 132;
    report.linesPerPage = 66;
    report.pages = 3;
    report.formFeed = 1;
    report.charSet = 4;
    CacheItem text;
    text.setText(QString::fromUtf8("Grüße"));
    text.line = 130;
    text.column = 127;
    report.insertItem(text);
    CacheItem data;
    data.type = CacheItem::DataDescription;
    data.dataRegister = kPrdAvgFrate | 0x21;
    data.refRegister = kBatchRecipe | 7;
    // 14 characters is the longest format that formatCheck accepts; the "15 characters" row is
    // refused.
    data.format = QString(14, QChar('x'));
    data.restriction = 6;
    CReport::refreshDisplay(data);
    // The data item keeps its default line, so after sorting it becomes item 0 and the text
    // becomes item 1. The checks below rely on this order.
    report.insertItem(data);

    QTemporaryDir dir;
    const QString path = dir.filePath("r.tk4rep");
    QString error;
    QVERIFY2(report.save(path, &error), qPrintable(error));
    CReport back;
    QVERIFY2(back.load(path, &error), qPrintable(error));
    QCOMPARE(back.title, report.title);
    QCOMPARE(back.columnsPerPage, 132);
    QCOMPARE(back.linesPerPage, 66);
    QCOMPARE(back.pages, 3);
    QCOMPARE(back.formFeed, 1);
    QCOMPARE(back.charSet, 4);
    // Loading from disk must leave the report unmodified, unlike loading a previous-generation
    // file.
    QVERIFY(!back.modified);
    QCOMPARE(back.itemCount(), 2);
    for (int i = 0; i < 2; ++i)
        QVERIFY(*back.item(i) == *report.item(i));
    QCOMPARE(back.item(0)->text, back.item(0)->dataEntry()->description);
    QCOMPARE(back.item(1)->text, QString::fromUtf8("Grüße"));
    // Byte equality after a save and load shows that no field was dropped or normalised on the
    // way.
    QCOMPARE(back.toBytes(), report.toBytes());
}

void tst_reportfile::brokenFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    const QList<HandItem> two = { { 0, 0, 2, 0, "", "A", 0, 0, 0 }, { 1, 0, 2, 0, "", "B", 0, 0, 0 } };
    const QByteArray good = handTk4rep("T", two);
    // Offset of the 16-bit item count: 74 header bytes, five 4-byte page fields, then the 33-byte
    // title.
    const int countAt = 74 + 5 * 4 + 33;

    QTest::newRow("empty file") << QByteArray() << "truncated";
    // 40 bytes ends before the 74-byte header is complete.
    QTest::newRow("cut inside the header") << good.left(40) << "truncated";
    QTest::newRow("wrong magic") << QByteArray(le32(12345) + good.mid(4)) << "magic number 12345";
    QByteArray count = good;
    count.replace(countAt, 2, le16(900));
    QTest::newRow("count larger than the file") << count << "larger than the rest";
    QByteArray tag = good;
    // The last 0x8001 is the tag of the second item. 0x8005 points to a class definition that was
    // never written.
    tag.replace(tag.lastIndexOf(le16(0x8001)), 2, le16(0x8005));
    QTest::newRow("class index never defined") << tag << "never defined";
    QByteArray title = good;
    // The 33 bytes just before the count are the title field. Filling them with 'X' removes the
    // NUL.
    title.replace(countAt - 33, 33, QByteArray(33, 'X'));
    QTest::newRow("title without NUL") << title << "no terminating NUL";
    QTest::newRow("cut inside an item") << good.left(good.size() - 5) << "truncated";
    QByteArray cls = good;
    cls.replace(cls.indexOf("CacheItem"), 9, "OtherItem");
    QTest::newRow("another class") << cls << "not a report item";
    QByteArray schema = good;
    // The two bytes four before the class name hold the item schema, which the reader must reject
    // when it is 1.
    schema.replace(schema.indexOf("CacheItem") - 4, 2, le16(1));
    QTest::newRow("item schema 1") << schema << "unknown schema 1";
    QByteArray negative = good;
    // The first item's line field follows the 9-character class name directly.
    negative.replace(negative.indexOf("CacheItem") + 9, 4, le32(quint32(-3)));
    QTest::newRow("negative line") << negative << "negative line";
    const QList<HandItem> below = { { 120, 0, 2, 0, "", "A", 0, 0, 0 } };
    QTest::newRow("item below the last page") << handTk4rep("T", below) << "outside the page";
    // With 80 columns, column 80 is one past the last.
    const QList<HandItem> right = { { 0, 80, 2, 0, "", "A", 0, 0, 0 } };
    QTest::newRow("item right of the page") << handTk4rep("T", right) << "outside the page";
    const QList<HandItem> farRight = { { 0, 2147483647, 2, 0, "", "A", 0, 0, 0 } };
    // The expected message holds 2147483648, one more than the stored column, and that value does
    // not fit in a qint32.
    QTest::newRow("item at the largest column") << handTk4rep("T", farRight) << "column 2147483648";
    QByteArray pageSize = good;
    pageSize.replace(74, 4, le32(0));
    QTest::newRow("zero columns") << pageSize << "page size";
    QByteArray huge = good;
    // Sets lines to 0x3C000000 and pages to 0x01000000, whose product overflows 32 bits.
    huge.replace(78, 8, le32(0x3C000000) + le32(0x01000000));
    QTest::newRow("lines times pages past any grid") << huge << "page size";
    QByteArray wide = good;
    wide.replace(74, 4, le32(256));
    QTest::newRow("256 columns") << wide << "page size";
    QByteArray tall = good;
    // 255 lines × 258 pages = 65790 lines, more than a 16-bit count can hold, although each factor
    // is small.
    tall.replace(78, 8, le32(255) + le32(258));
    QTest::newRow("more lines than 16 bits count") << tall << "page size";
}

// A broken file leaves the report exactly as it was, with a message that says why.
void tst_reportfile::brokenFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    CReport report;
    report.reset("Kept");
    CacheItem item;
    item.setText("still here");
    report.insertItem(item);
    // The report already holds an item, so comparing bytes afterwards also catches a partial
    // overwrite before the refusal.
    const QByteArray before = report.toBytes();

    QString error;
    QVERIFY(!report.fromBytes(bytes, &error));
    QVERIFY2(error.contains(expected), qPrintable(error));
    QCOMPARE(report.toBytes(), before);
}

void tst_reportfile::previousGenerationFile()
{
    // Kind 2 records become user text, kind 0 data values and kind 1 data descriptions, as the
    // type checks below show.
    const QList<OldRecord> records = {
        { 0, 0, 2, 0, "", "HELLO", 0, 0, 0 },
        // batch_product_data.prd_avg_frate, row 2 of the entry: batch 2.
        { 1, 5, 0, 0x04130100, "%6.1f", "", 0, 1, 0 },
        // Nothing at kind 0, group 30.
        { 2, 0, 0, 0x001E0000, "%d", "", 0, 0, 0 },
        // date_entry, offset by arm_config.permissive_1_msg of unit 2.
        { 3, 0, 0, 0x00040000, "%s", "", 0x200B0000, 2, 1 },
        { 4, 0, 1, 0x04130100, "", "", 0, 0, 0 },
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("OLD.RPX");
    QVERIFY(TestSupport::writeFile(path, handRpx(records)));

    CReport report;
    QString error;
    QVERIFY2(report.load(path, &error), qPrintable(error));
    // A converted file counts as modified until it is saved in the current form.
    QVERIFY(report.modified);
    QCOMPARE(report.title, QString("OLD"));
    QCOMPARE(report.formFeed, 1); // not in files of that version: the new-report default stays
    QCOMPARE(report.itemCount(), 5);

    QCOMPARE(report.item(0)->text, QString("HELLO"));
    QCOMPARE(report.item(0)->type, int(CacheItem::UserText));

    const CacheItem& value = *report.item(1);
    QCOMPARE(value.type, int(CacheItem::DataValue));
    QCOMPARE(value.dataRegister, kPrdAvgFrate | 0x20);
    QCOMPARE(value.line, 1);
    QCOMPARE(value.column, 5);
    // A data value shows as many 'N' characters as the format's width, here 6 from "%6.1f".
    QCOMPARE(value.text, QString(6, QChar('N')));
    QCOMPARE(value.width, 6);
    QCOMPARE(value.restriction, 1);

    const CacheItem& invalid = *report.item(2);
    QCOMPARE(invalid.type, int(CacheItem::UserText));
    // A reference with no table entry becomes user text with this marker, and the original format
    // is kept.
    QCOMPARE(invalid.text, QString("##INVALID REGISTER##"));
    QCOMPARE(invalid.format, QString("%s"));

    const CacheItem& offset = *report.item(3);
    // Both references were converted: the data reference through the flag-0 date_entry entry, and
    // the offset reference through the unit of the arm entry, matching rows of
    // referenceConversion_data.
    QCOMPARE(offset.dataRegister, 0x00200001u);
    QCOMPARE(offset.refRegister, 0x00A01003u);
    QCOMPARE(offset.useRefAsOffset, 1);

    QCOMPARE(report.item(4)->type, int(CacheItem::DataDescription));
    QCOMPARE(report.item(4)->text, report.item(4)->dataEntry()->description);

    // Saved in the current form.
    const QString saved = dir.filePath("OLD.tk4rep");
    QVERIFY(report.save(saved, &error));
    QVERIFY(!report.modified);
    QCOMPARE(TestSupport::readFile(saved).left(4), le32(30553));
    CReport again;
    QVERIFY(again.load(saved, &error));
    QVERIFY(!again.modified);
    QCOMPARE(again.itemCount(), 5);
    QVERIFY(*again.item(3) == offset);

    // A count beyond the records is refused.
    QByteArray cut = handRpx(records);
    // Cutting 10 bytes leaves the last 299-byte record incomplete, so the declared count no longer
    // fits in the remaining bytes.
    cut.chop(10);
    // fromBytes is called on a report that already holds the loaded file, so a refusal here also
    // must not disturb it.
    QVERIFY(!again.fromBytes(cut, &error));
    QVERIFY2(error.contains("larger than the rest"), qPrintable(error));
}

void tst_reportfile::referenceTableHoldsTheFixedExamples()
{
    const CLegacyReferences& refs = CLegacyReferences::instance();
    QCOMPARE(refs.entryCount(), 2372);
    struct Expect {
        int kind, group, index;
        const char *table, *column;
        int row, flag;
    };
    const Expect fixed[] = {
        { 0, 4, 0, "system_config", "date_entry", 1, 0 },
        { 0, 11, 0, "arm_config", "permissive_1_msg", 1, 1 },
        { 4, 19, 0, "batch_product_data", "prd_avg_frate", 1, 1 },
        { 4, 19, 1, "batch_product_data", "prd_avg_frate", 2, 1 },
        { 4, 19, 2, "batch_product_data", "prd_avg_frate", 3, 1 },
        { 9, 21, 0, "Bool_dig_in_status/Bool_dig_out_status", "dig_in_state/dig_out_state", 1, 1 },
    };
    for (const Expect& e : fixed) {
        const CLegacyReferences::Entry* got = refs.entry(e.kind, e.group, e.index);
        QVERIFY(got);
        QCOMPARE(got->table, QByteArray(e.table));
        QCOMPARE(got->column, QByteArray(e.column));
        QCOMPARE(got->row, e.row);
        QCOMPARE(got->unitFlag, e.flag);
    }
    // Indices 6 to 15 of kind 0, group 4 are the ten user alarm messages, with rows 1 to 10.
    for (int i = 6; i <= 15; ++i) {
        const CLegacyReferences::Entry* got = refs.entry(0, 4, i);
        QVERIFY(got);
        QCOMPARE(got->column, QByteArray("user_alarm_x_message"));
        QCOMPARE(got->row, i - 5);
        QCOMPARE(got->unitFlag, 0);
    }
    QVERIFY(!refs.entry(1, 0, 0));
    QVERIFY(!refs.entry(2, 0, 0));

    // Every entry names a parameter of this database (the "/" pairs each half).
    const QByteArray text = TestSupport::readFile(BRIVANE_SHARE_DIR "/report_reference_table.txt");
    int checked = 0;
    // Columns 3 and 4 of each tab-separated line hold table and column, and a "/" pairs the halves
    // index by index.
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> f = line.split('\t');
        const QList<QByteArray> tables = f[3].split('/');
        const QList<QByteArray> columns = f[4].split('/');
        for (int i = 0; i < tables.size(); ++i)
            QVERIFY2(CMetadata::instance().parameterKey(QString::fromLatin1(tables[i] + "%%" + columns[i])) >= 0,
                line.constData());
        ++checked;
    }
    // The file must hold exactly as many entries as the loaded table, so no line was skipped when
    // loading.
    QCOMPARE(checked, 2372);

    // A user's data folder holds only the default databases; the installed table serves.
    const QString dataFolder = CDataFolder::current();
    QTemporaryDir userFolder;
    QVERIFY(QFile::copy(BRIVANE_SHARE_DIR "/DefaultTK4.dat", userFolder.filePath("DefaultTK4.dat")));
    CDataFolder::setCurrent(userFolder.path() + '/');
    CLegacyReferences installed;
    const bool loaded = installed.load();
    // The previous folder is restored before QVERIFY, because a failed QVERIFY returns at once and
    // would leave the test folder as the current one for the rest of the run.
    CDataFolder::setCurrent(dataFolder);
    QVERIFY(loaded);
    QCOMPARE(installed.entryCount(), 2372);

    CLegacyReferences broken;
    QString error;
    // A line whose index field is not a number must make the parse fail, and the message must name
    // the line.
    QVERIFY(!broken.parse("0\t1\tx\ttable\tcolumn\t1\t0\n", &error));
    QVERIFY(error.contains("Line 1"));
}

void tst_reportfile::referenceConversion_data()
{
    QTest::addColumn<quint32>("reference");
    QTest::addColumn<bool>("unitDefault");
    QTest::addColumn<quint32>("code");

    QTest::newRow("none") << 0u << false << 0u;
    QTest::newRow("entry missing") << 0x001E0000u << false << 0u;
    QTest::newRow("flag 0 takes the row") << 0x00040000u << false << 0x00200001u;
    QTest::newRow("flag 0 row 10") << 0x00040F00u << false << 0x0060200Au;
    QTest::newRow("one level: unit + 1 when O is 0") << 0x200B0000u << false << 0x00A01003u;
    QTest::newRow("one level: O kept") << 0x200B0004u << false << 0x00A01004u;
    QTest::newRow("two levels: B + n(A - 1)") << 0x100C0003u << false << 0x00B00009u;
    // Row 3 of the batch product entry gives 16 × 3 = 0x30 added to kPrdAvgFrate. The file's
    // 0x04130100 in previousGenerationFile uses row 2 and gives 0x20.
    QTest::newRow("batch product: O + 16 x level") << 0x04130200u << false << 0x42005030u;
    QTest::newRow("pair, offset up to 43: first") << 0x09150005u << false << 0x92A00005u;
    QTest::newRow("pair, offset above 43: second") << 0x09150032u << false << 0x92B00007u;
    QTest::newRow("no levels, unit default off") << 0x09150000u << false << 0x92A00000u;
    QTest::newRow("no levels, unit default on") << 0x29150000u << true << 0x92A00003u;
    QTest::newRow("negative unit") << 0xF00B0000u << false << 0x00A01000u;
}

void tst_reportfile::referenceConversion()
{
    QFETCH(quint32, reference);
    QFETCH(bool, unitDefault);
    QFETCH(quint32, code);
    QCOMPARE(
        QString::number(CLegacyReferences::instance().convert(reference, unitDefault), 16), QString::number(code, 16));
}

void tst_reportfile::catalogueEntries_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<quint32>("code");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("format");

    QTest::newRow("FLOAT") << "batch_data"
                           << "batch_iv" << kBatchIv << 8 << 1 << "%*.*f";
    QTest::newRow("INTEGER") << "batch_data"
                             << "batch_recipe" << kBatchRecipe << 2 << 0 << "%*.*u";
    QTest::newRow("enumerated INTEGER") << "batch_data"
                                        << "batch_status" << 0x01E02000u << 1 << 0 << "%*.*u";
    QTest::newRow("TEXT without digits") << "system_config"
                                         << "date_entry" << 0x00200000u << 10 << 0 << "%*.*s";
    QTest::newRow("after the key column") << "user_alarm_config"
                                          << "user_alarm_x_message" << 0x00602000u << 20 << 0 << "%*.*s";
}

void tst_reportfile::catalogueEntries()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(quint32, code);
    QFETCH(int, width);
    QFETCH(int, decimals);
    QFETCH(QString, format);
    const CReportCatalogue& cat = CReportCatalogue::instance();
    const CReportColumn* c = cat.find(table, column);
    QVERIFY(c);
    QCOMPARE(QString::number(c->code, 16), QString::number(code, 16));
    QCOMPARE(c->width, width);
    QCOMPARE(c->decimals, decimals);
    QCOMPARE(c->defaultFormat, format);
    // Offsets do not change which entry a code names.
    QCOMPARE(cat.find(code | 0xABC), c);
}

void tst_reportfile::offsetLevels_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("entries");

    QTest::newRow("arm") << "arm_config" << 0 << "Arm" << 6;
    QTest::newRow("meter after arm") << "meter_config" << 1 << "Meter" << 6;
    QTest::newRow("batch_no for recipe_no") << "batch_data" << 1 << "Batch" << 10;
    QTest::newRow("batch product level 2") << "batch_product_data" << 2 << "Batch" << 10;
    QTest::newRow("recipe") << "recipe_inj_config" << 0 << "Recipe" << 50;
    QTest::newRow("injector") << "recipe_inj_config" << 1 << "Injector" << 24;
    QTest::newRow("bay by key column") << "bay_config" << 0 << "Bay" << 2;
    QTest::newRow("flow control injector") << "inj_fc_config" << 0 << "Flow Control Injector" << 4;
    // Tables without offset levels report the generic label "Offset" and zero entries.
    QTest::newRow("alarm is no arm") << "user_alarm_config" << 0 << "Offset" << 0;
    QTest::newRow("layout is no arm") << "load_arm_layout" << 0 << "Offset" << 0;
    QTest::newRow("prove has no levels") << "prove_run" << 0 << "Offset" << 0;
}

void tst_reportfile::offsetLevels()
{
    QFETCH(QString, table);
    QFETCH(int, level);
    QFETCH(QString, label);
    QFETCH(int, entries);
    const ReportOffsets::Level l = ReportOffsets::level(table, level);
    QCOMPARE(l.label, label);
    QCOMPARE(l.entries, entries);
}

void tst_reportfile::formatCheck_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("result");

    QTest::newRow("%-10.2f on FLOAT") << "%-10.2f"
                                      << "FLOAT" << 0;
    QTest::newRow("%10d on FLOAT") << "%10d"
                                   << "FLOAT" << 5;
    QTest::newRow("%*d") << "%*d"
                         << "FLOAT" << 1;
    QTest::newRow("%100d") << "%100d"
                           << "FLOAT" << 7;
    QTest::newRow("no percent") << "10d"
                                << "INTEGER" << 1;
    QTest::newRow("two percents") << "%d%d"
                                  << "INTEGER" << 1;
    QTest::newRow("15 characters") << "%5d............"
                                   << "INTEGER" << 2;
    QTest::newRow("14 characters") << "%5d..........."
                                   << "INTEGER" << 0;
    QTest::newRow("no type") << "%5.2"
                             << "FLOAT" << 3;
    QTest::newRow("percent last") << "abc%"
                                  << "TEXT" << 3;
    QTest::newRow("bad flag") << "%!d"
                              << "INTEGER" << 6;
    QTest::newRow("precision over 80") << "%5.81f"
                                       << "FLOAT" << 7;
    QTest::newRow("width 80") << "%80s"
                              << "TEXT" << 0;
    QTest::newRow("size letter then type") << "%ld"
                                           << "INTEGER" << 0;
    QTest::newRow("size letter on FLOAT") << "%Lf"
                                          << "FLOAT" << 0;
    QTest::newRow("text needs s") << "%d"
                                  << "TEXT" << 5;
    QTest::newRow("date needs s") << "%10s"
                                  << "DATE" << 0;
    QTest::newRow("hex on INTEGER") << "%04X"
                                    << "INTEGER" << 0;
    QTest::newRow("blank and plus flags") << "% +5d"
                                          << "INTEGER" << 0;
}

void tst_reportfile::formatCheck()
{
    QFETCH(QString, format);
    QFETCH(QString, type);
    QFETCH(int, result);
    // Each row pins an exact result code, and resultText must give a message for every code the
    // rows use.
    QCOMPARE(int(ReportFormat::check(format, type)), result);
    QVERIFY(!ReportFormat::resultText(result).isEmpty());
}

void tst_reportfile::itemsStaySorted()
{
    CReport report;
    // (3, 5) appears twice, with texts "0" and "4", to test that ties keep their insertion order.
    const QList<QPair<int, int>> cells = { { 3, 5 }, { 0, 9 }, { 3, 1 }, { 0, 0 }, { 3, 5 } };
    QList<CacheItem*> made;
    for (const auto& cell : cells) {
        CacheItem item;
        item.line = cell.first;
        item.column = cell.second;
        item.setText(QString::number(made.size()));
        // insertItem returns the pointer to the stored item, which stays valid while the list is
        // reordered.
        made << report.insertItem(item);
    }
    QStringList order;
    for (const auto& item : report.items())
        order << item->text;
    // Equal cells keep their order of insertion.
    QCOMPARE(order, QStringList({ "3", "1", "2", "0", "4" }));

    made[1]->line = 9;
    // Changing line directly does not reorder the list; resort must be called for the edited item.
    report.resort(made[1]);
    QCOMPARE(report.items().back().get(), made[1]);
    // takeItem hands ownership of the item to the caller and removes it from the report.
    std::unique_ptr<CacheItem> taken = report.takeItem(made[3]);
    QCOMPARE(taken.get(), made[3]);
    QCOMPARE(report.itemCount(), 4);
    QCOMPARE(report.indexOf(made[3]), -1);
}

// Every prefix and a few thousand damaged copies of a new and an old file: each is
// read or refused with a reason; the address sanitizer watches the bounds.
void tst_reportfile::damagedFilesStayInBounds()
{
    const QList<HandItem> items = { { 0, 0, 2, 0, "", "Ticket", 0, 0, 0 },
        { 4, 10, 0, kBatchIv | 3, "%8.1f", "NNNNNNNN", kBatchRecipe | 3, 2, 1 } };
    const QList<OldRecord> records
        = { { 0, 0, 2, 0, "", "HELLO", 0, 0, 0 }, { 1, 5, 0, 0x04130100, "%6.1f", "", 0x200B0000, 1, 1 } };
    // A fixed seed makes each run damage the same bytes, so a failure can be reproduced.
    QRandomGenerator random(18);
    for (const QByteArray& good : { handTk4rep("Damaged", items), handRpx(records) }) {
        // QVERIFY inside the lambda returns only from the lambda, so a failing copy is reported
        // and the loop goes on.
        auto check = [](const QByteArray& bytes) {
            CReport report;
            QString error;
            if (!report.fromBytes(bytes, &error))
                QVERIFY(!error.isEmpty());
        };
        // Starts at n = 0, so the empty input is checked as well.
        for (int n = 0; n < good.size(); ++n)
            check(good.left(n));
        for (int i = 0; i < 2000; ++i) {
            QByteArray bad = good;
            // bounded(1, 6) excludes 6, so each copy gets one to five random bytes.
            for (int k = random.bounded(1, 6); k > 0; --k)
                bad[random.bounded(int(bad.size()))] = char(random.bounded(256));
            check(bad);
        }
    }
}

QTEST_GUILESS_MAIN(tst_reportfile)
#include "tst_reportfile.moc"
