/*
 * Checks the archive reader and writer against byte strings written by hand. These cover counts,
 * class tags with their back-references, Unicode and 8-bit strings, numbers, fixed text fields and
 * the file header. The writer test compares the whole output, while the reader tests compare each
 * decoded value and then require the input to be used up. A broken input must stop the reader with
 * a message that later reads keep, and those later reads return zero.
 */
#include "core/archive/CArchiveReader.h"
#include "core/archive/CArchiveWriter.h"
#include "core/archive/CFileHeader.h"

#include <QtTest>

namespace {

// fromHex skips characters that are not hex digits, so the spaces in the byte strings are only
// there for reading.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

} // namespace

class tst_archive : public QObject {
    Q_OBJECT

private slots:
    void writesTheDocumentedBytes();
    void readsHandWrittenBytes();
    void longLengthsUseTheirEscapes();
    void badInputIsRefused_data();
    void badInputIsRefused();
    void headerVersionRule_data();
    void headerVersionRule();
};

// Two objects of one class in a counted list, then strings and numbers, compared
// with bytes written out by hand from the format.
void tst_archive::writesTheDocumentedBytes()
{
    CArchiveWriter out;
    out.writeCount(2);
    out.writeObjectTag("CacheItem");
    out.writeInt32(-1);
    out.writeObjectTag("CacheItem");
    out.writeString("Ab");
    out.writeString8("xy");
    out.writeFloat(1.0f);
    out.writeUInt16(0x1234);
    // Five characters padded with zero bytes to eight.
    out.writeFixedText("TITLE", 8);
    // Both sides go through toHex(' ') so that a failure prints the two byte strings in the same
    // form.
    QCOMPARE(out.data().toHex(' '),
        hex("0200" // count
            "ffff 0000 0900 43616368654974656d" // new class, schema 0, "CacheItem"
            "ffffffff" // -1
            "0180" // class index 1
            "fffeff 02 4100 6200" // Unicode marker, length 2, "Ab"
            "02 7879" // 8-bit "xy"
            "0000803f" // 1.0f
            "3412"
            "5449544c45 000000")
            .toHex(' '));
}

void tst_archive::readsHandWrittenBytes()
{
    CArchiveReader in(hex("0300"
                          "ffff 0200 0300 416263" // class "Abc" schema 2 (index 1, object 2)
                          "ffff 0000 0300 446566" // class "Def" (index 3, object 4)
                          "0180" // "Abc" again
                          "fffeff 01 e900" // Unicode "é"
                          "03 e96f6b" // 8-bit "éok"
                          "00000000 000000000000f03f" // 0.0f, 1.0
                          "4142 00 43"));
    QCOMPARE(in.readCount(2), 3u);
    const auto first = in.readObjectTag();
    QCOMPARE(first.className, QString("Abc"));
    QCOMPARE(first.schema, quint16(2));
    QCOMPARE(in.readObjectTag().className, QString("Def"));
    // The third tag is the two-byte reference to class index 1, so it names Abc again without
    // repeating the name.
    QCOMPARE(in.readObjectTag().className, QString("Abc"));
    QCOMPARE(in.readString(), QString::fromUtf8("é"));
    QCOMPARE(in.readString(), QString::fromUtf8("éok"));
    QCOMPARE(in.readFloat(), 0.0f);
    QCOMPARE(in.readDouble(), 1.0);
    // Four bytes are consumed, and the text ends at the first NUL, dropping the byte after it.
    QCOMPARE(in.readFixedText(4, true), QByteArray("AB"));
    QVERIFY2(in.ok(), qPrintable(in.errorString()));
    // atEnd shows that the byte after the NUL was consumed too.
    QVERIFY(in.atEnd());
}

// Lengths and counts from 255 / 65535 on take their escaped forms, and read back.
void tst_archive::longLengthsUseTheirEscapes()
{
    CArchiveWriter out;
    const QString s300(300, QChar('z'));
    const QByteArray b70k(70000, 'q');
    out.writeString(s300);
    out.writeString8(b70k);
    out.writeCount(70000);
    const QByteArray& d = out.data();
    // The first six bytes are the Unicode marker and an escaped length. The 300 characters then
    // take 600 bytes, followed by the seven bytes of the 8-bit string's escaped length. The
    // count's escape ends the data.
    QCOMPARE(d.left(6).toHex(), QByteArray("fffeffff2c01"));
    QCOMPARE(d.mid(6 + 600, 7).toHex(), QByteArray("ffffff70110100"));
    QCOMPARE(d.right(6).toHex(), QByteArray("ffff70110100"));

    CArchiveReader in(d);
    QCOMPARE(in.readString(), s300);
    // readString also reads the 8-bit form, and toLatin1 turns it back into bytes for the
    // comparison.
    QCOMPARE(in.readString().toLatin1(), b70k);
    QCOMPARE(in.readCount(0), 70000u);
    QVERIFY2(in.ok(), qPrintable(in.errorString()));
}

void tst_archive::badInputIsRefused_data()
{
    // Each expected text is both what the error must contain and, in the test, the choice of which
    // read to make.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("truncated word") << hex("01") << "truncated";
    QTest::newRow("count larger than file") << hex("0500 0000") << "larger than the rest";
    QTest::newRow("big count larger than file") << hex("ffff ffffff7f") << "larger than the rest";
    QTest::newRow("class index never defined") << hex("0580") << "never defined";
    QTest::newRow("big class index never defined") << hex("ff7f 09000080") << "never defined";
    QTest::newRow("back reference to an object") << hex("0200") << "refers back";
    QTest::newRow("class name cut short") << hex("ffff 0000 0900 4361") << "truncated";
    QTest::newRow("string longer than file") << hex("fffeff 10 4100") << "more than the file";
    QTest::newRow("8-bit string longer than file") << hex("ff ffff ffff0000") << "more than the file";
    QTest::newRow("text field without NUL") << hex("41424344") << "no terminating NUL";
}

// Each broken input stops with a message; reads after the failure give nothing.
void tst_archive::badInputIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    CArchiveReader in(bytes);
    // Each expected text picks the read that should fail on it; all other rows go through
    // readObjectTag.
    if (expected == "no terminating NUL")
        in.readFixedText(4, true);
    else if (expected == "more than the file")
        in.readString();
    else if (expected == "larger than the rest")
        in.readCount(1);
    else
        in.readObjectTag();
    // If the tag read did not fail on a truncated row, the next word read must.
    if (expected == "truncated" && in.ok())
        in.readUInt16();
    QVERIFY(!in.ok());
    QVERIFY2(in.errorString().contains(expected), qPrintable(in.errorString()));
    // After a failure, a read gives 0 and the first message stays.
    QCOMPARE(in.readUInt32(), 0u);
    QVERIFY(in.errorString().contains(expected));
}

void tst_archive::headerVersionRule_data()
{
    QTest::addColumn<QByteArray>("versionBytes");
    QTest::addColumn<float>("expected");
    // The row names give the rule. Some stored versions, such as 0.01 and 100, are read as the
    // integer value of their bits, while others, such as 0 and 1.5, are read as floats.
    QTest::newRow("0.01 reads as its integer bits") << hex("0ad7233c") << float(0x3c23d70a);
    QTest::newRow("zero stays") << hex("00000000") << 0.0f;
    QTest::newRow("1.5 stays") << hex("0000c03f") << 1.5f;
    QTest::newRow("100 reads as integer") << hex("0000c842") << float(0x42c80000);
}

void tst_archive::headerVersionRule()
{
    QFETCH(QByteArray, versionBytes);
    QFETCH(float, expected);
    // Four bytes of magic and four of version come first. Then come a description padded to 33
    // bytes and another 33 zero bytes, making 74 in all.
    QByteArray bytes = hex("59770000") + versionBytes;
    bytes += QByteArray("Desc").leftJustified(33, '\0');
    bytes += QByteArray(33, '\0');
    CArchiveReader in(bytes);
    CFileHeader header;
    QVERIFY(header.read(in));
    QCOMPARE(header.magic, 30553u);
    QCOMPARE(header.version, expected);
    QCOMPARE(header.description, QByteArray("Desc"));
    QVERIFY(in.atEnd());

    // And the writer produces the same 74 bytes from the same fields.
    CArchiveWriter out;
    CFileHeader written;
    written.magic = 30553;
    written.version = 0.01f;
    written.description = "Desc";
    written.write(out);
    QCOMPARE(out.data().size(), CFileHeader::kSize);
    // The writer stores 0.01 as its float bytes, which are the same four bytes the first row reads
    // as an integer.
    QCOMPARE(out.data().mid(4, 4), hex("0ad7233c"));
}

QTEST_GUILESS_MAIN(tst_archive)
#include "tst_archive.moc"
