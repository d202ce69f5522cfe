/*
 * Keeps one map of column codes for each set of tables and instance, and points m_current at the
 * set last loaded. load switches sets, querying var_param_codes through the database source only
 * when a set is first asked for. code() reads whichever set load made current, so load must come
 * first. A single process-wide instance lives in a function-local static.
 */
#include "core/editing/CParamCodeCache.h"

#include "core/db/CDbSQLite.h"
#include "core/db/CSqlStatement.h"

CParamCodeCache& CParamCodeCache::instance()
{
    static CParamCodeCache cache;
    return cache;
}

void CParamCodeCache::clear()
{
    // Empties every set and forgets the current one, so the next load queries the database again.
    m_sets.clear();
    m_current.clear();
    m_currentValid = false;
}

void CParamCodeCache::load(const QStringList& tables, int instanceNumber)
{
    // The list and the printout ask for the same set row after row.
    if (m_currentValid && instanceNumber == m_currentInstance && tables == m_currentTables)
        return;
    m_currentValid = true;
    m_currentTables = tables;
    m_currentInstance = instanceNumber;
    // Tables system_config and feature_config with instance 1 give the key
    // "system_config\nfeature_config#1".
    const QString key = tables.join(QLatin1Char('\n')) + QLatin1Char('#') + QString::number(instanceNumber);
    auto it = m_sets.constFind(key);
    if (it != m_sets.constEnd()) {
        m_current = *it;
        return;
    }
    QHash<QString, QString> codes;
    // With no source or no open database, an empty set is stored under the key. Later loads of
    // that key find it and show no codes until clear().
    CDbSQLite* db = m_dbSource ? m_dbSource() : nullptr;
    if (db && db->isOpen() && !tables.isEmpty()) {
        // Table names are bound, never pasted into the statement.
        QStringList marks;
        QVariantList values;
        for (const QString& t : tables) {
            // Two tables give the marks "?1, ?2", and the instance is then bound as ?3.
            marks << QStringLiteral("?%1").arg(values.size() + 1);
            values << t;
        }
        values << instanceNumber;
        const QString sql = QStringLiteral(
            "SELECT column_name, category, code FROM var_param_codes WHERE table_name IN (%1) AND index_value = ?%2")
                                .arg(marks.join(QStringLiteral(", ")))
                                .arg(values.size());
        try {
            auto stmt = db->newStatement(sql);
            stmt->bindAll(values);
            // Codes are zero-padded to three digits, so 7 becomes "007"; a column seen twice keeps
            // the code of its last row.
            while (stmt->nextRow())
                codes.insert(stmt->columnText(0), QString::asprintf("%03d", stmt->columnInt(2)));
        } catch (const CSqlPrepareError&) {
            // A database without the code table shows no codes.
        }
    }
    m_sets.insert(key, codes);
    m_current = codes;
}
