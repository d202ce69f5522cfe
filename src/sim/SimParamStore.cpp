/*
 * Serves the controller's parameter commands from a configuration database: DV and DC read and
 * change a value, XR and XW read and change a column's security level, and the numbered PV and PC
 * are mapped through the device-code table onto the same columns. handle turns a command into a
 * Target (table, column, zero-based row) via parse or parseNumbered. It then checks program mode,
 * per-column rejections and that the column exists before running SQL on the database that open
 * attached. Program mode is a single flag shared by all addresses, set and cleared by observe from
 * HI and LO.
 */
#include "sim/SimParamStore.h"

#include "core/db/CSqlStatement.h"
#include "core/model/CDeviceCodes.h"
#include "sim/SimGrammar.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace {

using SimGrammar::rejection;

constexpr int kInvalidCommand = 0;
constexpr int kValueOutOfRange = 3;
constexpr int kOperationNotAllowed = 6;
constexpr int kCodeNotUsed = 14;
constexpr int kMustBeInProgramMode = 24;

// Columns that number a row rather than configure it: the controller keeps them.
bool isKeyColumn(const QString& table, const QString& column)
{
    // A column is a key when it is the table's own id column, e.g. arm_config_id in arm_config, or
    // one of these numbering columns in any table.
    static const QStringList offsets = { QStringLiteral("arm_no"), QStringLiteral("prd_no"),
        QStringLiteral("recipe_no"), QStringLiteral("inj_no"), QStringLiteral("mtr_no") };
    return column == table + QStringLiteral("_id") || offsets.contains(column);
}

} // namespace

bool SimParamStore::open(const QString& path, QString* error)
{
    // A path that does not exist is refused before openExisting is tried; error is filled only
    // when the caller passes one.
    if (!QFileInfo::exists(path) || !m_db.openExisting(path)) {
        if (error)
            *error = QStringLiteral("%1 cannot be opened").arg(path);
        return false;
    }
    // The security commands look columns up through var_columns, so a database without that table
    // is refused.
    if (!m_db.hasTable(QStringLiteral("var_columns"))) {
        if (error)
            *error = QStringLiteral("%1 is not a configuration file").arg(path);
        return false;
    }
    // Every change is its own transaction; waiting for the disk on each would make a
    // push through the simulator crawl on a busy machine, and it is no real controller.
    try {
        m_db.newStatement(QStringLiteral("PRAGMA synchronous = OFF"))->execute();
    } catch (const CSqlPrepareError&) {
    }
    return true;
}

// Column names are read once per table and cached for the store's life; a table that does not
// exist caches an empty set, so later queries on it are false.
bool SimParamStore::hasColumn(const QString& table, const QString& column)
{
    auto it = m_columns.find(table);
    if (it == m_columns.end()) {
        QSet<QString> names;
        auto stmt = m_db.newStatement(QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
        stmt->bind(1, table);
        while (stmt->nextRow())
            names.insert(stmt->columnText(0));
        it = m_columns.insert(table, names);
    }
    // The table's id column is required as well, since every read and write finds its row by that
    // key.
    return it->contains(column) && it->contains(table + QStringLiteral("_id"));
}

SimGrammar::Result SimParamStore::parse(int address, const QByteArray& command, Target& t) const
{
    SimGrammar::NamedParam p;
    const SimGrammar::Result result = SimGrammar::parseNamed(command, p);
    if (result != SimGrammar::Result::Ok)
        return result;
    t.table = p.table;
    t.column = p.column;
    // Rows are zero-based and looked up later by key row + 1. Arm rows follow the address. Meters
    // and products have six rows per arm, so address 2, product 3 is row 1*6+2 = 8. Two offsets
    // give 24 rows per first offset, so 2,5 is row 28.
    const int arm = address - 1;
    if (t.table == QLatin1String("arm_config"))
        t.row = arm;
    else if (t.table == QLatin1String("meter_config") || t.table == QLatin1String("product_config"))
        t.row = arm * 6 + p.offsets.value(0) - 1;
    else if (p.offsets.size() == 2)
        t.row = (p.offsets.at(0) - 1) * 24 + p.offsets.at(1) - 1;
    else if (p.offsets.size() == 1)
        t.row = p.offsets.at(0) - 1;
    t.echo = p.echo;
    t.value = QString::fromLocal8Bit(p.value);
    return result;
}

SimGrammar::Result SimParamStore::parseNumbered(int address, const QByteArray& command, Target& t) const
{
    SimGrammar::NumberedParam p;
    // Every grammar failure, out of range included, becomes Invalid, which handle answers as code
    // not used.
    if (SimGrammar::parseNumbered(command, p) != SimGrammar::Result::Ok)
        return SimGrammar::Result::Invalid;
    static const CDeviceCodes::Table tables[] = { CDeviceCodes::Config, CDeviceCodes::System, CDeviceCodes::Arm,
        CDeviceCodes::Meter, CDeviceCodes::Product, CDeviceCodes::Recipe };
    const CDeviceCodes::Table table = tables[p.directory];
    const s_tarn_static_data_rec* rec = CDeviceCodes::instance().findCode(table, p.programCode);
    // A program code without a record, or with no column behind it, cannot be served.
    if (!rec || rec->columnName.isEmpty())
        return SimGrammar::Result::Invalid;
    t.table = rec->tableName;
    t.column = rec->columnName;
    // Same row layout as parse; rec->instance places rows of fixed tables and the injector slot of
    // a recipe, so recipe 2, instance 3 in recipe_inj_config is row 1*24+3 = 27.
    const int arm = address - 1;
    if (table == CDeviceCodes::Arm)
        t.row = arm;
    else if (table == CDeviceCodes::Meter || table == CDeviceCodes::Product)
        t.row = arm * 6 + p.number - 1;
    else if (table == CDeviceCodes::Recipe)
        t.row = t.table == QLatin1String("recipe_inj_config") ? (p.number - 1) * 24 + rec->instance : p.number - 1;
    else
        t.row = rec->instance;
    t.echo = p.echo;
    t.value = QString::fromLocal8Bit(p.value);
    return SimGrammar::Result::Ok;
}

void SimParamStore::observe(int, const QByteArray& command)
{
    // Most commands are neither; they pass without a copy.
    if (command.size() > 8 || !(command.contains("HI") || command.contains("LO")))
        return;
    // simplified trims and collapses whitespace, so " HI " switches the mode but "HI 1" does not.
    const QByteArray plain = command.simplified();
    if (plain == "HI")
        m_programMode = true;
    else if (plain == "LO")
        m_programMode = false;
}

// Returns false only for codes it does not serve, leaving them to other handlers; once a command
// is claimed, every outcome is an answer and true.
bool SimParamStore::handle(int address, const QByteArray& command, QByteArray& answer)
{
    QByteArray code = command.left(2);
    const bool numbered = code == "PV" || code == "PC";
    if (code != "DV" && code != "DC" && code != "XR" && code != "XW" && !numbered)
        return false;
    const bool change = code == "DC" || code == "XW" || code == "PC";
    Target t;
    const SimGrammar::Result parsed = numbered ? parseNumbered(address, command, t) : parse(address, command, t);
    // An out-of-range parse answers out of range; otherwise numbered commands answer code not used
    // and named ones invalid command.
    if (parsed != SimGrammar::Result::Ok) {
        answer = rejection(parsed == SimGrammar::Result::OutOfRange ? kValueOutOfRange
                : numbered                                          ? kCodeNotUsed
                                                                    : kInvalidCommand);
        return true;
    }
    // The program-mode refusal comes before column rejections, so a change to a rejected column
    // outside program mode gets the program-mode code.
    if (change && !m_programMode) {
        answer = rejection(kMustBeInProgramMode);
        return true;
    }
    // The numbered commands read and change values like the named ones.
    if (numbered)
        code = code == "PC" ? "DC" : "DV";
    // Rejections configured per column apply to reads as well as changes.
    if (m_rejected.contains(t.column)) {
        answer = rejection(m_rejected.value(t.column));
        return true;
    }
    if (!hasColumn(t.table, t.column)) {
        answer = rejection(kCodeNotUsed);
        return true;
    }
    const bool keyColumn = code == "DC" && isKeyColumn(t.table, t.column);
    // Table and column come from the command text, so they are quoted as identifiers, while values
    // and rows are bound as parameters.
    const QString table = CDbSQLite::quoteIdentifier(t.table);
    const QString column = CDbSQLite::quoteIdentifier(t.column);
    const QString key = CDbSQLite::quoteIdentifier(t.table + QStringLiteral("_id"));
    const QString whereColumn = QStringLiteral(
        "WHERE var_columns_id = (SELECT var_columns.var_columns_id FROM var_columns, core_columns, core_tables "
        "WHERE var_columns.column_id = core_columns.core_columns_id AND core_columns.table_id = "
        "core_tables.core_tables_id "
        "AND core_tables.table_name = ?1 AND core_columns.column_name = ?2)");
    try {
        if (keyColumn) {
            // A key numbers its row: it may be sent as it is, never changed.
            auto stmt = m_db.newStatement(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1").arg(column, table, key));
            stmt->bind(1, t.row + 1);
            if (!stmt->nextRow()) {
                answer = rejection(kValueOutOfRange);
                return true;
            }
            // Sending the stored value back is accepted and echoed without a write; any other
            // value is refused, and a missing row is out of range.
            if (stmt->columnText(0) != t.value.trimmed()) {
                answer = rejection(kOperationNotAllowed);
                return true;
            }
            answer = t.echo + ' ' + t.value.toLocal8Bit();
        } else if (code == "DC") {
            auto stmt
                = m_db.newStatement(QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE %3 = ?2").arg(table, column, key));
            stmt->bindAll({ t.value, t.row + 1 });
            // No changed row means key row + 1 does not exist, which is answered as out of range.
            if (!stmt->execute() || sqlite3_changes(m_db.handle()) == 0) {
                answer = rejection(kValueOutOfRange);
                return true;
            }
            answer = t.echo + ' ' + t.value.toLocal8Bit();
        } else if (code == "XW") {
            bool ok = false;
            // Only the first character counts: "3" and "3x" both set level 3, while "0", "6" or a
            // letter are out of range.
            const int level = t.value.left(1).toInt(&ok);
            if (!ok || level < 1 || level > 5) {
                answer = rejection(kValueOutOfRange);
                return true;
            }
            auto stmt = m_db.newStatement(QStringLiteral("UPDATE var_columns SET var_security = ?3 ") + whereColumn);
            stmt->bindAll({ t.table, t.column, level });
            if (!stmt->execute() || sqlite3_changes(m_db.handle()) == 0) {
                answer = rejection(kValueOutOfRange);
                return true;
            }
            answer = t.echo + ' ' + QByteArray::number(level);
        } else if (code == "DV") {
            auto stmt = m_db.newStatement(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1").arg(column, table, key));
            stmt->bind(1, t.row + 1);
            if (!stmt->nextRow()) {
                // A row beyond the table.
                answer = rejection(kValueOutOfRange);
                return true;
            }
            answer = t.echo + ' ' + (stmt->columnIsNull(0) ? QByteArray() : stmt->columnText(0).toLocal8Bit());
            stmt->reset();
        } else {
            auto stmt = m_db.newStatement(QStringLiteral("SELECT var_security FROM var_columns ") + whereColumn);
            stmt->bindAll({ t.table, t.column });
            // No matching var_columns row reads as 0 and is raised to 1, and stored levels above 5
            // are reported as 5.
            const int level = stmt->nextRow() ? stmt->columnInt(0) : 0;
            answer = t.echo + ' ' + QByteArray::number(qBound(1, level, 5));
        }
    } catch (const CSqlPrepareError&) {
        // A statement that fails to prepare is answered as code not used.
        answer = rejection(kCodeNotUsed);
    }
    return true;
}
