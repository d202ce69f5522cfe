/*
 * Exercises CDbSQLite and its statements on a fresh file for every slot. init recreates t.db with
 * one row whose name, n and r are NULL, and cleanup closes the connection and drops the scripted
 * interface, so each slot starts from that same single row. The slots cover how NULLs read back,
 * how prepare and step failures surface, transaction words, exact storage of bound text,
 * identifier quoting and failed opens. Prepare failures always throw; step failures throw only on
 * a strict connection and otherwise give false, with the reason kept on the statement and the
 * connection. Several slots check that m_ui->shown() stays empty, because the database layer
 * reports errors without showing them.
 */
#include "core/db/CDbSQLite.h"
#include "core/db/CSqlStatement.h"

#include "CScriptedUserInterface.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSqlite : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void nullColumns();
    void emptyResultAndRowsFromExecute();
    void prepareErrors_data();
    void prepareErrors();
    void transactionsRememberTheirWord();
    void boundValuesAreStoredExactly_data();
    void boundValuesAreStoredExactly();
    void quotedIdentifiers();
    void stepErrorIsReportedNotShown();
    void openErrorIsKept();
    void strictConnectionThrowsStepErrors();
    void notADatabase();

private:
    // One directory serves every slot; init removes t.db inside it so each slot starts from a new
    // file.
    QTemporaryDir m_dir;
    // Recreated for each slot; the slots check that nothing was shown through it.
    std::unique_ptr<CScriptedUserInterface> m_ui;
    std::unique_ptr<CDbSQLite> m_db;
};

void TestSqlite::init()
{
    m_ui = std::make_unique<CScriptedUserInterface>();
    m_db = std::make_unique<CDbSQLite>();
    // Without removing the previous slot's file, CREATE TABLE t would fail because the table
    // already exists.
    QFile::remove(m_dir.filePath("t.db"));
    QVERIFY(m_db->open(m_dir.filePath("t.db")));
    QVERIFY(m_db->directStatement("CREATE TABLE t (t_id INTEGER PRIMARY KEY, name TEXT, n INTEGER, r REAL)"));
    // t_id becomes 1, the id the update tests address, and name, n and r hold NULL.
    QVERIFY(m_db->directStatement("INSERT INTO t (name, n, r) VALUES (NULL, NULL, NULL)"));
}

void TestSqlite::cleanup()
{
    // Closes the connection, so the file is no longer open when the next init removes it.
    m_db.reset();
    m_ui.reset();
}

void TestSqlite::nullColumns()
{
    auto stmt = m_db->newStatement("SELECT name, n, r FROM t");
    QVERIFY(stmt->nextRow());
    // A NULL text column reads as the text (null), not as an empty string.
    QCOMPARE(stmt->columnText(0), QStringLiteral("(null)"));
    // NULL reads as 0 for the integer column and as 0.0 for the real column.
    QCOMPARE(stmt->columnInt(1), 0);
    QCOMPARE(stmt->columnReal(2), 0.0);
    // The single row has been read, so a second nextRow reports the end.
    QVERIFY(!stmt->nextRow());
    QVERIFY(m_ui->shown().isEmpty());
}

void TestSqlite::emptyResultAndRowsFromExecute()
{
    auto none = m_db->newStatement("SELECT name FROM t WHERE t_id = 99");
    QVERIFY(!none->nextRow());
    auto rows = m_db->newStatement("SELECT name FROM t");
    // execute is true only when the statement finishes; a SELECT that yields a row gives false,
    // and nothing is shown for it.
    QVERIFY(!rows->execute()); // a row is not "done"
    QVERIFY(m_ui->shown().isEmpty());
}

void TestSqlite::prepareErrors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("code");
    // Each of the three cases fails at prepare time with SQLite's generic error code 1.
    QTest::newRow("missing table") << "SELECT * FROM nowhere" << 1;
    QTest::newRow("missing column") << "SELECT nothing FROM t" << 1;
    QTest::newRow("syntax") << "SELEKT 1" << 1;
}

void TestSqlite::prepareErrors()
{
    QFETCH(QString, sql);
    QFETCH(int, code);
    try {
        m_db->newStatement(sql);
        // Reached only when newStatement returns instead of throwing.
        QFAIL("no exception");
    } catch (const CSqlPrepareError& e) {
        QCOMPARE(e.code(), code);
        // The message names the code that sqlite3_prepare returned.
        QCOMPARE(e.message(),
            QStringLiteral("Failed to create statement object - error %1 returned from sqlite3_prepare().").arg(code));
    }
}

void TestSqlite::transactionsRememberTheirWord()
{
    QVERIFY(m_db->beginTransaction());
    // lastCommand keeps the word of the most recent transaction call.
    QCOMPARE(m_db->lastCommand(), QStringLiteral("begin"));
    QVERIFY(m_db->directStatement("UPDATE t SET n = 5"));
    QVERIFY(m_db->rollbackTransaction());
    QCOMPARE(m_db->lastCommand(), QStringLiteral("rollback"));
    QVERIFY(m_db->beginTransaction());
    QVERIFY(m_db->commitTransaction());
    QCOMPARE(m_db->lastCommand(), QStringLiteral("commit"));
    auto stmt = m_db->newStatement("SELECT n FROM t");
    QVERIFY(stmt->nextRow());
    // The update to 5 was rolled back, so n still holds the NULL from init; the later commit had
    // no change to keep.
    QVERIFY(stmt->columnIsNull(0)); // the rolled-back update left nothing
}

void TestSqlite::boundValuesAreStoredExactly_data()
{
    QTest::addColumn<QString>("value");
    // Each value would break SQL that is built by pasting text in; binding must store it
    // unchanged.
    QTest::newRow("single quote") << "O'Brien's arm";
    QTest::newRow("double quote") << "12\" flange";
    QTest::newRow("sql text") << "x'); DROP TABLE t; --";
    QTest::newRow("non-ascii") << QString::fromUtf8("Dichte kg/m³ — Ölprodukt 油");
    QTest::newRow("empty") << "";
}

void TestSqlite::boundValuesAreStoredExactly()
{
    QFETCH(QString, value);
    // ?1 takes the value and ?2 takes the id 1.
    QVERIFY(m_db->directStatement("UPDATE t SET name = ?1 WHERE t_id = ?2", { value, 1 }));
    auto stmt = m_db->newStatement("SELECT name FROM t WHERE t_id = 1");
    QVERIFY(stmt->nextRow());
    QCOMPARE(stmt->columnText(0), value);
    // columnTextForSql doubles each single quote: O'Brien's arm becomes O''Brien''s arm, ready to
    // sit inside a quoted SQL literal.
    QCOMPARE(stmt->columnTextForSql(0), QString(value).replace("'", "''"));
    // The SQL text case must not have dropped t.
    QVERIFY(m_db->hasTable("t"));
}

void TestSqlite::quotedIdentifiers()
{
    const QString table = "we\"ird; table";
    const QString q = CDbSQLite::quoteIdentifier(table);
    // quoteIdentifier wraps the name in double quotes and turns each double quote inside it into
    // two.
    QCOMPARE(q, QStringLiteral("\"we\"\"ird; table\""));
    QVERIFY(m_db->directStatement("CREATE TABLE " + q + " (" + CDbSQLite::quoteIdentifier("col'x") + " TEXT)"));
    QVERIFY(m_db->hasTable(table));
    QVERIFY(m_db->hasColumn(table, "col'x"));
    // hasColumn matches whole names only: col is not found beside col'x.
    QVERIFY(!m_db->hasColumn(table, "col"));
    QVERIFY(m_db->hasTable("t"));
}

void TestSqlite::strictConnectionThrowsStepErrors()
{
    // A strict connection never lets an error pass for the end of the rows.
    m_db->setStrict(true);
    QVERIFY(m_db->directStatement("CREATE TABLE u (k INTEGER UNIQUE)"));
    QVERIFY(m_db->directStatement("INSERT INTO u VALUES (1)"));
    try {
        // The second 1 breaks the UNIQUE constraint; on the strict connection this throws instead
        // of returning false.
        m_db->directStatement("INSERT INTO u VALUES (1)");
        QFAIL("no exception for a failed insert");
    } catch (const CSqlStepError& e) {
        QCOMPARE(e.code(), 19); // constraint
        QVERIFY2(e.message().contains("UNIQUE constraint failed"), qPrintable(e.message()));
    }
    // abs of the smallest 64-bit integer overflows, so prepare succeeds and the error appears only
    // when nextRow steps.
    auto stmt = m_db->newStatement("SELECT abs(-9223372036854775807 - 1) FROM t");
    try {
        stmt->nextRow();
        QFAIL("no exception for a failed step");
    } catch (const CSqlStepError& e) {
        QCOMPARE(e.message(), QStringLiteral("integer overflow"));
    }
    QVERIFY(m_ui->shown().isEmpty());
    // An empty text stays an empty text, not NULL.
    QVERIFY(m_db->directStatement("UPDATE t SET name = ?1", { QString() }));
    auto check = m_db->newStatement("SELECT typeof(name), length(name) FROM t");
    QVERIFY(check->nextRow());
    QCOMPARE(check->columnText(0), QStringLiteral("text"));
    QCOMPARE(check->columnInt(1), 0);
}

void TestSqlite::stepErrorIsReportedNotShown()
{
    // The database layer shows nothing: the caller gets false and reads why.
    QVERIFY(m_db->directStatement("CREATE TABLE u (k INTEGER UNIQUE)"));
    QVERIFY(m_db->directStatement("INSERT INTO u VALUES (1)"));
    auto insert = m_db->newStatement("INSERT INTO u VALUES (?1)");
    insert->bind(1, 1);
    // The connection is not strict here, so execute returns false and the error is kept on both
    // the statement and the connection.
    QVERIFY(!insert->execute());
    QVERIFY(insert->failed());
    QCOMPARE(insert->lastResult(), 19); // constraint, not the legacy interface's plain error
    QCOMPARE(m_db->lastErrorCode(), 19);
    QVERIFY2(m_db->lastErrorMessage().contains("UNIQUE constraint failed"), qPrintable(m_db->lastErrorMessage()));
    // The failed statement is ready to run again.
    insert->bind(1, 2);
    QVERIFY(insert->execute());
    QVERIFY(!insert->failed());

    auto stmt = m_db->newStatement("SELECT abs(-9223372036854775807 - 1) FROM t"); // integer overflow at step time
    // A step error and an empty result both make nextRow false; only failed tells them apart, as
    // the empty query below shows.
    QVERIFY(!stmt->nextRow());
    QVERIFY(stmt->failed());
    QCOMPARE(m_db->lastErrorMessage(), QStringLiteral("integer overflow"));
    auto empty = m_db->newStatement("SELECT 1 FROM t WHERE 0");
    QVERIFY(!empty->nextRow());
    QVERIFY(!empty->failed());
    QVERIFY(m_ui->shown().isEmpty());
}

void TestSqlite::openErrorIsKept()
{
    // No connection stays open, yet the reason does.
    CDbSQLite db;
    // openExisting does not create a missing file.
    QVERIFY(!db.openExisting(m_dir.filePath("missing.tk4")));
    QVERIFY(!db.isOpen());
    QCOMPARE(db.lastErrorCode(), 14); // cannot open
    QVERIFY2(!db.lastErrorMessage().isEmpty(), "no reason kept");
    // The failed open leaves no file behind.
    QVERIFY(!QFile::exists(m_dir.filePath("missing.tk4")));
    QVERIFY(m_ui->shown().isEmpty());
}

void TestSqlite::notADatabase()
{
    const QString path = m_dir.filePath("text.tk4");
    QVERIFY(TestSupport::writeFile(path, "this is a text file, not a database\n"));
    CDbSQLite db;
    QVERIFY(db.open(path)); // SQLite opens lazily; the first statement finds out
    // The file is not a database, so preparing the first statement throws.
    QVERIFY_THROWS_EXCEPTION(CSqlPrepareError, db.newStatement("SELECT * FROM core_revisions"));
    // The text file is left byte for byte as it was.
    QCOMPARE(TestSupport::readFile(path), QByteArray("this is a text file, not a database\n"));
}

QTEST_GUILESS_MAIN(TestSqlite)
#include "tst_sqlite.moc"
