/*
 * Exercises the translation document end to end: creating, saving and reopening SQLite translation
 * files, refusing or migrating files by their stored revision, and importing old fixed-layout .lgx
 * files through CLgxFile and the built-in literal list. The anonymous-namespace helpers build .lgx
 * bytes in memory, and the test class points CDataFolder at the shared data folder so the default
 * database can be found. A CScriptedUserInterface captures every message, progress text and status
 * line for comparison. The reopen handler is replaced so that a migrated file's path is recorded
 * instead of being opened. init clears both recorders before each test.
 */
#include "core/app/CDataFolder.h"
#include "core/db/CDbSQLite.h"
#include "core/translation/CLgxFile.h"
#include "core/translation/CTranslation.h"
#include "core/translation/CTranslationMigration.h"
#include "core/translation/LgxLiterals.h"

#include "CScriptedUserInterface.h"
#include "MiniDb.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

using MiniDb::fileValue;

namespace {

// An old-format header: version at byte 4, character set at byte 74, 113 bytes in all.
QByteArray lgxHeader(float version, quint16 characterSet)
{
    // The buffer starts all zero, so every header byte other than the version and character set
    // fields is zero.
    QByteArray header(CLgxFile::kHeaderSize, '\0');
    quint32 bits;
    // Copies the float's bit pattern into an integer so it can be written little-endian; a NaN or
    // infinity passes through unchanged, which the bad-version rows rely on.
    std::memcpy(&bits, &version, sizeof bits);
    qToLittleEndian(bits, header.data() + 4);
    qToLittleEndian(characterSet, header.data() + 74);
    return header;
}

// A whole file: entries are given by number (1-based); all others are empty.
QByteArray lgxFile(int characterSet, const QMap<int, QByteArray>& entries, float version = 11.25f)
{
    // Version 11.25 is the default because 11.24 is rejected as OldVersion in lgxBadInput.
    QByteArray bytes = lgxHeader(version, quint16(characterSet));
    for (int i = 1; i <= CLgxFile::kEntries; ++i) {
        const QByteArray text = entries.value(i);
        // Each entry is one length byte followed by its bytes. The quint8 cast keeps only the low
        // eight bits, so a text longer than 255 bytes would get a wrong length; the tests stay at
        // 251 bytes or fewer.
        bytes += char(quint8(text.size()));
        bytes += text;
    }
    return bytes;
}

// Builds a full-length old literal list: entries not given get "Old text N", which is expected to
// match no English text in the database.
QStringList placeholderList(const QMap<int, QString>& texts)
{
    QStringList list;
    for (int i = 1; i <= CLgxFile::kEntries; ++i)
        list << texts.value(i, QStringLiteral("Old text %1").arg(i));
    return list;
}

QString translationOf(const CTranslation& doc, int id)
{
    const int index = doc.indexOfId(id);
    return index < 0 ? QStringLiteral("<none>") : doc.literals()[size_t(index)].translation;
}

} // namespace

class TestTranslation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void newDocumentSkipsFirstRow();
    void saveRoundTripKeepsHostileTexts();
    void failedSaveKeepsTheFile();
    void openFailures_data();
    void openFailures();
    void revisionGates_data();
    void revisionGates();
    void migrationRefusals_data();
    void migrationRefusals();
    void literalList();
    void lgxImport();
    void lgxImportOfWholeList();
    void lgxBadInput_data();
    void lgxBadInput();
    void lgxInvalidBytes_data();
    void lgxInvalidBytes();

private:
    QString writableDefault(const QString& name);

    // Holds every file the tests write; each is removed with the directory when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    CScriptedUserInterface m_ui;
    // Paths handed to the open-document handler, which a successful migration calls instead of the
    // document opening itself.
    QStringList m_reopened;
};

void TestTranslation::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The default database is looked up through this folder; failedSaveKeepsTheFile points it
    // elsewhere for a moment to force a failure.
    CDataFolder::setCurrent(QStringLiteral(BRIVANE_SHARE_DIR "/"));
    CTranslation::setOpenDocumentHandler([this](const QString& path) { m_reopened << path; });
}

void TestTranslation::init()
{
    m_ui.clear();
    m_reopened.clear();
}

QString TestTranslation::writableDefault(const QString& name)
{
    // Yields a writable copy of the default database under the temporary directory, or an empty
    // string when the copy fails.
    return TestSupport::writableCopy(TestSupport::defaultConfigPath(), m_dir.filePath(name));
}

void TestTranslation::newDocumentSkipsFirstRow()
{
    CTranslation doc;
    QVERIFY(doc.newDocument());
    QVERIFY(doc.isModified());
    QCOMPARE(doc.name(), QStringLiteral("New Translation"));
    const int rows = fileValue(TestSupport::defaultConfigPath(), "SELECT COUNT(*) FROM core_literals").toInt();
    // The row with id 0 is in the database but never loaded, so the document holds one literal
    // fewer than the table, and its first literal has id 1.
    QCOMPARE(doc.count(), rows - 1);
    QCOMPARE(doc.indexOfId(0), -1);
    QCOMPARE(doc.literals().front().id, 1);
    QCOMPARE(doc.literals().front().original, QStringLiteral("Load Arm Layout"));
}

void TestTranslation::saveRoundTripKeepsHostileTexts()
{
    const QStringList hostile = {
        QStringLiteral("it's"),
        QStringLiteral("''"),
        QStringLiteral("\"quoted\" \\back\\slash"),
        QStringLiteral("line one\nline two\r\nline three"),
        QStringLiteral("'); DROP TABLE core_literals; --"),
        QStringLiteral("%1 %s %d %%"),
        QStringLiteral("Схема наливных стояков"),
        QStringLiteral("装车臂布局 \U00020000"),
        QStringLiteral("Ελληνικά"),
        QString(QChar(0)) + QStringLiteral("after a nul"),
        QStringLiteral("   padded   "),
    };
    CTranslation doc;
    QVERIFY(doc.newDocument());
    for (int i = 0; i < hostile.size(); ++i)
        doc.setTranslation(i * 7, hostile.at(i));
    const QString first = m_dir.filePath("hostile.tk4lang");
    const QString second = m_dir.filePath("again.tk4lang");
    QVERIFY(doc.saveDocument(first));
    QVERIFY(!doc.isModified());
    QVERIFY(doc.saveDocument(second));
    QVERIFY(m_ui.texts().isEmpty());
    // Saving the same document twice must give byte-identical files, so the output does not depend
    // on when or where it was written.
    QCOMPARE(TestSupport::readFile(first), TestSupport::readFile(second));

    CTranslation back;
    QVERIFY(back.openDocument(first));
    QVERIFY(!back.isModified());
    QCOMPARE(back.count(), doc.count());
    for (int i = 0; i < doc.count(); ++i) {
        QCOMPARE(back.literals()[size_t(i)].id, doc.literals()[size_t(i)].id);
        QCOMPARE(back.literals()[size_t(i)].translation, doc.literals()[size_t(i)].translation);
    }
    // The table itself survived, and the row never shown kept the default text.
    QCOMPARE(fileValue(first, "SELECT user FROM core_literals WHERE core_literals_id = 0"),
        fileValue(TestSupport::defaultConfigPath(), "SELECT user FROM core_literals WHERE core_literals_id = 0"));

    // A previous-generation name is never written.
    const QString lgx = m_dir.filePath("keep.LGX");
    QVERIFY(TestSupport::writeFile(lgx, "old bytes"));
    // A name with the old .LGX extension is refused even though it is writable, and the existing
    // file keeps its bytes.
    QVERIFY(!doc.saveDocument(lgx));
    QCOMPARE(TestSupport::readFile(lgx), QByteArray("old bytes"));
}

void TestTranslation::failedSaveKeepsTheFile()
{
    CTranslation doc;
    QVERIFY(doc.newDocument());
    // A private subdirectory so that the listing at the end can show that no temporary or partial
    // file was left behind.
    QTemporaryDir dir(m_dir.filePath("keepXXXXXX"));
    const QString path = dir.filePath("kept.tk4lang");
    QVERIFY(TestSupport::writeFile(path, "the translation on disk"));
    // Without the default database there is nothing to build the new file from.
    CDataFolder::setCurrent(m_dir.filePath("nowhere/"));
    const bool saved = doc.saveDocument(path);
    // The data folder is restored before any check, because a failing QVERIFY returns at once and
    // would leave every later test without the default database.
    CDataFolder::setCurrent(QStringLiteral(BRIVANE_SHARE_DIR "/"));
    QVERIFY(!saved);
    QVERIFY(doc.isModified());
    QCOMPARE(m_ui.texts().size(), 1);
    QVERIFY(m_ui.texts().first().startsWith("Could not open " + path));
    QCOMPARE(TestSupport::readFile(path), QByteArray("the translation on disk"));
    // QDir::Hidden is included so that a leftover hidden temporary file would also make this
    // comparison fail.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "kept.tk4lang" });
}

void TestTranslation::openFailures_data()
{
    // Rows with SQL start from a copy of the default database. Rows without it write the bytes as
    // given, except "missing", which writes nothing.
    QTest::addColumn<QString>("sql"); // run on a copy of the default database; empty: see bytes
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing") << QString() << QByteArray() << "not found.";
    QTest::newRow("not sqlite") << QString() << QByteArray("id,english,user\n1,Ready,Bereit\n")
                                << "does not appear to be a valid Tarnvik data file";
    QTest::newRow("empty file") << QString() << QByteArray("") << "does not appear to be a valid Tarnvik data file";
    QTest::newRow("no core_revisions") << "DROP TABLE core_revisions" << QByteArray() << "no core_revisions table";
    QTest::newRow("core_revisions a view")
        << "DROP TABLE core_revisions; CREATE VIEW core_revisions AS SELECT 66560 AS brivane_revision" << QByteArray()
        << "no core_revisions table";
    QTest::newRow("no core_literals") << "DROP TABLE core_literals" << QByteArray() << "no core_literals table";
    QTest::newRow("no user column") << "ALTER TABLE core_literals DROP COLUMN user" << QByteArray()
                                    << "has no user column";
    // With no revision row the file is treated as older than the oldest revision that can be read.
    QTest::newRow("no revision row") << "DELETE FROM core_revisions" << QByteArray() << "older than 0.3.0";
}

void TestTranslation::openFailures()
{
    QFETCH(QString, sql);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path
        = m_dir.filePath(QStringLiteral("bad-%1.tk4lang").arg(QTest::currentDataTag()).replace(' ', '_'));
    if (!sql.isEmpty()) {
        QVERIFY(!writableDefault(QFileInfo(path).fileName()).isEmpty());
        QVERIFY(MiniDb::exec(path, sql));
    } else if (QByteArray(QTest::currentDataTag()) != "missing") {
        QVERIFY(TestSupport::writeFile(path, bytes));
    }
    const QByteArray before = TestSupport::readFile(path);

    CTranslation doc;
    QVERIFY(!doc.openDocument(path));
    QCOMPARE(m_ui.texts().size(), 1);
    QVERIFY2(m_ui.texts().first().contains(message), qPrintable(m_ui.texts().first()));
    // A failed open must not change the file, not even to upgrade or repair it.
    QCOMPARE(TestSupport::readFile(path), before);
    QVERIFY(m_reopened.isEmpty());
}

void TestTranslation::revisionGates_data()
{
    QTest::addColumn<int>("revision");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("backup"); // empty: not migrated

    // Revisions are packed as 0xMMmmpp. Below 0x000300 the file is refused; from 0x000300 up to
    // just under 0x010400 it is migrated and a backup named after major_minor is kept; from
    // 0x010400 on it opens directly.
    QTest::newRow("0.2.9 refused") << 0x000209 << false << QString();
    QTest::newRow("0.3.0 migrated") << 0x000300 << false << "site-0_3.tk4lang";
    QTest::newRow("1.3.7 migrated") << 0x010307 << false << "site-1_3.tk4lang";
    QTest::newRow("1.4.0 opens") << 0x010400 << true << QString();
    QTest::newRow("1.4.9 opens") << 0x010409 << true << QString();
    QTest::newRow("2.0.0 opens") << 0x020000 << true << QString();
}

void TestTranslation::revisionGates()
{
    QFETCH(int, revision);
    QFETCH(bool, opens);
    QFETCH(QString, backup);
    QTemporaryDir dir(m_dir.filePath("gateXXXXXX"));
    // An old file: an earlier literal set (the last literals not there yet, one
    // gone since) with translations of its own.
    const QString path = dir.filePath("site.tk4lang");
    QVERIFY(!TestSupport::writableCopy(TestSupport::defaultConfigPath(), path).isEmpty());
    // With last = the highest id, the setup removes the last three literals and adds id last + 50,
    // which the current defaults do not have, so the migration has both kinds of difference to
    // handle.
    const int last = fileValue(path, "SELECT MAX(core_literals_id) FROM core_literals").toInt();
    QVERIFY(MiniDb::exec(path,
        QStringLiteral("UPDATE core_revisions SET brivane_revision = %1;"
                       "DELETE FROM core_literals WHERE core_literals_id > %2;"
                       "INSERT INTO core_literals (core_literals_id, english, user) VALUES (%3, 'Retired', 'Alt');"
                       "UPDATE core_literals SET user = 'Bereit''s' WHERE core_literals_id = 1;"
                       "UPDATE core_literals SET user = 'Ende' WHERE core_literals_id = 5;")
            .arg(revision)
            .arg(last - 3)
            .arg(last + 50)));
    const QByteArray original = TestSupport::readFile(path);

    CTranslation doc;
    // A migration still makes openDocument return false: the migrated file is handed to the reopen
    // handler instead of being loaded by this document.
    QCOMPARE(doc.openDocument(path), opens);
    if (opens) {
        QVERIFY(m_ui.texts().isEmpty());
        // A current-revision file is read as stored, so even the literal that is not in the
        // defaults keeps its translation.
        QCOMPARE(translationOf(doc, 1), QStringLiteral("Bereit's"));
        QCOMPARE(translationOf(doc, last + 50), QStringLiteral("Alt"));
        return;
    }
    if (backup.isEmpty()) {
        QCOMPARE(m_ui.texts(),
            QStringList { "This translation file was saved with a version of Brivane older than 0.3.0 and cannot be "
                          "opened." });
        QCOMPARE(TestSupport::readFile(path), original);
        // A refused file is left alone and no backup is written beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
        return;
    }
    QCOMPARE(m_ui.texts(),
        (QStringList { "This translation file was saved with an old version of Brivane and will be updated to the "
                       "1.4.0 version now.",
            "The Brivane IV translation file was successfully updated.\n\nThe original translation file has been "
            "backed up and renamed to '"
                + backup + "'." }));
    QCOMPARE(m_ui.progressTexts(), QStringList { "Starting translation migration." });
    QCOMPARE(m_reopened, QStringList { path });
    // The backup holds the original bytes under the versioned name, and the migrated file takes
    // the original name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList { backup, "site.tk4lang" }));
    QCOMPARE(TestSupport::readFile(dir.filePath(backup)), original);

    // The migrated file: current schema and literals, the old translations by id.
    m_ui.clear();
    CTranslation migrated;
    QVERIFY(migrated.openDocument(path));
    QVERIFY(m_ui.texts().isEmpty());
    CTranslation fresh;
    QVERIFY(fresh.newDocument());
    QCOMPARE(migrated.count(), fresh.count());
    // The migrated file is rebuilt from the current defaults: its literal table has the default
    // row count, including row 0.
    QCOMPARE(fileValue(path, "SELECT COUNT(*) FROM core_literals"),
        fileValue(TestSupport::defaultConfigPath(), "SELECT COUNT(*) FROM core_literals"));
    QCOMPARE(translationOf(migrated, 1), QStringLiteral("Bereit's"));
    QCOMPARE(translationOf(migrated, 5), QStringLiteral("Ende"));
    // Id last was missing from the old file, so it takes the default database's text; id last + 50
    // is gone entirely.
    QCOMPARE(translationOf(migrated, last),
        fileValue(TestSupport::defaultConfigPath(),
            QStringLiteral("SELECT user FROM core_literals WHERE core_literals_id = %1").arg(last)));
    QCOMPARE(translationOf(migrated, last + 50), QStringLiteral("<none>"));
}

void TestTranslation::migrationRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("backupTaken");
    // The progress step at which the scripted interface cancels; every row that sets -1 runs
    // without a cancel.
    QTest::addColumn<int>("cancelAt");
    QTest::addColumn<QString>("message");

    QTest::newRow("no .tk4 in the name") << "old.lang" << false << -1 << "only a file whose name holds \".tk4\"";
    QTest::newRow("backup name taken") << "site.tk4lang" << true << -1 << "its backup name site-1_2.tk4lang is taken";
    QTest::newRow("cancelled") << "site.tk4lang" << false << 1 << "The translation file update has been canceled.";
    // An empty message marks the one row expected to migrate; a quote in the file name must not
    // break the copy.
    QTest::newRow("quote in the name works") << "o'brien's.tk4lang" << false << -1 << QString();
}

void TestTranslation::migrationRefusals()
{
    QFETCH(QString, name);
    QFETCH(bool, backupTaken);
    QFETCH(int, cancelAt);
    QFETCH(QString, message);
    QTemporaryDir dir(m_dir.filePath("refuseXXXXXX"));
    const QString path = dir.filePath(name);
    QVERIFY(!TestSupport::writableCopy(TestSupport::defaultConfigPath(), path).isEmpty());
    QVERIFY(MiniDb::exec(path,
        "UPDATE core_revisions SET brivane_revision = 66048; UPDATE core_literals SET user = 'x' WHERE "
        "core_literals_id = 2"));
    if (backupTaken)
        QVERIFY(TestSupport::writeFile(dir.filePath("site-1_2.tk4lang"), "earlier backup"));
    const QByteArray original = TestSupport::readFile(path);
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    m_ui.cancelProgressAt(cancelAt);

    CTranslation doc;
    // Both refusal and success return false; success is told apart by the reopen handler being
    // called.
    QVERIFY(!doc.openDocument(path));
    if (message.isEmpty()) {
        QCOMPARE(m_reopened, QStringList { path });
        QCOMPARE(fileValue(path, "SELECT user FROM core_literals WHERE core_literals_id = 2"), QStringLiteral("x"));
        // The migration carried the old translation of id 2 and wrote the backup next to the file,
        // quote included.
        QCOMPARE(TestSupport::readFile(dir.filePath("o'brien's-1_2.tk4lang")), original);
        return;
    }
    // The refusal reason is checked in the last message, since earlier ones may be the migration
    // notice.
    QVERIFY2(m_ui.texts().last().contains(message), qPrintable(m_ui.texts().last()));
    QVERIFY(m_reopened.isEmpty());
    QCOMPARE(TestSupport::readFile(path), original);
    // No refusal or cancel may leave a backup or partial file; the directory listing must match
    // the one taken before opening.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
    if (backupTaken)
        QCOMPARE(TestSupport::readFile(dir.filePath("site-1_2.tk4lang")), QByteArray("earlier backup"));
}

void TestTranslation::literalList()
{
    QString error;
    const QStringList& list = LgxLiterals::builtIn(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The built-in list has 4575 texts, from "Ready" to the closing "LAST LITERAL".
    QCOMPARE(list.size(), 4575);
    QCOMPARE(list.first(), QStringLiteral("Ready"));
    QCOMPARE(list.last(), QStringLiteral("LAST LITERAL"));

    // A list file cut short or not closed by its last text is refused.
    QStringList texts;
    const QString cut = m_dir.filePath("cut.txt");
    // 4573 texts plus the closing text is one line short, so the file must be refused even though
    // it ends correctly.
    QVERIFY(TestSupport::writeFile(cut, list.mid(0, 4573).join('\n').toUtf8() + "\nLAST LITERAL\n"));
    QVERIFY(!LgxLiterals::load(cut, texts, error));
    QVERIFY(texts.isEmpty());
    const QString unclosed = m_dir.filePath("unclosed.txt");
    // The full count is there but the last line differs from "LAST LITERAL" only in case, and the
    // file is still refused: the closing text must match exactly.
    QVERIFY(TestSupport::writeFile(unclosed, list.mid(0, 4574).join('\n').toUtf8() + "\nLast literal\n"));
    QVERIFY(!LgxLiterals::load(unclosed, texts, error));
    const QString crlf = m_dir.filePath("crlf.txt");
    // CRLF line ends must load to the same list as the built-in one, so the carriage returns are
    // stripped.
    QVERIFY(TestSupport::writeFile(crlf, list.join("\r\n").toUtf8() + "\r\n"));
    QVERIFY(LgxLiterals::load(crlf, texts, error));
    QCOMPARE(texts, list);
}

void TestTranslation::lgxImport()
{
    // The lookup database differs from the document's in one English text, which
    // the old list names: that literal is a mismatch.
    const QString lookupPath = writableDefault("lookup.dat");
    // Only the lookup database is changed; the document keeps the default English for id 3, and
    // that difference is what produces the mismatch message below.
    QVERIFY(
        MiniDb::exec(lookupPath, "UPDATE core_literals SET english = 'Renamed Outputs' WHERE core_literals_id = 3"));
    const QStringList list = placeholderList({
        { 1, "load ARM layout" }, // matched without regard to case
        { 2, "Pulse Inputs" }, // its entry is empty
        { 3, "No Such Text" }, // missing
        { 4, "renamed outputs" }, // mismatch
        { 5, "Digital Inputs" }, // 250 bytes
        { 6, "Digital Outputs" },
    });
    const QByteArray cyrillic = QByteArray::fromHex("d1f5e5ece020ede0ebe8e2edfbf520f1f2eeffeaeee2");
    const QByteArray longest(250, char(0xe6));
    const QString path = m_dir.filePath("old.LGX");
    QVERIFY(TestSupport::writeFile(
        path, lgxFile(2, { { 1, cyrillic }, { 3, "Nichts" }, { 4, "\xc2\xfb\xf5\xee\xe4\xfb" }, { 5, longest } })));

    CTranslation doc;
    QVERIFY(doc.newDocument());
    CDbSQLite lookup;
    QVERIFY(lookup.openExisting(lookupPath, true));
    QVERIFY(doc.importLgx(path, lookup, list));
    QCOMPARE(m_ui.texts(),
        QStringList { "Error in translating BrivaneIII \"renamed outputs\" vs BrivaneVI \"Pulse Outputs\"." });
    QCOMPARE(doc.characterSet(), 2);
    QCOMPARE(translationOf(doc, 1), QStringLiteral("Схема наливных стояков"));
    QCOMPARE(translationOf(doc, 2), QString());
    QCOMPARE(translationOf(doc, 3), QStringLiteral("Выходы"));
    // The 250 bytes of entry 5 become 250 characters, since character set 2 maps each byte to one
    // character here.
    QCOMPARE(translationOf(doc, 4), QString(250, QChar(0x0436)));
    QCOMPARE(translationOf(doc, 5), QString());
    const CTranslation::ImportCounts& counts = doc.lastImport();
    QCOMPARE(counts.matched, 2);
    // The counts read: matched covers entries 1 and 5; every file entry with no bytes counts as
    // empty, which is all but entries 1, 3, 4 and 5; missing covers entry 3; mismatched covers
    // entry 4.
    QCOMPARE(counts.empty, 4575 - 4);
    QCOMPARE(counts.missing, 1);
    QCOMPARE(counts.mismatched, 1);

    // GB18030, with a four-byte sequence, through the whole open of an .lgx file.
    const QString chinese = m_dir.filePath("chinese.lgx");
    QStringList real = LgxLiterals::builtIn();
    // Entries in the file are numbered from 1, so the literal's entry is its 0-based list position
    // plus one.
    const int at = int(real.indexOf("Load Arm Layout")) + 1;
    QVERIFY(at > 0);
    QVERIFY(TestSupport::writeFile(
        chinese, lgxFile(5, { { at, QByteArray::fromHex("d7b0b3b5b1dbb2bcbed6a2e395328236") } })));
    m_ui.clear();
    CTranslation opened;
    QVERIFY(opened.openDocument(chinese));
    // Opening an .lgx file builds a new document from the defaults and imports into it, so the
    // result starts out modified and has no file of its own yet.
    QVERIFY(opened.isModified());
    QCOMPARE(opened.characterSet(), 5);
    QCOMPARE(translationOf(opened, 1), QStringLiteral("装车臂布局€\U00020000"));
    QCOMPARE(m_ui.texts(), QStringList());
    // A successful import ends with "Translation Ready" as the latest status text.
    QCOMPARE(m_ui.statusTexts().last(), QStringLiteral("Translation Ready"));
}

void TestTranslation::lgxImportOfWholeList()
{
    // Every entry translated: the old list holds nearly every literal of the default database.
    QMap<int, QByteArray> all;
    // Every entry gets a distinct text, so each literal's translation shows which entry it came
    // from.
    for (int i = 1; i <= CLgxFile::kEntries; ++i)
        all.insert(i, "T" + QByteArray::number(i));
    const QString path = m_dir.filePath("whole.lgx");
    QVERIFY(TestSupport::writeFile(path, lgxFile(0, all)));
    CTranslation doc;
    QVERIFY(doc.openDocument(path));
    QVERIFY(m_ui.texts().isEmpty());
    QStringList untranslated;
    for (const CTranslation::Literal& literal : doc.literals()) {
        if (!literal.translation.startsWith('T'))
            untranslated << literal.original;
    }
    // A few default literals have no entry in the old list and keep a translation that does not
    // start with T; at most three are allowed.
    QVERIFY2(untranslated.size() <= 3, qPrintable(untranslated.join(", ")));
    const CTranslation::ImportCounts& counts = doc.lastImport();
    QCOMPARE(counts.matched, doc.count() - int(untranslated.size()));
    // With every entry non-empty and the default English, no entry is counted as empty or
    // mismatched; each one is either matched or missing.
    QCOMPARE(counts.matched + counts.missing, CLgxFile::kEntries);
    QCOMPARE(translationOf(doc, 1), QStringLiteral("T%1").arg(LgxLiterals::builtIn().indexOf("Load Arm Layout") + 1));
}

void TestTranslation::lgxBadInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("error");

    const QByteArray good = lgxFile(0, { { 1, "Bereit" } });
    // The header is 113 bytes: 112 is too short, and exactly 113 parses the header but finds no
    // entries.
    QTest::newRow("shorter than the header") << good.left(112) << int(CLgxFile::TooShort);
    QTest::newRow("header only") << good.left(113) << int(CLgxFile::MissingEntries);
    QTest::newRow("one entry short") << good.left(good.size() - 1) << int(CLgxFile::MissingEntries);
    QByteArray pastEnd = good;
    // The last entry is empty, so the final byte is its zero length; setting it to 5 makes that
    // entry run past the end of the data.
    pastEnd[pastEnd.size() - 1] = char(5); // the last entry's length
    QTest::newRow("length past the end") << pastEnd << int(CLgxFile::Truncated);
    QTest::newRow("version NaN") << lgxFile(0, {}, std::numeric_limits<float>::quiet_NaN())
                                 << int(CLgxFile::BadVersion);
    QTest::newRow("version infinite") << lgxFile(0, {}, std::numeric_limits<float>::infinity())
                                      << int(CLgxFile::BadVersion);
    QTest::newRow("version 11.24") << lgxFile(0, {}, 11.24f) << int(CLgxFile::OldVersion);
    QTest::newRow("character set 6") << lgxFile(6, {}) << int(CLgxFile::BadCharacterSet);
    QTest::newRow("character set 65535") << lgxFile(65535, {}) << int(CLgxFile::BadCharacterSet);
    // A length byte of 251 is one over the 250-byte limit, which is accepted in the next row.
    QTest::newRow("251 bytes") << lgxFile(0, { { 4000, QByteArray(251, 'x') } }) << int(CLgxFile::TooLong);
    QTest::newRow("250 bytes") << lgxFile(0, { { 4575, QByteArray(250, 'x') } }) << int(CLgxFile::NoError);
    // Bytes after the last entry are ignored rather than treated as an error.
    QTest::newRow("bytes after the last entry") << good + "trailing" << int(CLgxFile::NoError);
}

void TestTranslation::lgxBadInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);
    CLgxFile file;
    // parse gets the name "x.lgx", so its error text can be compared with the message from the
    // real open once the name is replaced by the path.
    QCOMPARE(file.parse(bytes, "x.lgx"), error == CLgxFile::NoError);
    QCOMPARE(int(file.error()), error);
    if (error != CLgxFile::NoError) {
        QVERIFY(!file.errorString().isEmpty());
        // A failed parse must not leave partial entries behind.
        QVERIFY(file.entries().isEmpty());
    }

    // Through the open: one clear message, no document, the file untouched.
    const QString path = m_dir.filePath("bad.lgx");
    QVERIFY(TestSupport::writeFile(path, bytes));
    CTranslation doc;
    QCOMPARE(doc.openDocument(path), error == CLgxFile::NoError);
    if (error == CLgxFile::NoError)
        return;
    // The open reports exactly the parse error, once, with the real path in place of the name.
    QCOMPARE(m_ui.texts(), QStringList { QString(file.errorString()).replace("x.lgx", path) });
    if (error == CLgxFile::TooLong)
        QCOMPARE(m_ui.texts().first(),
            QStringLiteral("One or more translations has greater than 250 characters.  Please remove/edit that line "
                           "in Brivane 3 and retry opening this file."));
    QCOMPARE(TestSupport::readFile(path), bytes);
}

void TestTranslation::lgxInvalidBytes_data()
{
    QTest::addColumn<int>("characterSet");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("1252 has no 0x81") << 0 << QByteArray("ab\x81");
    QTest::newRow("1253 has no 0xAA") << 4 << QByteArray("\xaa");
    QTest::newRow("GB18030 cut in a sequence") << 5 << QByteArray("\xd7");
    QTest::newRow("GB18030 bad second byte") << 5 << QByteArray("\x81\x7f");
}

void TestTranslation::lgxInvalidBytes()
{
    QFETCH(int, characterSet);
    QFETCH(QByteArray, text);
    const QString path = m_dir.filePath("invalid.lgx");
    // Entry 7 is valid and entry 1234 is not, so the message must name only the entry whose bytes
    // cannot be decoded.
    QVERIFY(TestSupport::writeFile(path, lgxFile(characterSet, { { 7, "fine" }, { 1234, text } })));
    CTranslation doc;
    QVERIFY(!doc.openDocument(path));
    QCOMPARE(m_ui.texts().size(), 1);
    // The trailing period keeps "entry 1234" from also matching a longer number that starts with
    // the same digits.
    QVERIFY2(m_ui.texts().first().contains("entry 1234."), qPrintable(m_ui.texts().first()));
    QVERIFY(!m_ui.texts().first().contains("entry 7"));
}

QTEST_GUILESS_MAIN(TestTranslation)
#include "tst_translation.moc"
