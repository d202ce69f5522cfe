/*
 * Tests CBrivaneDoc on configuration files: new documents, opening, saving, migrating old
 * revisions, and refusing damaged, crafted, busy or changed-on-disk cases. initTestCase starts one
 * CCoreSession and saves a new document as m_saved; makeFile copies that file for each test, and
 * MiniDb SQL then shapes the copy. A fresh CScriptedUserInterface before each test records every
 * message and gives queued answers, so tests compare texts() with exact strings. Some tests point
 * CDataFolder at a temporary folder holding a bad default file and restore it afterwards, and
 * BusyFlag is cleared before every test.
 */
#include "core/app/BusyFlag.h"
#include "core/app/CAppSettings.h"
#include "core/app/CDataFolder.h"
#include "core/app/CDownloadLog.h"
#include "core/config/CBrivaneDoc.h"
#include "core/db/CDbSQLite.h"
#include "core/db/CSqlStatement.h"
#include "core/session/CCoreSession.h"

#include "CScriptedUserInterface.h"
#include "MiniDb.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using MiniDb::damageTable;
using MiniDb::fileValue;

namespace {

// Writes the revision straight into core_revisions, for example 0x010200 for 1.2.0.
bool setRevision(const QString& path, int revision)
{
    return MiniDb::exec(path, QStringLiteral("UPDATE core_revisions SET brivane_revision = %1").arg(revision));
}

// Every value and level of a document that its file would keep, keyed by place.
QMap<QString, QString> snapshot(const CBrivaneDoc& doc)
{
    QMap<QString, QString> m;
    for (const auto& dir : doc.directories()) {
        for (const auto& sub : dir->subdirs()) {
            // Subdirectories that do not own their parameters are skipped, so shared parameters
            // are recorded only once.
            if (!sub->ownsParams())
                continue;
            for (const auto& p : sub->params()) {
                // The key joins table, instance, subdirectory index and table.column with slashes;
                // "/level" or "/" and a row number is then added.
                const QString k = QStringLiteral("%1/%2/%3/%4.%5")
                                      .arg(dir->tableName())
                                      .arg(dir->instance())
                                      .arg(sub->index())
                                      .arg(p->tableName, p->columnName);
                m.insert(k + "/level", QString::number(p->securityLevel()));
                // With one subdirectory per row every row is recorded, except that a bay_config
                // directory records only its own instance's row; otherwise only the instance's row
                // is recorded.
                if (dir->rowCount() == dir->subdirCount()) {
                    for (int r = 0; r < p->rowCount(); ++r) {
                        if (dir->tableName() != "bay_config" || r == dir->instance())
                            m.insert(k + "/" + QString::number(r), p->value(r));
                    }
                } else {
                    m.insert(k + "/" + QString::number(dir->instance()), p->value(dir->instance()));
                }
            }
        }
    }
    return m;
}

// Sets one row's value, and the security level when level is not negative, on every parameter
// object of that table and column found in any directory.
void setEverywhere(
    CBrivaneDoc& doc, const QString& table, const QString& column, int row, const QString& value, int level = -1)
{
    for (const auto& dir : doc.directories()) {
        for (const auto& sub : dir->subdirs()) {
            for (const auto& p : sub->params()) {
                if (p->tableName == table && p->columnName == column) {
                    p->setValue(value, row);
                    if (level >= 0)
                        p->setSecurityLevel(level);
                }
            }
        }
    }
}

} // namespace

class TestDocument : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void newDocumentModel();
    void settingsDefaultsAndStorage();
    void settingsUnknownTakeDefaults_data();
    void settingsUnknownTakeDefaults();
    void roundTrip();
    void openFailures_data();
    void openFailures();
    void revisions_data();
    void revisions();
    void saveRefusals();
    void failedSaveKeepsOldFile();
    void hostileMetadataNamesAreNotRun();
    void migration();
    void migrationCancelled();
    void busyRefusesEverything();
    void clearedValuesAreSaved();
    void failedStatementFailsTheSave();
    void craftedFilesAreRefused_data();
    void craftedFilesAreRefused();
    void rowsAreReadByKey();
    void changedFileIsNotOverwritten();
    void unreadableFileSaysSo();
    void saveThroughLinkKeepsModeAndOwner();
    void fullDiskSaysSo_data();
    void fullDiskSaysSo();
    void migrationCarriesEveryColumnAndLogsTheRest();
    void saveModifiedQuestion();

private:
    QString makeFile(const QString& name);
    QTemporaryDir m_dir;
    std::unique_ptr<CCoreSession> m_session;
    std::unique_ptr<CScriptedUserInterface> m_ui;
    QString m_saved; // a file saved from a new document
};

void TestDocument::initTestCase()
{
    // As in the reader tests, settings, data folder and auto-connect are fixed before the session
    // starts; then a new document is saved once as the base every makeFile copies.
    CAppSettings::setStoreFileForTesting(m_dir.filePath("settings.ini"));
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    CBrivaneDoc::setAutoConnectAllowed(false);
    m_session = std::make_unique<CCoreSession>();
    QVERIFY(m_session->start());
    m_saved = m_dir.filePath("base.tk4");
    // This scripted interface lives only for the save, which must show nothing.
    CScriptedUserInterface ui;
    CBrivaneDoc doc;
    QVERIFY(doc.newDocument());
    QVERIFY(doc.saveDocument(m_saved));
    QVERIFY(ui.texts().isEmpty());
}

void TestDocument::init()
{
    m_ui = std::make_unique<CScriptedUserInterface>();
    // A test that sets the busy flag and stops midway would otherwise leave every later test
    // refused.
    BusyFlag::set(false);
}

QString TestDocument::makeFile(const QString& name)
{
    const QString path = m_dir.filePath(name);
    TestSupport::writableCopy(m_saved, path);
    return path;
}

void TestDocument::newDocumentModel()
{
    CBrivaneDoc doc;
    QVERIFY(doc.newDocument());
    // A new document counts as modified and has no path until it is saved.
    QVERIFY(doc.isModified());
    QVERIFY(doc.pathName().isEmpty());
    const auto& dirs = doc.directories();
    QVERIFY(dirs.size() > 80);
    QCOMPARE(dirs.front()->name(), QStringLiteral("Config Directory"));
    QCOMPARE(dirs.front()->number(), 999);
    QCOMPARE(dirs.back().get(), doc.commDirectory());
    QCOMPARE(doc.commDirectory()->name(), QStringLiteral("Communications"));

    CDirectory* system = doc.systemDirectory();
    QVERIFY(system);
    QCOMPARE(system->name(), QStringLiteral("System Directory"));
    QCOMPARE(system->subdirCount(), 6);
    QCOMPARE(system->subdir(0)->name(), QStringLiteral("Security Directory"));
    QCOMPARE(doc.securityScreenName(), QStringLiteral("Security Directory"));
    // Subdirectories 1 to 5 are named number, space, dash, space, text.
    for (int k = 1; k < 6; ++k)
        QVERIFY2(QRegularExpression("^\\d+ - .+").match(system->subdir(k)->name()).hasMatch(),
            qPrintable(system->subdir(k)->name()));

    // Each arm is followed by its six meters and six products.
    for (int arm = 0; arm < 6; ++arm) {
        CDirectory* a = doc.armDirectory(arm);
        QVERIFY(a);
        QCOMPARE(a->instance(), arm);
        QCOMPARE(a->subdirCount(), 4);
        // The arm's place in the list is found, then the twelve directories after it are checked:
        // k from 1 to 6 are meters, 7 to 12 products.
        auto it = std::find_if(dirs.begin(), dirs.end(), [&](const auto& d) { return d.get() == a; });
        for (int k = 1; k <= 12; ++k) {
            const CDirectory* d = (it + k)->get();
            QCOMPARE(d->tableName(), k <= 6 ? QStringLiteral("meter_config") : QStringLiteral("product_config"));
            // The instance counts across arms: arm 2's fourth meter (k = 4) is 2 * 6 + 3 = 15, and
            // its first product (k = 7) is 2 * 6 + 0 = 12.
            QCOMPARE(d->instance(), arm * 6 + (k - 1) % 6);
            QCOMPARE(d->subdirCount(), k <= 6 ? 8 : 5);
        }
    }
    QCOMPARE(doc.bayDirectory(0)->name(), QStringLiteral("Bay A"));
    QCOMPARE(doc.bayDirectory(1)->name(), QStringLiteral("Bay B"));
    QCOMPARE(doc.bayDirectory(1)->instance(), 1);

    CDirectory* recipes = doc.specialDirectory("recipe_config");
    QVERIFY(recipes);
    QCOMPARE(recipes->name(), QStringLiteral("Recipe Directory"));
    QVERIFY(recipes->rowsAsSubdirectories());
    CDirectory* injectors = doc.specialDirectory("recipe_inj_config");
    QVERIFY(injectors);
    // 50 recipes of 24 injectors give 1200 subdirectories, so subdirectory 24 is the first of
    // recipe 2.
    QCOMPARE(injectors->subdirCount(), 50 * 24);
    QCOMPARE(injectors->subdir(24)->name(), QStringLiteral("Recipe 2 Injector"));
    // Rows shown as subdirectories share the first one's parameters.
    QCOMPARE(&injectors->subdir(30)->params(), &injectors->subdir(0)->params());
    // Subdirectory 30 reads its values from row 30 of those shared parameters.
    QCOMPARE(injectors->subdir(30)->valueRow(), 30);
    QVERIFY(doc.parameterTotal() > 1000);
    // The densitometer screens keep their bare names.
    bool density = false;
    // The name is looked for in the directory at index 3 and in the first meter_config directory;
    // a match in either is enough.
    for (const auto& sub : doc.directories()[2 + 1 + 0]->subdirs())
        density |= sub->name() == "Solartron Densitometer";
    for (const auto& d : dirs) {
        if (d->tableName() == "meter_config") {
            for (const auto& sub : d->subdirs())
                density |= sub->name() == "Solartron Densitometer";
            break;
        }
    }
    QVERIFY(density);
}

void TestDocument::settingsDefaultsAndStorage()
{
    const QString path = makeFile("settings.tk4");
    // Without doc_config every link setting takes its default.
    QVERIFY(MiniDb::exec(path, "DROP TABLE IF EXISTS doc_config"));
    CBrivaneDoc doc;
    QVERIFY(doc.openDocument(path));
    const CLinkSettings& s = doc.settings();
    QCOMPARE(s.comPort, 0);
    QCOMPARE(s.comAddress, 1);
    QCOMPARE(s.armAddress, (std::array<int, 6> { 1, 2, 3, 4, 5, 6 }));
    QCOMPARE(s.ipAddress, 0xC0A80001u);
    QCOMPARE(s.protocol, 1);
    QCOMPARE(s.portSettings, QStringLiteral("38400,N,8,1"));
    QCOMPARE(doc.hostText(), QStringLiteral("192.168.0.1"));
    QCOMPARE(doc.connectionState(), ConnectionState::Offline);

    doc.settings().ipAddress = 0xC8010101; // 200.1.1.1
    doc.settings().armAddress[2] = 33;
    doc.settings().portSettings = "9600,E,7,1";
    QVERIFY(doc.saveDocument(path));
    // The 11 rows are the port, the address, six arm addresses, the IP address, the protocol and
    // the port settings.
    QCOMPARE(fileValue(path, "SELECT COUNT(*) FROM doc_config"), QStringLiteral("11"));
    // The address is stored as a signed 32-bit number: 0xC8010101 is 3355508993, minus 2^32 gives
    // -939458303.
    QCOMPARE(fileValue(path, "SELECT value FROM doc_config WHERE key = 'IPAddress'"), QStringLiteral("-939458303"));
    QCOMPARE(fileValue(path, "SELECT value FROM doc_config WHERE key = 'Arm3Address'"), QStringLiteral("33"));

    // Later rows win; a key naming no arm is ignored.
    QVERIFY(MiniDb::exec(path,
        "INSERT INTO doc_config (key, value) VALUES ('Arm3Address', '44'), ('Arm9Address', '99'), ('ComPort', '3')"));
    CBrivaneDoc again;
    QVERIFY(again.openDocument(path));
    // The IP address and port settings, which no added row touches, keep their saved values.
    QCOMPARE(again.settings().ipAddress, 0xC8010101u);
    QCOMPARE(again.settings().armAddress[2], 44);
    QCOMPARE(again.settings().comPort, 3);
    QCOMPARE(again.settings().portSettings, QStringLiteral("9600,E,7,1"));
}

namespace {

// Puts every link setting into one line, so a table row can give the whole expected state as text;
// the IP address is shown through hostText.
QString describe(const CLinkSettings& s)
{
    QStringList arms;
    for (int a : s.armAddress)
        arms << QString::number(a);
    // The two-argument arg fills %3 with the arm list and %4 with the host text in one step.
    return QStringLiteral("port %1 address %2 arms %3 ip %4 protocol %5 mode %6")
        .arg(s.comPort)
        .arg(s.comAddress)
        .arg(arms.join(','), s.hostText())
        .arg(s.protocol)
        .arg(s.portSettings);
}

} // namespace

void TestDocument::settingsUnknownTakeDefaults_data()
{
    QTest::addColumn<QString>("rows"); // VALUES of doc_config (key, value)
    QTest::addColumn<QString>("settings");
    QTest::newRow("only the port") << "('ComPort', '3')"
                                   << "port 3 address 1 arms 1,2,3,4,5,6 ip 192.168.0.1 protocol 1 mode 38400,N,8,1";
    // -1 for port, address, arm 2 and protocol, and an empty port-settings text, are each taken as
    // unknown and replaced by the default.
    QTest::newRow("unknown values") << "('ComPort', '-1'), ('ComAddress', '-1'), ('Arm2Address', '-1'), "
                                       "('ComProtocol', '-1'), ('CommPortSettings', '')"
                                    << "port 0 address 1 arms 1,2,3,4,5,6 ip 192.168.0.1 protocol 1 mode 38400,N,8,1";
    // An IP address has no unknown value: every bit set is an address like any other.
    QTest::newRow("all-ones IP") << "('IPAddress', '-1')"
                                 << "port 0 address 1 arms 1,2,3,4,5,6 ip 255.255.255.255 protocol 1 mode 38400,N,8,1";
    // Zero is kept as given for port, arm 2, protocol and IP address, unlike -1.
    QTest::newRow("zeros are values")
        << "('ComPort', '0'), ('ComAddress', '7'), ('Arm2Address', '0'), ('ComProtocol', '0'), "
           "('IPAddress', '0')"
        << "port 0 address 7 arms 1,0,3,4,5,6 ip 0.0.0.0 protocol 0 mode 38400,N,8,1";
}

void TestDocument::settingsUnknownTakeDefaults()
{
    QFETCH(QString, rows);
    QFETCH(QString, settings);
    const QString path = makeFile("unknown.tk4");
    // The table is made again without any key, so exactly the given rows are present.
    QVERIFY(MiniDb::exec(path,
        "DROP TABLE IF EXISTS doc_config; CREATE TABLE doc_config (key TEXT, value TEXT); "
        "INSERT INTO doc_config (key, value) VALUES "
            + rows));
    CBrivaneDoc doc;
    // Until a file is read the port is not configured, which no file read leaves it.
    QCOMPARE(doc.settings().comPort, CLinkSettings::kNotConfigured);
    QVERIFY(doc.openDocument(path));
    QCOMPARE(describe(doc.settings()), settings);

    // What was filled in is saved as it is and read back the same.
    const QString copy = m_dir.filePath("unknown-copy.tk4");
    QVERIFY(doc.saveDocument(copy));
    CBrivaneDoc again;
    QVERIFY(again.openDocument(copy));
    QCOMPARE(describe(again.settings()), settings);
}

void TestDocument::roundTrip()
{
    CBrivaneDoc doc;
    QVERIFY(doc.newDocument());
    const QString longText = QString(120, QLatin1Char('x'));
    struct Change {
        QString table, column;
        int row;
        QString value;
        int level;
    };
    // The changes cover quotes, non-ASCII text, 120 characters, text that reads as SQL, and
    // several tables; a level of -1 leaves the security level as it was.
    const QList<Change> changes = {
        { "system_config", "flow_rate_desc", 0, "it's a \"quoted\" unit", 3 },
        { "arm_config", "permissive_1_msg", 4, QString::fromUtf8("Störung Ölpumpe 油"), 4 },
        { "recipe_config", "recipe_name", 49, longText, -1 },
        { "recipe_config", "recipe_name", 6, "x'); DROP TABLE recipe_config; --", -1 },
        { "meter_config", "valve_type", 20, "1", 0 },
        { "product_config", "product_id", 35, "PRD'36", -1 },
        { "bay_config", "bay_id", 1, "Bay \"B\"", -1 },
        { "comm_config", "com_lnk_prog", 0, "2", -1 },
    };
    for (const Change& c : changes) {
        // The parameter must exist before it is changed, so a column not found fails here.
        QVERIFY2(doc.findParam(c.table, c.column), qPrintable(c.table + "." + c.column));
        setEverywhere(doc, c.table, c.column, c.row, c.value, c.level);
    }
    // One value of every kind, on the first parameter of each kind in the system directory.
    const QString path = m_dir.filePath("round.tk4");
    QVERIFY(doc.saveDocument(path));
    // Saving clears the modified flag.
    QVERIFY(!doc.isModified());
    QVERIFY2(m_ui->texts().isEmpty(), qPrintable(m_ui->texts().join('|')));

    CBrivaneDoc back;
    QVERIFY(back.openDocument(path));
    for (const Change& c : changes)
        QCOMPARE(back.findParam(c.table, c.column)->value(c.row), c.value);
    // Beyond the listed changes, every value and level snapshot records must match between the
    // saved and reopened documents.
    const auto a = snapshot(doc);
    const auto b = snapshot(back);
    QCOMPARE(a.size(), b.size());
    for (auto it = a.begin(); it != a.end(); ++it)
        QVERIFY2(
            b.value(it.key()) == it.value(), qPrintable(it.key() + ": " + it.value() + " vs " + b.value(it.key())));
    // Row 6 is stored under recipe_config_id 7, and the SQL-looking text must arrive there as
    // plain text.
    QCOMPARE(fileValue(path, "SELECT recipe_name FROM recipe_config WHERE recipe_config_id = 7"), changes[3].value);
}

void TestDocument::openFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    const QString tooOld
        = "This configuration was saved with a version of Brivane older than 0.3.0 and cannot be opened.";
    QTest::newRow("missing") << "missing.tk4" << QByteArray() << "%1 not found.";
    QTest::newRow("text file") << "text.tk4" << QByteArray("hello, this is not a configuration\n") << tooOld;
    // An empty file and plain text both count as too old rather than as damaged.
    QTest::newRow("empty file") << "empty.tk4" << QByteArray("") << tooOld;
    // Content starting with sql: is run as SQL on a new database instead of being written as
    // bytes.
    QTest::newRow("no revision table") << "norev.tk4" << QByteArray("sql:CREATE TABLE x (a);") << tooOld;
    QTest::newRow("revision without row")
        << "norow.tk4" << QByteArray("sql:CREATE TABLE core_revisions (brivane_revision, tarn4_revision);") << tooOld;
}

void TestDocument::openFailures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(name);
    // The path is removed first so a file left by an earlier row cannot change this row's case.
    QFile::remove(path);
    if (content.startsWith("sql:"))
        QVERIFY(MiniDb::exec(path, QString::fromUtf8(content.mid(4))));
    else if (name != "missing.tk4")
        QVERIFY(TestSupport::writeFile(path, content));
    const QByteArray before = TestSupport::readFile(path);
    CBrivaneDoc doc;
    QVERIFY(!doc.openDocument(path));
    // Exactly one message is shown; %1 becomes the path.
    QCOMPARE(m_ui->texts(), QStringList { message.contains("%1") ? message.arg(path) : message });
    QCOMPARE(TestSupport::readFile(path), before);
    // A failed open leaves the document without any directory.
    QVERIFY(doc.directories().empty());
}

void TestDocument::revisions_data()
{
    // Revisions hold one byte per part, so 0x010400 is 1.4.0.
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("outcome"); // open, refused, migrated
    QTest::newRow("0.2.9 refused") << 0x000209 << "refused";
    QTest::newRow("0.3.7 opens") << 0x000307 << "open";
    QTest::newRow("1.4.0 opens") << 0x010400 << "open";
    QTest::newRow("1.5.0 opens") << 0x010500 << "open";
    QTest::newRow("0.4.0 migrates") << 0x000400 << "migrated";
    QTest::newRow("1.2.0 migrates") << 0x010200 << "migrated";
}

void TestDocument::revisions()
{
    QFETCH(int, revision);
    QFETCH(QString, outcome);
    const QString path = makeFile("rev.tk4");
    // A migrated copy is written next to the file as rev-1_4.TK4; removing an earlier one lets its
    // presence after the open tell whether this row migrated.
    QFile::remove(m_dir.filePath("rev-1_4.TK4"));
    QVERIFY(setRevision(path, revision));
    CBrivaneDoc doc;
    const bool opened = doc.openDocument(path);
    // A migration does not open the old document, so opened is false for refused and migrated rows
    // alike.
    QCOMPARE(opened, outcome == "open");
    QCOMPARE(QFile::exists(m_dir.filePath("rev-1_4.TK4")), outcome == "migrated");
    if (outcome == "refused")
        QCOMPARE(m_ui->texts(),
            QStringList {
                "This configuration was saved with a version of Brivane older than 0.3.0 and cannot be opened." });
}

void TestDocument::saveRefusals()
{
    CBrivaneDoc doc;
    QVERIFY(doc.newDocument());
    // No ".tk4" in the name: nothing is written.
    const QString txt = m_dir.filePath("notes.txt");
    QVERIFY(TestSupport::writeFile(txt, "keep me"));
    QVERIFY(!doc.saveDocument(txt));
    QCOMPARE(m_ui->texts(), QStringList { " File should be saved with .tk4 extension." });
    QCOMPARE(TestSupport::readFile(txt), QByteArray("keep me"));

    // A folder that does not exist.
    m_ui->clear();
    const QString gone = m_dir.filePath("vanished/site.tk4");
    QVERIFY(!doc.saveDocument(gone));
    QCOMPARE(m_ui->texts().size(), 1);
    QVERIFY(m_ui->texts().first().startsWith("Could not open " + gone));
    // A failed save leaves the document modified.
    QVERIFY(doc.isModified());
    // No temporary file may be left in the folder, hidden ones included.
    QVERIFY(QDir(m_dir.path()).entryList({ "*.tmp" }, QDir::Hidden | QDir::Files).isEmpty());
}

void TestDocument::failedSaveKeepsOldFile()
{
    const QString path = makeFile("keep.tk4");
    const QByteArray before = TestSupport::readFile(path);
    CBrivaneDoc doc;
    QVERIFY(doc.openDocument(path));
    setEverywhere(doc, "recipe_config", "recipe_name", 0, "changed");
    // The default file goes bad while the document is open: the save fails midway.
    QTemporaryDir badData;
    // A default file that is not a database at all.
    QVERIFY(TestSupport::writeFile(badData.filePath("DefaultTK4.dat"), "not a database at all"));
    const QString saved = CDataFolder::current();
    // The folder is given with a trailing slash.
    CDataFolder::setCurrent(badData.path() + "/");
    const bool ok = doc.saveDocument(path);
    // The folder is restored before any check, since a failing check returns from the test at once
    // and would leave it set for the tests that follow.
    CDataFolder::setCurrent(saved);
    QVERIFY(!ok);
    QVERIFY(!m_ui->texts().isEmpty());
    QCOMPARE(TestSupport::readFile(path), before);
    QVERIFY(QDir(m_dir.path()).entryList({ "*.tmp" }, QDir::Hidden | QDir::Files).isEmpty());
}

void TestDocument::hostileMetadataNamesAreNotRun()
{
    // A file whose metadata names a column with SQL in it, and a table name with quotes.
    const QString path = makeFile("hostile.tk4");
    // The update renames recipe_name in the metadata to text with a double quote and SQL after it;
    // the insert adds a table whose name holds both kinds of quote, '' in the literal standing for
    // one single quote.
    QVERIFY(MiniDb::exec(path,
        "UPDATE core_columns SET column_name = 'recipe_name\" FROM recipe_config; DROP TABLE recipe_config; --' "
        "WHERE column_name = 'recipe_name' AND table_id = (SELECT core_tables_id FROM core_tables WHERE table_name = "
        "'recipe_config');"
        "INSERT INTO core_tables (core_tables_id, table_name, table_type, max_rows, database_name) VALUES (900, "
        "'we''ird\"; DROP TABLE x', 'parameters', 1, 'pDB');"));
    CBrivaneDoc doc;
    QVERIFY(doc.openDocument(path));
    const QString out = m_dir.filePath("hostile-saved.tk4");
    QVERIFY(doc.saveDocument(out));
    // recipe_config still has its 50 rows in both the source and the saved file, so neither name
    // was run as SQL.
    QCOMPARE(fileValue(path, "SELECT COUNT(*) FROM recipe_config"), QStringLiteral("50"));
    QCOMPARE(fileValue(out, "SELECT COUNT(*) FROM recipe_config"), QStringLiteral("50"));
}

void TestDocument::migration()
{
    const QString path = makeFile("north.tk4");
    // '' in the SQL gives one single quote, so the stored name is O'Neil's "blend".
    QVERIFY(MiniDb::exec(path,
        "UPDATE recipe_config SET recipe_name = 'O''Neil''s \"blend\"' WHERE recipe_config_id = 3;"
        "UPDATE doc_config SET value = '5' WHERE key = 'ComAddress';"));
    QVERIFY(setRevision(path, 0x010200));
    const QByteArray before = TestSupport::readFile(path);
    QString opened;
    // The handler records the path it is called with, which must be the migrated file's.
    CBrivaneDoc::setOpenDocumentHandler([&](const QString& p) { opened = p; });
    CBrivaneDoc doc;
    QVERIFY(!doc.openDocument(path)); // the old document never opens
    // An empty handler is set back so later tests open documents as usual.
    CBrivaneDoc::setOpenDocumentHandler({});
    const QString migrated = m_dir.filePath("north-1_4.TK4");
    QCOMPARE(opened, migrated);
    // The old file is left byte for byte as it was.
    QCOMPARE(TestSupport::readFile(path), before);
    QCOMPARE(m_ui->texts().first(),
        QStringLiteral("This configuration was saved with an old version of Brivane and will be updated to the 1.4.0 "
                       "version now."));
    QCOMPARE(m_ui->texts().last(),
        QStringLiteral("The opened Brivane IV configuration was successfully updated.\n\nA new file named "
                       "'north-1_4.TK4' was created in the same directory as the original file."));
    QVERIFY(!m_ui->progressTexts().isEmpty());
    QVERIFY(m_ui->progressTexts().first().startsWith("Starting configuration migration."));

    CBrivaneDoc next;
    QVERIFY(next.openDocument(migrated));
    // Row 2 is recipe_config_id 3 in the file.
    QCOMPARE(next.findParam("recipe_config", "recipe_name")->value(2), QStringLiteral("O'Neil's \"blend\""));
    QCOMPARE(next.settings().comAddress, 5);
    // 66560 is 0x010400, the 1.4.0 revision.
    QCOMPARE(fileValue(migrated, "SELECT brivane_revision FROM core_revisions"), QStringLiteral("66560"));
}

void TestDocument::migrationCancelled()
{
    const QString path = makeFile("south.tk4");
    QVERIFY(setRevision(path, 0x000500));
    const QByteArray before = TestSupport::readFile(path);
    // The scripted interface cancels at its progress step 2; the migration must then stop and
    // write no new file.
    m_ui->cancelProgressAt(2);
    CBrivaneDoc doc;
    QVERIFY(!doc.openDocument(path));
    QVERIFY(!QFile::exists(m_dir.filePath("south-1_4.TK4")));
    QCOMPARE(m_ui->texts().last(), QStringLiteral("The configuration file update has been canceled."));
    QCOMPARE(TestSupport::readFile(path), before);

    // Metadata naming a column the old file does not have: the unexpected-error path.
    m_ui->clear();
    // The same document is used again; renaming recipe_name in core_columns points the metadata at
    // a column the file does not have.
    QVERIFY(
        MiniDb::exec(path, "UPDATE core_columns SET column_name = 'no_such_column' WHERE column_name = 'recipe_name'"));
    QVERIFY(!doc.openDocument(path));
    QVERIFY(!QFile::exists(m_dir.filePath("south-1_4.TK4")));
    QVERIFY(m_ui->texts().last().startsWith(
        "An unexpected error occured.  The Brivane IV configuration was not updated.\n\nMessage:\n"));
}

void TestDocument::busyRefusesEverything()
{
    // With the busy flag set, new, open and save each return false without a message, and the save
    // writes nothing.
    BusyFlag::set(true);
    CBrivaneDoc doc;
    QVERIFY(!doc.newDocument());
    QVERIFY(!doc.openDocument(m_saved));
    QVERIFY(!doc.saveDocument(m_dir.filePath("busy.tk4")));
    QVERIFY(!QFile::exists(m_dir.filePath("busy.tk4")));
    QVERIFY(m_ui->texts().isEmpty());
    // Cleared here as well as in init.
    BusyFlag::set(false);
}

void TestDocument::saveModifiedQuestion()
{
    const QString path = makeFile("ask.tk4");
    CBrivaneDoc doc;
    QVERIFY(doc.openDocument(path));
    QVERIFY(doc.saveModified()); // not modified: no question
    QVERIFY(m_ui->texts().isEmpty());

    doc.setModifiedFlag(true);
    // Cancel returns false to the caller and shows the question with three buttons.
    m_ui->queueAnswer(IDCANCEL);
    QVERIFY(!doc.saveModified());
    QCOMPARE(m_ui->texts(), QStringList { "Save changes to ask.tk4?" });
    QCOMPARE(m_ui->shown().first().buttons, MsgButtons::YesNoCancel);

    m_ui->clear();
    // No returns true and leaves the document no longer marked modified.
    m_ui->queueAnswer(IDNO);
    QVERIFY(doc.saveModified());
    QVERIFY(!doc.isModified());

    doc.setModifiedFlag(true);
    // Row 1 is recipe_config_id 2 in the file.
    setEverywhere(doc, "recipe_config", "recipe_name", 1, "saved by the question");
    m_ui->clear();
    // Yes saves to the document's own path.
    m_ui->queueAnswer(IDYES);
    QVERIFY(doc.saveModified());
    QVERIFY(!doc.isModified());
    QCOMPARE(fileValue(path, "SELECT recipe_name FROM recipe_config WHERE recipe_config_id = 2"),
        QStringLiteral("saved by the question"));
}

void TestDocument::clearedValuesAreSaved()
{
    // An emptied text and a missing value come back as they were left, not as the defaults.
    const QString path = makeFile("cleared.tk4");
    CBrivaneDoc doc;
    QVERIFY(doc.openDocument(path));
    QVERIFY(!doc.findParam("system_config", "terminal_name")->value(0).isEmpty());
    // terminal_name is emptied, recipe row 2 gets the text (null), and row 3 an empty text.
    setEverywhere(doc, "system_config", "terminal_name", 0, "");
    setEverywhere(doc, "recipe_config", "recipe_name", 2, "(null)");
    setEverywhere(doc, "recipe_config", "recipe_name", 3, "");
    QVERIFY(doc.saveDocument(path));
    // quote() shows the stored kind: '' for an empty text, NULL for a missing value; row 2 is id 3
    // and row 3 is id 4.
    QCOMPARE(fileValue(path, "SELECT quote(terminal_name) FROM system_config"), QStringLiteral("''"));
    QCOMPARE(fileValue(path, "SELECT quote(recipe_name) FROM recipe_config WHERE recipe_config_id = 3"),
        QStringLiteral("NULL"));
    QCOMPARE(fileValue(path, "SELECT quote(recipe_name) FROM recipe_config WHERE recipe_config_id = 4"),
        QStringLiteral("''"));
    CBrivaneDoc back;
    QVERIFY(back.openDocument(path));
    QCOMPARE(back.findParam("system_config", "terminal_name")->value(0), QString(""));
    // A NULL read back appears as the text (null) again.
    QCOMPARE(back.findParam("recipe_config", "recipe_name")->value(2), QStringLiteral("(null)"));
    QCOMPARE(back.findParam("recipe_config", "recipe_name")->value(3), QString(""));
}

void TestDocument::failedStatementFailsTheSave()
{
    // A default file whose recipe table refuses every change: the save must fail as a
    // whole and leave the old file exactly as it was.
    const QString path = makeFile("refused.tk4");
    const QByteArray before = TestSupport::readFile(path);
    CBrivaneDoc doc;
    QVERIFY(doc.openDocument(path));
    setEverywhere(doc, "recipe_config", "recipe_name", 0, "changed");
    doc.setModifiedFlag(true);
    QTemporaryDir data;
    // The default file is copied unchanged but for the trigger, so the save fails on its update of
    // recipe_config.
    QVERIFY(QFile::copy(TestSupport::defaultConfigPath(), data.filePath("DefaultTK4.dat")));
    QVERIFY(MiniDb::exec(data.filePath("DefaultTK4.dat"),
        "CREATE TRIGGER no_change BEFORE UPDATE ON recipe_config BEGIN SELECT RAISE(ABORT, 'recipes are locked'); "
        "END;"));
    const QString saved = CDataFolder::current();
    CDataFolder::setCurrent(data.path() + "/");
    const bool ok = doc.saveDocument(path);
    // Restored before the checks for the same reason as in failedSaveKeepsOldFile.
    CDataFolder::setCurrent(saved);
    QVERIFY(!ok);
    // The trigger's message reaches the user after the path.
    QCOMPARE(m_ui->texts(), QStringList { "Could not save " + path + ": recipes are locked" });
    QVERIFY(doc.isModified());
    QCOMPARE(TestSupport::readFile(path), before);
    // No hidden file named after the target may remain.
    QVERIFY(QDir(m_dir.path()).entryList({ ".refused*" }, QDir::Hidden | QDir::Files).isEmpty());
}

void TestDocument::craftedFilesAreRefused_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("damaged"); // a table whose page is overwritten
    QTest::addColumn<QString>("message"); // after "<path> "
    // The lowest 32-bit int, written as text into the SQL.
    const QString lowest = "-2147483648";
    QTest::newRow("security level")
        << "UPDATE var_columns SET var_security = " + lowest + " WHERE var_columns_id = 12"
        << ""
        << "cannot be opened: var_columns.var_security holds -2147483648 (where var_columns_id is 12); "
           "it must lie between 0 and 9.";
    QTest::newRow("radix") << "UPDATE var_columns SET radix_location = " + lowest + " WHERE var_columns_id = 12"
                           << ""
                           << "cannot be opened: var_columns.radix_location holds -2147483648";
    QTest::newRow("digits") << "UPDATE var_columns SET significant_digits = " + lowest + " WHERE var_columns_id = 12"
                            << ""
                            << "cannot be opened: var_columns.significant_digits holds -2147483648";
    // 1e300 is shown as 1.0e+300 and lies far outside the int range.
    QTest::newRow("limit") << "UPDATE var_columns SET max_value = 1e300 WHERE var_columns_id = 12"
                           << ""
                           << "cannot be opened: var_columns.max_value holds 1.0e+300 (where var_columns_id is 12); "
                              "it must lie between -2147483647 and 2147483647.";
    QTest::newRow("row count") << "UPDATE core_tables SET max_rows = 2000000000 WHERE table_name = 'recipe_config'"
                               << ""
                               << "cannot be opened: core_tables.max_rows holds 2000000000";
    // A view crossing core_tables with an endless recursive counter would give rows without end;
    // it must be refused as a view.
    QTest::newRow("recursive view")
        << "ALTER TABLE core_tables RENAME TO old_tables;"
           "CREATE VIEW core_tables AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
           "SELECT core_tables_id, table_name, table_type, max_rows, database_name FROM old_tables, n"
        << ""
        << "cannot be opened: core_tables is a view, not a table.";
    QTest::newRow("revision view")
        << "ALTER TABLE core_revisions RENAME TO old_revisions;"
           "CREATE VIEW core_revisions AS SELECT max(brivane_revision) AS brivane_revision FROM old_revisions"
        << ""
        << "cannot be opened: core_revisions is a view, not a table.";
    QTest::newRow("missing table") << "DROP TABLE var_screens"
                                   << ""
                                   << "cannot be opened: The table var_screens is missing.";
    QTest::newRow("damaged metadata") << ""
                                      << "var_enumerations"
                                      << "could not be read: database disk image is malformed";
    QTest::newRow("damaged values") << ""
                                    << "meter_config"
                                    << "could not be read: database disk image is malformed";
    QTest::newRow("two rows, one key")
        << "CREATE TABLE r2 AS SELECT * FROM recipe_config; INSERT INTO r2 SELECT * FROM recipe_config "
           "WHERE recipe_config_id = 3; DROP TABLE recipe_config; ALTER TABLE r2 RENAME TO recipe_config;"
        << ""
        << "could not be read: The table recipe_config has two rows with recipe_config_id 3.";
    // Key 0 lies below the first row number, 1.
    QTest::newRow("key out of range") << "UPDATE recipe_config SET recipe_config_id = 0 WHERE recipe_config_id = 50"
                                      << ""
                                      << "could not be read: The table recipe_config has a row with recipe_config_id 0";
}

void TestDocument::craftedFilesAreRefused()
{
    QFETCH(QString, sql);
    QFETCH(QString, damaged);
    QFETCH(QString, message);
    const QString path = makeFile("crafted.tk4");
    if (!sql.isEmpty())
        QVERIFY(MiniDb::exec(path, sql));
    if (!damaged.isEmpty())
        QVERIFY(damageTable(path, damaged));
    const QByteArray before = TestSupport::readFile(path);
    CBrivaneDoc doc;
    QVERIFY(!doc.openDocument(path));
    QCOMPARE(m_ui->texts().size(), 1);
    // Each message starts with the path and a space, then the row's text.
    QVERIFY2(m_ui->texts().first().startsWith(path + " " + message), qPrintable(m_ui->texts().first()));
    QVERIFY(doc.directories().empty());
    QCOMPARE(TestSupport::readFile(path), before);
}

void TestDocument::rowsAreReadByKey()
{
    // Recipe 2 deleted, the others stored in reverse order: each name stays with its number.
    const QString path = makeFile("bykey.tk4");
    // Names each recipe after its key, deletes key 2, and rebuilds the table with rows stored from
    // 50 down.
    QVERIFY(MiniDb::exec(path,
        "UPDATE recipe_config SET recipe_name = 'recipe ' || recipe_config_id;"
        "DELETE FROM recipe_config WHERE recipe_config_id = 2;"
        "CREATE TABLE r2 AS SELECT * FROM recipe_config ORDER BY recipe_config_id DESC;"
        "DROP TABLE recipe_config; ALTER TABLE r2 RENAME TO recipe_config;"));
    // A plain SELECT returns the first stored row, here key 50, which shows the order is reversed.
    QCOMPARE(fileValue(path, "SELECT recipe_config_id FROM recipe_config"), QStringLiteral("50"));
    CBrivaneDoc doc;
    QVERIFY(doc.openDocument(path));
    const CParam* name = doc.findParam("recipe_config", "recipe_name");
    // Rows are placed by key: 49 rows in the file still give 50 rows, with index 1 (key 2) empty
    // and marked as not in the file.
    QCOMPARE(name->rowCount(), 50);
    QCOMPARE(name->value(0), QStringLiteral("recipe 1"));
    QCOMPARE(name->value(1), QString());
    QVERIFY(!name->rowInFile(1));
    QCOMPARE(name->value(2), QStringLiteral("recipe 3"));
    QCOMPARE(name->value(49), QStringLiteral("recipe 50"));

    // The row the file never had keeps the default's value when saved.
    const QString out = m_dir.filePath("bykey-saved.tk4");
    QVERIFY(doc.saveDocument(out));
    const QString fallback = fileValue(
        TestSupport::defaultConfigPath(), "SELECT recipe_name FROM recipe_config WHERE recipe_config_id = 2");
    // The missing row is saved with the default file's value for key 2.
    QCOMPARE(fileValue(out, "SELECT recipe_name FROM recipe_config WHERE recipe_config_id = 2"), fallback);
    QCOMPARE(
        fileValue(out, "SELECT recipe_name FROM recipe_config WHERE recipe_config_id = 3"), QStringLiteral("recipe 3"));
}

void TestDocument::changedFileIsNotOverwritten()
{
    const QString path = makeFile("shared.tk4");
    CBrivaneDoc doc;
    QVERIFY(doc.openDocument(path));
    QVERIFY(!doc.fileChangedOnDisk());
    setEverywhere(doc, "recipe_config", "recipe_name", 0, "mine");
    doc.setModifiedFlag(true);
    // Another program saves its own change meanwhile.
    QVERIFY(MiniDb::exec(path, "UPDATE recipe_config SET recipe_name = 'theirs' WHERE recipe_config_id = 5"));
    QVERIFY(doc.fileChangedOnDisk());
    const QByteArray theirs = TestSupport::readFile(path);
    // No refuses the overwrite: the save returns false with SaveFileChanged after one Yes/No
    // question, and the other program's bytes stay.
    m_ui->queueAnswer(IDNO);
    QVERIFY(!doc.saveDocument(path));
    QCOMPARE(doc.lastSaveOutcome(), CBrivaneDoc::SaveFileChanged);
    QCOMPARE(m_ui->shown().size(), 1);
    QCOMPARE(m_ui->shown().first().buttons, MsgButtons::YesNo);
    QVERIFY(m_ui->texts().first().startsWith(path + " has been changed by another program since it was opened."));
    QCOMPARE(TestSupport::readFile(path), theirs);
    QVERIFY(doc.isModified());

    // Yes overwrites; from then on the document knows the file it wrote.
    m_ui->queueAnswer(IDYES);
    QVERIFY(doc.saveDocument(path));
    QCOMPARE(doc.lastSaveOutcome(), CBrivaneDoc::SaveDone);
    QCOMPARE(
        fileValue(path, "SELECT recipe_name FROM recipe_config WHERE recipe_config_id = 1"), QStringLiteral("mine"));
    m_ui->clear();
    // Right after its own write the document does not ask again.
    QVERIFY(doc.saveDocument(path));
    QVERIFY(m_ui->texts().isEmpty());
    // A new name does not ask; a copy written once is watched like the file itself.
    const QString copy = m_dir.filePath("shared-copy.tk4");
    QFile::remove(copy);
    // The copy's name is new, so no question is asked.
    QVERIFY(doc.saveDocument(copy));
    QVERIFY(doc.saveDocument(path));
    QVERIFY(m_ui->texts().isEmpty());
    QVERIFY(MiniDb::exec(copy, "UPDATE recipe_config SET recipe_name = 'theirs too' WHERE recipe_config_id = 6"));
    // The last save went to path, and the change to the copy does not count for fileChangedOnDisk;
    // saving to the copy still finds it and refuses.
    QVERIFY(!doc.fileChangedOnDisk());
    QVERIFY(!doc.saveDocument(copy));
    QCOMPARE(doc.lastSaveOutcome(), CBrivaneDoc::SaveFileChanged);
}

void TestDocument::unreadableFileSaysSo()
{
    if (::geteuid() == 0)
        QSKIP("the superuser reads every file");
    const QString path = makeFile("locked.tk4");
    // All rights are taken from the file; they are given back before the check so a failing
    // compare does not leave it unreadable.
    QFile::setPermissions(path, QFileDevice::Permissions());
    CBrivaneDoc doc;
    QVERIFY(!doc.openDocument(path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(m_ui->texts(), QStringList { "Cannot open " + path + ": permission denied." });
}

void TestDocument::saveThroughLinkKeepsModeAndOwner()
{
    const QString target = makeFile("real.tk4");
    const QString link = m_dir.filePath("link.tk4");
    QFile::remove(link);
    // The document is opened and saved through a symbolic link to target.
    QVERIFY(QFile::link(target, link));
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0640) == 0);
    const bool root = ::geteuid() == 0;
    // Changing the owner needs the superuser; other users check only the mode.
    if (root)
        QVERIFY(::chown(QFile::encodeName(target).constData(), 4321, 4321) == 0);
    CBrivaneDoc doc;
    QVERIFY(doc.openDocument(link));
    setEverywhere(doc, "recipe_config", "recipe_name", 0, "through the link");
    QVERIFY(doc.saveDocument(link));
    // The save writes the target and keeps the link a link rather than replacing it with a plain
    // file.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(fileValue(target, "SELECT recipe_name FROM recipe_config WHERE recipe_config_id = 1"),
        QStringLiteral("through the link"));
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(target).constData(), &st) == 0);
    // Only the permission bits, masked with 07777, are compared.
    QCOMPARE(int(st.st_mode & 07777), 0640);
    if (root) {
        QCOMPARE(int(st.st_uid), 4321);
        QCOMPARE(int(st.st_gid), 4321);
    }
}

void TestDocument::fullDiskSaysSo_data()
{
    // A file-size limit stands in for a full disk: writes beyond it fail as on a full one.
    QTest::addColumn<qint64>("room"); // bytes a file may have beyond the default file's size
    // -100000 puts the limit below the default file's size, so copying the default already fails;
    // 10000 lets the copy through but not the 300000-character recipe name.
    QTest::newRow("while copying the default") << qint64(-100000);
    QTest::newRow("while writing values") << qint64(10000);
}

void TestDocument::fullDiskSaysSo()
{
    QFETCH(qint64, room);
    const QString path = makeFile("full.tk4");
    const QByteArray before = TestSupport::readFile(path);
    CBrivaneDoc doc;
    QVERIFY(doc.openDocument(path));
    setEverywhere(doc, "recipe_config", "recipe_name", 0, QString(300000, QLatin1Char('x')));
    doc.setModifiedFlag(true);
    struct Limit {
        // Lowers the process's file-size limit while alive and puts the old limit back when it
        // goes out of scope.
        rlimit old {};
        // SIGXFSZ is ignored so a write beyond the limit fails with an error instead of ending the
        // process.
        explicit Limit(rlim_t bytes)
        {
            ::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &old);
            rlimit lower = old;
            lower.rlim_cur = bytes;
            ::setrlimit(RLIMIT_FSIZE, &lower);
        }
        ~Limit() { ::setrlimit(RLIMIT_FSIZE, &old); }
    };
    bool ok;
    {
        // The limit is the default file's size plus room, and it is lifted again at the end of
        // this block, before any check.
        Limit limit(rlim_t(QFileInfo(TestSupport::defaultConfigPath()).size() + room));
        ok = doc.saveDocument(path);
    }
    QVERIFY(!ok);
    QCOMPARE(m_ui->texts(), QStringList { "Not enough disk space to save " + path + "." });
    QCOMPARE(TestSupport::readFile(path), before);
    // No hidden file named after the target may be left behind.
    QVERIFY(QDir(m_dir.path()).entryList({ ".full*" }, QDir::Hidden | QDir::Files).isEmpty());
}

void TestDocument::migrationCarriesEveryColumnAndLogsTheRest()
{
    // An old file with a product column ending in "no" and a recipe column that the
    // current default no longer has.
    const QString path = makeFile("east.tk4");
    // Sets a product's hazard_id_no, and adds recipe_gone filled with lost and the key, described
    // in the metadata under id 99002 like recipe_name.
    QVERIFY(MiniDb::exec(path,
        "UPDATE product_config SET hazard_id_no = 'UN1203' WHERE product_config_id = 4;"
        "ALTER TABLE recipe_config ADD COLUMN recipe_gone TEXT;"
        "UPDATE recipe_config SET recipe_gone = 'lost ' || recipe_config_id;"
        "INSERT INTO core_columns (core_columns_id, table_id, column_name, data_type) SELECT 99002, table_id, "
        "'recipe_gone', data_type "
        "  FROM core_columns WHERE column_name = 'recipe_name';"
        "INSERT INTO var_columns (var_columns_id, column_id, table_id, description_literal_id, var_security, "
        "screen_id, screen_index, editor_mask) "
        "  SELECT 99002, 99002, table_id, description_literal_id, 2, screen_id, 0, 1 FROM var_columns "
        "  WHERE column_id = (SELECT core_columns_id FROM core_columns WHERE column_name = 'recipe_name');"));
    QVERIFY(setRevision(path, 0x010200));
    // The log is cleared so only this migration's lines are counted.
    CDownloadLog::instance().clear();
    CBrivaneDoc doc;
    QVERIFY(!doc.openDocument(path));
    const QString migrated = m_dir.filePath("east-1_4.TK4");
    // migratedPath gives where the migrated file was written, though the open returned false.
    QCOMPARE(doc.migratedPath(), migrated);
    QCOMPARE(fileValue(migrated, "SELECT hazard_id_no FROM product_config WHERE product_config_id = 4"),
        QStringLiteral("UN1203"));
    const QStringList log = CDownloadLog::instance().lines();
    QCOMPARE(log.size(), 50);
    QCOMPARE(log.at(6),
        QStringLiteral(
            "Table recipe_config - Row 7 - Parameter recipe_gone - Value (lost 7) option no longer available"));
}

QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
