/*
 * Tests CConfigReader and CConfigWriter directly on SQLite files, with no document in between.
 * Each test reads the default configuration into a model with readBase, then reads or writes a
 * copy that was changed with SQL, damaged on disk or guarded by a trigger, and checks the returned
 * bool together with errorString, readFailed, diskFull or unsaved. A CCoreSession started once and
 * a fresh CScriptedUserInterface before each test let every test check that no message was shown.
 */
#include "core/app/CAppSettings.h"
#include "core/config/CBrivaneDoc.h"
#include "core/config/CConfigReader.h"
#include "core/config/CConfigWriter.h"
#include "core/db/CDbSQLite.h"
#include "core/db/CSqlStatement.h"
#include "core/session/CCoreSession.h"

#include "CScriptedUserInterface.h"
#include "MiniDb.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using MiniDb::damageTable;
using MiniDb::fileValue;

// The reader and writer on their own: they give their failure as bool and text and
// never show anything themselves; the document decides what the user sees.
class TestConfigIo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void readerFailures_data();
    void readerFailures();
    void writerFailedStatement();
    void writerListsColumnsTheTargetLacks();

private:
    QString copyOfDefault(const QString& name);
    bool readBase(CConfigModel& model, CLinkSettings& settings);
    QTemporaryDir m_dir;
    std::unique_ptr<CCoreSession> m_session;
    std::unique_ptr<CScriptedUserInterface> m_ui;
};

void TestConfigIo::initTestCase()
{
    // Settings go to a file in the temporary directory, data comes from the build's share folder
    // and automatic connection is turned off, all before the session starts.
    CAppSettings::setStoreFileForTesting(m_dir.filePath("settings.ini"));
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    CBrivaneDoc::setAutoConnectAllowed(false);
    m_session = std::make_unique<CCoreSession>();
    QVERIFY(m_session->start());
}

// A new scripted interface before each test means texts() holds only what that test showed.
void TestConfigIo::init() { m_ui = std::make_unique<CScriptedUserInterface>(); }

QString TestConfigIo::copyOfDefault(const QString& name)
{
    // Copies the default configuration into the temporary directory as a file the test may change,
    // and returns the copy's path.
    return TestSupport::writableCopy(TestSupport::defaultConfigPath(), m_dir.filePath(name));
}

bool TestConfigIo::readBase(CConfigModel& model, CLinkSettings& settings)
{
    // Opens the default file and reads the revision, then the model; readModel is reached only if
    // readRevision succeeds.
    CDbSQLite db;
    if (!db.openExisting(TestSupport::defaultConfigPath(), true))
        return false;
    db.setStrict(true);
    CConfigReader reader(db, TestSupport::defaultConfigPath());
    return reader.readRevision() && reader.readModel(model, settings);
}

void TestConfigIo::readerFailures_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("damaged"); // a table whose page is overwritten
    // revisionRead: whether the reader gets past its revision checks to reading the model;
    // readFailed: whether it reports a read error rather than a refusal.
    QTest::addColumn<bool>("revisionRead");
    QTest::addColumn<bool>("readFailed");
    QTest::addColumn<QString>("message"); // "%1" is the path
    QTest::newRow("sound file") << ""
                                << "" << true << false << "";
    QTest::newRow("too old")
        << "UPDATE core_revisions SET brivane_revision = 521"
        << "" << false << false
        << "This configuration was saved with a version of Brivane older than 0.3.0 and cannot be opened.";
    QTest::newRow("revision view") << "ALTER TABLE core_revisions RENAME TO old_revisions;"
                                      "CREATE VIEW core_revisions AS SELECT brivane_revision FROM old_revisions"
                                   << "" << false << false
                                   << "%1 cannot be opened: core_revisions is a view, not a table.";
    QTest::newRow("missing metadata") << "DROP TABLE var_screens"
                                      << "" << false << false
                                      << "%1 cannot be opened: The table var_screens is missing.";
    // Overwriting core_revisions' page makes SQLite report a malformed image, which counts as a
    // read failure.
    QTest::newRow("damaged revisions") << ""
                                       << "core_revisions" << false << true
                                       << "%1 could not be read: database disk image is malformed";
    // CREATE TABLE AS copies no key constraint, so row 3 can be inserted twice before the copy
    // replaces recipe_config.
    QTest::newRow("two rows, one key")
        << "CREATE TABLE r2 AS SELECT * FROM recipe_config; INSERT INTO r2 SELECT * FROM recipe_config "
           "WHERE recipe_config_id = 3; DROP TABLE recipe_config; ALTER TABLE r2 RENAME TO recipe_config;"
        << "" << true << true << "%1 could not be read: The table recipe_config has two rows with recipe_config_id 3.";
}

void TestConfigIo::readerFailures()
{
    QFETCH(QString, sql);
    QFETCH(QString, damaged);
    QFETCH(bool, revisionRead);
    QFETCH(bool, readFailed);
    QFETCH(QString, message);
    const QString path = copyOfDefault("read.tk4");
    QVERIFY(!path.isEmpty());
    if (!sql.isEmpty())
        QVERIFY(MiniDb::exec(path, sql));
    if (!damaged.isEmpty())
        QVERIFY(damageTable(path, damaged));

    // The model starts full, as a document's does when it opens another file.
    CConfigModel model;
    CLinkSettings settings;
    // The model is filled first so the test sees whether a failed read empties it or leaves it as
    // it was.
    QVERIFY(readBase(model, settings));
    QVERIFY(!model.dirs.empty());

    CDbSQLite db;
    QVERIFY(db.openExisting(path, true));
    db.setStrict(true);
    CConfigReader reader(db, path);
    const bool ok = reader.readRevision() && reader.readModel(model, settings);
    QCOMPARE(ok, message.isEmpty());
    QCOMPARE(reader.readFailed(), readFailed);
    const QString expected = message.contains("%1") ? message.arg(path) : message;
    if (expected.isEmpty())
        QVERIFY(reader.errorString().isEmpty());
    else
        QVERIFY2(reader.errorString().startsWith(expected), qPrintable(reader.errorString()));
    // A model read in part is never kept; one refused before reading is left alone.
    QCOMPARE(model.dirs.empty(), !ok && revisionRead);
    QVERIFY(m_ui->texts().isEmpty());
}

void TestConfigIo::writerFailedStatement()
{
    CConfigModel model;
    CLinkSettings settings;
    QVERIFY(readBase(model, settings));
    const QString target = copyOfDefault("locked.tk4");
    // The trigger aborts every update of recipe_config with its own message, which the writer must
    // pass on as errorString.
    QVERIFY(MiniDb::exec(target,
        "CREATE TRIGGER no_change BEFORE UPDATE ON recipe_config BEGIN SELECT RAISE(ABORT, 'recipes are locked'); "
        "END;"));
    const QByteArray before = TestSupport::readFile(target);
    {
        // The database is closed at the end of this block, before the file's bytes are compared.
        CDbSQLite db;
        QVERIFY(db.openExisting(target));
        db.setStrict(true);
        CConfigWriter writer(db);
        QVERIFY(!writer.write(model, settings));
        QCOMPARE(writer.errorString(), QStringLiteral("recipes are locked"));
        // A statement refused by a trigger is not taken for a full disk.
        QVERIFY(!writer.diskFull());
    }
    // Nothing of the failed write was committed.
    QCOMPARE(TestSupport::readFile(target), before);
    QVERIFY(m_ui->texts().isEmpty());
}

void TestConfigIo::writerListsColumnsTheTargetLacks()
{
    CConfigModel model;
    CLinkSettings settings;
    QVERIFY(readBase(model, settings));
    // A changed setting that must still reach doc_config though one column cannot be written.
    settings.comAddress = 17;
    const QString target = copyOfDefault("narrow.tk4");
    QVERIFY(MiniDb::exec(target, "ALTER TABLE recipe_config DROP COLUMN recipe_name"));
    {
        CDbSQLite db;
        QVERIFY(db.openExisting(target));
        db.setStrict(true);
        CConfigWriter writer(db);
        // The write succeeds with a column missing; what could not be stored is reported through
        // unsaved instead.
        QVERIFY2(writer.write(model, settings), qPrintable(writer.errorString()));
        // Listed once, however many rows and directories hold the column.
        QCOMPARE(writer.unsaved(), QStringList { "recipe_config.recipe_name" });
    }
    // The rest is written all the same.
    QCOMPARE(fileValue(target, "SELECT value FROM doc_config WHERE key = 'ComAddress'"), QStringLiteral("17"));
    QVERIFY(m_ui->texts().isEmpty());
}

QTEST_GUILESS_MAIN(TestConfigIo)
#include "tst_configio.moc"
