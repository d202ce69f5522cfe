#include "sim/SimParamStore.h"

#include "core/db/CSqlStatement.h"
#include "core/model/CDeviceCodes.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace {

QByteArray rejection(int code)
{
    return "NO" + QByteArray::number(code).rightJustified(2, '0');
}

constexpr int kInvalidCommand = 0;
constexpr int kValueOutOfRange = 3;
constexpr int kOperationNotAllowed = 6;
constexpr int kCodeNotUsed = 14;
constexpr int kMustBeInProgramMode = 24;

// How many offsets follow the column of a named command, by the table it names;
// -1 for a table the controller does not serve this way. The controller's own
// list, kept apart from the program's.
int offsetCount(const QString& table)
{
    static const QHash<QString, int> counts = [] {
        QHash<QString, int> h;
        for (const char* t : {"load_arm_layout", "system_config", "feature_config", "prompt_config", "alarm_config",
                 "comm_config", "inj_sys_config", "security_config", "arm_config", "general_purpose", "split_arch"})
            h.insert(QLatin1String(t), 0);
        for (const char* t : {"pulse_in_config", "pulse_out_config", "dig_in_config", "dig_out_config",
                 "analog_io_config", "user_alarm_config", "serial_port_config", "injector_config", "inj_fc_config",
                 "bay_config", "recipe_config", "meter_config", "product_config"})
            h.insert(QLatin1String(t), 1);
        h.insert(QStringLiteral("recipe_inj_config"), 2);
        return h;
    }();
    return counts.value(table, -1);
}

// An offset is one or two digits and nothing else.
bool offsetValue(const QByteArray& word, int max, int& out)
{
    if (word.isEmpty() || word.size() > 2)
        return false;
    int n = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > max)
        return false;
    out = n;
    return true;
}

// Columns that number a row rather than configure it: the controller keeps them.
bool isKeyColumn(const QString& table, const QString& column)
{
    static const QStringList offsets = {QStringLiteral("arm_no"), QStringLiteral("prd_no"), QStringLiteral("recipe_no"),
                                        QStringLiteral("inj_no"), QStringLiteral("mtr_no")};
    return column == table + QStringLiteral("_id") || offsets.contains(column);
}

} // namespace

bool SimParamStore::open(const QString& path, QString* error)
{
    if (!QFileInfo::exists(path) || !m_db.openExisting(path)) {
        if (error)
            *error = QStringLiteral("%1 cannot be opened").arg(path);
        return false;
    }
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
    return it->contains(column) && it->contains(table + QStringLiteral("_id"));
}

SimParamStore::Parsed SimParamStore::parse(int address, const QList<QByteArray>& words, bool withValue, Target& t) const
{
    if (words.size() < 3)
        return Parsed::Invalid;
    t.table = QString::fromLatin1(words.at(1));
    t.column = QString::fromLatin1(words.at(2));
    const int count = offsetCount(t.table);
    const int tokens = count + 2;
    if (count < 0 || words.size() < tokens + 1)
        return Parsed::Invalid;
    const bool perArm = t.table == QLatin1String("meter_config") || t.table == QLatin1String("product_config");
    QList<int> offsets;
    for (int i = 3; i <= tokens; ++i) {
        // Six meters and products an arm, 24 injectors a recipe.
        const int max = perArm ? 6 : (count == 2 && i == 4) ? 24 : 99;
        int n = 0;
        if (!offsetValue(words.at(i), max, n))
            return Parsed::OutOfRange;
        offsets << n;
    }
    const int arm = address - 1;
    if (t.table == QLatin1String("arm_config"))
        t.row = arm;
    else if (t.table == QLatin1String("meter_config") || t.table == QLatin1String("product_config"))
        t.row = arm * 6 + offsets.value(0) - 1;
    else if (offsets.size() == 2)
        t.row = (offsets.at(0) - 1) * 24 + offsets.at(1) - 1;
    else if (offsets.size() == 1)
        t.row = offsets.at(0) - 1;
    t.echo = words.mid(0, tokens + 1).join(' ');
    if (withValue)
        t.value = QString::fromLocal8Bit(words.mid(tokens + 1).join(' '));
    return Parsed::Ok;
}

SimParamStore::Parsed SimParamStore::parseNumbered(int address, const QList<QByteArray>& words, bool withValue, Target& t) const
{
    if (words.size() < 3)
        return Parsed::Invalid;
    const QByteArray dir = words.at(1);
    bool ok = false;
    const int code = words.at(2).toInt(&ok);
    if (!ok)
        return Parsed::Invalid;
    CDeviceCodes::Table table;
    int number = 0;
    if (dir == "CF")
        table = CDeviceCodes::Config;
    else if (dir == "SY")
        table = CDeviceCodes::System;
    else if (dir == "AR")
        table = CDeviceCodes::Arm;
    else if ((dir.startsWith('M') || dir.startsWith('P')) && dir.size() == 2 && offsetValue(dir.mid(1), 6, number))
        table = dir.startsWith('M') ? CDeviceCodes::Meter : CDeviceCodes::Product;
    else if (offsetValue(dir, 99, number))
        table = CDeviceCodes::Recipe;
    else
        return Parsed::Invalid;
    const s_tarn_static_data_rec* rec = CDeviceCodes::instance().findCode(table, code);
    if (!rec || rec->columnName.isEmpty())
        return Parsed::Invalid;
    t.table = rec->tableName;
    t.column = rec->columnName;
    const int arm = address - 1;
    if (table == CDeviceCodes::Arm)
        t.row = arm;
    else if (table == CDeviceCodes::Meter || table == CDeviceCodes::Product)
        t.row = arm * 6 + number - 1;
    else if (table == CDeviceCodes::Recipe)
        t.row = t.table == QLatin1String("recipe_inj_config") ? (number - 1) * 24 + rec->instance : number - 1;
    else
        t.row = rec->instance;
    t.echo = words.mid(0, 3).join(' ');
    if (withValue)
        t.value = QString::fromLocal8Bit(words.mid(3).join(' '));
    return Parsed::Ok;
}

bool SimParamStore::handle(int address, const QByteArray& command, QByteArray& answer)
{
    // Log-in and log-out are answered by the basic commands; the store only notes them.
    const QByteArray plain = command.simplified();
    if (plain == "HI") {
        m_programMode = true;
        return false;
    }
    if (plain == "LO") {
        m_programMode = false;
        return false;
    }
    QByteArray code = command.left(2);
    const bool numbered = code == "PV" || code == "PC";
    if (code != "DV" && code != "DC" && code != "XR" && code != "XW" && !numbered)
        return false;
    const bool change = code == "DC" || code == "XW" || code == "PC";
    const QList<QByteArray> words = command.split(' ');
    Target t;
    const Parsed parsed = numbered ? parseNumbered(address, words, change, t) : parse(address, words, change, t);
    if (parsed != Parsed::Ok) {
        answer = rejection(parsed == Parsed::OutOfRange ? kValueOutOfRange : numbered ? kCodeNotUsed : kInvalidCommand);
        return true;
    }
    if (change && !m_programMode) {
        answer = rejection(kMustBeInProgramMode);
        return true;
    }
    // The numbered commands read and change values like the named ones.
    if (numbered)
        code = code == "PC" ? "DC" : "DV";
    if (m_rejected.contains(t.column)) {
        answer = rejection(m_rejected.value(t.column));
        return true;
    }
    if (!hasColumn(t.table, t.column)) {
        answer = rejection(kCodeNotUsed);
        return true;
    }
    const bool keyColumn = code == "DC" && isKeyColumn(t.table, t.column);
    const QString table = CDbSQLite::quoteIdentifier(t.table);
    const QString column = CDbSQLite::quoteIdentifier(t.column);
    const QString key = CDbSQLite::quoteIdentifier(t.table + QStringLiteral("_id"));
    const QString whereColumn = QStringLiteral(
        "WHERE var_columns_id = (SELECT var_columns.var_columns_id FROM var_columns, core_columns, core_tables "
        "WHERE var_columns.column_id = core_columns.core_columns_id AND core_columns.table_id = core_tables.core_tables_id "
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
            if (stmt->columnText(0) != t.value.trimmed()) {
                answer = rejection(kOperationNotAllowed);
                return true;
            }
            answer = t.echo + ' ' + t.value.toLocal8Bit();
        } else if (code == "DC") {
            auto stmt = m_db.newStatement(QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE %3 = ?2").arg(table, column, key));
            stmt->bindAll({t.value, t.row + 1});
            if (!stmt->execute() || sqlite3_changes(m_db.handle()) == 0) {
                answer = rejection(kValueOutOfRange);
                return true;
            }
            answer = t.echo + ' ' + t.value.toLocal8Bit();
        } else if (code == "XW") {
            bool ok = false;
            const int level = t.value.left(1).toInt(&ok);
            if (!ok || level < 1 || level > 5) {
                answer = rejection(kValueOutOfRange);
                return true;
            }
            auto stmt = m_db.newStatement(QStringLiteral("UPDATE var_columns SET var_security = ?3 ") + whereColumn);
            stmt->bindAll({t.table, t.column, level});
            stmt->execute();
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
            stmt->bindAll({t.table, t.column});
            const int level = stmt->nextRow() ? stmt->columnInt(0) : 0;
            answer = t.echo + ' ' + QByteArray::number(qBound(1, level, 5));
        }
    } catch (const CSqlPrepareError&) {
        answer = rejection(kCodeNotUsed);
    }
    return true;
}
