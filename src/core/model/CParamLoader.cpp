/*
 * Builds the SQL that selects parameter metadata, by table, by screen or for the communications
 * and prompt tables, and turns each result row into a CParam record. Each record also gets its
 * enumeration choices, its help text and the current values of its column, read from the data
 * table itself. Choices, help texts, whole tables of values and the records of each query are
 * cached in the loader's hashes, so a repeated query returns copies without touching the database.
 * The statements for help, choices, table existence and wanted columns are prepared on first use
 * and reused. The static checkMetadata returns, in words, the first reason the metadata tables are
 * absent, are not real tables or hold numbers outside the bounds the loader narrows into small
 * fields, and returns empty when every check passes.
 */
#include "core/model/CParamLoader.h"

#include "core/db/CDbSQLite.h"
#include "core/model/CMetadata.h"
#include "core/model/ControllerLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// In these tables a display name of "Recipe" is cleared, so the empty-name test in load then drops
// that row, and "Inj" is shown as "Injector".
const QStringList kRenamedInstanceTables = { QStringLiteral("user_alarm_config"), QStringLiteral("serial_port_config"),
    QStringLiteral("injector_config"), QStringLiteral("inj_fc_config"), ControllerLayout::kRecipeInjectorTable };

// 1048576, the bound digits and radix are clamped to before they are added or subtracted, so the
// width and decimal arithmetic cannot overflow qint64.
constexpr qint64 kBig = 1 << 20;

// A limit as the single-precision number the record keeps, never beyond its range.
float toFloat(double v)
{
    // NaN passes through std::clamp unchanged because every comparison with it is false, so it is
    // caught here and becomes 0.
    if (std::isnan(v))
        return 0.0f;
    // Clamping first keeps the narrowing defined: a double such as 1e300 becomes the largest float
    // instead of an out-of-range conversion.
    return float(
        std::clamp(v, double(std::numeric_limits<float>::lowest()), double(std::numeric_limits<float>::max())));
}

} // namespace

QString CParamLoader::selectList()
{
    // load reads these columns by position (0 id, 2 name, 3 enumeration group, 4 description
    // literal, 5 help literal, 7 digits, 8 radix, 9 max, 10 min, 11 type, 12 column, 13 table, 16
    // security, 17 code, 18 comment), so any change to this list must keep those indices in step.
    return QStringLiteral(
        "var_columns_id, column_id, english, enumeration_group_id, description_literal_id, help_literal_id, "
        "units_of_measure_id, significant_digits, radix_location, max_value, min_value, data_type, column_name, "
        "table_name, max_rows, var_columns.table_id, var_security, code, comment");
}

QString CParamLoader::tableQuery(int tableNumber, bool excludeKey, bool excludeScreenless)
{
    // The table number is formatted into the SQL as an integer; the four-way join keeps only
    // columns that have a description literal and a core column.
    QString sql = QStringLiteral("Select ") + selectList()
        + QStringLiteral(
            " FROM var_columns, core_columns, core_tables, core_literals WHERE core_tables.table_type='parameters' "
            "AND core_tables.core_tables_id=%1 AND var_columns.table_id = core_tables.core_tables_id "
            "AND var_columns.description_literal_id=core_literals.core_literals_id "
            "AND var_columns.column_id=core_columns.core_columns_id ")
              .arg(tableNumber);
    // Leaves out the table's key column: in LIKE '%' and '_' are wildcards, so for meter_config
    // the pattern drops meter_config_id.
    if (excludeKey)
        sql += QStringLiteral("AND core_columns.column_name NOT LIKE core_tables.table_name ||  '%_id' ");
    // Columns with screen_id 0 are left out.
    if (excludeScreenless)
        sql += QStringLiteral("AND var_columns.screen_id != 0 ");
    return sql;
}

QString CParamLoader::screenQuery(int screenId, bool withFormatClause, bool withPasscodeClause, int tableNumber)
{
    QString sql = QStringLiteral("Select ") + selectList()
        + QStringLiteral(" FROM var_columns, core_columns, core_tables, core_literals, var_screens "
                         "WHERE var_screens.var_screens_id=%1 AND var_columns.screen_id = var_screens.var_screens_id "
                         "AND var_columns.table_id = core_tables.core_tables_id "
                         "AND var_columns.description_literal_id=core_literals.core_literals_id "
                         "AND var_columns.column_id=core_columns.core_columns_id ")
              .arg(screenId);
    // A negative table number, the default -1, keeps every table on the screen; any other value
    // restricts it to that parameters table.
    if (tableNumber >= 0)
        sql += QStringLiteral("AND core_tables.table_type='parameters' AND core_tables.core_tables_id=%1 ")
                   .arg(tableNumber);
    // Passcode columns and set_param_sec_levels are kept off the screen.
    if (withPasscodeClause)
        sql += QStringLiteral("AND column_name NOT LIKE '%passcode%' AND column_name NOT LIKE 'set_param_sec_levels' ");
    // The ORDER BY clause has to come last, so it is appended here in both branches: by table id
    // descending with the format filter, otherwise by var_columns_id.
    if (withFormatClause)
        sql += QStringLiteral("AND column_name NOT LIKE '%_format' ORDER BY core_tables.core_tables_id DESC ");
    else
        sql += QStringLiteral("ORDER BY var_columns.var_columns_id ");
    return sql;
}

QString CParamLoader::commQuery()
{
    // LEFT JOINs keep a var_columns row even when a joined row is absent; the key filter here is
    // the plain table name plus '_id', and results come grouped by table, then by column id.
    return QStringLiteral("Select ") + selectList()
        + QStringLiteral(
            " FROM var_columns LEFT JOIN core_columns ON var_columns.column_id = core_columns.core_columns_id "
            "LEFT JOIN core_tables ON var_columns.table_id = core_tables.core_tables_id "
            "LEFT JOIN core_literals ON var_columns.description_literal_id = core_literals.core_literals_id "
            "WHERE (core_tables.table_name = 'comm_config' OR core_tables.table_name = 'prompt_config') "
            "AND core_columns.column_name NOT LIKE core_tables.table_name || '_id' "
            "ORDER BY core_tables.core_tables_id, var_columns.var_columns_id");
}

// Both are held by reference, so the database and the metadata must outlive the loader.
CParamLoader::CParamLoader(CDbSQLite& db, const CMetadata& metadata)
    : m_db(db)
    , m_metadata(metadata)
{
}

CParamLoader::~CParamLoader() = default;

std::vector<std::unique_ptr<CParam>> CParamLoader::load(const QString& sql, bool communications)
{
    // Many directories share one query (36 meters, 36 products): the records of a
    // query are built once per pass and copied for every further directory.
    const QString cacheKey = sql + (communications ? QStringLiteral("#comm") : QString());
    // The "#comm" suffix keeps the same SQL loaded with and without the communications flag apart,
    // because that flag changes which rows are kept.
    auto cached = m_records.constFind(cacheKey);
    if (cached != m_records.constEnd()) {
        std::vector<std::unique_ptr<CParam>> copies;
        copies.reserve(size_t(cached->size()));
        for (const CParam& p : *cached)
            copies.push_back(std::make_unique<CParam>(p));
        return copies;
    }
    std::vector<std::unique_ptr<CParam>> params;
    auto stmt = m_db.newStatement(sql);
    // Each row passes the renaming and filters below before a record is made; a skipped row leaves
    // no trace in the result or the cache.
    while (stmt->nextRow()) {
        const int descLiteral = stmt->columnInt(4);
        const QString table = stmt->columnText(13);
        const QString column = stmt->columnText(12);
        QString name = stmt->columnText(2);
        // Renaming runs before the name filters, so a cleared "Recipe" name is then dropped as
        // empty.
        if (kRenamedInstanceTables.contains(table)) {
            if (name == QLatin1String("Recipe"))
                name.clear();
            else if (name == QLatin1String("Inj"))
                name = QStringLiteral("Injector");
        }
        // Outside the communications directory, a column without a description literal (id 0) is
        // not shown.
        if (descLiteral == 0 && !communications)
            continue;
        // Placeholder names and the meter-type and language columns are never turned into records.
        if (name == QLatin1String("-") || name.isEmpty() || name == QLatin1String("Meter Type")
            || name == QLatin1String("Language Selection"))
            continue;
        if (table == QLatin1String("alarm_config") && column == QLatin1String("bayB_excess_arms"))
            continue;
        // In split_arch the board address columns, those containing both "board_" and "_address",
        // are hidden.
        if (table == QLatin1String("split_arch") && column.contains(QLatin1String("board_"))
            && column.contains(QLatin1String("_address")))
            continue;

        auto p = std::make_unique<CParam>();
        // The id is cut to 16 bits.
        p->id = uint16_t(stmt->columnInt(0));
        // The metadata key packs the table number in its high byte and the position in its low
        // byte: key 770 gives table 3, position 2. A negative key leaves both at their CParam
        // defaults.
        const int key = m_metadata.parameterKey(table + QStringLiteral("%%") + column);
        if (key >= 0) {
            p->tableNumber = uint8_t(key / 256);
            p->position = uint16_t(key % 256);
        }
        p->description = name;
        p->columnName = column;
        p->tableName = table;
        p->comment = stmt->columnText(18);
        // The null marker text is stored as an empty comment.
        if (ControllerLayout::isNull(p->comment))
            p->comment.clear();
        p->descriptionLiteralId = descLiteral;
        p->code = stmt->columnInt(17);
        // Minimum comes from column 10 and maximum from column 9; both go through toFloat, so
        // neither is NaN or beyond float range.
        p->minimum = toFloat(stmt->columnReal(10));
        p->maximum = toFloat(stmt->columnReal(9));

        const QString type = stmt->columnText(11);
        // Wide arithmetic: the metadata of a damaged file may hold any number.
        const qint64 digits = stmt->columnInt64(7);
        const qint64 radix = stmt->columnInt64(8);
        qint64 width;
        // For a real, decimals = digits − radix − 1 and width = digits + 2, plus the decimals when
        // the radix is negative: digits 6 with radix 2 gives 3 decimals and width 8; digits 4 with
        // radix −1 gives 4 decimals and width 10.
        if (type == QLatin1String("FLOAT")) {
            p->kind = CParam::KindReal;
            const qint64 decimals
                = std::clamp<qint64>(digits, -kBig, kBig) - std::clamp<qint64>(radix, -kBig, kBig) - 1;
            width = std::clamp<qint64>(digits, -kBig, kBig) + 2;
            if (radix < 0)
                width += decimals;
            // A radix at or past the digit count makes decimals negative, which is stored as 0.
            p->decimals = uint8_t(std::clamp<qint64>(decimals, 0, 255));
            p->printFormat = QStringLiteral("%f");
        } else if (type == QLatin1String("INTEGER")) {
            p->kind = CParam::KindInteger;
            width = 1;
            p->printFormat = QStringLiteral("%01d");
        } else {
            // Text and IPv4 take their width from the maximum, clamped to 0..255: a maximum of 15
            // gives width 15, 1000 gives 255.
            p->kind = type == QLatin1String("IPv4") ? CParam::KindIPv4 : CParam::KindText;
            width = std::isfinite(p->maximum) ? qint64(std::clamp(p->maximum, 0.0f, 255.0f)) : 255;
            p->printFormat = QStringLiteral("%s");
        }
        // Whatever branch ran, the width is stored within 0..255.
        p->width = uint8_t(std::clamp<qint64>(width, 0, 255));
        // var_security counts from 1 and the index from 0: level 3 gives index 2, and 0 gives −1.
        p->securityLevelIndex = int8_t(std::clamp<qint64>(stmt->columnInt64(16) - 1, -128, 127));

        const int group = stmt->columnInt(3);
        // Enumerated parameters have groups from 1 up; the maximum is raised to at least the
        // choice count, so 4 choices with a maximum of 2 give 4.
        if (group >= 1) {
            p->choices = choicesOf(group);
            if (p->maximum < float(p->choices.size()))
                p->maximum = float(p->choices.size());
        }
        p->helpText = helpOf(stmt->columnInt(5));
        // The reference points into m_tables and is used at once, before another valuesOf call can
        // insert into the hash and move its items.
        const TableValues& values = valuesOf(table);
        p->values = values.columns.value(column);
        // Missing rows are attached only to a column that has values, so a column the data table
        // lacks carries neither.
        if (!p->values.isEmpty())
            p->missingRows = values.missingRows;
        if (column == QLatin1String("date_entry") || column == QLatin1String("clock_entry"))
            p->flags |= CParam::FlagReadOnly;
        params.push_back(std::move(p));
    }
    // Reached only on a cache miss, so this creates the entry; an empty result is cached as well,
    // and later calls get copies of these records.
    QList<CParam>& records = m_records[cacheKey];
    for (const auto& p : params)
        records.append(*p);
    return params;
}

// The key must match the one load builds, or a count would miss the cache.
int CParamLoader::count(const QString& sql, bool communications)
{
    const QString cacheKey = sql + (communications ? QStringLiteral("#comm") : QString());
    auto cached = m_records.constFind(cacheKey);
    if (cached != m_records.constEnd())
        return int(cached->size());
    // On a miss this loads and fills the cache, then discards the copies, so a later load of the
    // same query is served from the cache.
    return int(load(sql, communications).size());
}

QStringList CParamLoader::choicesOf(int group)
{
    // Choices are cached per group, including an empty list for a group with no rows.
    auto it = m_choices.constFind(group);
    if (it != m_choices.constEnd())
        return *it;
    QStringList list;
    if (!m_choiceStmt)
        m_choiceStmt = m_db.newStatement(QStringLiteral(
            "Select english, core_literals_id FROM core_literals, var_enumerations WHERE "
            "core_literals.core_literals_id = var_enumerations.enum_literal_id AND var_enumerations.enum_group=?1"));
    m_choiceStmt->bind(1, group);
    // Choices keep the order the query returns them in.
    while (m_choiceStmt->nextRow())
        list << m_choiceStmt->columnText(0);
    m_choices.insert(group, list);
    return list;
}

QString CParamLoader::helpOf(int literalId)
{
    // Help texts are cached per literal id; an id with no literal caches an empty text.
    auto it = m_help.constFind(literalId);
    if (it != m_help.constEnd())
        return *it;
    QString text;
    if (!m_helpStmt)
        m_helpStmt = m_db.newStatement(QStringLiteral("SELECT english FROM core_literals WHERE core_literals_id=?1"));
    m_helpStmt->bind(1, literalId);
    if (m_helpStmt->nextRow())
        text = m_helpStmt->columnText(0);
    // Reset after the single row so the next bind starts a fresh run of the statement.
    m_helpStmt->reset();
    m_help.insert(literalId, text);
    return text;
}

const CParamLoader::TableValues& CParamLoader::valuesOf(const QString& table)
{
    // A table is read whole, once per pass: every column's values by name. Names come
    // from the file's metadata, so only a table that really exists is read, quoted.
    auto it = m_tables.find(table);
    // A table is read only once per loader; later calls, even for a table that did not exist,
    // return the cached result.
    if (it != m_tables.end())
        return *it;
    TableValues result;
    if (!m_tableStmt)
        m_tableStmt = m_db.newStatement(
            QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1"));
    m_tableStmt->bind(1, table);
    // The name is checked against sqlite_master first, so only an existing table name is later
    // formatted into SQL, and then quoted.
    const bool exists = m_tableStmt->nextRow() && m_tableStmt->columnInt(0) > 0;
    m_tableStmt->reset();
    QStringList wanted;
    const QString key = table + QStringLiteral("_id");
    bool hasKey = false;
    if (exists) {
        // Only the columns that the metadata describes for the table.
        if (!m_wantedStmt)
            m_wantedStmt = m_db.newStatement(QStringLiteral("SELECT name FROM pragma_table_info(?1) WHERE name IN "
                                                            "(SELECT column_name FROM core_columns, core_tables "
                                                            "WHERE core_columns.table_id = core_tables.core_tables_id "
                                                            "AND core_tables.table_name = ?1) OR name = ?1 || '_id'"));
        m_wantedStmt->bind(1, table);
        while (m_wantedStmt->nextRow()) {
            const QString name = m_wantedStmt->columnText(0);
            hasKey = hasKey || name == key;
            wanted << CDbSQLite::quoteIdentifier(name);
        }
    }
    // With no wanted columns, including a missing table, the result stays empty and is cached that
    // way.
    if (!wanted.isEmpty()) {
        const bool strict = m_db.isStrict();
        // A strict database refuses a table without its key column; otherwise rows are placed by
        // rowid instead.
        if (!hasKey && strict)
            throw CSqlError(1, QStringLiteral("The table %1 has no key column %2.").arg(table, key), QString());
        // Rows are placed by their key, not by where they happen to lie in the file:
        // row n of the model is the row whose key is n.
        const QString keyExpr = hasKey ? CDbSQLite::quoteIdentifier(key) : QStringLiteral("rowid");
        // ORDER BY 1 sorts by the key, which the gap filling below relies on.
        auto stmt = m_db.newStatement(
            QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY 1")
                .arg(keyExpr, wanted.join(QStringLiteral(", ")), CDbSQLite::quoteIdentifier(table)));
        // The first result column is the key, so the value columns are one fewer.
        const int count = stmt->columnCount() - 1;
        std::vector<QStringList> lists(static_cast<size_t>(count));
        int next = 1; // the key the next row should have
        while (stmt->nextRow()) {
            const bool integer = stmt->columnType(0) == CSqlStatement::TypeInteger;
            const qint64 id = stmt->columnInt64(0);
            // A non-integer key, a key at or below one already placed, or one past kMaxRows is
            // skipped when not strict and refused when strict.
            if (!integer || id < next || id > kMaxRows) {
                if (!strict)
                    continue;
                const QString what = stmt->columnText(0);
                // Because keys come sorted, an integer key from 1 up that is below next repeats an
                // earlier key; every other refusal is an out-of-range key.
                if (integer && id < next && id >= 1)
                    throw CSqlError(
                        1, QStringLiteral("The table %1 has two rows with %2 %3.").arg(table, key, what), QString());
                throw CSqlError(1,
                    QStringLiteral("The table %1 has a row with %2 %3, which is not a row number from 1 to %4.")
                        .arg(table, key, what)
                        .arg(kMaxRows),
                    QString());
            }
            // Gaps are filled with empty values and recorded as zero-based rows: keys 1, 2, 5
            // leave next at 3, so rows 2 and 3 are recorded as missing and key 5 lands at index 4.
            for (; next < id; ++next) {
                result.missingRows << next - 1;
                for (auto& list : lists)
                    list.append(QString());
            }
            for (int c = 0; c < count; ++c)
                lists[size_t(c)].append(stmt->columnText(c + 1));
            // The key is at most kMaxRows here, so the cast to int keeps it.
            next = int(id) + 1;
        }
        // Columns are stored under the names SQLite reports for the result, unquoted, which load
        // looks up by column name.
        for (int c = 0; c < count; ++c)
            result.columns.insert(stmt->columnName(c + 1), lists[size_t(c)]);
    }
    // insert returns an iterator into the hash, so the returned reference is to the cached copy.
    return *m_tables.insert(table, result);
}

QString CParamLoader::checkMetadata(CDbSQLite& db)
{
    // Each must be a real table: a view could be made to run for ever.
    static const char* const required[] = { "core_tables", "core_columns", "var_columns", "core_literals",
        "var_enumerations", "var_screens", "core_table_row_desc_lits" };
    // The first required name that is missing or not a real table ends the check with its reason.
    auto type = db.newStatement(QStringLiteral("SELECT type FROM sqlite_master WHERE name = ?1"));
    for (const char* name : required) {
        type->bind(1, QString::fromLatin1(name));
        const bool found = type->nextRow();
        const QString kind = found ? type->columnText(0) : QString();
        type->reset();
        if (!found)
            return QStringLiteral("The table %1 is missing.").arg(QLatin1String(name));
        if (kind != QLatin1String("table"))
            return QStringLiteral("%1 is a %2, not a table.").arg(QLatin1String(name), kind);
    }

    // One range check: the table, the key column named in the message, the column checked, its
    // inclusive bounds and an extra WHERE filter.
    struct Bound {
        const char* table;
        const char* key;
        const char* column;
        qint64 low;
        qint64 high;
        const char* where;
    };
    // Every name here is a fixed literal, so formatting them into SQL below takes no outside text.
    static const Bound bounds[] = {
        { "var_columns", "var_columns_id", "var_security", 0, 9, "" },
        { "var_columns", "var_columns_id", "significant_digits", 0, 64, "" },
        { "var_columns", "var_columns_id", "radix_location", -64, 64, "" },
        { "core_tables", "core_tables_id", "max_rows", 0, kMaxRows, " AND table_type = 'parameters'" },
        // Limits (and the length of texts) are used as 32-bit numbers.
        { "var_columns", "var_columns_id", "max_value", -2147483647, 2147483647, "" },
        { "var_columns", "var_columns_id", "min_value", -2147483647, 2147483647, "" },
    };
    // Only integer and real values are compared; LIMIT 1 reports the first row out of bounds.
    for (const Bound& b : bounds) {
        // Text that is no number reads 0, as the loader reads it; only a number out of bounds is refused.
        auto stmt = db.newStatement(
            QStringLiteral("SELECT %1, %2 FROM %3 WHERE typeof(%2) IN ('integer', 'real') "
                           "AND (%2 < ?1 OR %2 > ?2)%4 LIMIT 1")
                .arg(QLatin1String(b.key), QLatin1String(b.column), QLatin1String(b.table), QLatin1String(b.where)));
        stmt->bind(1, b.low);
        stmt->bind(2, b.high);
        if (stmt->nextRow()) {
            return QStringLiteral("%1.%2 holds %3 (where %4 is %5); it must lie between %6 and %7.")
                .arg(QLatin1String(b.table), QLatin1String(b.column), stmt->columnText(1), QLatin1String(b.key),
                    stmt->columnText(0))
                .arg(b.low)
                .arg(b.high);
        }
    }
    // An empty string means every check passed.
    return QString();
}
