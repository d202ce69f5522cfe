#include "SimParamStore.h"

#include "config/CSqlStatement.h"
#include "editing/CDeviceCodes.h"
#include "transfer/CTransfer.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace {

QByteArray rejection(int code)
{
    return "NO" + QByteArray::number(code).rightJustified(2, '0');
}

constexpr int kInvalidCommand = 0;
constexpr int kValueOutOfRange = 3;
constexpr int kCodeNotUsed = 14;
constexpr int kMustBeInProgramMode = 24;

} // namespace

bool SimParamStore::open(const QString& path, QString* error)
{
    if (!QFileInfo::exists(path) || !m_db.OpenExisting(path)) {
        if (error)
            *error = QStringLiteral("%1 cannot be opened").arg(path);
        return false;
    }
    if (!m_db.hasTable(QStringLiteral("var_columns"))) {
        if (error)
            *error = QStringLiteral("%1 is not a configuration file").arg(path);
        return false;
    }
    return true;
}

bool SimParamStore::hasColumn(const QString& table, const QString& column)
{
    auto it = m_columns.find(table);
    if (it == m_columns.end()) {
        QSet<QString> names;
        auto stmt = m_db.NewStatement(QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
        stmt->Bind(1, table);
        while (stmt->NextRow())
            names.insert(stmt->ColumnText(0));
        it = m_columns.insert(table, names);
    }
    return it->contains(column) && it->contains(table + QStringLiteral("_id"));
}

bool SimParamStore::parse(int address, const QList<QByteArray>& words, bool withValue, Target& t) const
{
    if (words.size() < 3)
        return false;
    t.table = QString::fromLatin1(words.at(1));
    t.column = QString::fromLatin1(words.at(2));
    const int tokens = CTransfer::buildCommand(CTransfer::ModeRead, t.table, t.column, 0, QString()).tokens;
    if (tokens < 2 || words.size() < tokens + 1)
        return false;
    QList<int> offsets;
    for (int i = 3; i <= tokens; ++i) {
        bool ok = false;
        const int n = words.at(i).toInt(&ok);
        if (!ok || n < 1)
            return false;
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
    return true;
}

bool SimParamStore::parseNumbered(int address, const QList<QByteArray>& words, bool withValue, Target& t) const
{
    if (words.size() < 3)
        return false;
    const QByteArray dir = words.at(1);
    bool ok = false;
    const int code = words.at(2).toInt(&ok);
    if (!ok)
        return false;
    CDeviceCodes::Table table;
    int number = 0;
    if (dir == "CF")
        table = CDeviceCodes::Config;
    else if (dir == "SY")
        table = CDeviceCodes::System;
    else if (dir == "AR")
        table = CDeviceCodes::Arm;
    else if ((dir.startsWith('M') || dir.startsWith('P')) && (number = dir.mid(1).toInt()) >= 1)
        table = dir.startsWith('M') ? CDeviceCodes::Meter : CDeviceCodes::Product;
    else if ((number = dir.toInt()) >= 1)
        table = CDeviceCodes::Recipe;
    else
        return false;
    const s_tarn_static_data_rec* rec = CDeviceCodes::instance().findCode(table, code);
    if (!rec || rec->columnName.isEmpty())
        return false;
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
    return true;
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
    if (!(numbered ? parseNumbered(address, words, change, t) : parse(address, words, change, t))) {
        answer = rejection(numbered ? kCodeNotUsed : kInvalidCommand);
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
    const QString table = CDbSQLite::quoteIdentifier(t.table);
    const QString column = CDbSQLite::quoteIdentifier(t.column);
    const QString key = CDbSQLite::quoteIdentifier(t.table + QStringLiteral("_id"));
    const QString whereColumn = QStringLiteral(
        "WHERE var_columns_id = (SELECT var_columns.var_columns_id FROM var_columns, core_columns, core_tables "
        "WHERE var_columns.column_id = core_columns.core_columns_id AND core_columns.table_id = core_tables.core_tables_id "
        "AND core_tables.table_name = ?1 AND core_columns.column_name = ?2)");
    try {
        if (code == "DC") {
            auto stmt = m_db.NewStatement(QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE %3 = ?2").arg(table, column, key));
            stmt->BindAll({t.value, t.row + 1});
            if (!stmt->Execute() || sqlite3_changes(m_db.handle()) == 0) {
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
            auto stmt = m_db.NewStatement(QStringLiteral("UPDATE var_columns SET var_security = ?3 ") + whereColumn);
            stmt->BindAll({t.table, t.column, level});
            stmt->Execute();
            answer = t.echo + ' ' + QByteArray::number(level);
        } else if (code == "DV") {
            auto stmt = m_db.NewStatement(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1").arg(column, table, key));
            stmt->Bind(1, t.row + 1);
            if (!stmt->NextRow()) {
                answer = rejection(kCodeNotUsed);
                return true;
            }
            answer = t.echo + ' ' + (stmt->ColumnIsNull(0) ? QByteArray() : stmt->ColumnText(0).toLocal8Bit());
            stmt->Reset();
        } else {
            auto stmt = m_db.NewStatement(QStringLiteral("SELECT var_security FROM var_columns ") + whereColumn);
            stmt->BindAll({t.table, t.column});
            const int level = stmt->NextRow() ? stmt->ColumnInt(0) : 0;
            answer = t.echo + ' ' + QByteArray::number(qBound(1, level, 5));
        }
    } catch (const CSqlPrepareError&) {
        answer = rejection(kCodeNotUsed);
    }
    return true;
}
