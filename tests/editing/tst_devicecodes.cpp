/*
 * Checks the device code tables loaded at start-up: each table's record count and closing
 * all-empty record, a set of fixed rows, that every record resolves to the default database's
 * table and column numbers, that no code or column instance repeats, and that codes agree with the
 * database's own printed codes. Lookups are then checked by table and column, by instance and by
 * row, along with the text form of codes, the mapping of section numbers to tables, and the CSV
 * parser that reads code lists. initTestCase must run first, since it opens the default
 * configuration and loads the metadata that later tests read.
 */
#include "core/db/CDbSQLite.h"
#include "core/db/CSqlStatement.h"
#include "core/model/CDeviceCodes.h"
#include "core/model/CMetadata.h"

#include "TestSupport.h"

#include <QHash>
#include <QSet>
#include <QtTest>

// The compiled-in device code tables: their sizes, the rows the device numbers in a
// known way, their agreement with the default database and the look-ups built on them.
class TestDeviceCodes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void recordCounts_data();
    void recordCounts();
    void knownRows_data();
    void knownRows();
    void resolvedAgainstDefaultDatabase();
    void noAmbiguousCodes();
    void printedCodesMatchListView();
    void lookups_data();
    void lookups();
    void codeText_data();
    void codeText();
    void codeOfRow_data();
    void codeOfRow();
    void sections();
    void parse_data();
    void parse();

private:
    using Codes = CDeviceCodes;
    // Stays open for the whole run because printedCodesMatchListView queries it.
    CDbSQLite m_db;
};

// Lets the Table enum serve as a QTest data column.
Q_DECLARE_METATYPE(CDeviceCodes::Table)

void TestDeviceCodes::initTestCase()
{
    // A non-empty load problem is printed as the failure message.
    QVERIFY2(Codes::instance().loadProblem().isEmpty(), qPrintable(Codes::instance().loadProblem()));
    QVERIFY(m_db.openExisting(TestSupport::defaultConfigPath(), true));
    QString problem;
    // Metadata must be loaded before resolvedAgainstDefaultDatabase compares numbers with it.
    QVERIFY(CMetadata::instance().load(m_db, &problem));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestDeviceCodes::recordCounts_data()
{
    QTest::addColumn<Codes::Table>("table");
    QTest::addColumn<int>("count");
    QTest::newRow("configuration") << Codes::Config << 577;
    QTest::newRow("system") << Codes::System << 518;
    QTest::newRow("arm") << Codes::Arm << 56;
    QTest::newRow("meter") << Codes::Meter << 75;
    QTest::newRow("product") << Codes::Product << 70;
    QTest::newRow("recipe") << Codes::Recipe << 91;
    // The bay count follows from knownRows_data: 7 permissive rows plus 6 report rows plus the
    // terminator gives 14.
    QTest::newRow("bays") << Codes::Bay << 14;
}

// The count includes the terminator, which is the only all-empty record.
void TestDeviceCodes::recordCounts()
{
    QFETCH(Codes::Table, table);
    QFETCH(int, count);
    const auto& recs = Codes::instance().table(table);
    QCOMPARE(int(recs.size()), count);
    const auto& end = recs.back();
    QCOMPARE(end.code, 0);
    QCOMPARE(end.tableNumber, 0);
    QVERIFY(end.tableName.isEmpty() && end.columnName.isEmpty());
    QCOMPARE(end.varColumnsId, 0);
    QCOMPARE(end.instance, 0);
    QCOMPARE(end.subdirectory, 0);
    // The bound i + 1 < size skips the terminator; every loop below over the records uses the same
    // bound.
    for (size_t i = 0; i + 1 < recs.size(); ++i)
        QVERIFY2(recs[i].code > 0 && !recs[i].tableName.isEmpty(), qPrintable(QString::number(i)));
}

void TestDeviceCodes::knownRows_data()
{
    QTest::addColumn<Codes::Table>("table");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("instance");
    QTest::addColumn<int>("subdirectory");
    // Names each row by table enum, table, column and instance; the subdirectory defaults to 0.
    auto row = [](Codes::Table t, int code, const char* table, const char* column, int instance = 0, int sub = 0) {
        QTest::addRow("%d %s.%s/%d", int(t), table, column, instance)
            << t << code << QString::fromLatin1(table) << QString::fromLatin1(column) << instance << sub;
    };
    // Configuration: the layout, the injector count, pulse security and the pulse inputs
    // from the third one on, in blocks of four.
    row(Codes::Config, 1, "load_arm_layout", "num_physical_arms");
    for (int a = 1; a <= 6; ++a) {
        // Arm a's config is 2a and its product count 2a+1, so arm 6 gives 12 and 13; ratio
        // products follow at 13+a, from 14 to 19, leaving 20 for the injector count.
        row(Codes::Config, 2 * a, "load_arm_layout", qPrintable(QStringLiteral("arm%1_config").arg(a)));
        row(Codes::Config, 2 * a + 1, "load_arm_layout", qPrintable(QStringLiteral("arm%1_num_prds").arg(a)));
        row(Codes::Config, 13 + a, "load_arm_layout", qPrintable(QStringLiteral("arm%1_ratio_prds").arg(a)));
    }
    row(Codes::Config, 20, "inj_sys_config", "num_inj_used");
    row(Codes::Config, 101, "system_config", "pulse_mode_type", 0, 2);
    row(Codes::Config, 102, "system_config", "xmit_integrity", 0, 2);
    for (int inst = 2; inst <= 11; ++inst) {
        // Blocks of four from 103: instance 2 gets 103 to 105 and instance 11 gets 139 to 141; the
        // fourth code of each block isn't checked.
        const int first = 103 + 4 * (inst - 2);
        row(Codes::Config, first, "pulse_in_config", "pulse_in_func", inst);
        row(Codes::Config, first + 1, "pulse_in_config", "pulse_in_arm", inst);
        row(Codes::Config, first + 2, "pulse_in_config", "pulse_in_mtr", inst);
    }
    // System.
    row(Codes::System, 101, "system_config", "date_entry");
    row(Codes::System, 102, "system_config", "clock_entry");
    row(Codes::System, 103, "system_config", "mac_address");
    row(Codes::System, 104, "system_config", "firmware_revision");
    row(Codes::System, 105, "system_config", "max_arms");
    row(Codes::System, 111, "system_config", "flow_rate_units");
    row(Codes::System, 112, "system_config", "flow_rate_desc");
    row(Codes::System, 121, "system_config", "dyn_disp_timeout");
    row(Codes::System, 122, "system_config", "auto_reset_timer");
    row(Codes::System, 131, "system_config", "dec_comma_sel");
    // Arm, meter, product, recipe.
    row(Codes::Arm, 101, "arm_config", "permissive_1_type");
    row(Codes::Arm, 102, "arm_config", "permissive_1_msg");
    row(Codes::Arm, 103, "arm_config", "permissive_1_start");
    row(Codes::Arm, 104, "arm_config", "permissive_2_type");
    row(Codes::Meter, 201, "meter_config", "valve_type");
    row(Codes::Meter, 202, "meter_config", "ana_p");
    row(Codes::Meter, 203, "meter_config", "ana_i");
    // Meter 419 and product 419 share a number in different tables; the product one has no column
    // and stands for its whole table.
    row(Codes::Meter, 419, "meter_config", "sol1_k20b", 0, 3);
    row(Codes::Product, 101, "product_config", "product_id");
    row(Codes::Product, 102, "product_config", "hm_class_1");
    row(Codes::Product, 103, "product_config", "hm_class_2");
    row(Codes::Product, 419, "product_config", "", 0, 3);
    row(Codes::Recipe, 1, "recipe_config", "recipe_used");
    row(Codes::Recipe, 2, "recipe_config", "recipe_name");
    row(Codes::Recipe, 3, "recipe_config", "hm_class_prod");
    row(Codes::Recipe, 4, "recipe_config", "blend_comp1");
    row(Codes::Recipe, 5, "recipe_config", "blend_pct1");
    // Bays: the whole table.
    const char* bay[] = { "bay_perm_1_type", "bay_perm_1_msg", "bay_perm_1_start", "bay_perm_2_type", "bay_perm_2_msg",
        "bay_perm_2_start", "bay_id" };
    for (int i = 0; i < 7; ++i)
        row(Codes::Bay, 101 + i, "bay_config", bay[i]);
    const char* reports[]
        = { "rep_sel_bay", "rep_print_time_bay", "rep_int_bay", "rep_res_bay", "rep_pages_bay", "rep_hm_bay" };
    for (int i = 0; i < 6; ++i)
        row(Codes::Bay, 701 + i, "bay_config", reports[i]);
}

// The import finds a code by the first match, so the known row must be that match.
void TestDeviceCodes::knownRows()
{
    QFETCH(Codes::Table, table);
    QFETCH(int, code);
    QFETCH(QString, tableName);
    QFETCH(QString, column);
    QFETCH(int, instance);
    QFETCH(int, subdirectory);
    // findCode gives null for an unknown code, which QVERIFY catches before any field is read.
    const auto* rec = Codes::instance().findCode(table, code);
    QVERIFY(rec);
    QCOMPARE(rec->tableName, tableName);
    QCOMPARE(rec->columnName, column);
    QCOMPARE(rec->instance, instance);
    QCOMPARE(rec->subdirectory, subdirectory);
}

// After start-up every record names a table and column of the default database (or
// a whole table) and carries the database's numbers.
void TestDeviceCodes::resolvedAgainstDefaultDatabase()
{
    const auto& meta = CMetadata::instance();
    const auto& first = Codes::instance().table(Codes::Config).front();
    QCOMPARE(first.code, 1);
    // The first configuration record, code 1, belongs to load_arm_layout.
    QCOMPARE(first.tableNumber, meta.tableNumber("load_arm_layout"));
    for (int t = 0; t < Codes::TableCount; ++t) {
        const auto& recs = Codes::instance().table(Codes::Table(t));
        for (size_t i = 0; i + 1 < recs.size(); ++i) {
            const auto& rec = recs[i];
            const QString where
                = QStringLiteral("%1: %2 %3.%4").arg(t).arg(rec.code).arg(rec.tableName, rec.columnName);
            QVERIFY2(meta.tableNumber(rec.tableName) > 0, qPrintable(where));
            QCOMPARE(rec.tableNumber, meta.tableNumber(rec.tableName));
            // Records without a column stand for a whole table and carry no column id.
            if (rec.columnName.isEmpty()) {
                QCOMPARE(rec.varColumnsId, 0);
                continue;
            }
            // Metadata ids are keyed by table and column joined with %%.
            const int id = meta.metadataId(rec.tableName + "%%" + rec.columnName);
            QVERIFY2(id > 0, qPrintable(where));
            QCOMPARE(rec.varColumnsId, id);
        }
    }
}

// On the device a code names one value of a directory: a code used twice, or a column
// and instance numbered twice, would make a read, a write or an import ambiguous.
void TestDeviceCodes::noAmbiguousCodes()
{
    for (int t = 0; t < Codes::TableCount; ++t) {
        QSet<int> codes;
        QSet<QString> columns;
        const auto& recs = Codes::instance().table(Codes::Table(t));
        for (size_t i = 0; i + 1 < recs.size(); ++i) {
            const auto& rec = recs[i];
            QVERIFY2(!codes.contains(rec.code), qPrintable(QStringLiteral("table %1 code %2").arg(t).arg(rec.code)));
            codes.insert(rec.code);
            // Table-level records take part only in the code check.
            if (rec.columnName.isEmpty())
                continue;
            // The key holds the instance, so a column may appear once for each instance.
            const QString key = QStringLiteral("%1.%2/%3").arg(rec.tableName, rec.columnName).arg(rec.instance);
            QVERIFY2(!columns.contains(key), qPrintable(QStringLiteral("table %1: %2").arg(t).arg(key)));
            columns.insert(key);
        }
    }
}

// Where the old numbering left room it kept the database's program-mode codes (the
// list and the printout show those). Tables numbered differently on purpose (system
// settings, meters, I/O points) are left out.
void TestDeviceCodes::printedCodesMatchListView()
{
    // Only the listed tables are compared, one database code per column.
    auto st = m_db.newStatement(
        "SELECT table_name, column_name, code FROM var_param_codes WHERE index_value = 1 AND table_name IN "
        "('load_arm_layout', 'arm_config', 'product_config', 'recipe_config', 'recipe_inj_config', 'alarm_config', "
        "'comm_config', 'prompt_config', 'security_config', 'feature_config', 'split_arch', 'serial_port_config')");
    int compared = 0;
    while (st->nextRow()) {
        const QString table = st->columnText(0);
        const QString column = st->columnText(1);
        if (!Codes::instance().find(table, column, 0))
            continue; // not numbered on the old device
        // formatCode gives the database's number the same text form that codeText uses, so 1
        // becomes 001 on both sides.
        QCOMPARE(Codes::instance().codeText(table, column), Codes::formatCode(st->columnInt(2)));
        ++compared;
    }
    // More than 200 matches keeps the test from passing on an empty query or on lookups that find
    // nothing.
    QVERIFY(compared > 200);
}

void TestDeviceCodes::lookups_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("instance");
    QTest::addColumn<Codes::Table>("directory");
    QTest::addColumn<int>("code"); // 0: none
    // Instances are zero-based: instance 3 is the fourth input, its block starts at 103 + 4 × (3 −
    // 2) = 107, so its pulse_in_arm is 108.
    QTest::newRow("pulse input 4") << "pulse_in_config"
                                   << "pulse_in_arm" << 3 << Codes::Config << 108;
    QTest::newRow("pulse input 1") << "pulse_in_config"
                                   << "pulse_in_func" << 0 << Codes::Config << 95;
    // Instance 1 has no code, and instance 12 lies past the last block, which ends at instance 11.
    QTest::newRow("pulse input 2 has none") << "pulse_in_config"
                                            << "pulse_in_func" << 1 << Codes::Config << 0;
    QTest::newRow("past the last pulse input") << "pulse_in_config"
                                               << "pulse_in_func" << 12 << Codes::Config << 0;
    // Meter codes don't depend on the meter, so instance 7 still gives 201.
    QTest::newRow("meter column, any meter") << "meter_config"
                                             << "valve_type" << 7 << Codes::Meter << 201;
    QTest::newRow("injector count is layout") << "inj_sys_config"
                                              << "num_inj_used" << 0 << Codes::Config << 20;
    QTest::newRow("other injector settings are system") << "inj_sys_config"
                                                        << "inj_units" << 0 << Codes::System << 1101;
    QTest::newRow("pulse security, system directory") << "system_config"
                                                      << "pulse_mode_type" << 0 << Codes::System << 151;
    QTest::newRow("third serial port") << "serial_port_config"
                                       << "baud_rate" << 2 << Codes::System << 822;
    QTest::newRow("second injector of a recipe") << "recipe_inj_config"
                                                 << "inj_vol" << 1 << Codes::Recipe << 112;
    QTest::newRow("bay B uses bay A's codes") << "bay_config"
                                              << "bay_id" << 1 << Codes::Bay << 107;
    QTest::newRow("column the old device lacks") << "arm_config"
                                                 << "permissive_3_type" << 0 << Codes::Arm << 0;
    QTest::newRow("table-level rows are no column") << "product_config"
                                                    << "" << 0 << Codes::Product << 0;
    // TableCount stands for no directory; a data table has none and finds nothing.
    QTest::newRow("data table") << "batch_data"
                                << "arm_no" << 0 << Codes::TableCount << 0;
}

void TestDeviceCodes::lookups()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, instance);
    QFETCH(Codes::Table, directory);
    QFETCH(int, code);
    // directoryOf uses only table and column; the two injector rows show one table split between
    // two directories by column.
    QCOMPARE(Codes::directoryOf(table, column), directory);
    const auto* inDirectory = Codes::instance().find(directory, table, column, instance);
    const auto* anywhere = Codes::instance().find(table, column, instance);
    QCOMPARE(inDirectory ? inDirectory->code : 0, code);
    // When a code exists, the lookup without a directory must land on the same record.
    if (code)
        QCOMPARE(anywhere, inDirectory);
}

void TestDeviceCodes::codeText_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("instance");
    QTest::addColumn<QString>("text");
    QTest::newRow("padded to three digits") << "load_arm_layout"
                                            << "num_physical_arms" << 0 << "001";
    QTest::newRow("four digits") << "dig_in_config"
                                 << "dig_in_contact" << 42 << "3433";
    QTest::newRow("prompts in the communications directory") << "comm_config"
                                                             << "prompt_mode" << 0 << "751";
    QTest::newRow("security in the system directory") << "system_config"
                                                      << "sec_input_1" << 0 << "901";
    QTest::newRow("licensed arms, not the hidden system column") << "system_config"
                                                                 << "max_arms" << 0 << "505";
    QTest::newRow("system directory code of pulse security") << "system_config"
                                                             << "pulse_mode_type" << 0 << "151";
    QTest::newRow("unknown column") << "arm_config"
                                    << "no_such_column" << 0 << "";
    QTest::newRow("instance without a code") << "pulse_in_config"
                                             << "pulse_in_func" << 1 << "";
}

void TestDeviceCodes::codeText()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, instance);
    QFETCH(QString, text);
    QCOMPARE(Codes::instance().codeText(table, column, instance), text);
    // Instance 0 is checked a second time through the overload without an instance.
    if (instance == 0)
        QCOMPARE(Codes::instance().codeText(table, column), text);
}

// A row asks for the code of its row: recipe injectors repeat every 24 rows,
// arms, meters and products share one code for all their rows.
void TestDeviceCodes::codeOfRow_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    // Rows are zero-based: recipe 3 starts at row 2 × 24 = 48, so its fifth injector is row 52.
    QTest::newRow("fifth injector of recipe 3") << "recipe_inj_config"
                                                << "inj_use" << 2 * 24 + 4 << "143";
    QTest::newRow("first injector of recipe 50") << "recipe_inj_config"
                                                 << "inj_vol" << 49 * 24 << "102";
    // Row 12 is the thirteenth injector of recipe 1, one the old device never numbered, so there
    // is no code.
    QTest::newRow("injector the old device lacks") << "recipe_inj_config"
                                                   << "inj_vol" << 12 << "";
    // Every meter row maps to the same code, so meter row 8 still gives ana_p's 202.
    QTest::newRow("meter 3 of arm 2") << "meter_config"
                                      << "ana_p" << 8 << "202";
    QTest::newRow("tenth user alarm") << "user_alarm_config"
                                      << "user_alarm_x_latch" << 9 << "294";
    QTest::newRow("seventy-eighth output") << "dig_out_config"
                                           << "dig_out_mtr" << 77 << "4783";
}

void TestDeviceCodes::codeOfRow()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, row);
    QFETCH(QString, text);
    // instanceOfRow turns the row into the instance the code tables use, so each row checks both
    // calls together.
    QCOMPARE(Codes::instance().codeText(table, column, Codes::instanceOfRow(table, row)), text);
}

void TestDeviceCodes::sections()
{
    // Sections 6 and 7 both map to the bay table.
    const Codes::Table expected[] = { Codes::Config, Codes::System, Codes::Arm, Codes::Meter, Codes::Product,
        Codes::Recipe, Codes::Bay, Codes::Bay };
    for (int s = 0; s < 8; ++s)
        QCOMPARE(Codes::tableOfSection(s), expected[s]);
    // Sections out of range, above or below, give TableCount.
    QCOMPARE(Codes::tableOfSection(8), Codes::TableCount);
    QCOMPARE(Codes::tableOfSection(-1), Codes::TableCount);
    // The product section's 419 has no column but is a record of its own.
    QVERIFY(Codes::instance().findCode(Codes::Product, 419));
    QVERIFY(!Codes::instance().findCode(Codes::Bay, 419));
}

void TestDeviceCodes::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("records"); // code:table.column/instance/subdirectory, joined by blanks
    QTest::addColumn<int>("badLines");
    QTest::newRow("comments, header, blank lines")
        << QByteArray("# notes\ncode,table,column,instance,subdirectory,note\n\n1,t,c,0,0,\n") << "1:t.c/0/0" << 0;
    QTest::newRow("note with commas, no note at all")
        << QByteArray("419,p,,0,3,old density, or coefficient\n7,t,c,2,1\n") << "419:p./0/3 7:t.c/2/1" << 0;
    QTest::newRow("CR LF and blanks around fields") << QByteArray(" 5 , t , c , 1 , 2 \r\n") << "5:t.c/1/2" << 0;
    // Each of these would otherwise end the table early or number a parameter 0.
    QTest::newRow("no code") << QByteArray(",t,c,0,0\n2,t,d,0,0\n") << "2:t.d/0/0" << 1;
    QTest::newRow("code 0") << QByteArray("0,t,c,0,0\n") << "" << 1;
    QTest::newRow("no table") << QByteArray("3,,c,0,0\n") << "" << 1;
    QTest::newRow("too few fields") << QByteArray("3,t,c,0\n") << "" << 1;
    QTest::newRow("instance not a number") << QByteArray("3,t,c,x,0\n") << "" << 1;
}

void TestDeviceCodes::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, records);
    QFETCH(int, badLines);
    QString problem;
    QStringList got;
    // parse returns only the accepted records and describes each refused line in problem, prefixed
    // with the file name.
    for (const auto& r : Codes::parse(text, "f.csv", &problem))
        got << QStringLiteral("%1:%2.%3/%4/%5")
                   .arg(r.code)
                   .arg(r.tableName, r.columnName)
                   .arg(r.instance)
                   .arg(r.subdirectory);
    QCOMPARE(got.join(' '), records);
    // Each refused line adds one "f.csv:" to problem, so counting them gives the number of bad
    // lines.
    QCOMPARE(int(problem.count("f.csv:")), badLines);
}

QTEST_GUILESS_MAIN(TestDeviceCodes)
#include "tst_devicecodes.moc"
