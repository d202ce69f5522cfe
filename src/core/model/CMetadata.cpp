/*
 * Reads the default configuration database into process-wide maps that turn table and column names
 * into numbers and back. load clears everything, then runs its queries in order: table and column
 * numbers first, which then overwrite the CDeviceCodes records; then the positions of editable
 * columns, the table information records, and their offset columns; and last one default parameter
 * chain per editable table, built by CParamLoader. Each later step reads what an earlier one
 * filled, so the order matters. The accessors only read these maps, and a failed query leaves its
 * part empty.
 */
#include "core/model/CMetadata.h"

#include "core/db/CDbSQLite.h"
#include "core/db/CSqlStatement.h"
#include "core/model/CDeviceCodes.h"
#include "core/model/CParamLoader.h"

namespace {

// Separates table and column in every "table%%column" key of the maps.
const QString kSep = QStringLiteral("%%");

// Any table whose name contains "prove", and the three named tables, get an offset count of 0 and
// no offset columns.
bool hasNoOffsets(const QString& table)
{
    return table.contains(QLatin1String("prove")) || table == QLatin1String("arm_live_data")
        || table == QLatin1String("trans_arm_data") || table == QLatin1String("trans_bay_data");
}

} // namespace

CMetadata& CMetadata::instance()
{
    // Built on the first call and shared by every caller after it.
    static CMetadata metadata;
    return metadata;
}

void CMetadata::clear()
{
    m_loaded = false;
    m_tableNumbers.clear();
    m_columnNumbers.clear();
    m_helpTopics.clear();
    m_paramKeys.clear();
    m_tableInfo.clear();
    m_editableTableNumbers.clear();
    m_editableChains.clear();
}

bool CMetadata::load(CDbSQLite& db, QString* problem)
{
    // Empties every map first, so a second load never mixes with the first.
    clear();
    // Runs one query and hands each row to the callback; only the first problem is kept, and a
    // prepare error is caught so the later queries still run.
    auto run = [&](const QString& sql, const std::function<void(CSqlStatement&)>& row) {
        try {
            auto stmt = db.newStatement(sql);
            while (stmt->nextRow())
                row(*stmt);
            // A failed step ends the rows early; half-loaded metadata must not pass for whole.
            if (stmt->failed() && problem && problem->isEmpty())
                *problem = db.lastErrorMessage();
        } catch (const CSqlPrepareError& e) {
            if (problem && problem->isEmpty())
                *problem = e.message() + QLatin1Char(' ') + e.detail();
        }
    };

    // Table and column numbers.
    run(QStringLiteral(
            "select core_columns.table_id, table_name, column_name, var_columns_id from core_columns left join "
            "var_columns left join core_tables where var_columns.column_id = core_columns_id and core_tables_id = "
            "core_columns.table_id order by core_columns.table_id asc"),
        [&](CSqlStatement& s) {
            const int table = s.columnInt(0);
            const QString name = s.columnText(1);
            if (!m_columnNumbers.contains(name)) {
                // The first row of a table also stores the bare table name: table number in the
                // high 16 bits, 0 in the low ones.
                m_columnNumbers.insert(name, uint32_t(table) << 16);
                m_tableNumbers.insert(name, table);
            }
            // Example: table 7 and var_columns_id 42 give 7 * 65536 + 42 = 458794.
            m_columnNumbers.insert(name + kSep + s.columnText(2), (uint32_t(table) << 16) + uint32_t(s.columnInt(3)));
        });

    // The device's numbering follows the database, not the compiled values.
    for (int t = 0; t < CDeviceCodes::TableCount; ++t) {
        auto& table = CDeviceCodes::instance().table(CDeviceCodes::Table(t));
        // Stopping at size - 1 skips each table's terminator, and an empty table runs no step.
        // This reads m_columnNumbers, so it must follow the first query; a record with an empty
        // column takes the bare table key, and a record not found keeps its compiled values.
        for (size_t i = 0; i + 1 < table.size(); ++i) {
            auto& rec = table[i];
            const QString key = rec.columnName.isEmpty() ? rec.tableName : rec.tableName + kSep + rec.columnName;
            auto it = m_columnNumbers.constFind(key);
            if (it != m_columnNumbers.constEnd()) {
                rec.tableNumber = int(*it >> 16);
                rec.varColumnsId = int(*it & 0xFFFF);
            }
        }
    }

    // Parameter keys: the position of each editable column within its table.
    int currentTable = -1;
    int position = 0;
    run(QStringLiteral(
            "SELECT core_tables.core_tables_id, core_columns.core_columns_id, core_tables.table_name, "
            "core_columns.column_name FROM core_columns LEFT JOIN core_tables ON core_columns.table_id = "
            "core_tables.core_tables_id LEFT JOIN var_columns ON core_columns.core_columns_id = "
            "var_columns.column_id WHERE core_columns.column_name NOT LIKE table_name || '_id' AND "
            "core_tables.table_name NOT LIKE 'core_%%' AND core_tables.table_name NOT LIKE 'var_%%' AND NOT "
            "var_columns.editor_mask = 0 ORDER BY core_tables.core_tables_id ASC, core_columns.core_columns_id ASC"),
        [&](CSqlStatement& s) {
            const int table = s.columnInt(0);
            // Rows come ordered by table and column id, so a new table id starts a new table once
            // and its positions count again from 0.
            if (table != currentTable) {
                currentTable = table;
                m_editableTableNumbers.append(table);
                position = 0;
            }
            // Example: the third editable column (position 2) of table 3 gets key 3 * 256 + 2 =
            // 770, the same formula as CParam::key.
            const int key = table * 256 + position;
            const QString name = s.columnText(2) + kSep + s.columnText(3);
            m_helpTopics.insert(key, name);
            m_paramKeys.insert(name, key);
            ++position;
        });

    // Table information records of the tables that have a literal.
    run(QStringLiteral(
            "SELECT (CASE WHEN count_cols.offset_count IS NOT NULL THEN count_cols.offset_count ELSE 0 END) AS count, "
            "core_tables.table_name, core_tables.core_tables_id, core_tables_row_lits.english FROM core_tables, "
            "table_lits "
            "LEFT JOIN (   SELECT COUNT(core_columns.column_name) AS offset_count, core_columns.table_id AS table_id   "
            "FROM core_columns   WHERE core_columns.column_name IN ('arm_no', 'prd_no', 'recipe_no', 'inj_no', "
            "'mtr_no')   "
            "GROUP BY core_columns.table_id ) AS count_cols ON core_tables.core_tables_id = count_cols.table_id LEFT "
            "JOIN "
            "core_literals AS core_tables_row_lits ON core_tables_row_lits.core_literals_id = table_lits.literal_id "
            "WHERE "
            "core_tables.table_name NOT LIKE '%core%' AND core_tables.table_name NOT LIKE '%var%' AND "
            "table_lits.table_id = "
            "core_tables.core_tables_id ORDER BY core_tables.core_tables_id ASC"),
        [&](CSqlStatement& s) {
            tarn4_table_info info;
            const QString name = s.columnText(1);
            // The count is how many of the five offset columns the table has, or 0 for the tables
            // hasNoOffsets names.
            info.offsetCount = hasNoOffsets(name) ? 0 : s.columnInt(0);
            info.tableNumber = unsigned(s.columnInt(2));
            info.rowLiteral = s.columnText(3);
            // QHash::insert replaces an earlier entry, so when a table returns several rows the
            // last one stays.
            m_tableInfo.insert(name, info);
        });

    // Offset columns; batch tables count their recipe column as the batch.
    QString previous;
    // The information record of the table being read, or nullptr when that table has none.
    tarn4_table_info* current = nullptr;
    run(QStringLiteral(
            "SELECT core_columns.column_name, core_tables.table_name, core_tables.core_tables_id FROM core_columns "
            "JOIN core_tables ON core_columns.table_id = core_tables.core_tables_id WHERE core_columns.column_name "
            "IN ('arm_no', 'prd_no', 'recipe_no', 'inj_no', 'mtr_no') ORDER BY core_tables.core_tables_id ASC, "
            "core_columns.core_columns_id ASC"),
        [&](CSqlStatement& s) {
            const QString table = s.columnText(1);
            if (hasNoOffsets(table))
                return;
            // On a change of table, a finished batch_product_data gains batch_no as an extra
            // offset column and counts it.
            if (table != previous) {
                if (previous == QLatin1String("batch_product_data") && current) {
                    current->offsetColumns << QStringLiteral("batch_no");
                    ++current->offsetCount;
                }
                previous = table;
                auto it = m_tableInfo.find(table);
                current = it == m_tableInfo.end() ? nullptr : &*it;
            }
            if (!current)
                return;
            QString column = s.columnText(0);
            // In batch_data and batch_setup the recipe column is listed as batch_no; the count
            // keeps it as one column.
            if ((table == QLatin1String("batch_data") || table == QLatin1String("batch_setup"))
                && column == QLatin1String("recipe_no"))
                column = QStringLiteral("batch_no");
            current->offsetColumns << column;
        });

    // The default chain of every editable table.
    CParamLoader loader(db, *this);
    // One chain per editable table, in the order of m_editableTableNumbers; the query leaves out
    // SHA256 passcode columns, the table's own id column and columns with editor mask 0.
    for (int table : std::as_const(m_editableTableNumbers)) {
        const QString sql = QStringLiteral(
            "Select var_columns_id, column_id, english, enumeration_group_id, description_literal_id, help_literal_id, "
            "units_of_measure_id, significant_digits, radix_location, max_value, min_value, data_type, column_name, "
            "table_name, max_rows, var_columns.table_id, var_security, code, comment FROM var_columns LEFT JOIN "
            "core_columns ON var_columns.column_id = core_columns.core_columns_id LEFT JOIN core_tables ON "
            "var_columns.table_id = core_tables.core_tables_id LEFT JOIN core_literals ON "
            "var_columns.description_literal_id = core_literals.core_literals_id WHERE NOT (column_name LIKE "
            "'%passcode%' AND core_columns.data_type = 'SHA256') AND core_columns.column_name NOT LIKE table_name || "
            "'_id' AND core_tables_id = %1 AND NOT editor_mask = 0 ORDER BY core_columns.core_columns_id ASC")
                                .arg(table);
        try {
            m_editableChains.push_back(loader.load(sql));
        } catch (const CSqlPrepareError& e) {
            if (problem && problem->isEmpty())
                *problem = e.message() + QLatin1Char(' ') + e.detail();
            // An empty chain keeps one entry per editable table; chainOfTable passes over empty
            // chains.
            m_editableChains.emplace_back();
        }
    }
    // Marked loaded and answers true even when problem holds an error.
    m_loaded = true;
    return true;
}

int CMetadata::metadataId(const QString& key) const
{
    auto it = m_columnNumbers.constFind(key);
    // The low 16 bits are the var_columns_id for a column key and 0 for a bare table key.
    return it == m_columnNumbers.constEnd() ? -1 : int(*it & 0xFFFF);
}

const tarn4_table_info* CMetadata::tableInfo(const QString& table) const
{
    auto it = m_tableInfo.constFind(table);
    return it == m_tableInfo.constEnd() ? nullptr : &*it;
}

int CMetadata::offsetCount(const QString& table) const
{
    const auto* info = tableInfo(table);
    return info ? info->offsetCount : 0;
}

QStringList CMetadata::offsetColumns(const QString& table) const
{
    const auto* info = tableInfo(table);
    return info ? info->offsetColumns : QStringList();
}

int CMetadata::tableInfoNumber(const QString& table) const
{
    const auto* info = tableInfo(table);
    return info ? int(info->tableNumber) : -1;
}

QString CMetadata::rowLiteral(const QString& table) const
{
    const auto* info = tableInfo(table);
    return info ? info->rowLiteral : QString();
}

const std::vector<std::unique_ptr<CParam>>* CMetadata::chainOfTable(int tableNumber) const
{
    for (const auto& chain : m_editableChains) {
        // Matches a chain by the table number of its first parameter; the first match wins.
        if (!chain.empty() && chain.front()->tableNumber == tableNumber)
            return &chain;
    }
    return nullptr;
}

const std::vector<std::unique_ptr<CParam>>* CMetadata::defaultChain(const QString& tableName) const
{
    const int number = tableNumber(tableName);
    return number < 0 ? nullptr : chainOfTable(number);
}

const CParam* CMetadata::firstDefaultParam(const QString& tableName) const
{
    const auto* chain = defaultChain(tableName);
    // chainOfTable returns only non-empty chains, so front() has an element.
    return chain ? chain->front().get() : nullptr;
}

const CParam* CMetadata::defaultParam(uint32_t ref) const
{
    // Example: reference 0x00302000 gives table 3 and position 2.
    const int table = int((ref >> 20) & 0xFF);
    const int position = int((ref >> 12) & 0xFF);
    const auto* chain = chainOfTable(table);
    if (!chain)
        return nullptr;
    for (const auto& p : *chain) {
        if (p->position == position)
            return p.get();
    }
    return nullptr;
}

int CMetadata::editableParameterCount() const
{
    int n = 0;
    // Sums every chain's size; a chain that failed to load adds 0.
    for (const auto& chain : m_editableChains)
        n += int(chain.size());
    return n;
}
