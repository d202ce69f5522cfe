/*
 * Checks that the totalizer tables of products per arm, additives and recipes are read from a
 * brivane-sim fed a JSON fixture. The tables are read both in process through CTotalsReader and
 * through brivane-cli totals. initTestCase writes kFixture into the temporary directory once. Each
 * case starts m_sim with it, plus options of its own, and cleanup stops it. read() builds a fresh
 * core session and document on every call, gives arm 4 address 0, connects, and hands back the
 * reader's tables, status text and outcome. The expected-row helpers describe the tables as they
 * look with arm 4 unaddressed.
 */
#include "core/app/CAppSettings.h"
#include "core/config/CBrivaneDoc.h"
#include "core/link/CConnection.h"
#include "core/session/CCoreSession.h"
#include "core/totals/CTotalsReader.h"

#include "CScriptedUserInterface.h"
#include "CliRunner.h"
#include "SimProcess.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Four arms: arm 1 with three products (one of them all zero, one zero from GV on),
// arm 2 with one product, arm 3 with none, arm 4 with two (left without an address
// by the tests that read in-process). Additive 1 is on arm 2, additive 2 on arm 1.
// Recipe 1 is on arm 1, recipe 3 on arm 2 with nothing delivered, recipe 5 on arm 4
// and recipe 7 on no arm.
const char* const kFixture = R"({
  "arms": [
    {"products": [
      {"name": "ULP", "IV": 1200, "GV": 1190, "GST": 1180, "GSV": 1170, "Mass": 900},
      {"name": "Diesel", "IV": 0, "GV": 5, "GST": 5, "GSV": 5, "Mass": 5},
      {"name": "Kero", "IV": 300, "GV": 0, "GST": 7, "GSV": 7, "Mass": 7}]},
    {"products": [{"name": "Biofuel", "IV": 55, "GV": 50, "GST": 45, "GSV": 40, "Mass": 30}]},
    {"type": 1, "products": []},
    {"products": [{"name": "Jet", "IV": 10, "GV": 10, "GST": 10, "GSV": 10, "Mass": 10},
                  {"name": "Avgas", "IV": 20, "GV": 20, "GST": 20, "GSV": 20, "Mass": 20}]}
  ],
  "additives": [{"arm": 2, "volume": 1234}, {"arm": 1, "volume": 15}],
  "recipes": [
    {"number": 1, "arm": 1, "name": "Regular", "IV": 10, "GV": 9, "GST": 8, "GSV": 7, "Mass": 6},
    {"number": 3, "arm": 2, "name": "Blend", "IV": 0, "GV": 3, "GST": 3, "GSV": 3, "Mass": 3},
    {"number": 5, "arm": 4, "name": "Jet A", "IV": 1, "GV": 1, "GST": 1, "GSV": 1, "Mass": 1},
    {"number": 7, "arm": 0, "name": "Unused", "IV": 1, "GV": 1, "GST": 1, "GSV": 1, "Mass": 1}
  ]
})";

using Rows = QList<QStringList>;

// A label followed by five copies of one cell; for example, row("Diesel", "0000000") is a product
// row of zeros.
QStringList row(const QString& label, const QString& cell) { return { label, cell, cell, cell, cell, cell }; }

// The tables of the fixture with arm 4 unaddressed, as the window lists them.
Rows expectedProducts()
{
    // Values are padded to seven digits. Diesel's IV of 0 zeroes its whole row although the
    // fixture gives 5 for GV onwards, and Kero's GV of 0 zeroes GST, GSV and Mass. The total sums
    // the shown cells, so IV 1200 + 0 + 300 = 1500. Arm 2, with a single product, gets no
    // separator or total row. Arm 3, with no products, and unaddressed arm 4 are left out.
    return {
        { "Arm 1 - " },
        { "ULP", "0001200", "0001190", "0001180", "0001170", "0000900" },
        row("Diesel", "0000000"),
        { "Kero", "0000300", "0000000", "0000000", "0000000", "0000000" },
        row("--------", "--------"),
        { "Arm 1 Total:", "1500", "1190", "1180", "1170", "900" },
        { "   " },
        { "Arm 2 - " },
        { "Biofuel", "0000055", "0000050", "0000045", "0000040", "0000030" },
    };
}
// Both additives are found; each volume is padded to seven digits.
Rows expectedAdditives() { return { { "Additive 1", "0001234" }, { "Additive 2", "0000015" } }; }
Rows expectedRecipes()
{
    // Recipe 5 sits on unaddressed arm 4 and recipe 7 on no arm, so only two rows remain; Blend's
    // IV of 0 zeroes its row.
    return { { "Regular", "0000010", "0000009", "0000008", "0000007", "0000006" }, row("Blend", "0000000") };
}

} // namespace

class TestTotals : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void readsTables_data();
    void readsTables();
    void refusedTotalShowsTheCode();
    void firstArmOfKindSixHasNoSums();
    void commandLine();

private:
    // Always passes the shared fixture; the extra options are added after it.
    bool startSim(const QStringList& extra = {});
    // Reads with arm 4 unaddressed; the outcome.
    CTotalsReader::Outcome read(CTotalsTables& tables, QString& status);
    QTemporaryDir m_dir;
    SimProcess m_sim;
    QString m_fixture;
};

void TestTotals::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_fixture = m_dir.filePath("totals.json");
    QVERIFY(TestSupport::writeFile(m_fixture, kFixture));
    CAppSettings::setStoreFileForTesting(m_dir.filePath("inprocess.ini"));
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    CBrivaneDoc::setAutoConnectAllowed(false);
}

void TestTotals::cleanup() { m_sim.stop(); }

bool TestTotals::startSim(const QStringList& extra)
{
    return m_sim.start(QStringList { "--totals", m_fixture } + extra);
}

CTotalsReader::Outcome TestTotals::read(CTotalsTables& tables, QString& status)
{
    // Every read starts from a new core session and document, so a failed or cancelled read leaves
    // nothing behind for the next one.
    CCoreSession core;
    if (!core.start())
        return CTotalsReader::Outcome::CommError;
    CAppSettings::active().hostPort = m_sim.port();
    CBrivaneDoc doc;
    doc.newDocument();
    doc.settings().comPort = 0;
    doc.settings().ipAddress = 0x7F000001;
    // Arm 4's address of 0 keeps it out of the read, so its products and recipe 5 are missing from
    // the in-process tables.
    doc.settings().armAddress = { 1, 2, 3, 0, 5, 6 };
    // A link below ReadOnly returns CommError before any reader is built.
    if (doc.link().connect(false, false) < ConnectionState::ReadOnly)
        return CTotalsReader::Outcome::CommError;
    CTotalsReader reader(*doc.link().protocol(), doc.settings().armAddress, doc.physicalArmCount());
    const CTotalsReader::Outcome outcome = reader.read();
    // Tables and status are taken whatever the outcome, so a cancelled or failed read still yields
    // the rows read so far.
    tables = reader.tables();
    status = reader.statusText();
    return outcome;
}

void TestTotals::readsTables_data()
{
    QTest::addColumn<QString>("stop"); // "", "cancel" or "drop"
    QTest::addColumn<int>("outcome");
    QTest::addColumn<Rows>("additives");
    QTest::addColumn<Rows>("recipes");
    QTest::addColumn<QString>("status");

    QTest::newRow("whole read") << "" << int(CTotalsReader::Outcome::Done) << expectedAdditives() << expectedRecipes()
                                << "Values read successfully";
    // Products take 20 steps, the two absent additives 22 more: the first additive is step 43.
    QTest::newRow("cancel after the first additive")
        << "cancel" << int(CTotalsReader::Outcome::Cancelled) << Rows { expectedAdditives().first() } << Rows {}
        << "Read Aborted by User";
    // The link drops when the first additive is asked: its row has a label and no cell.
    QTest::newRow("link dropped at the first additive")
        << "drop" << int(CTotalsReader::Outcome::CommError) << Rows { { "Additive 1" } } << Rows {}
        << "Read Aborted due to communications error";
}

void TestTotals::readsTables()
{
    QFETCH(QString, stop);
    QFETCH(int, outcome);
    QFETCH(Rows, additives);
    QFETCH(Rows, recipes);
    QFETCH(QString, status);

    CScriptedUserInterface ui;
    CTotalsTables tables;
    QString statusText;
    if (stop == "drop") {
        // Where the first additive comes in a whole read decides when the link drops.
        QVERIFY(startSim({ "--trace" }));
        QCOMPARE(read(tables, statusText), CTotalsReader::Outcome::Done);
        const QStringList frames = m_sim.frames();
        qsizetype first = -1;
        // Stops at the first frame ending in VT A01; first stays -1 when there is none.
        for (qsizetype i = 0; i < frames.size() && first < 0; ++i) {
            if (frames.at(i).endsWith(" VT A01"))
                first = i;
        }
        QVERIFY(first > 0);
        // The additive refused at arm 1 is asked again at arm 2.
        QCOMPARE(frames.value(first), QStringLiteral("01 VT A01"));
        QCOMPARE(frames.value(first + 1), QStringLiteral("02 VT A01"));
        // Dropping after exactly that many frames cuts the link as the first additive is asked,
        // leaving Additive 1 labelled but with no cell.
        QVERIFY(startSim({ "--drop-after", QString::number(first) }));
        // Discards the traced read's texts, so the status checks see only the second read.
        ui.clear();
    } else {
        QVERIFY(startSim());
        // A value of -1 lets the read run to the end.
        ui.cancelProgressAt(stop == "cancel" ? 43 : -1);
    }
    QCOMPARE(int(read(tables, statusText)), outcome);
    // The products are complete in every row, because each stop comes after them.
    QCOMPARE(tables.products, expectedProducts());
    QCOMPARE(tables.additives, additives);
    QCOMPARE(tables.recipes, recipes);
    QCOMPARE(statusText, status);
    QCOMPARE(ui.statusTexts().last(), status);
    // The recipe status appears only in a whole read; both the cancel and the drop end the read
    // before the recipes.
    QVERIFY(ui.statusTexts().contains("Reading recipe totalizers....") == (stop.isEmpty()));
}

void TestTotals::refusedTotalShowsTheCode()
{
    // A refused total is no error: its cell shows the code and fills the rest of the
    // row; a refused additive at every arm shows the last refusal.
    QVERIFY(startSim({ "--refuse-vt", "1:VT G P1=26", "--refuse-vt", "VT A02=3" }));
    CScriptedUserInterface ui;
    CTotalsTables tables;
    QString status;
    QCOMPARE(read(tables, status), CTotalsReader::Outcome::Done);
    QCOMPARE(tables.products.value(1), (QStringList { "ULP", "0001200", "   NO26", "   NO26", "   NO26", "   NO26" }));
    // Refused cells add nothing to the total: GV through Mass of arm 1 sum to 0, while IV stays
    // 1200 + 0 + 300 = 1500.
    QCOMPARE(tables.products.value(5), (QStringList { "Arm 1 Total:", "1500", "0", "0", "0", "0" }));
    QCOMPARE(tables.additives.value(1), (QStringList { "Additive 2", "   NO03" }));
    // No text reached the user interface, since a refusal is not reported as an error.
    QVERIFY(ui.texts().isEmpty());
}

void TestTotals::firstArmOfKindSixHasNoSums()
{
    // The kind of arm 1 decides for every arm whether sums follow the products.
    const QString fixture = m_dir.filePath("kindsix.json");
    QVERIFY(TestSupport::writeFile(fixture, R"({"arms": [
        {"type": 6, "products": [{"name": "A", "IV": 1}, {"name": "B", "IV": 2}]},
        {"products": [{"name": "C", "IV": 3}, {"name": "D", "IV": 4}]}]})"));
    QVERIFY(m_sim.start({ "--totals", fixture }));
    CScriptedUserInterface ui;
    CTotalsTables tables;
    QString status;
    QCOMPARE(read(tables, status), CTotalsReader::Outcome::Done);
    // Values the fixture leaves out read as zeros. Neither arm gets a separator or total although
    // each has two products, because arm 1 is of kind 6.
    QCOMPARE(tables.products,
        (Rows { { "Arm 1 - " }, { "A", "0000001", "0000000", "0000000", "0000000", "0000000" },
            { "B", "0000002", "0000000", "0000000", "0000000", "0000000" }, { "   " }, { "Arm 2 - " },
            { "C", "0000003", "0000000", "0000000", "0000000", "0000000" },
            { "D", "0000004", "0000000", "0000000", "0000000", "0000000" } }));
}

void TestTotals::commandLine()
{
    QVERIFY(startSim());
    CliRunner cli(m_dir.path());
    const QString site = m_dir.filePath("site.tk4");
    // This site is made by the CLI and keeps every arm addressed, unlike read().
    QCOMPARE(cli.run({ "new", site }).code, 0);
    const QString port = QString::number(m_sim.port());
    // Every arm addressed: arm 4's two products and recipe 5 are read too.
    const CliRunner::Result csv = cli.run({ "totals", "--ip", "127.0.0.1", "--port", port, site, "--csv" });
    QCOMPARE(csv.code, 0);
    // Label-only rows are padded with empty cells to six columns, sections are separated by an
    // empty line, and arm 3 without products is left out. Arm 4's total is 10 + 20 = 30 in every
    // column.
    QCOMPARE(csv.out,
        QStringLiteral("Product,IV,GV,GST,GSV,Mass\n"
                       "Arm 1 - ,,,,,\n"
                       "ULP,0001200,0001190,0001180,0001170,0000900\n"
                       "Diesel,0000000,0000000,0000000,0000000,0000000\n"
                       "Kero,0000300,0000000,0000000,0000000,0000000\n"
                       "--------,--------,--------,--------,--------,--------\n"
                       "Arm 1 Total:,1500,1190,1180,1170,900\n"
                       "   ,,,,,\n"
                       "Arm 2 - ,,,,,\n"
                       "Biofuel,0000055,0000050,0000045,0000040,0000030\n"
                       "   ,,,,,\n"
                       "Arm 4 - ,,,,,\n"
                       "Jet,0000010,0000010,0000010,0000010,0000010\n"
                       "Avgas,0000020,0000020,0000020,0000020,0000020\n"
                       "--------,--------,--------,--------,--------,--------\n"
                       "Arm 4 Total:,30,30,30,30,30\n"
                       "\n"
                       "Additive,Volume\n"
                       "Additive 1,0001234\n"
                       "Additive 2,0000015\n"
                       "\n"
                       "Recipe,IV,GV,GST,GSV,Mass\n"
                       "Regular,0000010,0000009,0000008,0000007,0000006\n"
                       "Blend,0000000,0000000,0000000,0000000,0000000\n"
                       "Jet A,0000001,0000001,0000001,0000001,0000001\n"));

    const CliRunner::Result text = cli.run({ "totals", "--ip", "127.0.0.1", "--port", port, site });
    QCOMPARE(text.code, 0);
    const QStringList lines = text.out.split('\n');
    QCOMPARE(lines.value(0), QStringLiteral("Totals by Product / Arm"));
    QCOMPARE(lines.value(1), QStringLiteral("Product             IV        GV       GST       GSV      Mass"));
    QCOMPARE(lines.value(7), QStringLiteral("Arm 1 Total:      1500      1190      1180      1170       900"));

    // A controller that stops answering: the rows read so far, the status, exit 1.
    QVERIFY(startSim({ "--silent-after", "12" }));
    const CliRunner::Result dropped
        = cli.run({ "totals", "--ip", "127.0.0.1", "--port", QString::number(m_sim.port()), site });
    QCOMPARE(dropped.code, 1);
    QVERIFY2(dropped.err.contains("Read Aborted due to communications error"), qPrintable(dropped.err));
    QVERIFY(dropped.out.startsWith("Totals by Product / Arm\n"));
}

QTEST_GUILESS_MAIN(TestTotals)
#include "tst_totals.moc"
