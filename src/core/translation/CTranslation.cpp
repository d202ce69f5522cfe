/*
 * Opens, imports and saves translation documents, each held in memory as a list of literals.
 * openDocument sends ".lgx" paths to importFile, which first loads the default database through
 * openFile and then fills its translations with importLgx; other paths go to openFile. openFile
 * checks the SQLite header and the stored revision, hands older files to CTranslationMigration,
 * and reads the literals into a local vector that takeLiterals adopts only after every read has
 * succeeded. saveDocument writes the translations by literal id into a new copy of the default
 * database. The open handler is one static shared by all instances, and BusyFlag makes the public
 * entry points refuse while it is set.
 */
#include "core/translation/CTranslation.h"

#include "core/app/BusyFlag.h"
#include "core/app/CDataFolder.h"
#include "core/app/CUserInterface.h"
#include "core/db/CDbSQLite.h"
#include "core/db/CSafeSave.h"
#include "core/db/CSqlStatement.h"
#include "core/translation/CLgxFile.h"
#include "core/translation/CTextDecoder.h"
#include "core/translation/CTranslationMigration.h"
#include "core/translation/LgxLiterals.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Set through setOpenDocumentHandler and shared by every instance; called only when a migration
// returns Done and the migrated file exists.
std::function<void(const QString&)> g_openHandler;

QString defaultDatabase() { return CDataFolder::pathOf(CDataFolder::defaultConfigName()); }

// Packs major << 16 | minor << 8 | patch into a dotted text, so 0x010400 gives "1.4.0" and
// kOldestRevision 0x000300 gives "0.3.0".
QString revisionText(int revision)
{
    return QStringLiteral("%1.%2.%3").arg((revision >> 16) & 0xFF).arg((revision >> 8) & 0xFF).arg(revision & 0xFF);
}

// SQLite opens any file and only fails at the first query; its header tells at once.
bool looksLikeSqlite(const QString& path)
{
    // The SQLite magic is "SQLite format 3" followed by a NUL, so the 15-character literal plus
    // its terminator makes up the 16 bytes. A shorter or unreadable file compares unequal.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16);
}

// Only a real table is read: a view of the same name could be made to run for ever.
bool isTable(CDbSQLite& db, const QString& name)
{
    // The name is bound as ?1 and never put into the SQL text. A name with no row in sqlite_master
    // gives false.
    auto stmt = db.newStatement(QStringLiteral("SELECT type FROM sqlite_master WHERE name = ?1"));
    stmt->bind(1, name);
    return stmt->nextRow() && stmt->columnText(0) == QLatin1String("table");
}

QString sqlErrorText(const CSqlError& e)
{
    // The detail is added on its own line only when it tells something the message does not.
    if (e.detail().isEmpty() || e.detail() == e.message())
        return e.message();
    return e.message() + QStringLiteral("\n") + e.detail();
}

QString textOf(const CSqlStatement& stmt, int column)
{
    // A NULL column becomes a null QString, so a literal with no stored translation has an empty
    // text.
    return stmt.columnIsNull(column) ? QString() : stmt.columnText(column);
}

// Every literal but the first row, which is never shown nor written. An empty text
// means the reading failed (error says why).
bool readLiterals(CDbSQLite& db, const QString& path, std::vector<CTranslation::Literal>& out, QString& error)
{
    // The table is checked first, then each column in turn, so the error names the first one that
    // is absent.
    if (!isTable(db, QStringLiteral("core_literals"))) {
        error = QStringLiteral("%1 is not a translation file: it has no core_literals table.").arg(path);
        return false;
    }
    for (const char* column : { "core_literals_id", "context", "english", "user" }) {
        if (!db.hasColumn(QStringLiteral("core_literals"), QLatin1String(column))) {
            error = QStringLiteral("%1 is not a translation file: its core_literals table has no %2 column.")
                        .arg(path, QLatin1String(column));
            return false;
        }
    }
    // There is no ORDER BY, so the skipped row is whichever row the query yields first. The
    // positions in m_literals follow the same order.
    auto stmt = db.newStatement(QStringLiteral("SELECT core_literals_id, context, english, user FROM core_literals"));
    bool first = true;
    while (stmt->nextRow()) {
        if (first) {
            first = false;
            continue;
        }
        // A table with only one row, or none, leaves out empty and still returns true.
        out.push_back({ stmt->columnInt(0), textOf(*stmt, 1), textOf(*stmt, 2), textOf(*stmt, 3) });
    }
    return true;
}

} // namespace

CTranslation::CTranslation(QObject* parent)
    : QObject(parent)
{
}

void CTranslation::setOpenDocumentHandler(std::function<void(const QString&)> handler)
{
    g_openHandler = std::move(handler);
}

bool CTranslation::isLgxPath(const QString& path) { return path.toLower().endsWith(QLatin1String(".lgx")); }

void CTranslation::setModifiedFlag(bool modified)
{
    // The signal fires only on a real change, so repeated calls with the same value stay silent.
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

void CTranslation::setTranslation(int index, const QString& text)
{
    // An index outside 0 to count() - 1 is ignored without any message.
    if (index >= 0 && index < count())
        m_literals[size_t(index)].translation = text;
}

void CTranslation::upperCaseAll()
{
    for (Literal& literal : m_literals) {
        // Both texts are changed in place; the file's originals are read again only by the next
        // open.
        literal.original = literal.original.toUpper();
        literal.translation = literal.translation.toUpper();
    }
}

void CTranslation::takeLiterals(std::vector<Literal> literals)
{
    // m_byId maps a literal id to its position in m_literals and is rebuilt whole. With duplicate
    // ids, QHash::insert keeps the last position.
    m_literals = std::move(literals);
    m_byId.clear();
    m_byId.reserve(count());
    for (int i = 0; i < count(); ++i)
        m_byId.insert(m_literals[size_t(i)].id, i);
}

bool CTranslation::newDocument()
{
    // The document is marked modified because the copy of the defaults has not been saved anywhere
    // yet.
    if (BusyFlag::isSet())
        return false;
    if (!openFile(defaultDatabase()))
        return false;
    m_name = defaultName();
    m_characterSet = 0;
    setModifiedFlag(true);
    return true;
}

bool CTranslation::openDocument(const QString& path)
{
    if (BusyFlag::isSet())
        return false;
    // Cleared before any early return, so migratedPath() never reports a migration from an earlier
    // open.
    m_migratedPath.clear();
    if (!QFileInfo::exists(path)) {
        reportMessage(path + QStringLiteral(" not found."));
        return false;
    }
    if (isLgxPath(path))
        return importFile(path);
    if (!openFile(path))
        return false;
    // The name and the character set are not stored in the file, so every successful open resets
    // them.
    m_name = defaultName();
    m_characterSet = 0;
    return true;
}

bool CTranslation::openFile(const QString& path)
{
    const QString invalid = path + QStringLiteral(" does not appear to be a valid Tarnvik data file... aborting.");
    if (!QFileInfo::exists(path)) {
        reportMessage(path + QStringLiteral(" not found."));
        return false;
    }
    CDbSQLite db;
    // The header is checked before opening, because SQLite would open a file of any kind and fail
    // only at the first query.
    if (!looksLikeSqlite(path) || !db.openExisting(path, true)) {
        reportMessage(invalid);
        return false;
    }
    // A step that fails must fail the open, never pass for the end of the rows.
    db.setStrict(true);
    std::vector<Literal> literals;
    try {
        if (!isTable(db, QStringLiteral("core_revisions"))) {
            reportMessage(QStringLiteral("%1 is not a translation file: it has no core_revisions table.").arg(path));
            return false;
        }
        // A table without rows leaves revision at 0, which is below kOldestRevision and is
        // refused. The mask drops the patch byte, so a stored 0x010403 becomes 0x010400 and is
        // read as current.
        int revision = 0;
        {
            auto stmt = db.newStatement(QStringLiteral("SELECT brivane_revision from core_revisions"));
            if (stmt->nextRow())
                revision = stmt->columnInt(0) & 0xFFFF00;
        }
        if (revision < kOldestRevision) {
            // The database is closed before the message and before a migration, which renames this
            // very file.
            db.close();
            reportMessage(QStringLiteral("This translation file was saved with a version of Brivane older than %1 "
                                         "and cannot be opened.")
                              .arg(revisionText(kOldestRevision)));
            return false;
        }
        // Revisions above kCurrentRevision are not caught here and are read as they are.
        if (revision < kCurrentRevision) {
            db.close();
            reportMessage(QStringLiteral("This translation file was saved with an old version of Brivane and will be "
                                         "updated to the %1 version now.")
                              .arg(revisionText(kCurrentRevision)));
            CTranslationMigration migration;
            if (migration.migrate(path, revision) == CTranslationMigration::Done) {
                m_migratedPath = path;
                if (g_openHandler && QFileInfo::exists(path))
                    g_openHandler(path);
            }
            // The open fails even after a successful migration; the migrated file is opened again
            // as a separate document through the handler.
            return false;
        }
        QString error;
        if (!readLiterals(db, path, literals, error)) {
            reportMessage(error);
            return false;
        }
    } catch (const CSqlError& e) {
        reportMessage(QStringLiteral("%1 could not be read:\n%2").arg(path, sqlErrorText(e)));
        return false;
    }
    // Literals are replaced only after every read has succeeded, so any earlier return leaves the
    // current document as it was.
    db.close();
    takeLiterals(std::move(literals));
    setModifiedFlag(false);
    CUserInterface::current().setStatusText(QStringLiteral("Translation Ready"));
    return true;
}

bool CTranslation::importFile(const QString& path)
{
    QString error;
    // builtIn returns an empty list on failure and puts the reason in error.
    const QStringList& list = LgxLiterals::builtIn(&error);
    if (list.isEmpty()) {
        reportMessage(error);
        return false;
    }
    // openFile loads the default literals that importLgx needs, because importLgx finds records
    // through indexOfId. The same file is then opened a second time as the lookup for the English
    // texts.
    if (!openFile(defaultDatabase()))
        return false;
    m_name = defaultName();
    m_characterSet = 0;
    CDbSQLite lookup;
    if (!lookup.openExisting(defaultDatabase(), true)) {
        reportMessage(
            defaultDatabase() + QStringLiteral(" does not appear to be a valid Tarnvik data file... aborting."));
        return false;
    }
    return importLgx(path, lookup, list);
}

bool CTranslation::importLgx(const QString& path, CDbSQLite& lookup, const QStringList& literalList)
{
    // Reset at the start, so a failed import leaves all counts at zero.
    m_lastImport = ImportCounts();
    CLgxFile file;
    if (!file.read(path)) {
        reportMessage(file.errorString());
        return false;
    }
    if (literalList.size() != CLgxFile::kEntries) {
        reportMessage(QStringLiteral("The literal list holds %1 texts instead of %2.")
                          .arg(literalList.size())
                          .arg(CLgxFile::kEntries));
        return false;
    }
    const int set = file.characterSet();
    CTextDecoder decoder(set);
    if (!decoder.isValid()) {
        reportMessage(QStringLiteral("Code page %1 (%2) is not available on this system, so %3 cannot be read.")
                          .arg(CTextDecoder::codePage(set))
                          .arg(CTextDecoder::characterSetNames().value(set), path));
        return false;
    }
    // Every entry is decoded before any is taken: a file with bytes its code page
    // does not have is refused whole, never imported with gaps.
    QStringList texts;
    texts.reserve(CLgxFile::kEntries);
    QList<int> bad;
    for (int i = 0; i < CLgxFile::kEntries; ++i) {
        QString text;
        if (!decoder.decode(file.entries().at(i), text))
            bad << i + 1;
        texts << text;
    }
    if (!bad.isEmpty()) {
        QStringList numbers;
        // At most ten numbers are listed. With 13 bad entries the text is "1, 2, …, 10 and 3
        // more".
        for (int i = 0; i < bad.size() && i < 10; ++i)
            numbers << QString::number(bad.at(i));
        QString list = numbers.join(QStringLiteral(", "));
        if (bad.size() > 10)
            list += QStringLiteral(" and %1 more").arg(bad.size() - 10);
        reportMessage(QStringLiteral("%1 holds bytes that are not valid in code page %2 (%3): entry %4. "
                                     "Nothing was imported.")
                          .arg(path)
                          .arg(CTextDecoder::codePage(set))
                          .arg(CTextDecoder::characterSetNames().value(set), list));
        return false;
    }

    // Each entry with a text lands in exactly one of matched, mismatched or missing; an entry
    // without text is counted as empty.
    ImportCounts counts;
    try {
        lookup.setStrict(true);
        // SQLite's NOCASE folds only ASCII letters. Several literals can share one English text,
        // and each of them receives the translation.
        auto find = lookup.newStatement(
            QStringLiteral("SELECT core_literals_id FROM core_literals WHERE english = ?1 COLLATE NOCASE"));
        for (int i = 0; i < CLgxFile::kEntries; ++i) {
            const QString& text = texts.at(i);
            if (text.isEmpty()) {
                ++counts.empty;
                continue;
            }
            const QString& english = literalList.at(i);
            find->bind(1, english);
            bool found = false;
            bool mismatch = false;
            while (find->nextRow()) {
                found = true;
                // A row whose id was not loaded still sets found, so an entry that matches only
                // the skipped first row is counted as matched.
                const int index = indexOfId(find->columnInt(0));
                // The first row of the table is never loaded.
                if (index < 0)
                    continue;
                Literal& literal = m_literals[size_t(index)];
                // The translation is still written when the texts differ; the mismatch is only
                // reported and counted.
                if (literal.original.compare(english, Qt::CaseInsensitive) != 0) {
                    mismatch = true;
                    reportMessage(QStringLiteral("Error in translating BrivaneIII \"%1\" vs BrivaneVI \"%2\".")
                                      .arg(english, literal.original));
                }
                literal.translation = text;
            }
            if (mismatch)
                ++counts.mismatched;
            else if (found)
                ++counts.matched;
            else
                ++counts.missing;
        }
    } catch (const CSqlError& e) {
        reportMessage(QStringLiteral("%1 could not be imported:\n%2").arg(path, sqlErrorText(e)));
        return false;
    }
    // The file's character set is adopted only after the whole import has succeeded.
    m_characterSet = set;
    m_lastImport = counts;
    setModifiedFlag(true);
    CUserInterface::current().setStatusText(QStringLiteral("Translation Ready"));
    return true;
}

bool CTranslation::saveDocument(const QString& path)
{
    if (BusyFlag::isSet())
        return false;
    // The list-format file is never written; only the SQLite format is saved.
    if (isLgxPath(path)) {
        reportMessage(QStringLiteral("Translations are saved as .tk4lang files; %1 was left as it is.").arg(path));
        return false;
    }
    // A fresh copy of the default database is built beside the target and renamed
    // over it only when complete: a failure leaves the old file as it was.
    CSafeSave save(path);
    if (!save.begin(defaultDatabase())) {
        reportMessage(QStringLiteral("Could not open ") + path + QStringLiteral("\n\n") + save.errorString());
        return false;
    }
    CDbSQLite db;
    if (!db.openExisting(save.tempPath())) {
        reportMessage(QStringLiteral("Could not open ") + path);
        return false;
    }
    db.setStrict(true);
    CUserInterface::current().setStatusText(QStringLiteral("Saving document..."));
    try {
        db.beginTransaction();
        // Rows are matched by id, so a literal id the default database lacks changes no row and
        // raises no error. Rows that are not in memory, such as the skipped first row, keep the
        // default's user value.
        auto update = db.newStatement(QStringLiteral("UPDATE core_literals SET user = ?1 WHERE core_literals_id = ?2"));
        for (const Literal& literal : m_literals) {
            update->bind(1, literal.translation);
            update->bind(2, literal.id);
            update->execute();
        }
        // The prepared statement is released before its database commits and closes.
        update.reset();
        db.commitTransaction();
    } catch (const CSqlError& e) {
        reportMessage(QStringLiteral("%1 could not be saved:\n%2").arg(path, sqlErrorText(e)));
        return false;
    }
    // The database is closed before CSafeSave renames the copy over the target.
    db.close();
    if (!save.commit()) {
        reportMessage(QStringLiteral("%1 could not be saved:\n%2").arg(path, save.errorString()));
        return false;
    }
    // Cleared only once the new file has replaced the target.
    setModifiedFlag(false);
    CUserInterface::current().setStatusText(QStringLiteral("Brivane Ready"));
    return true;
}
