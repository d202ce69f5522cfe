/*
 * Builds an in-memory list of the tables and printable columns of the default configuration
 * database, and turns register codes back into columns. build runs one query for the tables. For
 * each table it then runs a prepared column query, and for each enumerated column an enumeration
 * query, with the text column that languageColumn chooses. derive fills in each column's width,
 * decimals, default format and register code. A single process-wide instance is built on the first
 * ensureBuilt; an SQL error leaves it empty and unbuilt. Lookups by code decode a table id and a
 * column position, so a column's position must equal its index in its table's list.
 */
#include "core/report/CReportCatalogue.h"

#include "core/app/CDataFolder.h"
#include "core/db/CDbSQLite.h"
#include "core/db/CSqlStatement.h"
#include "core/model/CMetadata.h"

#include <QFileInfo>

namespace {

// Lists the tables that have a column with a non-zero editor_mask, with the name literal of each.
// DISTINCT cannot merge rows of a table that has two literals.
const char* const kTablesQuery = "SELECT DISTINCT core_tables_id, table_name, table_type, max_rows, "
                                 "core_table_lits.english FROM var_columns, table_lits JOIN core_tables ON "
                                 "core_tables.core_tables_id = var_columns.table_id JOIN core_literals AS "
                                 "core_table_lits ON table_lits.literal_id = core_table_lits.core_literals_id WHERE "
                                 "editor_mask != 0 AND table_lits.table_id = var_columns.table_id";

// The text column of core_literals the descriptions come from: the first that
// core_languages names, if core_literals has it, else "english".
QString languageColumn(CDbSQLite& db)
{
    QString name;
    // If core_languages cannot be prepared, the error is swallowed and "english" is used.
    try {
        auto stmt = db.newStatement(QStringLiteral("SELECT column_name FROM core_languages;"));
        if (stmt->nextRow())
            name = stmt->columnText(0);
    } catch (const CSqlPrepareError&) {
    }
    if (name.isEmpty() || !db.hasColumn(QStringLiteral("core_literals"), name))
        name = QStringLiteral("english");
    // Quoted because the name is spliced into the query text rather than bound.
    return CDbSQLite::quoteIdentifier(name);
}

// With significantDigits 6 and radixLocation 2, width is 6 and decimals 3. With significantDigits
// 0 and radixLocation 4, width is 4 and decimals 0.
void derive(CReportColumn& c)
{
    if (c.significantDigits == 0) {
        c.width = c.radixLocation;
        c.decimals = 0;
    } else {
        c.width = c.significantDigits;
        c.decimals = c.significantDigits - c.radixLocation - 1;
    }
    // Compared in upper case, so "IPv4" matches "IPV4".
    const QString type = c.dataType.toUpper();
    if (type == QLatin1String("FLOAT"))
        c.defaultFormat = QStringLiteral("%*.*f");
    else if (type == QLatin1String("INTEGER"))
        c.defaultFormat = c.minValue < 0 ? QStringLiteral("%*.*d") : QStringLiteral("%*.*u");
    else if (type == QLatin1String("IPV4"))
        c.defaultFormat = QStringLiteral("%*.*d");
    else
        c.defaultFormat = QStringLiteral("%*.*s");
    // The type goes in bits 28-31, the low 8 bits of the table id in 20-27 and of the position in
    // 12-19, and the offsets stay 0. FLOAT, table 5, position 3 gives 0x40503000.
    c.code = (uint32_t(c.typeCode()) << 28) | (uint32_t(c.tableId & 0xFF) << 20) | (uint32_t(c.position & 0xFF) << 12);
}

} // namespace

// Gives the first listed text for the value, or an empty string.
QString CReportColumn::enumText(int value) const
{
    for (const auto& e : enumerations)
        if (e.first == value)
            return e.second;
    return QString();
}

int CReportColumn::typeCode() const
{
    const QString type = dataType.toUpper();
    if (type == QLatin1String("FLOAT"))
        return 4;
    if (type == QLatin1String("INTEGER"))
        return enumGroup != 0 ? 0 : 2;
    if (type == QLatin1String("IPV4"))
        return 13;
    return 0;
}

CReportCatalogue& CReportCatalogue::instance()
{
    // Created on the first call and shared for the rest of the process.
    static CReportCatalogue catalogue;
    return catalogue;
}

void CReportCatalogue::clear()
{
    m_tables.clear();
    m_tableIndex.clear();
    // Resetting m_built makes the next ensureBuilt build again.
    m_built = false;
}

bool CReportCatalogue::build(CDbSQLite& db, QString* problem)
{
    // Clearing first keeps a repeated or failed build from mixing old tables with new ones.
    clear();
    try {
        const QString lang = languageColumn(db);
        auto tables = db.newStatement(QString::fromLatin1(kTablesQuery));
        while (tables->nextRow()) {
            CReportTable t;
            t.id = tables->columnInt(0);
            t.name = tables->columnText(1);
            t.type = tables->columnText(2);
            t.maxRows = tables->columnInt(3);
            t.englishName = tables->columnText(4);
            // Two table literals would list a table twice; the first one counts.
            if (m_tableIndex.contains(t.id))
                continue;
            // The index is recorded before the append, so it equals the table's place in m_tables.
            m_tableIndex.insert(t.id, int(m_tables.size()));
            m_tables.append(t);
        }

        // Prepared once and then reset and rebound for each table. It leaves out the table's own
        // id column, and it orders by column id so that positions follow the database order. The
        // LEFT JOIN keeps columns that have no description literal.
        auto columns = db.newStatement(
            QStringLiteral("SELECT core_columns.column_name, core_columns.data_type, core_columns.core_columns_id, "
                           "core_literals.%1, core_tables.max_rows, var_columns.min_value, var_columns.max_value, "
                           "var_columns.significant_digits, var_columns.radix_location, "
                           "var_columns.enumeration_group_id, core_tables.table_name, var_columns.editor_mask "
                           "FROM var_columns JOIN core_columns ON var_columns.column_id = core_columns.core_columns_id "
                           "JOIN core_tables ON core_columns.table_id = core_tables.core_tables_id "
                           "LEFT JOIN core_literals ON var_columns.description_literal_id = "
                           "core_literals.core_literals_id "
                           "WHERE core_tables.core_tables_id = ?1 AND var_columns.editor_mask != 0 "
                           "AND core_columns.column_name != core_tables.table_name || '_id' "
                           "ORDER BY core_columns.core_columns_id ASC")
                .arg(lang));
        auto enums = db.newStatement(
            QStringLiteral("SELECT var_enumerations.enum_value, core_literals.%1 FROM var_enumerations, core_literals "
                           "WHERE var_enumerations.enum_group = ?1 "
                           "AND core_literals.core_literals_id = var_enumerations.enum_literal_id;")
                .arg(lang));
        for (CReportTable& t : m_tables) {
            columns->reset();
            columns->bind(1, t.id);
            while (columns->nextRow()) {
                CReportColumn c;
                c.tableId = t.id;
                // The position is the column's index in t.columns, which find relies on.
                c.position = int(t.columns.size());
                c.columnName = columns->columnText(0);
                c.dataType = columns->columnText(1);
                c.columnId = columns->columnInt(2);
                // A missing literal gives a null description instead of the text of NULL.
                c.description = columns->columnIsNull(3) ? QString() : columns->columnText(3);
                c.maxRows = columns->columnInt(4);
                c.minValue = columns->columnReal(5);
                c.maxValue = columns->columnReal(6);
                c.significantDigits = columns->columnInt(7);
                c.radixLocation = columns->columnInt(8);
                c.enumGroup = columns->columnInt(9);
                c.tableName = columns->columnText(10);
                c.editorMask = columns->columnInt(11);
                if (c.enumGroup != 0) {
                    enums->reset();
                    enums->bind(1, c.enumGroup);
                    while (enums->nextRow())
                        c.enumerations.append({ enums->columnInt(0), enums->columnText(1) });
                }
                derive(c);
                t.columns.append(c);
            }
        }
    } catch (const CSqlError& e) {
        // Clearing on error leaves no half-built catalogue behind.
        clear();
        if (problem)
            *problem = e.message();
        return false;
    }
    m_built = true;
    return true;
}

bool CReportCatalogue::ensureBuilt(QString* problem)
{
    // Once built, the database is not opened again. A failure leaves m_built false, so the next
    // call tries again.
    if (m_built)
        return true;
    const QString path = CDataFolder::pathOf(CDataFolder::defaultConfigName());
    CDbSQLite db;
    if (!QFileInfo::exists(path) || !db.openExisting(path, true)) {
        if (problem)
            *problem = QStringLiteral("Unable to open the default database %1.").arg(path);
        return false;
    }
    // Metadata is loaded from this database only when it has not been loaded already.
    if (!CMetadata::instance().isLoaded())
        CMetadata::instance().load(db);
    return build(db, problem);
}

const CReportTable* CReportCatalogue::table(int tableId) const
{
    const auto it = m_tableIndex.constFind(tableId);
    // The returned pointer points into m_tables and lasts until clear or build.
    return it == m_tableIndex.cend() ? nullptr : &m_tables[*it];
}

const CReportTable* CReportCatalogue::table(const QString& name) const
{
    // Linear search on the exact name; the first match wins.
    for (const CReportTable& t : m_tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

// Code 0x40503000 gives table 5 and position 3. The offsets and type bits are not used, so codes
// that differ only in those bits find the same column.
const CReportColumn* CReportCatalogue::find(uint32_t code) const
{
    const CReportTable* t = table(tableIdOf(code));
    const int position = positionOf(code);
    // A position past the table's columns gives nullptr.
    if (!t || position >= t->columns.size())
        return nullptr;
    return &t->columns[position];
}

const CReportColumn* CReportCatalogue::find(const QString& tableName, const QString& columnName) const
{
    const CReportTable* t = table(tableName);
    if (!t)
        return nullptr;
    // Names are compared exactly, case included.
    for (const CReportColumn& c : t->columns)
        if (c.columnName == columnName)
            return &c;
    return nullptr;
}

QString CReportCatalogue::description(uint32_t code) const
{
    // Empty both for an unknown code and for a column without a description.
    const CReportColumn* c = find(code);
    return c ? c->description : QString();
}
