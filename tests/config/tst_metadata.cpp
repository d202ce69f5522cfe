/*
 * Builds a small SQLite fixture from MiniDb's schema plus rows chosen to test key numbering,
 * offset columns, table literals and parameter records. It loads that fixture once into the
 * CMetadata singleton, then checks what CMetadata answers and what CParamLoader builds from it.
 * initTestCase must run first, because the slots that follow read the singleton and the m_db
 * connection it fills, and none of them reloads or changes either. hostileNamesAreNotRun opens its
 * own file but still hands the fixture's metadata to its loader. defaultDatabaseLoads uses its own
 * CMetadata on the build's default configuration, so the singleton keeps the fixture's content to
 * the end.
 */
#include "core/db/CDbSQLite.h"
#include "core/model/CMetadata.h"
#include "core/model/CParamLoader.h"

#include "CScriptedUserInterface.h"
#include "MiniDb.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

// Metadata loading and parameter records, on small fixtures with odd metadata
// and on the default configuration that the build makes.
class TestMetadata : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void keysFollowEditableColumns();
    void offsetColumns_data();
    void offsetColumns();
    void tableInfoNeedsLiteral();
    void defaultParameterLookups();
    void parameterRecord_data();
    void parameterRecord();
    void droppedRows();
    void valuesFollowTheFileRows();
    void hostileNamesAreNotRun();
    void defaultDatabaseLoads();

private:
    QString m_path;
    // Declared before m_db, so it is destroyed after m_db: the connection is gone before the
    // directory and the fixture inside it are removed.
    QTemporaryDir m_dir;
    // Stays open for the whole run; every loader built in the slots reads its rows through this
    // connection.
    std::unique_ptr<CDbSQLite> m_db;
    CScriptedUserInterface m_ui;
};

void TestMetadata::initTestCase()
{
    // The fixture lives inside m_dir, which exists as long as the test object does.
    m_path = m_dir.filePath("mini.tk4");
    // Table 7 "widgets": key column, three editable columns, one hidden column.
    // Tables 8..12 exercise the offset rules; table 13 has offsets but no literal.
    const QString sql = QString::fromLatin1(MiniDb::kSchema) + R"(
INSERT INTO core_revisions VALUES (66560, 1);
INSERT INTO core_literals VALUES (1,'','Widget Speed','',''),(2,'','Speed of the widget in metres per second.','',''),
 (3,'','Widget Name','',''),(4,'','Setup Date','',''),(5,'','Hidden','',''),(6,'','Widgets','',''),
 (7,'','Off','',''),(8,'','On','',''),(9,'','Auto','',''),(10,'','Mode','',''),(11,'','Widget','',''),
 (12,'','Recipe','',''),(13,'','Inj','',''),(14,'','-','',''),(15,'','Meter Type','',''),(16,'','Ratio','',''),
 (17,'','Batches','',''),(18,'','Old Name','',''),(19,'','New Name','',''),(20,'','Main','','');
INSERT INTO core_tables VALUES (7,'widgets','parameters',3,'pDB'),(8,'batch_data','data',10,''),(9,'batch_product_data','data',10,''),
 (10,'prove_run','data',4,''),(11,'trans_arm_data','data',4,''),(12,'after_table','data',1,''),(13,'orphan_data','data',2,''),
 (14,'recipe_inj_config','parameters',4,'pDB');
CREATE TABLE widgets (widgets_id INTEGER PRIMARY KEY, speed FLOAT, name TEXT, date_entry TEXT, hidden INTEGER, mode INTEGER, ratio FLOAT);
INSERT INTO widgets VALUES (1, 12.5, 'first', '2026-01-01', 0, 1, 0.25), (2, 7.25, 'it''s "two"', '', 0, 5, -1.5);
CREATE TABLE recipe_inj_config (recipe_inj_config_id INTEGER PRIMARY KEY, recipe_no INTEGER, inj_no INTEGER, inj_used INTEGER, inj_name TEXT, inj_junk TEXT);
INSERT INTO recipe_inj_config VALUES (1,1,1,1,'a','x'),(2,1,2,0,'b','y'),(3,2,1,1,'c','z'),(4,2,2,1,'d','w');
INSERT INTO core_columns VALUES (70,7,'widgets_id','INTEGER'),(71,7,'speed','FLOAT'),(72,7,'name','TEXT'),(73,7,'date_entry','TEXT'),
 (74,7,'hidden','INTEGER'),(75,7,'mode','INTEGER'),(76,7,'ratio','FLOAT'),
 (80,8,'batch_data_id','INTEGER'),(81,8,'arm_no','INTEGER'),(82,8,'recipe_no','INTEGER'),
 (90,9,'batch_product_data_id','INTEGER'),(91,9,'arm_no','INTEGER'),(92,9,'prd_no','INTEGER'),
 (100,10,'arm_no','INTEGER'),(110,11,'arm_no','INTEGER'),(120,12,'arm_no','INTEGER'),(130,13,'mtr_no','INTEGER'),
 (140,14,'recipe_inj_config_id','INTEGER'),(141,14,'recipe_no','INTEGER'),(142,14,'inj_no','INTEGER'),(143,14,'inj_used','INTEGER'),
 (144,14,'inj_name','TEXT'),(145,14,'inj_junk','TEXT');
INSERT INTO var_columns VALUES
 (700,70,7,0,0,0,0,0,0,0,0,1,0,NULL,0,0,1),
 (701,71,7,1,2,0,0,6,2,999.999,0,3,101,'(null)',1,1,1),
 (702,72,7,3,2,0,0,0,0,20,0,6,102,'shown on the display',1,0,1),
 (703,73,7,4,2,0,0,0,0,10,0,2,103,NULL,1,0,1),
 (704,74,7,5,2,0,0,0,0,1,0,2,104,NULL,1,0,0),
 (705,75,7,10,2,0,1,0,0,1,0,0,105,NULL,1,0,1),
 (706,76,7,16,2,0,0,6,-1,1,-1,5,106,NULL,1,0,1),
 (800,81,8,0,0,0,0,0,0,0,0,1,0,NULL,0,0,1),(801,82,8,0,0,0,0,0,0,0,0,1,0,NULL,0,0,1),
 (1400,140,14,0,0,0,0,0,0,0,0,1,0,NULL,0,0,1),
 (1401,143,14,12,2,0,0,0,0,1,0,2,0,NULL,2,1,1),(1402,144,14,13,2,0,0,0,0,8,0,2,0,NULL,2,0,1),
 (1403,145,14,14,2,0,0,0,0,8,0,2,0,NULL,2,0,1);
INSERT INTO var_enumerations VALUES (1,0,7),(1,1,8),(1,2,9);
INSERT INTO var_screens VALUES (1,20,100),(2,20,200);
INSERT INTO table_lits VALUES (7,6),(8,17),(9,17),(10,17),(11,17),(12,17),(14,11),(14,12);
)";
    QString error;
    // exec runs the schema and every insert on a new file; if it fails, its error text becomes the
    // test message.
    QVERIFY2(MiniDb::exec(m_path, sql, &error), qPrintable(error));
    m_db = std::make_unique<CDbSQLite>();
    QVERIFY(m_db->openExisting(m_path, true));
    // Loads the singleton once. A failure here stops the run, because QtTest skips the remaining
    // slots when initTestCase fails.
    QVERIFY(CMetadata::instance().load(*m_db));
}

void TestMetadata::keysFollowEditableColumns()
{
    const CMetadata& m = CMetadata::instance();
    QCOMPARE(m.tableNumber("widgets"), 7);
    // The key column and the column hidden by its editor mask take no position.
    QCOMPARE(m.parameterKey("widgets%%speed"), 7 * 256 + 0);
    QCOMPARE(m.parameterKey("widgets%%name"), 7 * 256 + 1);
    QCOMPARE(m.parameterKey("widgets%%date_entry"), 7 * 256 + 2);
    QCOMPARE(m.parameterKey("widgets%%mode"), 7 * 256 + 3);
    // A column without a position gets -1, not a key.
    QCOMPARE(m.parameterKey("widgets%%hidden"), -1);
    QCOMPARE(m.parameterKey("widgets%%widgets_id"), -1);
    // helpTopic reverses parameterKey: 1793 maps back to the table and column joined by %%.
    QCOMPARE(m.helpTopic(7 * 256 + 1), QStringLiteral("widgets%%name"));
    // widgets has five editable columns (speed, name, date_entry, mode, ratio), so position 9 has
    // no topic.
    QVERIFY(!m.hasHelpTopic(7 * 256 + 9));
    // metadataId gives the var_columns id, 702, not the core_columns id 72 of the same column; an
    // unknown name gives -1.
    QCOMPARE(m.metadataId("widgets%%name"), 702);
    QCOMPARE(m.metadataId("widgets%%nothing"), -1);
}

void TestMetadata::offsetColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("columns");
    // batch_data lists arm_no and recipe_no in core_columns, yet the recipe column is reported
    // under the name batch_no.
    QTest::newRow("batch recipe is the batch") << "batch_data" << 2 << QStringList { "arm_no", "batch_no" };
    // batch_product_data lists only arm_no and prd_no, yet batch_no is added as a third offset.
    QTest::newRow("batch product gets a batch")
        << "batch_product_data" << 3 << QStringList { "arm_no", "prd_no", "batch_no" };
    // prove_run and trans_arm_data each list an arm_no column, yet both expect no offsets at all.
    QTest::newRow("prove tables have none") << "prove_run" << 0 << QStringList {};
    QTest::newRow("transaction tables have none") << "trans_arm_data" << 0 << QStringList {};
    // A data table outside those cases keeps its arm_no as its one offset.
    QTest::newRow("plain table") << "after_table" << 1 << QStringList { "arm_no" };
    // A parameter table gives its offsets in core_columns id order: recipe_no (141) comes before
    // inj_no (142).
    QTest::newRow("parameter table") << "recipe_inj_config" << 2 << QStringList { "recipe_no", "inj_no" };
}

void TestMetadata::offsetColumns()
{
    QFETCH(QString, table);
    QFETCH(int, count);
    QFETCH(QStringList, columns);
    // The count and the list are checked against the same row, so for every table here they must
    // agree.
    QCOMPARE(CMetadata::instance().offsetCount(table), count);
    QCOMPARE(CMetadata::instance().offsetColumns(table), columns);
}

void TestMetadata::tableInfoNeedsLiteral()
{
    const CMetadata& m = CMetadata::instance();
    // orphan_data has an mtr_no column but no table_lits row, so it gets no table information: its
    // mtr_no is not counted, its number is -1 and its row literal is empty.
    QVERIFY(!m.tableInfo("orphan_data"));
    QCOMPARE(m.offsetCount("orphan_data"), 0);
    QCOMPARE(m.tableInfoNumber("orphan_data"), -1);
    QCOMPARE(m.rowLiteral("orphan_data"), QString());
    // Two literals for one table: the later one wins.
    QCOMPARE(m.rowLiteral("recipe_inj_config"), QStringLiteral("Recipe"));
    // widgets reads literal 6 through its single table_lits row.
    QCOMPARE(m.rowLiteral("widgets"), QStringLiteral("Widgets"));
}

void TestMetadata::defaultParameterLookups()
{
    const CMetadata& m = CMetadata::instance();
    // speed is the first default record of widgets, because the key column widgets_id yields no
    // record.
    const CParam* first = m.firstDefaultParam("widgets");
    QVERIFY(first);
    QCOMPARE(first->columnName, QStringLiteral("speed"));
    // The reference holds the table in the bits from 20 up, 1 in the bits from 12 and 5 in the
    // bits below. The 1 matches name's position from parameterKey, and the low 5 still leads to
    // name.
    const CParam* byRef = m.defaultParam((uint32_t(7) << 20) | (uint32_t(1) << 12) | 5);
    QVERIFY(byRef);
    QCOMPARE(byRef->columnName, QStringLiteral("name"));
    // There is no table 99, so there is no record.
    QVERIFY(!m.defaultParam(uint32_t(99) << 20));
    // Table 7 exists but has no column at position 40, so the lookup returns null rather than any
    // other record.
    QVERIFY(!m.defaultParam((uint32_t(7) << 20) | (uint32_t(40) << 12)));
    QVERIFY(!m.firstDefaultParam("no_such_table"));
}

void TestMetadata::parameterRecord_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("level");
    QTest::addColumn<float>("maximum");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("comment");
    // The loader derives each expectation from the row's var_columns fields. For speed, 6
    // significant digits with radix 2 give width 8 and 3 decimals. In every row the expected level
    // index is one less than the stored level, so speed's 3 gives 2. speed's comment is stored as
    // the text (null) and reads as empty.
    QTest::newRow("float 6 digits radix 2") << "speed" << 5 << 8 << 3 << 2 << 999.999f << false << "";
    // Radix -1 with 6 digits gives width 14 and 6 decimals, and ratio's stored level 5 gives index
    // 4.
    QTest::newRow("float radix -1") << "ratio" << 5 << 14 << 6 << 4 << 1.0f << false << "";
    // For text, the width is the stored maximum, 20, and the stored comment is kept as it is.
    QTest::newRow("text") << "name" << 0 << 20 << 0 << 5 << 20.0f << false << "shown on the display";
    QTest::newRow("date is read only") << "date_entry" << 0 << 10 << 0 << 1 << 10.0f << true << "";
    // mode's choices are the three rows of var_enumerations group 1 (Off, On and Auto), so its
    // stored maximum of 1 is raised to 3. Its stored level of 0 gives index -1.
    QTest::newRow("choices raise the maximum") << "mode" << 3 << 1 << 0 << -1 << 3.0f << false << "";
}

void TestMetadata::parameterRecord()
{
    QFETCH(QString, column);
    CParamLoader loader(*m_db, CMetadata::instance());
    // Loads every widgets record and then picks the one for this row's column; column names are
    // unique in the table, so the loop finds at most one.
    const auto params = loader.load(CParamLoader::tableQuery(7, true, true));
    const CParam* p = nullptr;
    for (const auto& q : params) {
        if (q->columnName == column)
            p = q.get();
    }
    QVERIFY(p);
    QTEST(int(p->kind), "kind");
    QTEST(int(p->width), "width");
    QTEST(int(p->decimals), "decimals");
    QTEST(int(p->securityLevelIndex), "level");
    QTEST(p->maximum, "maximum");
    QTEST(p->isReadOnly(), "readOnly");
    QTEST(p->comment, "comment");
    // Every widgets var_columns row points at help literal 2, so every column expects the same
    // sentence.
    QCOMPARE(p->helpText, QStringLiteral("Speed of the widget in metres per second."));
    if (column == "mode") {
        QCOMPARE(p->choices, (QStringList { "Off", "On", "Auto" }));
        QCOMPARE(p->securityLevel(), 0); // a stored level of 0 reads as the lowest
    }
}

void TestMetadata::droppedRows()
{
    CParamLoader loader(*m_db, CMetadata::instance());
    // Table 14 has var_columns rows for its key and for inj_used, inj_name and inj_junk, described
    // by literals 12 (Recipe), 13 (Inj) and 14 (-). recipe_no and inj_no have no var_columns row
    // and so yield no record.
    const auto params = loader.load(CParamLoader::tableQuery(14, true, true));
    QStringList names;
    for (const auto& p : params)
        names << p->columnName + "=" + p->description;
    // "Recipe" is emptied and dropped, "Inj" becomes "Injector", "-" is dropped.
    QCOMPARE(names, QStringList { "inj_name=Injector" });
}

void TestMetadata::valuesFollowTheFileRows()
{
    CParamLoader loader(*m_db, CMetadata::instance());
    const auto params = loader.load(CParamLoader::tableQuery(7, true, true));
    // Guards the loop below, which would pass without checking anything on an empty result.
    QVERIFY(!params.empty());
    for (const auto& p : params) {
        // The table says three rows, the file holds two.
        QCOMPARE(p->rowCount(), 2);
        if (p->columnName == "name")
            QCOMPARE(p->values, (QStringList { "first", "it's \"two\"" }));
    }
}

void TestMetadata::hostileNamesAreNotRun()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("hostile.tk4");
    // Two core_columns names carry SQL text, and the var_columns rows make both of them editable
    // parameters of table 3.
    const QString sql = QString::fromLatin1(MiniDb::kSchema) + R"(
INSERT INTO core_literals VALUES (1,'','Evil','',''),(2,'','Help text.','','');
INSERT INTO core_tables VALUES (3,'victim','parameters',1,'pDB');
CREATE TABLE victim (victim_id INTEGER PRIMARY KEY, ok TEXT);
INSERT INTO victim VALUES (1, 'still here');
INSERT INTO core_columns VALUES (30,3,'ok FROM victim; DROP TABLE victim; --','TEXT'),(31,3,'x" FROM victim --','TEXT');
INSERT INTO var_columns VALUES (300,30,3,1,2,0,0,0,0,8,0,1,0,NULL,1,1,1),(301,31,3,1,2,0,0,0,0,8,0,1,0,NULL,1,0,1);
)";
    QVERIFY(MiniDb::exec(path, sql));
    CDbSQLite db;
    QVERIFY(db.open(path));
    // The loader reads this file through db, while the metadata it is given is the fixture's,
    // loaded in initTestCase.
    CParamLoader loader(db, CMetadata::instance());
    const auto params = loader.load(CParamLoader::tableQuery(3, true, true));
    // Both records are still built, although neither column exists in victim.
    QCOMPARE(int(params.size()), 2);
    for (const auto& p : params)
        QVERIFY(p->values.isEmpty()); // no such column: nothing read, nothing run
    // victim still exists, so the DROP TABLE inside the first column name was never run.
    QVERIFY(db.hasTable("victim"));
}

void TestMetadata::defaultDatabaseLoads()
{
    CDbSQLite db;
    // Reads the default configuration that the build makes.
    QVERIFY(db.openExisting(TestSupport::defaultConfigPath(), true));
    // A separate CMetadata object, so the singleton keeps the fixture's content.
    CMetadata m;
    QString problem;
    QVERIFY(m.load(db, &problem));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Uses the same floor as the default database fact that requires at least 600 editable
    // parameters.
    QVERIFY(m.editableParameterCount() >= 600);
    QVERIFY(m.tableNumber("arm_config") > 0);
    // A key taken from a real column name must map back to a help topic.
    QVERIFY(m.hasHelpTopic(m.parameterKey("arm_config%%permissive_1_type")));
    QCOMPARE(m.offsetCount("batch_product_data"), m.offsetColumns("batch_product_data").size());
    QCOMPARE(m.offsetColumns("batch_data").contains("batch_no"), true);
    // Every editable parameter of the default file is a complete record.
    for (int table : m.editableTables()) {
        // Position 0 of each editable table gives its first topic; the part before %% is the table
        // name that defaultChain takes.
        const auto* chain = m.defaultChain(m.helpTopic(table * 256).section("%%", 0, 0));
        // A table with no chain is skipped rather than failed.
        if (!chain)
            continue;
        for (const auto& p : *chain) {
            QVERIFY2(!p->description.isEmpty(), qPrintable(p->columnName));
            // Each record must hold at least one row; on failure the message names the table and
            // the column.
            QVERIFY2(p->rowCount() >= 1, qPrintable(p->tableName + "." + p->columnName));
        }
    }
}

// Runs the slots under a core application, without a GUI.
QTEST_GUILESS_MAIN(TestMetadata)
#include "tst_metadata.moc"
