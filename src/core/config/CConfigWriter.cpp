/*
 * Writes a CConfigModel back into a database in one transaction: every parameter value by UPDATE,
 * then each column's security level, then the doc_config settings. writeParam routes each value to
 * its table, row and column and sends it through update. update checks each table and column
 * against a cached schema and reuses one prepared statement per table and column. Columns the
 * schema lacks are skipped and listed in unsaved(). The first SQL error ends the whole write and
 * records its message and whether the disk was full.
 */
#include "core/config/CConfigWriter.h"

#include "core/db/CDbSQLite.h"
#include "core/db/CSqlStatement.h"
#include "core/model/CMetadata.h"
#include "core/model/ControllerLayout.h"

#include <QPair>

namespace {

// Separates table from column in statement-cache keys and in help topics.
const QString kSep = QStringLiteral("%%");

} // namespace

CConfigWriter::CConfigWriter(CDbSQLite& db)
    : m_db(db)
{
}

CConfigWriter::~CConfigWriter() = default;

bool CConfigWriter::write(const CConfigModel& model, const CLinkSettings& settings)
{
    m_error.clear();
    m_diskFull = false;
    m_unsaved.clear();
    try {
        m_db.beginTransaction();
        writeValues(model);
        writeLevels();
        writeSettings(settings);
        m_db.commitTransaction();
    } catch (const CSqlError& e) {
        // Only a step error can report a full disk; any other error leaves diskFull false.
        const auto* step = dynamic_cast<const CSqlStepError*>(&e);
        m_diskFull = step && step->noSpace();
        m_error = e.message();
        // Prepared statements are dropped on failure too, so none outlives the attempt.
        m_prepared.clear();
        m_owned.clear();
        return false;
    }
    return true;
}

const QStringList& CConfigWriter::columnsOf(const QString& table)
{
    auto it = m_schema.find(table);
    if (it == m_schema.end()) {
        QStringList cols;
        // Each table's columns are read once per write and cached; a table the database lacks
        // gives an empty list, so all of its values are listed as unsaved.
        auto stmt = m_db.newStatement(QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
        stmt->bind(1, table);
        while (stmt->nextRow())
            cols << stmt->columnText(0);
        it = m_schema.insert(table, cols);
    }
    return *it;
}

// Table and column names come from the metadata: each is checked against the
// target's own schema and quoted, and every value is bound.
void CConfigWriter::update(const QString& table, const QString& column, const QString& value, int row)
{
    const QStringList& cols = columnsOf(table);
    // Each update also needs the table's <table>_id column, which picks the row.
    if (!cols.contains(column) || !cols.contains(table + QStringLiteral("_id"))) {
        const QString what = table + QLatin1Char('.') + column;
        // Each missing table.column is listed once, however many rows reach it.
        if (!m_unsaved.contains(what))
            m_unsaved << what;
        return;
    }
    const QString key = table + kSep + column;
    CSqlStatement* stmt = m_prepared.value(key);
    if (!stmt) {
        m_owned.push_back(
            m_db.newStatement(QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE %3 = ?2")
                                  .arg(CDbSQLite::quoteIdentifier(table), CDbSQLite::quoteIdentifier(column),
                                      CDbSQLite::quoteIdentifier(table + QStringLiteral("_id")))));
        stmt = m_owned.back().get();
        m_prepared.insert(key, stmt);
    }
    // A value ControllerLayout counts as null is written as SQL NULL; rows are 0-based and ids
    // 1-based, so row 2 updates id 3.
    stmt->bind(1, ControllerLayout::isNull(value) ? QVariant() : QVariant(value));
    stmt->bind(2, row + 1);
    stmt->execute(); // throws on failure: the connection is strict
}

void CConfigWriter::writeParam(const CDirectory& dir, const CParam& p)
{
    static const QStringList securityColumns = { QStringLiteral("sec_input_1"), QStringLiteral("sec_input_2"),
        QStringLiteral("sec1_in_acc_lev"), QStringLiteral("sec2_in_acc_lev"), QStringLiteral("diag_sec_level") };
    const CMetadata& meta = CMetadata::instance();
    // A directory with as many rows as subdirectories writes one value per row; any other writes
    // only the row of its own instance.
    const bool byRows = dir.rowCount() == dir.subdirCount();
    if (byRows) {
        // Parameters whose id lies between the first and last prompt columns go to prompt_config;
        // if either id is missing from the metadata, no parameter is treated as a prompt.
        const bool prompt = m_promptFirst >= 0 && m_promptLast >= 0 && p.id >= m_promptFirst && p.id <= m_promptLast;
        for (int row = 0; row < p.rowCount(); ++row) {
            // An empty text is a value like any other; only a row the file
            // never had keeps the default's value.
            if (!p.rowInFile(row))
                continue;
            // Both bay directories share the table, and each writes only the row of its own
            // instance.
            if (dir.tableName() == ControllerLayout::kBayTable && row != dir.instance())
                continue;
            update(prompt ? QStringLiteral("prompt_config") : dir.tableName(), p.columnName, p.values.at(row), row);
        }
    } else {
        const int row = dir.instance();
        const QString value = p.value(row);
        if (p.rowInFile(row)) {
            if (securityColumns.contains(p.columnName)) {
                update(QStringLiteral("security_config"), p.columnName, value, row);
            } else if (meta.hasHelpTopic(p.key())) {
                const QString topic = meta.helpTopic(p.key());
                const qsizetype sep = topic.indexOf(kSep);
                update(topic.left(sep), topic.mid(sep + 2), value, row);
            } else {
                update(dir.tableName(), p.columnName, value, row);
            }
        }
    }
    // Copies of one column in several directories share one level: the last one walked wins.
    m_levels.insert(p.id, p.securityLevel() + 1);
}

void CConfigWriter::writeValues(const CConfigModel& model)
{
    const CMetadata& meta = CMetadata::instance();
    // The prompt columns are looked up by metadata id at the start of each write.
    m_promptFirst = meta.metadataId(QStringLiteral("prompt_config%%prompt_mode"));
    m_promptLast = meta.metadataId(QStringLiteral("prompt_config%%prompt_length_5"));
    // Every cache is reset, so a write never reuses statements or schema from an earlier one.
    m_schema.clear();
    m_prepared.clear();
    m_owned.clear();
    m_levels.clear();

    for (const auto& dir : model.dirs) {
        for (const auto& p : dir->ownParams())
            writeParam(*dir, *p);
        for (const auto& sub : dir->subdirs()) {
            if (!sub->ownsParams())
                continue; // the rows of a table shown by rows are written once, from the first
            for (const auto& p : sub->params())
                writeParam(*dir, *p);
        }
    }
}

void CConfigWriter::writeLevels()
{
    auto security
        = m_db.newStatement(QStringLiteral("UPDATE var_columns set var_security = ?1 where var_columns_id = ?2"));
    for (auto it = m_levels.constBegin(); it != m_levels.constEnd(); ++it) {
        security->bind(1, it.value());
        security->bind(2, it.key());
        security->execute();
    }
    // Done with the value statements before the settings change the schema.
    m_prepared.clear();
    m_owned.clear();
}

void CConfigWriter::writeSettings(const CLinkSettings& settings)
{
    auto exists = m_db.newStatement(
        QStringLiteral("SELECT COUNT(name) FROM sqlite_master WHERE type = 'table' AND name = 'doc_config'"));
    const bool has = exists->nextRow() && exists->columnInt(0) > 0;
    exists.reset();
    // A file without doc_config gets one before any key is written.
    if (!has)
        m_db.directStatement(QStringLiteral("CREATE TABLE doc_config (key TEXT DEFAULT '', value TEXT DEFAULT '');"));

    QList<QPair<QString, QString>> rows;
    rows << qMakePair(QStringLiteral("ComPort"), QString::number(settings.comPort))
         << qMakePair(QStringLiteral("ComAddress"), QString::number(settings.comAddress));
    for (int i = 0; i < ControllerLayout::kArms; ++i)
        rows << qMakePair(QStringLiteral("Arm%1Address").arg(i + 1), QString::number(settings.armAddress[size_t(i)]));
    // The unsigned address is written as its signed 32-bit value, which readSettings turns back
    // into the same bits.
    rows << qMakePair(QStringLiteral("IPAddress"), QString::number(int32_t(settings.ipAddress)))
         << qMakePair(QStringLiteral("ComProtocol"), QString::number(settings.protocol))
         << qMakePair(QStringLiteral("CommPortSettings"), settings.portSettings);

    auto count = m_db.newStatement(QStringLiteral("SELECT COUNT(key) FROM doc_config WHERE key = ?1"));
    // Each key is updated if present and inserted otherwise, so writing again never duplicates a
    // key.
    for (const auto& [key, value] : rows) {
        count->bind(1, key);
        const bool present = count->nextRow() && count->columnInt(0) > 0;
        // The count statement is reset so it can be bound again for the next key.
        count->reset();
        if (present)
            m_db.directStatement(QStringLiteral("UPDATE doc_config SET value = ?1 WHERE key = ?2;"), { value, key });
        else
            m_db.directStatement(
                QStringLiteral("INSERT INTO doc_config (value, key) VALUES (?1, ?2);"), { value, key });
    }
}
