/*
 * Qt Test cases for the driver card database. Each test builds its own CDriverDatabase or calls
 * the static helpers of HidCardData, DriverRecordCheck and DriverDbClipboard, then compares
 * against hand-written expected values. Every file a test writes goes into the one QTemporaryDir
 * held by the test object, which lasts for the whole run, so file names must differ between tests.
 * Data-driven tests pair a _data function that declares columns and rows with a test function that
 * reads them through QFETCH in the same names and types.
 */
#include "core/db/CDbSQLite.h"
#include "core/db/CSqlStatement.h"
#include "core/driverdb/CDriverDatabase.h"
#include "core/driverdb/DriverDbClipboard.h"
#include "core/driverdb/DriverRecordCheck.h"
#include "core/driverdb/HidCardData.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a card whose hidNum is derived from the raw data the same way the database derives it, so
// comparisons never depend on a hand-typed number; the default PIN is already in its four-digit
// stored form.
CDriverCard card(const QString& id, const QString& pin = QStringLiteral("0001"), const QString& f1 = QString(),
    const QString& f2 = QString(), const QString& f3 = QString())
{
    return CDriverCard { id, HidCardData::cardNumberText(id), pin, f1, f2, f3 };
}

// Turns each refusal into "line: reason" so a whole import's refusals can be checked in one
// QCOMPARE, in the order the database recorded them.
QStringList refusedLines(const CDriverDatabase& db)
{
    QStringList out;
    for (const auto& r : db.refused())
        out << QStringLiteral("%1: %2").arg(r.line).arg(r.reason);
    return out;
}

} // namespace

// The driver card database: card data encoding, record checks, the previous
// generation's text, the database file, the clipboard and search.
class TestDriverDb : public QObject {
    Q_OBJECT

private slots:
    // Without a valid directory every path() below would name a file that cannot be created, and
    // all file tests would fail for an unrelated reason.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void hidEncode_data();
    void hidEncode();
    void hidDecode_data();
    void hidDecode();
    void recordChecksInOrder_data();
    void recordChecksInOrder();
    void importText();
    void importStopsAtTheCardLimit();
    void saveRoundTrip();
    void failedSaveKeepsTheOldFile();
    void openRefusesOtherFiles_data();
    void openRefusesOtherFiles();
    void paste_data();
    void paste();
    void clipboardText();
    void find();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// Expected data is a three-character prefix ending in 2 (even count) or 3 (odd), then the facility
// as two hex digits and the card number as four.
void TestDriverDb::hidEncode_data()
{
    QTest::addColumn<int>("facility");
    QTest::addColumn<int>("cardNumber");
    QTest::addColumn<QString>("data");
    // The extended code counts the facility's 8 bits and the card number's bits 12 to 15.
    QTest::newRow("zero, even") << 0 << 0 << "002000000";
    QTest::newRow("7 and 1, three bits odd") << 7 << 1 << "003070001";
    QTest::newRow("3 and 1, two bits even") << 3 << 1 << "002030001";
    QTest::newRow("low 12 bits of the card do not count") << 0 << 0x0FFF << "002000FFF";
    QTest::newRow("card bit 12 alone, odd") << 0 << 0x1000 << "003001000";
    QTest::newRow("facility top bit alone, odd") << 128 << 0 << "003800000";
    QTest::newRow("maxima, twelve bits even") << 255 << 65535 << "002FFFFFF";
    // Traced: 255 has 8 set bits, 0x7FFF has 3 set bits among bits 12 to 15 (bits 12, 13, 14), 8 +
    // 3 = 11 is odd, so the prefix is 003.
    QTest::newRow("facility max, card 0x7FFF, eleven odd") << 255 << 0x7FFF << "003FF7FFF";
}

void TestDriverDb::hidEncode()
{
    QFETCH(int, facility);
    QFETCH(int, cardNumber);
    QFETCH(QString, data);
    QCOMPARE(HidCardData::encode(facility, cardNumber), data);
    // And back: the list's card number and the dialog's facility come out again.
    const HidCardData::Decoded d = HidCardData::decode(data);
    QCOMPARE(int(d.facility), facility);
    QCOMPARE(int(d.cardNumber), cardNumber);
}

void TestDriverDb::hidDecode_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<uint>("facility");
    QTest::addColumn<uint>("cardNumber");
    // Decoding skips the first three characters, reads the next two as the facility in hex and the
    // rest as the card number in hex.
    QTest::newRow("the encoding dialog's start") << "002070000" << 7u << 0u;
    QTest::newRow("lower case") << "003070abc" << 7u << 0xABCu;
    // Three characters leave nothing to read, so both values are zero rather than an error.
    QTest::newRow("three digits") << "ABC" << 0u << 0u;
    QTest::newRow("facility only") << "00307" << 7u << 0u;
    // The card number is not limited to four digits: "000A1" reads as 0xA1.
    QTest::newRow("longer card number") << "00307000A1" << 7u << 0xA1u;
    // Reading stops at the first non-hex character, so "0X5" gives 0 and the 5 is ignored.
    QTest::newRow("stops at a non-digit") << "0030700X5" << 7u << 0u;
    QTest::newRow("empty") << "" << 0u << 0u;
}

void TestDriverDb::hidDecode()
{
    QFETCH(QString, data);
    QFETCH(uint, facility);
    QFETCH(uint, cardNumber);
    const HidCardData::Decoded d = HidCardData::decode(data);
    QCOMPARE(d.facility, facility);
    QCOMPARE(d.cardNumber, cardNumber);
    // The list shows the card number in decimal, e.g. "00307000A1" gives "161"; an empty string
    // gives "0".
    QCOMPARE(HidCardData::cardNumberText(data), QString::number(cardNumber));
}

void TestDriverDb::recordChecksInOrder_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("pin");
    QTest::addColumn<QString>("field1");
    QTest::addColumn<QString>("message");
    // Messages are compared as exact text, so any change to their wording must be made here too.
    const QString empty = QStringLiteral("Card data field cannot be empty");
    const QString notHex = QStringLiteral("Card data must be a valid hexadecimal string (characters 0-9, a-f only)");
    const QString pinEmpty = QStringLiteral("Pin field cannot be empty");
    const QString pinLong = QStringLiteral("Pin field cannot be more than 4 characters");
    const QString pinDigits = QStringLiteral("Pin must be a valid integer number between 0 and 9999");
    const QString tooLong
        = QStringLiteral("Record Too Long - Total length (ID + PIN + FIELDS 1 - 3) must be < 75 characters");
    // Each row breaks the rules from its own one on, so only the first may speak.
    QTest::newRow("empty data before a bad PIN") << ""
                                                 << "12345" << QString(76, 'x') << empty;
    QTest::newRow("non-hex data before a bad PIN") << "12G4"
                                                   << "" << QString() << notHex;
    QTest::newRow("empty PIN before the length") << "00307000A"
                                                 << "" << QString(76, 'x') << pinEmpty;
    // Five digits hit the length rule before the digits rule is tried.
    QTest::newRow("12345 refused") << "00307000A"
                                   << "12345" << QString(76, 'x') << pinLong;
    QTest::newRow("letters in the PIN") << "00307000A"
                                        << "12a" << QString(76, 'x') << pinDigits;
    // "-1" is refused by the digits rule even though it would parse as an integer, so a sign is
    // not accepted.
    QTest::newRow("minus sign") << "00307000A"
                                << "-1" << QString() << pinDigits;
    // 9 + 4 + 61 = 74 passes, one more does not; the PIN counts as its four stored digits.
    QTest::newRow("74 characters") << "00307000A"
                                   << "7" << QString(61, 'x') << QString();
    QTest::newRow("75 characters") << "00307000A"
                                   << "7" << QString(62, 'x') << tooLong;
    // Lower-case hex passes and a one-digit PIN is fine before padding.
    QTest::newRow("all good, lower case hex") << "abcdef"
                                              << "0"
                                              << "Driver" << QString();
}

void TestDriverDb::recordChecksInOrder()
{
    QFETCH(QString, data);
    QFETCH(QString, pin);
    QFETCH(QString, field1);
    QFETCH(QString, message);
    // Fields 2 and 3 are empty, so only field 1 adds to the record length in these rows.
    const DriverRecordCheck::Result r = DriverRecordCheck::check(data, pin, field1, QString(), QString());
    QCOMPARE(r.message, message);
    QCOMPARE(r.ok(), message.isEmpty());
    if (r.ok())
        QCOMPARE(DriverRecordCheck::storedPin(pin).size(), 4);
    QCOMPARE(DriverRecordCheck::storedPin(QStringLiteral("7")), QStringLiteral("0007"));
}

void TestDriverDb::importText()
{
    const QString file = path(QStringLiteral("mixed.3DB"));
    // Each line is numbered from 1 for refusals, counting the blank line; the blank line itself is
    // skipped without a refusal, and the last line ends in a bare LF.
    QVERIFY(TestSupport::writeFile(file,
        "ABC,F1,F2,F3,12,345\r\n"
        "00307000A,,,,,\r\n" // empty fields: PIN 0000
        "1,2,3\r\n" // too few
        "1,2,3,4,5,6,7\r\n" // too many
        "XYZ,a,b,c,1,2\r\n" // not hex
        ",a,b,c,1,2\r\n" // no card data
        "12,a,b,c,1x,3\r\n" // PIN not a number
        "12,a,b,c,12345,3\r\n" // PIN too long
        "\r\n"
        "DEF,Ren\xc3\xa9,b,c, 7,9\n"));
    CDriverDatabase db;
    QVERIFY(db.import3db(file));
    QCOMPARE(db.count(), 3);
    // Order: raw data, field 1 to 3, PIN, card number; the number is kept as read.
    QCOMPARE(db.cards().at(0), (CDriverCard { "ABC", "345", "0012", "F1", "F2", "F3" }));
    QCOMPARE(db.cards().at(1), (CDriverCard { "00307000A", "", "0000", "", "", "" }));
    QCOMPARE(db.cards().at(2), (CDriverCard { "DEF", "9", "0007", QStringLiteral("René"), "b", "c" }));
    QCOMPARE(refusedLines(db),
        (QStringList { "3: 3 fields where 6 are expected", "4: 7 fields where 6 are expected",
            "5: the raw card data \"XYZ\" is not hexadecimal", "6: the raw card data is empty",
            "7: the PIN \"1x\" is not a number", "8: the PIN \"12345\" has more than 4 digits" }));
    // Replaces the card number kept from the file with one derived from the raw data: "ABC" has
    // only three characters, so it decodes to 0.
    db.recomputeCardNumbers();
    QCOMPARE(db.cards().at(0).hidNum, QStringLiteral("0"));

    // A file that is not UTF-8 is read in the Western code page.
    const QString western = path(QStringLiteral("western.3DB"));
    // Byte E9 is not valid UTF-8 here, so the whole file falls back to Windows-1252, where E9 is é
    // and 80 is €.
    QVERIFY(TestSupport::writeFile(western, "DEF,Ren\xe9 \x80,b,c,1,2\r\n"));
    CDriverDatabase other;
    QVERIFY(other.import3db(western));
    QCOMPARE(other.cards().first().field1, QStringLiteral("René €"));

    // A binary line is named by a short, printable piece, never quoted whole.
    const QString binary = path(QStringLiteral("binary.3DB"));
    // The escape byte becomes U+FFFD and the quoted piece is cut to 20 characters (the replacement
    // character, "[2J" and 16 Z) followed by "...".
    QVERIFY(TestSupport::writeFile(binary, "\x1b[2J" + QByteArray(5000, 'Z') + ",a,b,c,1,2\n"));
    CDriverDatabase garbage;
    QVERIFY(garbage.import3db(binary));
    QCOMPARE(refusedLines(garbage),
        QStringList { QStringLiteral("1: the raw card data \"\uFFFD[2JZZZZZZZZZZZZZZZZ...\" is not hexadecimal") });
}

void TestDriverDb::importStopsAtTheCardLimit()
{
    QByteArray text;
    // Each line's raw data is its index in hex, which is always valid, so only the card limit can
    // refuse a line.
    for (int i = 0; i < CDriverDatabase::kMaxCards + 2; ++i)
        text += QByteArray::number(i, 16) + ",f1,f2,f3,1,0\n";
    const QString file = path(QStringLiteral("big.3db"));
    QVERIFY(TestSupport::writeFile(file, text));
    CDriverDatabase db;
    db.cards() << card(QStringLiteral("FFFFF"));
    QVERIFY(db.import3db(file));
    QCOMPARE(db.count(), CDriverDatabase::kMaxCards);
    QCOMPARE(refusedLines(db),
        (QStringList { "1000: the database already holds 1000 cards", "1001: the database already holds 1000 cards",
            "1002: the database already holds 1000 cards" }));
}

void TestDriverDb::saveRoundTrip()
{
    CDriverDatabase db;
    // The default file loads with no cards and also serves as the template passed as the second
    // argument to save.
    QVERIFY(db.load(TestSupport::defaultDriverDbPath()));
    QCOMPARE(db.count(), 0);
    // Quotes, commas, bars, SQL text, format markers and non-Latin scripts must all come back
    // unchanged, which fails if any field is spliced into SQL or a format string instead of bound.
    db.cards() << CDriverCard { "00307000A", "10", "0007", "O'Brien \"Big\" Jim", "a,b,c", "x|y" }
               << CDriverCard { "1", "0", "0000", "'); DROP TABLE card_reader; --", "%s %1 \\n", "" }
               << CDriverCard { "ABC", "0", "9999", QStringLiteral("Ωμέγα"), QStringLiteral("водитель"),
                      QStringLiteral("運転手") };
    const QString file = path(QStringLiteral("round.tk4ddb"));
    QVERIFY2(db.save(file, TestSupport::defaultDriverDbPath()), qPrintable(db.errorString()));
    CDriverDatabase back;
    QVERIFY2(back.load(file), qPrintable(back.errorString()));
    QCOMPARE(back.cards(), db.cards());
    // Saving writes the whole file anew: a second save holds no card twice.
    QVERIFY(back.save(file, TestSupport::defaultDriverDbPath()));
    QVERIFY(back.load(file));
    QCOMPARE(back.count(), 3);
    // The numbers went in as numbers.
    CDbSQLite sql;
    QVERIFY(sql.openExisting(file, true));
    // Only the first row is checked: its PIN "0007" is stored as the integer 7 and padded again on
    // load.
    auto stmt = sql.newStatement(QStringLiteral("SELECT typeof(hid_num), typeof(pin), pin FROM card_reader"));
    QVERIFY(stmt->nextRow());
    QCOMPARE(stmt->columnText(0), QStringLiteral("integer"));
    QCOMPARE(stmt->columnText(1), QStringLiteral("integer"));
    QCOMPARE(stmt->columnInt(2), 7);
    // The statement is released before the connection is opened again below.
    stmt.reset();

    // A row another program left with missing values reads as empty texts, not "(null)".
    QVERIFY(sql.openExisting(file));
    // NULLs in text columns load as empty strings and a NULL PIN loads as "0000".
    QVERIFY(sql.directStatement(QStringLiteral("INSERT INTO card_reader (id_number, hid_num, pin, field_1, field_2, "
                                               "field_3) VALUES ('7', NULL, NULL, NULL, 'x', NULL)")));
    sql.close();
    QVERIFY(back.load(file));
    QCOMPARE(back.cards().last(), (CDriverCard { "7", "", "0000", "", "x", "" }));
}

void TestDriverDb::failedSaveKeepsTheOldFile()
{
    const QString file = path(QStringLiteral("keep.tk4ddb"));
    CDriverDatabase db;
    db.cards() << card(QStringLiteral("00307000A"));
    // The first save succeeds, and its bytes are the reference the failed saves must leave
    // untouched.
    QVERIFY(db.save(file, TestSupport::defaultDriverDbPath()));
    const QByteArray before = TestSupport::readFile(file);
    db.cards() << card(QStringLiteral("00307000B"));
    // A default file without the card table cannot take the cards.
    const QString bad = path(QStringLiteral("nocards.dat"));
    {
        CDbSQLite other;
        QVERIFY(other.open(bad));
        // The file is a valid SQLite database but lacks the card_reader table, so it cannot serve
        // as a template.
        QVERIFY(other.directStatement(QStringLiteral("CREATE TABLE other (x)")));
    }
    QVERIFY(!db.save(file, bad));
    QCOMPARE(db.errorString(), QStringLiteral("Could not open ") + file);
    QVERIFY(!db.save(file, path(QStringLiteral("missing.dat"))));
    QVERIFY(db.errorString().startsWith(QStringLiteral("Could not open ") + file));
    QCOMPARE(TestSupport::readFile(file), before);
    // Hidden files are listed too, so no temporary or backup file from the failed saves may remain
    // next to the target.
    QCOMPARE(QDir(m_dir.path()).entryList({ QStringLiteral("*keep*") }, QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("keep.tk4ddb") });

    // The old text file a database was imported from is never written over.
    const QString text = path(QStringLiteral("keep.3Db"));
    QVERIFY(TestSupport::writeFile(text, "ABC,F1,F2,F3,12,345\n"));
    // A target holding the comma-separated text format is refused, and the error says the file was
    // not changed.
    QVERIFY(!db.save(text, TestSupport::defaultDriverDbPath()));
    QVERIFY(db.errorString().contains(QStringLiteral("was left as it is")));
    QCOMPARE(TestSupport::readFile(text), QByteArray("ABC,F1,F2,F3,12,345\n"));
}

void TestDriverDb::openRefusesOtherFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("suffix");
    const QString invalid = QStringLiteral(" does not appear to be a valid Tarnvik data file... aborting.");
    // A null QByteArray means no file is written at all, while the empty row's QByteArray("") is
    // non-null and writes a zero-byte file.
    QTest::newRow("missing") << "missing.tk4ddb" << QByteArray() << " not found.";
    QTest::newRow("text") << "text.tk4ddb" << QByteArray("ABC,F1,F2,F3,12,345\r\n") << invalid;
    QTest::newRow("empty") << "empty.tk4ddb" << QByteArray("") << invalid;
    QTest::newRow("configuration, no card table") << "config.tk4ddb" << QByteArray("config") << invalid;
}

void TestDriverDb::openRefusesOtherFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, suffix);
    const QString file = path(name);
    // The configuration row copies a real SQLite file that has no card table, so being a database
    // alone is not enough to load.
    if (content == "config")
        QVERIFY(!TestSupport::writableCopy(TestSupport::defaultConfigPath(), file).isEmpty());
    else if (!content.isNull())
        QVERIFY(TestSupport::writeFile(file, content));
    CDriverDatabase db;
    db.cards() << card(QStringLiteral("1"));
    QVERIFY(!db.load(file));
    QCOMPARE(db.errorString(), file + suffix);
    // A failed load must leave the cards already in memory as they were.
    QCOMPARE(db.count(), 1);
}

void TestDriverDb::paste_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("pins");
    // Rows give the final order and PINs for each answer to the conflict question, which is asked
    // once in both rows.
    QTest::addColumn<int>("questions");
    // Existing A(1) B(2) C(3); pasted before B: A unchanged (duplicate), B with PIN 9
    // (conflict), D new.
    QTest::newRow("yes replaces") << true << QStringList { "A", "B", "D", "C" }
                                  << QStringList { "0001", "0009", "0004", "0003" } << 1;
    QTest::newRow("no skips") << false << QStringList { "A", "D", "B", "C" }
                              << QStringList { "0001", "0004", "0002", "0003" } << 1;
}

void TestDriverDb::paste()
{
    QFETCH(bool, replace);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, pins);
    QFETCH(int, questions);
    CDriverDatabase db;
    db.cards() << card("A", "0001") << card("B", "0002") << card("C", "0003");
    QList<QPair<QString, QString>> asked;
    int end = -1;
    // Pastes at index 1; the identical A is counted as a duplicate and skipped, and the callback
    // is asked only about B, whose data differs, returning whether to replace.
    const int duplicates = db.paste(
        { card("A", "0001"), card("B", "0009"), card("D", "0004") }, 1,
        [&](const CDriverCard& added, const CDriverCard& previous) {
            asked << qMakePair(added.pin, previous.pin);
            return replace;
        },
        &end);
    // Only identical cards count as duplicates; the conflicting B is not counted whichever way the
    // question is answered.
    QCOMPARE(duplicates, 1);
    QCOMPARE(asked.size(), questions);
    QCOMPARE(asked.first(), qMakePair(QStringLiteral("0009"), QStringLiteral("0002")));
    QStringList gotIds;
    QStringList gotPins;
    for (const CDriverCard& c : db.cards()) {
        gotIds << c.idNumber;
        gotPins << c.pin;
    }
    QCOMPARE(gotIds, ids);
    QCOMPARE(gotPins, pins);
    QCOMPARE(CDriverDatabase::duplicatesNote(1), QStringLiteral("There was 1 duplicate record skipped while pasting."));
    QCOMPARE(
        CDriverDatabase::duplicatesNote(2), QStringLiteral("There were 2 duplicate records skipped while pasting."));
    // HID shows "0" because card() derives it from the one-character raw data "B", which decodes
    // to 0.
    QCOMPARE(CDriverDatabase::conflictQuestion(card("B", "0009", "x"), card("B", "0002")),
        QStringLiteral("Conflicting entries were found while pasting. Do you want to replace the previous entry with "
                       "the new one?\n\nNew:\n\tID:\t\"B\"\n\tHID:\t\"0\"\n\tPIN:\t\"0009\"\n\tField 1:\t\"x\"\n"
                       "\tField 2:\t\"\"\n\tField 3:\t\"\"\n\n\nPrevious:\n\tID:\t\"B\"\n\tHID:\t\"0\"\n"
                       "\tPIN:\t\"0002\"\n\tField 1:\t\"\"\n\tField 2:\t\"\"\n\tField 3:\t\"\"\n"));
}

void TestDriverDb::clipboardText()
{
    const QList<CDriverCard> cards { CDriverCard { "00307000A", "10", "0007", "x", "y", "z" },
        CDriverCard { "B", "0", "0001", "a|b", "", QStringLiteral("Ω") } };
    // Written out by hand: the joined length, then the cards in record order.
    const QString text = DriverDbClipboard::encode(cards);
    // Traced: "00307000A,10,0007,x,y,z" is 23 characters, "B,0,0001,a|b,,Ω" is 15, plus the bar
    // between them gives 39.
    QCOMPARE(text, QStringLiteral("39|00307000A,10,0007,x,y,z|B,0,0001,a|b,,Ω"));
    QCOMPARE(DriverDbClipboard::decode(text), cards);
    const QByteArray block = DriverDbClipboard::toBlock(QStringLiteral("2|AΩ"));
    // The block is UTF-16 little-endian with a two-byte zero at the end: four characters take 8
    // bytes, and Ω (U+03A9) is A9 03.
    QCOMPARE(block, QByteArray("2\0|\0A\0\xa9\x03\0\0", 10));
    QCOMPARE(DriverDbClipboard::fromBlock(block), QStringLiteral("2|AΩ"));
    // A count that does not describe what follows is not our text.
    QVERIFY(DriverDbClipboard::decode(QStringLiteral("99|A,0,0001,,,")).isEmpty());
    QVERIFY(DriverDbClipboard::decode(QStringLiteral("hello")).isEmpty());
    // Three bytes hold one whole UTF-16 unit, 'A'; the stray odd byte does not appear in the
    // result.
    QVERIFY(DriverDbClipboard::fromBlock(QByteArray("A\0B", 3)) == QStringLiteral("A"));

    // Commas and bars in fields make the text ambiguous; the exact form keeps them.
    const QList<CDriverCard> awkward { CDriverCard { "0A", "0", "0001", "x,y", "a|b", "," } };
    // The plain text splits on commas and bars, so fields holding them come back split
    // differently.
    QVERIFY(DriverDbClipboard::decode(DriverDbClipboard::encode(awkward)) != awkward);
    QCOMPARE(DriverDbClipboard::fromExact(DriverDbClipboard::toExact(awkward)), awkward);
    // The exact form is a JSON array of six-string arrays; too few entries, a non-string entry or
    // text that is not JSON each give an empty list.
    QVERIFY(DriverDbClipboard::fromExact(R"([["0A","0","0001","x","y"]])").isEmpty());
    QVERIFY(DriverDbClipboard::fromExact(R"([["0A","0","0001","x","y",7]])").isEmpty());
    QVERIFY(DriverDbClipboard::fromExact("not json").isEmpty());
}

void TestDriverDb::find()
{
    CDriverDatabase db;
    db.cards() << card("A1", "0001", "Alpha") << card("B2", "0002", "beta") << card("C3", "0003", "Gamma")
               << card("D4", "0004", "alphabet");
    // With the second argument false the match is case-sensitive, so "Alpha" at 0 is passed over
    // and "alphabet" at 3 is found; with true, card 0 matches.
    QCOMPARE(db.find("alpha", false, 0, true), 3);
    // The start index itself is searched, so a match there is returned.
    QCOMPARE(db.find("alpha", true, 0, true), 0);
    QCOMPARE(db.find("alpha", true, 1, true), 3);
    // Backward from the last card reaches the first.
    QCOMPARE(db.find("Alpha", false, 3, false), 0);
    // The PIN is searched as well as field 1: "0003" is card 2's PIN.
    QCOMPARE(db.find("0003", false, 3, false), 2);
    QCOMPARE(db.find("ALPHA", false, 0, true), -1);
    // Searching does not wrap around: forward from the last card never reaches Gamma at index 2.
    QCOMPARE(db.find("Gamma", false, 3, true), -1);
    // A start one past the last card finds nothing instead of failing.
    QCOMPARE(db.find("x", false, 4, true), -1);
}

// Runs with a QCoreApplication only, so no display is needed; the moc include supplies the
// Q_OBJECT code for the class in this file.
QTEST_GUILESS_MAIN(TestDriverDb)
#include "tst_driverdb.moc"
