/*
 * Builds old-format files byte by byte, writes them to a temporary directory and checks what the
 * reader, the import, the document, the command line and the debug log make of them. A file is a
 * 176-byte short or 180-byte long header followed by 54-byte records, and the helpers put every
 * field at its fixed offset. The session and a reference document of defaults are started once for
 * the whole run. Before each test, a fresh scripted interface replaces the previous one, and the
 * download log and busy flag are reset, so messages and log lines belong to that test alone.
 * Expected values marked as defaults are read from the reference document at the same table,
 * column and row.
 */
#include "core/app/BusyFlag.h"
#include "core/app/CAppSettings.h"
#include "core/app/CCommLog.h"
#include "core/app/CDownloadLog.h"
#include "core/config/CBrivaneDoc.h"
#include "core/legacy/CT3xImport.h"
#include "core/legacy/CT3xReader.h"
#include "core/legacy/T3xConversions.h"
#include "core/model/CDeviceCodes.h"
#include "core/session/CCoreSession.h"

#include "CScriptedUserInterface.h"
#include "CliRunner.h"
#include "MiniDb.h"
#include "TestSupport.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fixture files are written field by field from the documented layout, never by the reader.
void putInt(QByteArray& b, int at, qint64 value)
{
    // Writes the low 32 bits least significant byte first, so 3 becomes 03 00 00 00 and -1 becomes
    // FF FF FF FF. The qint64 parameter takes both signed fields and the unsigned IP. The four
    // bytes from at must already exist in b.
    const auto v = quint32(value);
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A text field: the bytes given, then NULs to the end of the field (none when the text fills it).
void putText(QByteArray& b, int at, int size, const QByteArray& text)
{
    // Text longer than the field is cut to size, so a 33-byte title fills its 33-byte field with
    // no NUL at all.
    for (int i = 0; i < size; ++i)
        b[at + i] = i < text.size() ? text[i] : '\0';
}

// Default header fields; tests change single fields before calling header().
struct Header {
    qint32 port = 3;
    qint32 address = 7;
    quint32 ip = 0xC0A8010A; // 192.168.1.10
    qint32 arms[5] = { 12, 13, 14, 15, 16 };
    qint32 protocol = 0;
    QByteArray title = "North Gantry";
    QByteArray font = "Courier New";
};

// The long form has the IP at 82, which pushes the arms, protocol, title and font 4 bytes later
// than in the short form. Each form's font ends exactly at its header size: 143 + 33 = 176 and 147
// + 33 = 180. Bytes 0 to 73 and the gap after the protocol keep the filler.
QByteArray header(bool longForm, const Header& h = {})
{
    // The bytes nobody reads hold noise, so that reading one of them shows.
    QByteArray b(longForm ? 180 : 176, char(0xA5));
    putInt(b, 74, h.port);
    putInt(b, 78, h.address);
    if (longForm) {
        putInt(b, 82, h.ip);
        for (int i = 0; i < 5; ++i)
            putInt(b, 86 + 4 * i, h.arms[i]);
        putInt(b, 106, h.protocol);
        putText(b, 114, 33, h.title);
        putText(b, 147, 33, h.font);
    } else {
        for (int i = 0; i < 5; ++i)
            putInt(b, 82 + 4 * i, h.arms[i]);
        putInt(b, 102, h.protocol);
        putText(b, 110, 33, h.title);
        putText(b, 143, 33, h.font);
    }
    return b;
}

// Record layout: section at 0, instance at 4, code at 8, a 40-byte value at 12, and the level byte
// at 52. Byte 53 keeps the filler. The level is truncated to one byte, so randomRecords can pass
// any value up to 255.
QByteArray rec(int section, int instance, int code, const QByteArray& value, int level = 2)
{
    QByteArray b(54, char(0x5A));
    putInt(b, 0, section);
    putInt(b, 4, instance);
    putInt(b, 8, code);
    putText(b, 12, 40, value);
    b[52] = char(level);
    return b;
}

// Sections of the old file.
enum { Config = 0, System = 1, Arm = 2, Meter = 3, Product = 4, Recipe = 5, BayA = 6, BayB = 7 };

// Tables whose rows are instances; paramOf passes the row to findParam only for these and -1 for
// every other table.
const QStringList kPerInstance = { "arm_config", "meter_config", "product_config", "bay_config" };

CParam* paramOf(const CBrivaneDoc& doc, const QString& table, const QString& column, int row)
{
    return doc.findParam(table, column, nullptr, kPerInstance.contains(table) ? row : -1);
}

// A missing parameter yields a readable placeholder, so QCOMPARE fails with a message instead of
// dereferencing null.
QString valueOf(const CBrivaneDoc& doc, const QString& table, const QString& column, int row)
{
    const CParam* p = paramOf(doc, table, column, row);
    return p ? p->value(row) : QStringLiteral("<no parameter>");
}

// Answers Save As with names of its own and remembers what was proposed.
class SaveAsInterface : public CScriptedUserInterface {
public:
    // Each Save As suggestion is appended in call order. Answers are taken front first, and an
    // empty QString is returned once they run out.
    QStringList proposed;
    QStringList answers;
    QString saveFileName(const QString&, const QString& suggested, const QString&) override
    {
        proposed << suggested;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

} // namespace

// Each private slot is one QtTest case; slots ending in _data supply the rows for the case of the
// same name.
class TestLegacyImport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void headerForms_data();
    void headerForms();
    void textsWithoutTheirEnd();
    void refusedFiles_data();
    void refusedFiles();
    void everyWrongRemainderIsRefused();
    void everyOldTableNumber();
    void records_data();
    void records();
    void recipeCounter();
    void everyCodeFindsItsParameter();
    void levelFiveIsKept();
    void manyRecords();
    void randomRecords();
    void saveRules();
    void commandLine();
    void debugLog();

private:
    QString write(const QString& name, const QByteArray& bytes);
    std::unique_ptr<CBrivaneDoc> open(const QString& path);
    void addRecordRows(
        const char* const name, const QByteArray& records, const QStringList& values, const QStringList& lines = {});

    // Holds every fixture file, the settings file and, in debugLog and commandLine, the files the
    // program writes.
    QTemporaryDir m_dir;
    // Started once in initTestCase and kept for the whole run.
    std::unique_ptr<CCoreSession> m_session;
    // Replaced in init before each test, so texts() holds only the current test's messages.
    std::unique_ptr<CScriptedUserInterface> m_ui;
    // Reference document from newDocument(); "@default" expectations and level checks read from
    // it.
    std::unique_ptr<CBrivaneDoc> m_defaults;
};

// The settings file and data directory are set before the session starts. Auto-connect is turned
// off, and install() runs before any old-format file is opened in any test.
void TestLegacyImport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    CAppSettings::setStoreFileForTesting(m_dir.filePath("settings.ini"));
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    CBrivaneDoc::setAutoConnectAllowed(false);
    m_session = std::make_unique<CCoreSession>();
    QVERIFY(m_session->start());
    CT3xImport::install();
    m_defaults = std::make_unique<CBrivaneDoc>();
    QVERIFY(m_defaults->newDocument());
}

// recipeCounter reads the busy flag, and several tests compare the whole log, so both start clean
// each time.
void TestLegacyImport::init()
{
    m_ui = std::make_unique<CScriptedUserInterface>();
    CDownloadLog::instance().clear();
    BusyFlag::set(false);
}

// Returns an empty path when writing fails, which then makes the open under test fail.
QString TestLegacyImport::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    return TestSupport::writeFile(path, bytes) ? path : QString();
}

// Returns null when openDocument refuses the file; the half-made document is destroyed here.
std::unique_ptr<CBrivaneDoc> TestLegacyImport::open(const QString& path)
{
    auto doc = std::make_unique<CBrivaneDoc>();
    return doc->openDocument(path) ? std::move(doc) : nullptr;
}

// The short header has no IP field, so the link settings keep the class default.
void TestLegacyImport::headerForms_data()
{
    QTest::addColumn<bool>("longForm");
    QTest::addColumn<quint32>("ip");
    QTest::newRow("short header keeps the default address") << false << CLinkSettings::kDefaultIp;
    QTest::newRow("long header brings the IP address") << true << 0xC0A8010Au;
}

void TestLegacyImport::headerForms()
{
    QFETCH(bool, longForm);
    QFETCH(quint32, ip);
    Header h;
    h.protocol = 1;
    // One name uses an upper-case extension and one lower case, and both must open.
    const QString path = write(longForm ? "Long.T3X" : "short.t3x",
        header(longForm, h) + rec(Recipe, 0, 1, "1") + rec(Recipe, 0, 2, "Diesel B7"));

    CT3xReader reader;
    QVERIFY(reader.open(path));
    QCOMPARE(reader.header().longForm, longForm);
    QCOMPARE(reader.header().title, QString("North Gantry"));
    QCOMPARE(reader.recordCount(), 2);

    // Put in the log before opening, so the check below proves that the accepted file clears it.
    CDownloadLog::instance().add("earlier line");
    auto doc = open(path);
    QVERIFY(doc);
    QVERIFY(m_ui->texts().isEmpty());
    // An accepted file starts the log afresh under its own name.
    QVERIFY(CDownloadLog::instance().lines().isEmpty());
    QCOMPARE(CDownloadLog::instance().documentTitle(), QFileInfo(path).fileName());
    const CLinkSettings s = doc->linkSettings();
    QCOMPARE(s.comPort, 3);
    QCOMPARE(s.comAddress, 7);
    // The first arm address is the header's controller address, 7, followed by the five arm fields
    // in order.
    QCOMPARE(s.armAddress, (std::array<int, 6> { 7, 12, 13, 14, 15, 16 }));
    QCOMPARE(s.ipAddress, ip);
    QCOMPARE(s.protocol, 1);
    QCOMPARE(doc->fontText(), QString("Courier New"));
    // An unsaved, modified document named after the file it came from.
    QVERIFY(doc->isModified());
    QCOMPARE(doc->pathName(), path);
    QCOMPARE(doc->title(), QFileInfo(path).fileName());
    QCOMPARE(valueOf(*doc, "recipe_config", "recipe_name", 0), QString("Diesel B7"));
}

// Texts with no terminating NUL, embedded NULs and a byte outside ASCII, read through the reader
// alone.
void TestLegacyImport::textsWithoutTheirEnd()
{
    Header h;
    h.title = QByteArray(33, 'T');
    h.font = QByteArray("Arial\0garbage", 13);
    // A value that fills its 40 bytes, with a Windows-1252 euro sign and a level byte.
    const QByteArray full = QByteArray("\x80") + QByteArray(39, 'v');
    const QString path = write("texts.t3x", header(true, h) + rec(Recipe, 3, 2, full, 4));
    CT3xReader reader;
    QVERIFY(reader.open(path));
    // The 33-byte title with no NUL comes back as 32 characters, so the last byte of the field is
    // dropped.
    QCOMPARE(reader.header().title, QString(32, 'T'));
    // The text ends at the first NUL; the bytes after it are ignored.
    QCOMPARE(reader.header().fontText, QString("Arial"));
    CT3xRecord r;
    QVERIFY(reader.next(r));
    QCOMPARE(r.section, 5);
    QCOMPARE(r.instance, 3);
    QCOMPARE(r.code, 2);
    // Byte 0x80 is decoded as U+20AC, and the remaining 39 bytes are kept, so a value can use all
    // 40 bytes.
    QCOMPARE(r.value, QString(u'\u20AC') + QString(39, 'v'));
    QCOMPARE(r.securityLevel, 4);
    // After the last record, next() returns false and sets no error.
    QVERIFY(!reader.next(r));
    QVERIFY(reader.errorString().isEmpty());
}

// Every expected refusal matches (length - 176) mod 54. For example, 178 gives 2, and 180 + 54 +
// 53 = 287 gives 111 mod 54 = 3.
void TestLegacyImport::refusedFiles_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("message"); // %1: the path
    const QString invalid = "%1 is not a valid file.";
    // All shorter than the 176-byte short header, including an empty file.
    for (int length : { 0, 1, 53, 74, 122, 175 })
        QTest::addRow("%d bytes, shorter than any header", length) << length << invalid;
    // Between the short and long header sizes: too long for one and too short for the other.
    for (int length : { 177, 178, 179 })
        QTest::addRow("%d bytes", length)
            << length << QString("Illegal offset of %1 bytes.  Cannot read file.").arg(length - 176);
    QTest::newRow("a long header and a record cut short")
        << 180 + 54 + 53 << QString("Illegal offset of 3 bytes.  Cannot read file.");
}

void TestLegacyImport::refusedFiles()
{
    QFETCH(int, length);
    QFETCH(QString, message);
    // Real header and record bytes, cut to the length.
    const QByteArray bytes = (header(true) + rec(Recipe, 0, 1, "1") + rec(Recipe, 0, 2, "Gone")).left(length);
    QCOMPARE(bytes.size(), length);
    const QString path = write("refused.t3x", bytes);
    // The log of an earlier import stays as it was.
    CDownloadLog::instance().setDocumentTitle("earlier.t3x");
    CDownloadLog::instance().add("earlier line");
    CBrivaneDoc doc;
    QVERIFY(!doc.openDocument(path));
    // Only the invalid-file message carries the path; the offset message is shown as is.
    QCOMPARE(m_ui->texts(), QStringList { message.contains("%1") ? message.arg(path) : message });
    QCOMPARE(CDownloadLog::instance().lines(), QStringList { "earlier line" });
    QCOMPARE(CDownloadLog::instance().documentTitle(), QString("earlier.t3x"));
    // The document never started: the refusal comes before anything is read into it.
    QVERIFY(doc.directories().empty());
    QVERIFY(!doc.isModified());
    // Refusing a file leaves its bytes on disk unchanged.
    QCOMPARE(TestSupport::readFile(path), bytes);
}

void TestLegacyImport::everyWrongRemainderIsRefused()
{
    const QByteArray full = header(false) + rec(Recipe, 0, 1, "1") + rec(Recipe, 0, 2, "x");
    // Every length up to the long header, then every remainder after a record.
    for (int length = 0; length < 180; ++length) {
        const QString path = write("short.t3x", full.left(length));
        CT3xReader reader;
        QCOMPARE(reader.open(path), length == 176);
        if (length < 176)
            QCOMPARE(reader.errorString(), path + " is not a valid file.");
        else if (length > 176)
            QCOMPARE(reader.errorString(), QString("Illegal offset of %1 bytes.  Cannot read file.").arg(length - 176));
    }
    // Short header, one record and then 1 to 53 extra bytes; each reported offset equals the extra
    // bytes.
    for (int remainder = 1; remainder < 54; ++remainder) {
        const QString path = write("remainder.t3x", full.left(176 + 54 + remainder));
        CT3xReader reader;
        const bool opened = reader.open(path);
        // Remainder 4 makes 176 + 54 + 4 = 234 = 180 + 54, which reads as a long header followed
        // by one record, so it opens.
        QVERIFY2(opened == (remainder == 4), qPrintable(QString::number(remainder)));
        if (!opened)
            QCOMPARE(reader.errorString(), QString("Illegal offset of %1 bytes.  Cannot read file.").arg(remainder));
    }
}

void TestLegacyImport::everyOldTableNumber()
{
    // Today's table and the density unit of each old table number, grouped by what they became.
    QMap<int, int> table;
    // Each pair is the table number now stored and the old numbers that map to it.
    const QList<QPair<int, QList<int>>> groups = { { 1, { 1, 5, 10, 14, 18, 22, 31, 34 } },
        { 2, { 2, 6, 11, 15, 19, 23, 32, 35 } }, { 4, { 3, 8, 12, 16, 20, 25, 33, 36 } }, { 6, { 4, 9, 13, 17, 21 } },
        { 3, { 7, 24 } }, { 5, { 26, 27, 37, 38, 39, 40 } }, { 15, { 28 } }, { 16, { 29 } }, { 17, { 30 } },
        { 8, { 41 } }, { 11, { 42 } }, { 9, { 43 } }, { 10, { 44 } }, { 7, { 45 } }, { 12, { 46 } }, { 13, { 47 } },
        { 14, { 48 } }, { 19, { 49 } } };
    for (const auto& [today, olds] : groups)
        for (int old : olds)
            table.insert(old, today);
    // Insert overwrites an existing key, so 49 keys from 49 listed numbers also proves that no old
    // number appears in two groups.
    QCOMPARE(table.size(), 49);
    // The range runs one past each end, so -1, 0, 50 and 51 must give table 0 and "NA".
    for (int old = -1; old <= 51; ++old) {
        QString unit = "NA";
        // Old numbers 7 and 24 and everything from 28 up, except 31 to 40, expect no density unit.
        if (old >= 1 && old <= 8 && old != 7)
            unit = "API";
        else if ((old >= 9 && old <= 16) || old == 26 || old == 27)
            unit = "Relative Density";
        else if ((old >= 17 && old <= 25 && old != 24) || (old >= 31 && old <= 40))
            unit = "kg/m";
        const QByteArray at = QByteArray::number(old);
        // Numbers not listed in any group are expected to map to 0.
        QVERIFY2(T3xConversions::apiTable(old) == table.value(old, 0), at);
        QVERIFY2(T3xConversions::densityUnit(old) == unit, at);
        // Every table with a unit of its own carries it over.
        QVERIFY2(T3xConversions::setsDensityUnit(old) == (unit != "NA"), at);
    }
}

// Each row: the records, the values they must leave ("table.column[row]=value", "=@default" for
// the default configuration's value, "table.column[row]#level=N" for a security level index)
// and the download error log lines, in order.
void TestLegacyImport::addRecordRows(
    const char* const name, const QByteArray& records, const QStringList& values, const QStringList& lines)
{
    // The row name is the test's tag, and the three values fill the columns declared in
    // records_data.
    QTest::newRow(name) << records << values << lines;
}

void TestLegacyImport::records_data()
{
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("lines");
    // In the NA line, %2 is a parameter label; in the gone line, %2 is the raw code number and %1
    // names the section and instance.
    const QString na = "Directory %1 - Parameter %2 - Value changed from %3 to NA";
    const QString gone = "Directory %1 - Parameter %2 - Value (%3) option no longer available";

    // Conversions.
    addRecordRows("comm_protocol 23 becomes 7", rec(System, 0, 801, "23 Register Map"),
        { "serial_port_config.comm_protocol[0]=7" });
    // Codes 801, 811, 821 and 831 land in comm_protocol rows 0 to 3, one row for every step of 10
    // in the code. Only the leading number of the value is converted.
    addRecordRows("comm_protocol 17, 22, 24 and 6",
        rec(System, 0, 801, "17") + rec(System, 0, 811, "22") + rec(System, 0, 821, "24") + rec(System, 0, 831, "6"),
        { "serial_port_config.comm_protocol[0]=8", "serial_port_config.comm_protocol[1]=10",
            "serial_port_config.comm_protocol[2]=8", "serial_port_config.comm_protocol[3]=6" });
    // An old protocol with no counterpart is stored as 0 and logs the NA line. Code 811 is named
    // "Serial Port 02", one past its row.
    addRecordRows("comm_protocol without a counterpart", rec(System, 0, 811, "9 Old Printer"),
        { "serial_port_config.comm_protocol[1]=0" }, { na.arg("Serial Port 02", "Port Protocol", "9 Old Printer") });
    // A value whose number is 0 stores 0 without any line, with or without trailing text.
    addRecordRows("comm_protocol that meant nothing", rec(System, 0, 801, "0 NA") + rec(System, 0, 811, "0"),
        { "serial_port_config.comm_protocol[0]=0", "serial_port_config.comm_protocol[1]=0" });
    // Old table 28 has no density unit, so ref_dens_units keeps its default.
    addRecordRows("api_table 28 stores 15", rec(Product, 0, 401, "28 Table 54C"),
        { "product_config.api_table[0]=15", "product_config.ref_dens_units[0]=@default" });
    addRecordRows("api_table 5 is API gravity", rec(Product, 1, 401, "5 Table 5A"),
        { "product_config.api_table[1]=1", "product_config.ref_dens_units[1]=0" });
    addRecordRows("api_table 14 is relative density", rec(Product, 2, 401, "14 Table 23B"),
        { "product_config.api_table[2]=1", "product_config.ref_dens_units[2]=1" });
    addRecordRows("api_table 27 is relative density", rec(Product, 2, 401, "27"),
        { "product_config.api_table[2]=5", "product_config.ref_dens_units[2]=1" });
    // The two products are set in separate rows: instance 0 takes kg/m3 (unit 2) and instance 1
    // takes API (unit 0).
    addRecordRows("api_table 34 is kg/m3", rec(Product, 0, 401, "34") + rec(Product, 1, 401, "1"),
        { "product_config.api_table[0]=1", "product_config.ref_dens_units[0]=2", "product_config.api_table[1]=1",
            "product_config.ref_dens_units[1]=0" });
    // 7 and 24 both become 3, and neither touches the unit.
    addRecordRows("api_table 7 has no density unit",
        rec(Product, 3, 401, "7 Table 6C") + rec(Product, 4, 401, "24 Table 54C"),
        { "product_config.api_table[3]=3", "product_config.ref_dens_units[3]=@default",
            "product_config.api_table[4]=3" });
    addRecordRows("api_table 49 and 45", rec(Product, 0, 401, "49") + rec(Product, 1, 401, "45"),
        { "product_config.api_table[0]=19", "product_config.api_table[1]=7" });
    // "00 NA" gives 0 silently while 50 logs. The label "Product 6" names instance 5, one higher,
    // unlike the gone lines, which use the instance as is.
    addRecordRows("api_table without a counterpart", rec(Product, 5, 401, "50 Unknown") + rec(Product, 0, 401, "00 NA"),
        { "product_config.api_table[5]=0", "product_config.api_table[0]=0" },
        { na.arg("Product 6", "Volume Correction Table", "50 Unknown") });
    // Code 1523 fills injector row 1 and 1503 fills row 0, so rows step by 20 in the code. Table
    // 26 sets unit 1 and table 3 sets unit 0.
    addRecordRows("inj_api_table 26 sets the injector's unit",
        rec(System, 0, 1523, "26 Table 59") + rec(System, 0, 1503, "3"),
        { "inj_fc_config.inj_api_table[1]=5", "inj_fc_config.inj_dens_units[1]=1", "inj_fc_config.inj_api_table[0]=4",
            "inj_fc_config.inj_dens_units[0]=0" });
    // After a table without a density unit, code 402 goes to tcoeff_expansion, formatted with six
    // decimals: "0.00095 per C" becomes 0.000950.
    addRecordRows("ref_dens under an expansion table is the coefficient",
        rec(Product, 0, 401, "7") + rec(Product, 0, 402, "0.00095 per C"),
        { "product_config.tcoeff_expansion[0]=0.000950", "product_config.ref_dens[0]=@default" });
    addRecordRows("ref_dens under a density table", rec(Product, 0, 401, "5") + rec(Product, 0, 402, "850.5 kg/m3"),
        { "product_config.ref_dens[0]=850.500000", "product_config.tcoeff_expansion[0]=@default" });
    // After table 24, code 419 becomes the reference density, and its unit is taken from the
    // system density unit that code 116 set to 1.
    addRecordRows("code 419 under an expansion table is the density",
        rec(System, 0, 116, "1 RD") + rec(Product, 2, 401, "24") + rec(Product, 2, 419, "0.8425"),
        { "product_config.ref_dens[2]=0.842500", "product_config.ref_dens_units[2]=1",
            "system_config.dens_units[0]=1" });
    addRecordRows("code 419 of 0 is skipped", rec(Product, 0, 401, "49") + rec(Product, 0, 419, "0"),
        { "product_config.ref_dens[0]=@default", "product_config.ref_dens_units[0]=@default" });
    // After table 5, which has a unit, code 419 has nowhere to go and is logged with its value.
    addRecordRows("code 419 without an expansion table", rec(Product, 0, 401, "5") + rec(Product, 0, 419, "1.5"),
        { "product_config.ref_dens[0]=@default" }, { gone.arg("PRODUCT 0", "419", "1.5") });
    addRecordRows("addresses become dotted",
        rec(System, 0, 707, "3232235786") + rec(System, 0, 708, "4294967040") + rec(System, 0, 714, "167772161"),
        { "comm_config.ip_addr[0]=192.168.1.10", "comm_config.netmask[0]=255.255.255.0",
            "comm_config.network_printer[0]=10.0.0.1" });
    // Zero is kept as the plain text "0", not as 0.0.0.0.
    addRecordRows("a network printer of 0 stays", rec(System, 0, 714, "0"), { "comm_config.network_printer[0]=0" });
    // The second column gets the first column's value and its level, 1.
    addRecordRows("an alarm pair's first column sets the second", rec(System, 0, 604, "3", 1),
        { "alarm_config.addPak1_powerfail[0]=3", "alarm_config.addPak2_powerfail[0]=3",
            "alarm_config.addPak2_powerfail[0]#level=1" });
    // Numeric fields keep their leading number, formatted with six decimals for reals. The recipe
    // name keeps its spaces and digits.
    addRecordRows("numbers are normalised, texts kept whole",
        rec(System, 0, 907, "5 tries") + rec(Meter, 7, 202, "2.25 gain") + rec(Recipe, 0, 1, "1")
            + rec(Recipe, 0, 2, "ULP 95 Premium"),
        { "security_config.wrong_code_limit[0]=5", "meter_config.ana_p[7]=2.250000",
            "recipe_config.recipe_name[0]=ULP 95 Premium" });

    // Receiving instances and skips.
    addRecordRows("arms, meters and bays by their instance",
        rec(Arm, 3, 201, "Arm Four", 0) + rec(Meter, 7, 201, "2") + rec(BayA, 0, 107, "WEST")
            + rec(BayB, 0, 107, "EAST"),
        { "arm_config.arm_name[3]=Arm Four", "arm_config.arm_name[3]#level=0", "arm_config.arm_name[0]=@default",
            "meter_config.valve_type[7]=2", "bay_config.bay_id[0]=WEST", "bay_config.bay_id[1]=EAST" });
    // Codes 101, 104 and 105 are skipped without a log line and leave the defaults.
    addRecordRows("values the controller sets are skipped without a word",
        rec(System, 0, 101, "01/01/99") + rec(System, 0, 104, "9.99") + rec(System, 0, 105, "2"),
        { "system_config.date_entry[0]=@default", "system_config.firmware_revision[0]=@default",
            "system_config.max_arms[0]=@default" });
    // An unknown code, sections 8 and -1 (both named DEFAULT), a negative code and a code retired
    // from the product section each log one gone line, in file order.
    addRecordRows("codes without a counterpart",
        rec(System, 2, 999, "x") + rec(8, 2, 101, "eight") + rec(-1, 0, 101, "minus") + rec(System, 0, -5, "neg")
            + rec(Product, 0, 113, "retired"),
        {},
        { gone.arg("SYSTEM 2", "999", "x"), gone.arg("DEFAULT 2", "101", "eight"),
            gone.arg("DEFAULT 0", "101", "minus"), gone.arg("SYSTEM 0", "-5", "neg"),
            gone.arg("PRODUCT 0", "113", "retired") });
    // Arm rows end at 5, so instance 6 is refused rather than stored in row 5, and row 5 keeps its
    // default.
    addRecordRows("instances outside the directory's rows",
        rec(Arm, -1, 201, "none") + rec(Meter, 36, 201, "1") + rec(Arm, 6, 201, "seventh"),
        { "arm_config.arm_name[5]=@default" },
        { gone.arg("ARM -1", "201", "none"), gone.arg("METER 36", "201", "1"), gone.arg("ARM 6", "201", "seventh") });
    // An empty numeric value keeps the parameter's value, and the log line names the value kept.
    addRecordRows("an empty number keeps its value", rec(Meter, 0, 202, ""), { "meter_config.ana_p[0]=@default" },
        { "Directory METER 0 - Parameter 202 - No value, 1.0 kept" });
}

void TestLegacyImport::records()
{
    QFETCH(QByteArray, records);
    QFETCH(QStringList, values);
    QFETCH(QStringList, lines);
    // Short header, so the records start at byte 176.
    auto doc = open(write("records.t3x", header(false) + records));
    QVERIFY(doc);
    // A successful import shows no message box, whatever the log holds.
    QVERIFY(m_ui->texts().isEmpty());
    QCOMPARE(CDownloadLog::instance().lines(), lines);
    // Captures table, column, row, an optional "#level" marker and the expected value.
    static const QRegularExpression form(R"(^(\w+)\.(\w+)\[(\d+)\](#level)?=(.*)$)");
    for (const QString& v : values) {
        const QRegularExpressionMatch m = form.match(v);
        QVERIFY2(m.hasMatch(), qPrintable(v));
        const int row = m.captured(3).toInt();
        // Level entries compare the parameter's securityLevel() with N instead of its value.
        if (!m.captured(4).isEmpty()) {
            const CParam* p = paramOf(*doc, m.captured(1), m.captured(2), row);
            QVERIFY2(p, qPrintable(v));
            QCOMPARE(QString::number(p->securityLevel()), m.captured(5));
            continue;
        }
        // "@default" is resolved against the reference document at the same table, column and row.
        const QString expected
            = m.captured(5) == "@default" ? valueOf(*m_defaults, m.captured(1), m.captured(2), row) : m.captured(5);
        QCOMPARE(valueOf(*doc, m.captured(1), m.captured(2), row), expected);
    }
}

void TestLegacyImport::recipeCounter()
{
    // Each "used" record starts the next recipe; its injectors follow it.
    QByteArray records = rec(Recipe, 0, 2, "Before any recipe");
    const QList<QByteArray> names = { "First", "Second", "Third" };
    const QList<QByteArray> volumes = { "12.5", "7.5", "3" };
    for (int i = 0; i < names.size(); ++i)
        records += rec(Recipe, 0, 1, "1") + rec(Recipe, 0, 2, names[i]) + rec(Recipe, 0, 112, volumes[i]);
    // More recipes than the directory has: the extra one has nowhere to go.
    for (int i = 3; i < 50; ++i)
        records += rec(Recipe, 0, 1, "0");
    records += rec(Recipe, 0, 1, "1") + rec(Recipe, 0, 2, "Fifty-first");
    // The frame takes a line that comes while it is not busy for an edit of the active
    // configuration; the import's own lines come while it is.
    int idleLines = 0;
    // Counts only the lines added while the busy flag is clear. The connection is removed right
    // after the open.
    const auto watch = connect(&CDownloadLog::instance(), &CDownloadLog::lineAdded, this, [&] {
        if (!BusyFlag::isSet())
            ++idleLines;
    });
    auto doc = open(write("recipes.t3x", header(false) + records));
    disconnect(watch);
    QVERIFY(doc);
    QCOMPARE(idleLines, 0);
    // The import clears the busy flag again once it is done.
    QVERIFY(!BusyFlag::isSet());
    const QString gone = "Directory RECIPE 0 - Parameter %1 - Value (%2) option no longer available";
    QCOMPARE(CDownloadLog::instance().lines(),
        (QStringList { gone.arg(2).arg("Before any recipe"), gone.arg(1).arg("1"), gone.arg(2).arg("Fifty-first") }));
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(valueOf(*doc, "recipe_config", "recipe_name", i), QString(names[i]));
    QCOMPARE(valueOf(*doc, "recipe_config", "recipe_used", 1), QString("1"));
    // The last "0" record took row 49.
    QCOMPARE(valueOf(*doc, "recipe_config", "recipe_used", 49), QString("0"));
    // 24 injector rows a recipe: the second injector of recipes 1 to 3.
    QCOMPARE(valueOf(*doc, "recipe_inj_config", "inj_vol", 1), QString("12.500000"));
    QCOMPARE(valueOf(*doc, "recipe_inj_config", "inj_vol", 25), QString("7.500000"));
    QCOMPARE(valueOf(*doc, "recipe_inj_config", "inj_vol", 49), QString("3.000000"));
    // Row 13 belongs to recipe 0 but no record set it, so it matches the reference document.
    QCOMPARE(
        valueOf(*doc, "recipe_inj_config", "inj_vol", 13), valueOf(*m_defaults, "recipe_inj_config", "inj_vol", 13));
}

void TestLegacyImport::everyCodeFindsItsParameter()
{
    // Every code of the seven tables, in its own section: each one whose parameter the
    // document shows lands there; the others are listed, one line each.
    const int sections[] = { Config, System, Arm, Meter, Product, Recipe, BayA };
    // Searches every subdirectory of the reference document for a parameter with the code's column
    // id.
    auto shown = [this](int id) {
        for (const auto& dir : m_defaults->directories())
            for (const auto& sub : dir->subdirs())
                if (sub->findParam(uint16_t(id)))
                    return true;
        return false;
    };
    // Columns that the import skips silently, as in the "values the controller sets" row, so they
    // get no record here.
    static const QStringList controllerSet
        = { "clock_entry", "date_entry", "max_arms", "firmware_revision", "mac_address" };
    QByteArray records;
    QStringList expectedLines;
    for (int t = 0; t < CDeviceCodes::TableCount; ++t) {
        const auto& table = CDeviceCodes::instance().table(CDeviceCodes::Table(t));
        // The i + 1 bound leaves out each table's last entry.
        for (size_t i = 0; i + 1 < table.size(); ++i) {
            const s_tarn_static_data_rec& code = table[i];
            // Entries without a column name have no parameter to check.
            if (code.columnName.isEmpty() || controllerSet.contains(code.columnName))
                continue;
            // Every record uses instance 0 and the value "1". A code whose parameter the document
            // shows must be stored without a line.
            records += rec(sections[t], 0, code.code, "1");
            if (!shown(code.varColumnsId))
                expectedLines << QString("Directory %1 0 - Parameter %2 - Value (1) option no longer available")
                                     .arg(CT3xReader::sectionName(sections[t]))
                                     .arg(code.code);
        }
    }
    // More than 1000 records, so a table lookup that returned almost nothing would fail here
    // instead of passing trivially.
    QVERIFY(records.size() > 54 * 1000);
    auto doc = open(write("everycode.t3x", header(false) + records));
    QVERIFY(doc);
    QCOMPARE(CDownloadLog::instance().lines(), expectedLines);
}

void TestLegacyImport::levelFiveIsKept()
{
    // CT3xImport runs here on a document that already exists, not through openDocument, so a level
    // set beforehand can be checked.
    CBrivaneDoc doc;
    QVERIFY(doc.newDocument());
    CParam* name = paramOf(doc, "recipe_config", "recipe_name", 0);
    CParam* used = paramOf(doc, "recipe_config", "recipe_used", 0);
    QVERIFY(name && used);
    // Level 5 is set before the import; the record's level 3 must not replace it.
    name->setSecurityLevel(5);
    const QString path = write("levels.t3x",
        header(false) + rec(Recipe, 0, 1, "1", 0) + rec(Recipe, 0, 2, "Kept level", 3) + rec(Recipe, 0, 23, "odd", 9));
    CT3xImport import(doc, CDownloadLog::instance());
    QVERIFY(import.importValues(path));
    QCOMPARE(name->value(0), QString("Kept level"));
    QCOMPARE(int(name->securityLevelIndex), 5);
    // The used record's level 0 is taken over as written.
    QCOMPARE(used->securityLevel(), 0);
    // A level the old program never wrote leaves the parameter's own.
    const CParam* desc = paramOf(doc, "recipe_config", "recipe_desc", 0);
    QVERIFY(desc);
    QCOMPARE(desc->value(0), QString("odd"));
    // Level 9 leaves the parameter at the level the default configuration gives it.
    QCOMPARE(desc->securityLevel(), paramOf(*m_defaults, "recipe_config", "recipe_desc", 0)->securityLevel());
}

void TestLegacyImport::manyRecords()
{
    // Hundreds of thousands of records: each read in turn, the skipped ones cost nothing more.
    const int count = 300000;
    QByteArray bytes = header(true);
    // Reserving the final size up front avoids repeated reallocation while appending.
    bytes.reserve(180 + 54 * (count + 1));
    const QByteArray skipped = rec(System, 0, 101, "01/01/99");
    for (int i = 0; i < count; ++i)
        bytes += skipped;
    bytes += rec(Arm, 5, 201, "Last of many");
    auto doc = open(write("many.t3x", bytes));
    QVERIFY(doc);
    // Code 101 is skipped silently, so 300000 skips leave the log empty.
    QVERIFY(CDownloadLog::instance().lines().isEmpty());
    QCOMPARE(valueOf(*doc, "arm_config", "arm_name", 5), QString("Last of many"));
}

void TestLegacyImport::randomRecords()
{
    // Records of any section, instance, code, text and level: each is stored or skipped with
    // one of the import's lines, and nothing is read or written outside its place.
    QRandomGenerator random(20261213);
    QList<int> codes;
    for (int t = 0; t < CDeviceCodes::TableCount; ++t) {
        const auto& table = CDeviceCodes::instance().table(CDeviceCodes::Table(t));
        for (size_t i = 0; i + 1 < table.size(); ++i)
            codes << table[i].code;
    }
    QByteArray bytes = header(true);
    for (int i = 0; i < 20000; ++i) {
        // Sections -2 to 9 and instances -3 to 59 reach past both ends of every valid range.
        const int section = random.bounded(-2, 10);
        const int instance = random.bounded(-3, 60);
        // One code in four is any 32-bit value, which may be negative after the cast. The rest are
        // codes from the tables.
        const int code = random.bounded(4) == 0 ? int(random.generate()) : codes[random.bounded(int(codes.size()))];
        // The value holds 0 to 40 bytes of 1 to 255, with NULs after them. A length of 40 leaves
        // no terminating NUL.
        QByteArray value(40, '\0');
        const int length = random.bounded(41);
        for (int k = 0; k < length; ++k)
            value[k] = char(random.bounded(1, 256));
        bytes += rec(section, instance, code, value, random.bounded(256));
    }
    auto doc = open(write("random.t3x", bytes));
    QVERIFY(doc);
    // Values may hold newline bytes, so "." must also match them.
    static const QRegularExpression known(
        R"(^Directory .* - Parameter .* - (Value \(.*\) option no longer available|Value changed from .* to NA|No value, .* kept)$)",
        QRegularExpression::DotMatchesEverythingOption);
    for (const QString& line : CDownloadLog::instance().lines())
        QVERIFY2(known.match(line).hasMatch(), qPrintable(line));
    // Every level the parameters now hold is one the program can show.
    for (const auto& dir : doc->directories())
        for (const auto& sub : dir->subdirs())
            for (const auto& p : sub->params())
                QVERIFY(p->securityLevelIndex >= -1 && p->securityLevelIndex <= 5);
}

void TestLegacyImport::saveRules()
{
    // The prompts in this test are answered by this interface, whose texts() and proposed lists
    // are checked below.
    SaveAsInterface ui;
    const QString path = write("gantry.t3x", header(false) + rec(Arm, 0, 201, "Imported arm"));
    const QByteArray before = TestSupport::readFile(path);
    auto doc = open(path);
    QVERIFY(doc);
    // Save refuses the old file's name and leaves the file alone.
    QVERIFY(!doc->saveDocument(path));
    QCOMPARE(ui.texts(), QStringList { " File should be saved with .tk4 extension." });
    QCOMPARE(TestSupport::readFile(path), before);
    QVERIFY(doc->isModified());

    // A Save As cancelled twice keeps the document open as the imported file.
    ui.clear();
    // The queued answers and the empty Save As name make saveModified return false, and the
    // document keeps the imported path.
    ui.queueAnswer(IDYES);
    ui.queueAnswer(IDCANCEL);
    QVERIFY(!doc->saveModified());
    // The suggested name is the imported path without its extension.
    QCOMPARE(ui.proposed, QStringList { m_dir.filePath("gantry") });
    QCOMPARE(doc->pathName(), path);
    QVERIFY(doc->isModified());

    // Closing offers Save As under the name without the extension, and again after a refused name.
    ui.clear();
    ui.proposed.clear();
    // Queued in prompt order: yes to save changes, OK to the extension message, then yes to the
    // second save prompt.
    ui.queueAnswer(IDYES);
    ui.queueAnswer(IDOK);
    ui.queueAnswer(IDYES);
    const QString saved = m_dir.filePath("gantry.tk4");
    // The first name is refused for its extension; the second is accepted and written.
    ui.answers = QStringList { m_dir.filePath("gantry.txt"), saved };
    QVERIFY(doc->saveModified());
    QCOMPARE(ui.proposed, QStringList(2, m_dir.filePath("gantry")));
    QCOMPARE(ui.texts(),
        (QStringList { "Save changes to gantry.t3x?", " File should be saved with .tk4 extension.",
            "Save changes to gantry.t3x?" }));
    QVERIFY(!doc->isModified());
    // The refused name is never created.
    QVERIFY(!QFile::exists(m_dir.filePath("gantry.txt")));
    // arm_config_id is the row plus one, so id 1 holds instance 0.
    QCOMPARE(
        MiniDb::fileValue(saved, "SELECT arm_name FROM arm_config WHERE arm_config_id = 1"), QString("Imported arm"));
    QCOMPARE(TestSupport::readFile(path), before);
}

void TestLegacyImport::commandLine()
{
    // Runs the command-line program in the temporary directory.
    CliRunner cli(m_dir.path());
    const QString old = write("site.t3x",
        header(true) + rec(Arm, 1, 201, "Arm Two") + rec(System, 4, 999, "lost") + rec(System, 0, 801, "23"));
    const QString target = m_dir.filePath("site-new.tk4");
    CliRunner::Result r = cli.run({ "import", old, "-o", target });
    // Exit 0 even though one record was logged as gone.
    QCOMPARE(r.code, 0);
    // Log lines appear on standard output, one per line.
    QVERIFY2(r.out.contains("Directory SYSTEM 4 - Parameter 999 - Value (lost) option no longer available\n"),
        qPrintable(r.out));
    // Instance 1 is stored under arm_config_id 2.
    QCOMPARE(MiniDb::fileValue(target, "SELECT arm_name FROM arm_config WHERE arm_config_id = 2"), QString("Arm Two"));
    QCOMPARE(MiniDb::fileValue(target, "SELECT comm_protocol FROM serial_port_config WHERE serial_port_config_id = 1"),
        QString("7"));
    // The IP is stored as a signed 32-bit number: 3232235786 - 4294967296 = -1062731510.
    QCOMPARE(MiniDb::fileValue(target, "SELECT value FROM doc_config WHERE key = 'IPAddress'"), QString("-1062731510"));

    // A refused file: exit 1, the target as it was, nothing left beside it.
    const QByteArray kept = TestSupport::readFile(target);
    // 176 + 7 bytes, so the refusal reports an offset of 7.
    const QString bad = write("bad.t3x", header(false) + QByteArray(7, 'x'));
    r = cli.run({ "import", bad, "-o", target });
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("Illegal offset of 7 bytes.  Cannot read file."), qPrintable(r.err));
    QCOMPARE(TestSupport::readFile(target), kept);
    // The refused run leaves the earlier target as it was and no other file starting with its
    // name.
    QCOMPARE(QDir(m_dir.path()).entryList({ "site-new*" }, QDir::Files), QStringList { "site-new.tk4" });
    QCOMPARE(cli.run({ "import", bad, "-o", m_dir.filePath("never.tk4") }).code, 1);
    QVERIFY(!QFile::exists(m_dir.filePath("never.tk4")));
    // Without -o there is no target, and the program exits with 2.
    QCOMPARE(cli.run({ "import", old }).code, 2);
}

// The debug log is written to brivane4.log in the current directory, so that directory is switched
// for the open and restored once the log is closed.
void TestLegacyImport::debugLog()
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    QVERIFY(CCommLog::enableDebugMode());
    const QString path = write("debug.t3x", header(false) + rec(System, 0, 999, "x"));
    auto doc = open(path);
    // Closed before reading, so everything written is in the file.
    CCommLog::close();
    QDir::setCurrent(previous);
    QVERIFY(doc);
    const QString log = QString::fromLocal8Bit(TestSupport::readFile(m_dir.filePath("brivane4.log")));
    // The open and close lines frame the lookup line and the import's error line, in that order,
    // both carrying the full path.
    const QString expected
        = QString("\n\t\tDEBUG: Opening the file %1\n"
                  "\n\t\tDEBUG: Getting values from LookUp Table\n"
                  "ERROR LOG: Directory SYSTEM 0 - Parameter 999 - Value (x) option no longer available\n"
                  "\n\t\tDEBUG: Closing the file %1\n")
              .arg(path);
    QVERIFY2(log.contains(expected), qPrintable(log));
}

// QTEST_GUILESS_MAIN runs the cases without creating a GUI application.
QTEST_GUILESS_MAIN(TestLegacyImport)
#include "tst_legacyimport.moc"
