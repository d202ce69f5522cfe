// brivane-cli report, run as a script runs it.
#include "core/report/CReport.h"
#include "core/report/ReportDeviceFile.h"

#include "CliRunner.h"
#include "ReportFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

class tst_reportcli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void newReport();
    void compileReadAndDump();
    void importPreviousGeneration();
    void refusals_data();
    void refusals();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    std::unique_ptr<CliRunner> m_cli;
};

void tst_reportcli::initTestCase()
{
    QVERIFY(loadReportMetadata());
    m_cli = std::make_unique<CliRunner>(m_dir.path());
}

// A fresh report takes its title from the output file's base name, so "Fresh.tk4rep" gives
// "Fresh", and starts with 80 columns, 60 lines per page, form feed on and no items.
void tst_reportcli::newReport()
{
    const QString out = path("Fresh.tk4rep");
    CliRunner::Result r = m_cli->run({ "report", "new", "-o", out });
    QVERIFY2(r.code == 0, qPrintable(r.err));
    CReport report;
    QVERIFY(report.load(out));
    QCOMPARE(report.title, QString("Fresh"));
    QCOMPARE(report.columnsPerPage, 80);
    QCOMPARE(report.linesPerPage, 60);
    QCOMPARE(report.formFeed, 1);
    QCOMPARE(report.itemCount(), 0);

    // An existing file is kept unless replacing is asked for.
    r = m_cli->run({ "report", "new", "-o", out, "--title", "Other" });
    // Exit code 1 and an "already exists" message when the output is there; only --force lets the
    // second title replace the first.
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains("already exists"));
    r = m_cli->run({ "report", "new", "-o", out, "--title", "Other", "--force" });
    QCOMPARE(r.code, 0);
    QVERIFY(report.load(out));
    QCOMPARE(report.title, QString("Other"));
}

// One report goes through compile, read and dump, and each stage is checked against the one before
// it.
void tst_reportcli::compileReadAndDump()
{
    CReport report;
    report.reset("Loads");
    CacheItem text;
    text.setText("Net");
    report.insertItem(text);
    CacheItem value;
    value.type = CacheItem::DataValue;
    // Columns are stored counted from 0; the dump below shows this 10 as column 11.
    value.column = 10;
    value.dataRegister = 0x42005000 | 0x21; // batch_product_data.prd_avg_frate, batch 2, product 1
    value.refRegister = 0x21E00000 | 4; // batch_data.batch_recipe
    value.format = "%7.1f";
    value.restriction = 5;
    // Fills in the item's display text from its registers and format before insertion, so it
    // matches the item that read brings back.
    CReport::refreshDisplay(value);
    report.insertItem(value);
    QVERIFY(report.save(path("loads.tk4rep")));

    CliRunner::Result r
        = m_cli->run({ "report", "compile", path("loads.tk4rep"), "--choice", "2", "-o", path("B2.CFG") });
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.out.contains("BAT_RPT2.CFG"));
    // The command line writes exactly the bytes the in-process compiler makes for the same report.
    QCOMPARE(TestSupport::readFile(path("B2.CFG")), ReportDeviceFile::compile(report).bytes);

    r = m_cli->run({ "report", "read", path("B2.CFG"), "--choice", "2", "-o", path("back.tk4rep") });
    QVERIFY2(r.code == 0, qPrintable(r.err));
    CReport back;
    QVERIFY(back.load(path("back.tk4rep")));
    // The device file carries no title, so the read report is named after its output file.
    QCOMPARE(back.title, QString("back"));
    // Two items: the text and the value; the form feed added at compile time does not come back as
    // an item.
    QCOMPARE(back.itemCount(), 2);
    QVERIFY(*back.item(1) == *report.item(1));

    r = m_cli->run({ "report", "dump", path("back.tk4rep"), "--json" });
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(root["title"].toString(), QString("back"));
    // total_lines is the default 60 lines per page, since this report was never given another
    // size.
    QCOMPARE(root["total_lines"].toInt(), 60);
    const QJsonArray items = root["items"].toArray();
    QCOMPARE(items.size(), 2);
    const QJsonObject data = items[1].toObject();
    QCOMPARE(data["line"].toInt(), 1);
    QCOMPARE(data["column"].toInt(), 11);
    QCOMPARE(data["type_text"].toString(), QString("Run/Program Data Value"));
    const QJsonObject reg = data["data_register"].toObject();
    QCOMPARE(reg["table"].toString(), QString("batch_product_data"));
    QCOMPARE(reg["column"].toString(), QString("prd_avg_frate"));
    // The offsets match the comment on dataRegister above: batch 2, product 1.
    QCOMPARE(reg["batch_offset"].toInt(), 2);
    QCOMPARE(reg["product_offset"].toInt(), 1);
    QCOMPARE(data["reference_register"].toObject()["column"].toString(), QString("batch_recipe"));
    // Restriction 5 is dumped as its text, not as the number.
    QCOMPARE(data["restriction_text"].toString(), QString("Print if this product was delivered"));

    r = m_cli->run({ "report", "dump", path("back.tk4rep") });
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains("Line 001 Col 011"), qPrintable(r.out));
    QVERIFY(r.out.contains("batch_product_data.prd_avg_frate batch 2 product 1"));
}

// An older-format file is built byte by byte; the fields of the one record decide where its text
// lands, and its first field, 2, comes back as the item's line.
void tst_reportcli::importPreviousGeneration()
{
    // Header, page fields without form feed, title, one text record.
    QByteArray rpx = le32(30551) + QByteArray::fromHex("0000803f") + padded("TarnvikIV Report Def (.RPX)", 33)
        + QByteArray(33, '\0') + le32(80) + le32(60) + le32(1) + le32(0) + padded("Old one", 33) + le16(1)
        + QByteArray(16, '\0');
    rpx += le32(2) + le32(3) + le32(2) + le32(0) + padded("", 14) + padded("FROM OLD", 255) + le32(0) + le32(0)
        + QByteArray(6, '\0');
    QVERIFY(TestSupport::writeFile(path("old.RPX"), rpx));
    const CliRunner::Result r = m_cli->run({ "report", "import", path("old.RPX"), "-o", path("new.tk4rep") });
    QVERIFY2(r.code == 0, qPrintable(r.err));
    CReport report;
    QVERIFY(report.load(path("new.tk4rep")));
    // The written file starts with 30553 rather than the 30551 the imported file starts with, so
    // import writes the current format instead of copying the input.
    QCOMPARE(TestSupport::readFile(path("new.tk4rep")).left(4), le32(30553));
    QCOMPARE(report.title, QString("Old one"));
    QCOMPARE(report.itemCount(), 1);
    QCOMPARE(report.item(0)->text, QString("FROM OLD"));
    QCOMPARE(report.item(0)->line, 2);
}

// Exit code 2 marks argument errors that end in usage text; 1 marks a file that cannot be used.
void tst_reportcli::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");

    QTest::newRow("no subcommand") << QStringList { "report" } << 2 << "usage";
    QTest::newRow("unknown subcommand") << QStringList { "report", "print", "x" } << 2 << "usage";
    QTest::newRow("compile without choice")
        << QStringList { "report", "compile", "a.tk4rep", "-o", "a.CFG" } << 2 << "usage";
    // Choices run from 0 to 4, as in the five device file names, so 5 is refused before any file
    // is opened.
    QTest::newRow("choice out of range") << QStringList { "report", "compile", "a.tk4rep", "--choice", "5", "-o", "a" }
                                         << 2 << "usage";
    // junk.tk4rep is the 200 bytes of 'j' that refusals writes before each row.
    QTest::newRow("not a report") << QStringList { "report", "dump", "junk.tk4rep" } << 1 << "magic number";
    // empty.tk4rep is a default report saved with no items, so compile has nothing to write.
    QTest::newRow("empty report") << QStringList { "report", "compile", "empty.tk4rep", "--choice", "0", "-o", "e.CFG" }
                                  << 1 << "No Entries Defined. Nothing to upload.";
    QTest::newRow("broken device file") << QStringList { "report", "read", "junk.tk4rep", "--choice", "0", "-o", "j" }
                                        << 1 << "Unable to load file";
}

void tst_reportcli::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, err);
    // Both input files are written again for each row, so every row starts from the same files.
    QVERIFY(TestSupport::writeFile(path("junk.tk4rep"), QByteArray(200, 'j')));
    CReport empty;
    QVERIFY(empty.save(path("empty.tk4rep")));
    const CliRunner::Result r = m_cli->run(args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    // A refused command leaves no output; e.CFG and j are the -o names of the rows that get as far
    // as a file.
    QVERIFY(!QFile::exists(path("e.CFG")) && !QFile::exists(path("j")));
}

QTEST_GUILESS_MAIN(tst_reportcli)
#include "tst_reportcli.moc"
