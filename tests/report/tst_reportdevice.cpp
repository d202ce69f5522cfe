/*
 * Checks ReportDeviceFile, which turns a CReport into the controller's report file and reads such
 * a file back. Expected files are built by hand with record, headerRecord and reg: a 76-byte
 * header record, one 76-byte record per item and form feed, an all-zero 76-byte end record, the
 * NUL-ended texts followed by one more NUL, then one 103-byte entry per register. Text records
 * index the texts; data records index the register entries. initTestCase must load the metadata
 * and set the data folder before any other test, because compiling, reading and the data-folder
 * calls rely on both. A CScriptedUserInterface in scope collects the messages shown while it
 * lives.
 */
#include "core/app/BusyFlag.h"
#include "core/app/CDataFolder.h"
#include "core/report/CReport.h"
#include "core/report/ReportDeviceFile.h"

#include "CScriptedUserInterface.h"
#include "ReportFixture.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The low 12 bits of these codes are left clear for the row offsets the tests OR in;
// samplesFromCurrentValues masks them off again with ~0xFFF.
const quint32 kBatchIv = 0x41E06000; // batch_data.batch_iv
const quint32 kBatchRecipe = 0x21E00000; // batch_data.batch_recipe
const quint32 kPrdAvgFrate = 0x42005000; // batch_product_data.prd_avg_frate
const quint32 kInjVol = 0x40F01000; // recipe_inj_config.inj_vol

// One 76-byte record laid out by hand.
QByteArray record(
    int line, int column, const QByteArray& format, quint32 kind, quint32 first, quint32 second, quint16 restriction)
{
    // Bytes 0–1 hold the line and 4–5 the column, both counted from 1 in the file; byte 9 is 3;
    // the format takes bytes 10–23; kind, first and second index sit at 44, 48 and 52; the
    // restriction at 56; 76 bytes in all.
    QByteArray r = le16(quint16(line)) + QByteArray(2, '\0') + le16(quint16(column)) + QByteArray(3, '\0');
    r += char(3);
    r += padded(format, 14);
    r += QByteArray(20, '\0');
    r += le32(kind) + le32(first) + le32(second) + le16(restriction);
    r += QByteArray(18, '\0');
    return r;
}

QByteArray headerRecord(int lines, int columns)
{
    // Byte 0 is 1, and bytes 9 and 10 hold lines and columns as single bytes, so a page size above
    // 255 would wrap here.
    QByteArray r(76, '\0');
    r[0] = 1;
    r[9] = char(lines);
    r[10] = char(columns);
    return r;
}

// Table and column names are NUL-padded to 50 bytes each, then three offset bytes at 100, 101 and
// 102, making 103.
QByteArray reg(const QByteArray& table, const QByteArray& column, int b100, int b101, int b102)
{
    return padded(table, 50) + padded(column, 50) + char(b100) + char(b101) + char(b102);
}

CacheItem text(int line, int column, const QString& t)
{
    CacheItem item;
    item.line = line;
    item.column = column;
    item.setText(t);
    return item;
}

// refreshDisplay sets the display text from the register and format, so these items compare equal
// to read or loaded ones.
CacheItem data(int line, int column, int type, quint32 code, const QString& format, quint32 ref = 0,
    int restriction = 0, int useRef = 0)
{
    CacheItem item;
    item.line = line;
    item.column = column;
    item.type = type;
    item.dataRegister = code;
    item.refRegister = ref;
    item.format = format;
    item.restriction = restriction;
    item.useRefAsOffset = useRef;
    CReport::refreshDisplay(item);
    return item;
}

// The small definition of the golden file: a text, a value, an empty text, a
// description with a reference register, and the form feed.
CReport smallReport()
{
    CReport r;
    r.reset("Small");
    r.insertItem(text(0, 0, "BATCH"));
    r.insertItem(data(1, 10, CacheItem::DataValue, kBatchIv | 3, "%8.1f", 0, 1));
    r.insertItem(text(2, 0, ""));
    r.insertItem(data(3, 0, CacheItem::DataDescription, kPrdAvgFrate | 0x21, "%-20s", kBatchRecipe | 3, 2));
    return r;
}

QByteArray smallGolden()
{
    QByteArray g = headerRecord(60, 80);
    // The text item's record names text 0, "BATCH"; 0xFFF8 is the kind written for every text
    // record in these tests.
    g += record(1, 1, "", 0xFFF8, 0, 0, 0);
    // The value's kind is 0xFFFC, its first index names register entry 0, and restriction 1 is
    // copied as it is.
    g += record(2, 11, "%8.1f", 0xFFFC, 0, 0, 1);
    // The empty text names text 1, which is written as a blank.
    g += record(3, 1, "", 0xFFF8, 1, 0, 0);
    // The description names register 1 for its data and register 2 for its reference.
    g += record(4, 1, "%-20s", 0xFFF9, 1, 2, 2);
    g += record(4, 80, "", 0xFFF8, 2, 0, 0); // the form feed, last column of the last item's line
    g += QByteArray(76, '\0');
    // Three texts, the blank standing for the empty one and the form feed's "\f" last, then the
    // extra NUL that ends the list.
    g += QByteArray("BATCH\0 \0\f\0\0", 11);
    // batch_data has the levels arm (not counted from 1) and batch (10 entries).
    g += reg("batch_data", "batch_iv", 0, 3, 0);
    // batch_product_data: batch 2 split by the product level (6), product 1 in byte 102.
    g += reg("batch_product_data", "prd_avg_frate", 0, 2, 1);
    g += reg("batch_data", "batch_recipe", 0, 3, 0);
    return g;
}

} // namespace

class tst_reportdevice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void goldenFileForEachChoice_data();
    void goldenFileForEachChoice();
    void itemLimit_data();
    void itemLimit();
    void lineBeyondSixteenBits();
    void formFeedAndStrings();
    void registerOffsets_data();
    void registerOffsets();
    void kindsAndCorruptItems();
    void compileReadCompileIsStable();
    void tk4repToDeviceAndBack();
    void brokenDeviceFiles_data();
    void brokenDeviceFiles();
    void unknownRegisterReadsAsInvalid();
    void samplesFromCurrentValues();
    void damagedFilesStayInBounds();

private:
    QTemporaryDir m_dir;
};

void tst_reportdevice::initTestCase()
{
    QVERIFY(loadReportMetadata());
    // The trailing slash makes the data-folder paths equal m_dir.filePath(file) as compared below.
    CDataFolder::setCurrent(m_dir.path() + "/");
}

void tst_reportdevice::goldenFileForEachChoice_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    // In each row the transfer kind is the choice plus 3, and choiceOfTransferKind maps it back.
    QTest::newRow("batch 1") << 0 << "BAT_RPT1.CFG" << 3;
    QTest::newRow("trans 1") << 1 << "TRANRPT1.CFG" << 4;
    QTest::newRow("batch 2") << 2 << "BAT_RPT2.CFG" << 5;
    QTest::newRow("trans 2") << 3 << "TRANRPT2.CFG" << 6;
    QTest::newRow("prove") << 4 << "PROVERPT.CFG" << 7;
}

void tst_reportdevice::goldenFileForEachChoice()
{
    QFETCH(int, choice);
    QFETCH(QString, file);
    QFETCH(int, kind);
    QCOMPARE(ReportDeviceFile::fileName(choice), file);
    QCOMPARE(ReportDeviceFile::transferKind(choice), kind);
    QCOMPARE(ReportDeviceFile::choiceOfTransferKind(kind), choice);

    CScriptedUserInterface ui;
    const QString path = ReportDeviceFile::compileToDataFolder(smallReport(), choice);
    QCOMPARE(path, m_dir.filePath(file));
    QCOMPARE(TestSupport::readFile(path).toHex(), smallGolden().toHex());
    // A compile with nothing wrong shows no message.
    QVERIFY(ui.texts().isEmpty());

    CReport back;
    back.title = "Pulled";
    QString error;
    // The file holds no title, so read keeps the one the report already has, and the form feed is
    // not counted among the 4 items.
    QVERIFY2(ReportDeviceFile::readFromDataFolder(choice, back, &error), qPrintable(error));
    QCOMPARE(back.itemCount(), 4);
    QCOMPARE(back.title, QString("Pulled"));

    // Busy: nothing is compiled or read.
    BusyFlag::set(true);
    // While the busy flag is set, compileToDataFolder gives an empty path and readFromDataFolder
    // fails; the flag is cleared after, as later tests need.
    QVERIFY(ReportDeviceFile::compileToDataFolder(smallReport(), choice).isEmpty());
    QVERIFY(!ReportDeviceFile::readFromDataFolder(choice, back));
    BusyFlag::set(false);
}

void tst_reportdevice::itemLimit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << 0 << "No Entries Defined. Nothing to upload.";
    QTest::newRow("499") << 499 << "";
    QTest::newRow("500") << 500
                         << "Too many report elements exist - reduce size/simplify\nMax count: 499\nCurrent count: 500";
}

void tst_reportdevice::itemLimit()
{
    QFETCH(int, count);
    QFETCH(QString, error);
    CReport r;
    for (int i = 0; i < count; ++i)
        r.insertItem(text(i / 80, i % 80, "x"));
    const ReportDeviceFile::CompileResult result = ReportDeviceFile::compile(r);
    QCOMPARE(result.error, error);
    if (error.isEmpty()) {
        // 499 items, the form feed and the end record after the header.
        QCOMPARE(result.bytes.size(), 76 * (1 + 499 + 1 + 1) + 2 * 499 + 2 + 1);
    } else {
        QVERIFY(result.bytes.isEmpty());
        CScriptedUserInterface ui;
        QVERIFY(ReportDeviceFile::compileToDataFolder(r, 0).isEmpty());
        // An oversized or empty report is shown to the user once, with the same text as the
        // compile error, and no file is made.
        QCOMPARE(ui.texts(), QStringList { error });
    }
}

// A line number the item record cannot hold is refused, not wrapped.
void tst_reportdevice::lineBeyondSixteenBits()
{
    CReport r;
    r.insertItem(text(0, 0, "top"));
    r.insertItem(text(65534, 0, "last"));
    QVERIFY(ReportDeviceFile::compile(r).error.isEmpty());
    r.insertItem(text(65535, 0, "beyond"));
    const ReportDeviceFile::CompileResult result = ReportDeviceFile::compile(r);
    QVERIFY(result.bytes.isEmpty());
    QVERIFY2(result.error.contains("'beyond'"), qPrintable(result.error));
}

// The Part's strings example, with and without the form feed.
void tst_reportdevice::formFeedAndStrings()
{
    CReport r;
    r.columnsPerPage = 132;
    r.insertItem(text(5, 0, "A"));
    r.insertItem(text(7, 3, ""));
    r.formFeed = 0;
    QByteArray bytes = ReportDeviceFile::compile(r).bytes;
    // Header, two items and the end record make four records; the texts "A\0", the blank " \0" for
    // the empty one and the last "\0" make five bytes.
    QCOMPARE(bytes.size(), 76 * 4 + 5);
    QCOMPARE(bytes.mid(76 * 4), QByteArray("A\0 \0\0", 5));

    r.formFeed = 1;
    bytes = ReportDeviceFile::compile(r).bytes;
    QCOMPARE(bytes.mid(76 * 3, 76), record(8, 132, "", 0xFFF8, 2, 0, 0));
    QCOMPARE(bytes.mid(76 * 5), QByteArray("A\0 \0\f\0\0", 7));
    QCOMPARE(r.itemCount(), 2); // the form feed is not left in the report
}

void tst_reportdevice::registerOffsets_data()
{
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("readBack"); // 0: the code itself

    // One level: the row in byte 100; none in a column named for the arm, whose
    // row the controller takes from elsewhere, so it comes back as 0.
    const quint32 armName = CReportCatalogue::instance().find("arm_config", "arm_name")->code;
    // The row offset 3 is dropped for the arm column, so all three bytes are 0 and the code reads
    // back without it.
    QTest::newRow("arm column") << (armName | 3) << reg("arm_config", "arm_name", 0, 0, 0) << armName;
    QTest::newRow("system, one row") << (0x00200000u | 1) << reg("system_config", "date_entry", 1, 0, 0) << 0u;
    QTest::newRow("user alarm row 7") << (0x00602000u | 7) << reg("user_alarm_config", "user_alarm_x_message", 7, 0, 0)
                                      << 0u;
    QTest::newRow("two counted levels, below n") << (kInjVol | 5) << reg("recipe_inj_config", "inj_vol", 1, 5, 0) << 0u;
    // With 24 entries in the second level, a row u gives byte 100 = (u − 1) / 24 + 1 and byte 101
    // = (u − 1) % 24 + 1: 24 gives 1 and 24, and 50 gives 3 and 2.
    QTest::newRow("two counted levels, U = n") << (kInjVol | 24) << reg("recipe_inj_config", "inj_vol", 1, 24, 0) << 0u;
    QTest::newRow("two counted levels, above n")
        << (kInjVol | 50) << reg("recipe_inj_config", "inj_vol", 3, 2, 0) << 0u;
    QTest::newRow("arm level, U = n") << (kBatchIv | 10) << reg("batch_data", "batch_iv", 0, 10, 0) << 0u;
    // The batch level has 10 entries and the arm level counts from 0: 23 gives (23 − 1) / 10 = 2
    // and (23 − 1) % 10 + 1 = 3.
    QTest::newRow("arm level, above n") << (kBatchIv | 23) << reg("batch_data", "batch_iv", 2, 3, 0) << 0u;
    // Bits 4 and up hold 13, split by the product level of 6 into 2 and 1, since 13 = 2 × 6 + 1;
    // the low 4 bits, 4, go to byte 102.
    QTest::newRow("batch product") << (kPrdAvgFrate | (13 << 4) | 4)
                                   << reg("batch_product_data", "prd_avg_frate", 2, 1, 4) << 0u;
}

// Each register compiles to its bytes and reads back to the same code.
void tst_reportdevice::registerOffsets()
{
    QFETCH(quint32, code);
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, readBack);
    CReport r;
    r.formFeed = 0;
    r.insertItem(data(0, 0, CacheItem::DataValue, code, "%5s"));
    const QByteArray file = ReportDeviceFile::compile(r).bytes;
    // With no texts and one register, the last 103 bytes are exactly that register's entry.
    QCOMPARE(file.right(103).toHex(), bytes.toHex());

    CReport back;
    QString error;
    QVERIFY2(ReportDeviceFile::read(file, back, &error), qPrintable(error));
    QCOMPARE(QString::number(back.item(0)->dataRegister, 16), QString::number(readBack ? readBack : code, 16));
}

void tst_reportdevice::kindsAndCorruptItems()
{
    CReport r;
    r.formFeed = 0;
    r.insertItem(data(0, 0, CacheItem::EnumValue, 0x01E02000u | 1, "%s"));
    r.insertItem(data(1, 0, CacheItem::DataValue, kBatchIv | 1, "%5.1f", kBatchRecipe | 1, 0, 1));
    r.insertItem(data(2, 0, CacheItem::DataValue, 0x0FF00000u, "%d")); // no such table
    r.insertItem(data(3, 0, CacheItem::DataValue, kBatchIv | 2, "%5.1f", 0, 0, 1)); // flag without a reference
    QCOMPARE(r.item(2)->text, QString("<none>"));

    const ReportDeviceFile::CompileResult result = ReportDeviceFile::compile(r);
    QCOMPARE(result.corruptItems, QStringList { "<none>" });
    const QByteArray& b = result.bytes;
    // An enumerated value is written with kind 0xFFF7 and register 0.
    QCOMPARE(b.mid(76 * 1, 76), record(1, 1, "%s", 0xFFF7, 0, 0, 0));
    // With useRefAsOffset set, kind 0xFFF2 names register 1 for the data and register 2 for the
    // reference.
    QCOMPARE(b.mid(76 * 2, 76), record(2, 1, "%5.1f", 0xFFF2, 1, 2, 0));
    // The corrupt item is still written, as a plain value naming register 0.
    QCOMPARE(b.mid(76 * 3, 76), record(3, 1, "%d", 0xFFFC, 0, 0, 0));
    // A reference flag with no reference register gives a plain value, kind 0xFFFC, naming
    // register 3.
    QCOMPARE(b.mid(76 * 4, 76), record(4, 1, "%5.1f", 0xFFFC, 3, 0, 0));
    // After the header, four items and the end record, the only text byte is the last NUL, so the
    // rest holds 4 register entries.
    QCOMPARE((b.size() - 76 * 6 - 1) / 103, 4);

    CScriptedUserInterface ui;
    // Corrupt items do not stop the file from being written; each is reported with its text.
    QVERIFY(!ReportDeviceFile::compileToDataFolder(r, 1).isEmpty());
    QCOMPARE(
        ui.texts(), QStringList { "Item '<none>' was found to be corrupt.\n\n  Please delete and re-add the item." });

    // A reference-offset item comes back with its registers in the order written.
    CReport back;
    QVERIFY(ReportDeviceFile::read(b, back));
    QCOMPARE(back.item(1)->dataRegister, kBatchIv | 1);
    QCOMPARE(back.item(1)->refRegister, kBatchRecipe | 1);
    QCOMPARE(back.item(1)->useRefAsOffset, 1);
    QCOMPARE(back.item(0)->type, int(CacheItem::EnumValue));
    // The enumerated item's text comes from the catalogue's enumeration for value 1.
    QCOMPARE(back.item(0)->text, QString("Not Started"));
}

void tst_reportdevice::compileReadCompileIsStable()
{
    CReport r = smallReport();
    r.insertItem(data(9, 40, CacheItem::EnumValue, 0x01E02000u | 4, "%s"));
    r.insertItem(data(9, 2, CacheItem::DataValue, kInjVol | 50, "%7.3f", kBatchRecipe | 12, 8, 1));
    r.insertItem(text(61, 70, "Page two"));
    const QByteArray first = ReportDeviceFile::compile(r).bytes;
    CReport back;
    QVERIFY(ReportDeviceFile::read(first, back));
    // Compiling what was read gives the same bytes again, enumerations, reference offsets and
    // page-two items included.
    QCOMPARE(ReportDeviceFile::compile(back).bytes.toHex(), first.toHex());
}

// A definition pushed and pulled again is the definition (its title is not in the file).
void tst_reportdevice::tk4repToDeviceAndBack()
{
    CReport r = smallReport();
    r.columnsPerPage = 132;
    r.pages = 2;
    r.insertItem(text(100, 120, "Total"));
    const QString path = m_dir.filePath("small.tk4rep");
    QVERIFY(r.save(path));
    CReport loaded;
    QVERIFY(loaded.load(path));

    const QByteArray device = ReportDeviceFile::compile(loaded).bytes;
    CReport pulled;
    // The title is carried over by hand because the device file has no place for it.
    pulled.title = loaded.title;
    QVERIFY(ReportDeviceFile::read(device, pulled));
    // A report filled by read counts as modified, so it is saved like one that was edited.
    QVERIFY(pulled.modified);
    QVERIFY(pulled.save(m_dir.filePath("pulled.tk4rep")));
    CReport again;
    QVERIFY(again.load(m_dir.filePath("pulled.tk4rep")));

    QCOMPARE(again.columnsPerPage, 132);
    QCOMPARE(again.linesPerPage, 60);
    QCOMPARE(again.pages, 2);
    QCOMPARE(again.formFeed, 1);
    QCOMPARE(again.itemCount(), loaded.itemCount());
    for (int i = 0; i < loaded.itemCount(); ++i) {
        CacheItem expected = *loaded.item(i);
        if (expected.text.isEmpty())
            expected.setText(" "); // an empty text travels as a blank
        QVERIFY2(*again.item(i) == expected, qPrintable(QString::number(i)));
    }
}

void tst_reportdevice::brokenDeviceFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    const QByteArray head = headerRecord(60, 80);
    const QByteArray one = record(1, 1, "", 0xFFF8, 0, 0, 0);
    const QByteArray end(76, '\0');
    // Files larger than 150000 bytes are refused before any record is read.
    QTest::newRow("over 150000 bytes") << QByteArray(150001, '\0') << "at most 150000 bytes";
    QTest::newRow("shorter than a header") << head.left(75) << "no complete header";
    QTest::newRow("no page size") << QByteArray(76, '\0') << "no page size";
    QTest::newRow("no end record") << QByteArray(head + one) << "incomplete";
    // A line of 0 is refused, because lines in the file are counted from 1.
    QTest::newRow("record with line 0") << QByteArray(head + record(0, 4, "", 0xFFF8, 0, 0, 0) + end + "A\0\0")
                                        << "line 0";
    // Column 81 is beyond the 80 columns in the header.
    QTest::newRow("record right of the page")
        << QByteArray(head + record(1, 81, "", 0xFFF8, 0, 0, 0) + end + "A\0\0") << "column 81 of a page 80";
    QTest::newRow("no texts at all") << QByteArray(head + one + end) << "double NUL";
    QTest::newRow("text without NUL") << QByteArray(head + one + end + "A") << "double NUL";
    // The text area must end in two NULs: none, an unended "A" and "A\0" alone all fail.
    QTest::newRow("texts without the extra 0") << QByteArray(head + one + end + QByteArray("A\0", 2)) << "double NUL";
    // 104 bytes left after the texts is not a whole number of 103-byte entries.
    QTest::newRow("register list not a multiple of 103")
        << QByteArray(head + one + end + QByteArray("A\0\0", 3) + QByteArray(104, 'r')) << "not a multiple of 103";
    // Only one text exists, so index 3 is out of range.
    QTest::newRow("text index beyond the texts")
        << QByteArray(head + record(1, 1, "", 0xFFF8, 3, 0, 0) + end + QByteArray("A\0\0", 3)) << "names text 3";
    QTest::newRow("unknown kind") << QByteArray(head + record(1, 1, "", 0x1234, 0, 0, 0) + end + QByteArray("\0", 1))
                                  << "unknown kind";
}

// Each is refused with a message, and the report it was to fill keeps what it had.
void tst_reportdevice::brokenDeviceFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    CReport report = smallReport();
    // The serialized report before the failed read, to prove read changes nothing when it refuses.
    const QByteArray before = report.toBytes();
    QString error;
    QVERIFY(!ReportDeviceFile::read(bytes, report, &error));
    QVERIFY2(error.contains(expected), qPrintable(error));
    QCOMPARE(report.toBytes(), before);

    // A pulled file that cannot be read says why, and writes nothing.
    const QString device = m_dir.filePath("broken.CFG");
    QFile out(device);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    out.close();
    CScriptedUserInterface ui;
    const QString chosen = m_dir.filePath("never.tk4rep");
    // Conversion fails, shows the same reason through the user interface and never creates the
    // chosen file.
    QVERIFY(!ReportDeviceFile::convertFetchedFile(3, device, chosen));
    QVERIFY2(ui.texts().join('|').contains(expected), qPrintable(ui.texts().join('|')));
    QVERIFY(!QFile::exists(chosen));
}

void tst_reportdevice::unknownRegisterReadsAsInvalid()
{
    // Both data records name registers that do not resolve: 0 names a table the catalogue lacks,
    // and 7 is past a list of one entry.
    QByteArray file = headerRecord(60, 80) + record(1, 1, "%d", 0xFFFC, 0, 0, 0) + record(2, 1, "%d", 0xFFFC, 7, 0, 0)
        + QByteArray(76, '\0') + QByteArray("\0", 1) + reg("no_table", "no_column", 1, 0, 0);
    CReport back;
    QString error;
    QVERIFY2(ReportDeviceFile::read(file, back, &error), qPrintable(error));
    QCOMPARE(back.itemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(back.item(i)->type, int(CacheItem::UserText));
        QCOMPARE(back.item(i)->text, QString("##INVALID REGISTER##"));
        QCOMPARE(back.item(i)->format, QString("%s"));
    }
    // No form feed record was given, so the read report has its form feed off.
    QCOMPARE(back.formFeed, 0);
}

// With an open configuration the samples show its values, and an enumerated value
// the enumeration does not list goes to the controller as a plain value.
void tst_reportdevice::samplesFromCurrentValues()
{
    QString status = "2";
    // Values are found by the code with its 12 offset bits masked off, so any row of the table
    // gets the same answer.
    const auto values = [&](uint32_t code) -> QString {
        if ((code & ~0xFFFu) == 0x01E02000u)
            return status;
        if ((code & ~0xFFFu) == kBatchIv)
            return "12.345";
        return QString();
    };
    CacheItem value = data(0, 0, CacheItem::DataValue, kBatchIv | 1, "%8.1f");
    CReport::refreshDisplay(value, values);
    // "12.345" with "%8.1f" gives "    12.3", and "%*.*f" gives the same text.
    QCOMPARE(value.text, QString("    12.3"));
    value.format = "%*.*f";
    CReport::refreshDisplay(value, values);
    QCOMPARE(value.text, QString("    12.3"));
    value.format = "%-6.2fkg";
    CReport::refreshDisplay(value, values);
    // "%-6.2f" pads 12.35 to six characters and "kg" follows, so the text and the width are 8.
    QCOMPARE(value.text, QString("12.35 kg"));
    QCOMPARE(value.width, 8);

    CReport r;
    r.formFeed = 0;
    CacheItem* item = r.insertItem(data(0, 0, CacheItem::EnumValue, 0x01E02000u | 1, "%s"));
    CReport::refreshDisplay(*item, values);
    QCOMPARE(item->text, QString("Complete"));
    // The kind field is at offset 44 of the first item record: status 2 is listed, so 0xFFF7 for
    // an enumeration.
    QCOMPARE(ReportDeviceFile::compile(r, values).bytes.mid(76 + 44, 4), le32(0xFFF7));
    status = "9";
    // Status 9 is not listed, so the item goes out as a plain value, 0xFFFC; without a value
    // source the enumerated kind is kept.
    QCOMPARE(ReportDeviceFile::compile(r, values).bytes.mid(76 + 44, 4), le32(0xFFFC));
    QCOMPARE(ReportDeviceFile::compile(r).bytes.mid(76 + 44, 4), le32(0xFFF7));
}

// Every prefix of a good file and a few thousand damaged copies: each is read or
// refused with a reason, and under the address sanitizer nothing is read outside it.
void tst_reportdevice::damagedFilesStayInBounds()
{
    CReport r = smallReport();
    r.insertItem(data(9, 2, CacheItem::DataValue, kInjVol | 50, "%7.3f", kBatchRecipe | 12, 8, 1));
    const QByteArray good = ReportDeviceFile::compile(r).bytes;
    auto check = [](const QByteArray& bytes) {
        CReport back;
        QString error;
        // A file may be read or refused, but a refusal must always come with a reason.
        if (!ReportDeviceFile::read(bytes, back, &error))
            QVERIFY(!error.isEmpty());
    };
    for (int n = 0; n < good.size(); ++n)
        check(good.left(n));
    // A fixed seed makes the same 3000 copies on every run.
    QRandomGenerator random(18);
    for (int i = 0; i < 3000; ++i) {
        QByteArray bad = good;
        // Each copy has 1 to 5 bytes set to random values, bounded's upper end being exclusive.
        for (int k = random.bounded(1, 6); k > 0; --k)
            bad[random.bounded(int(bad.size()))] = char(random.bounded(256));
        check(bad);
    }
}

QTEST_GUILESS_MAIN(tst_reportdevice)
#include "tst_reportdevice.moc"
