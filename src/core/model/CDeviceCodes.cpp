/*
 * Maps a database table and column (and instance) to a numeric device code, using seven CSV
 * resources, one per directory. The constructor loads each file into m_tables, collects problems
 * in m_problem and appends an empty terminator record, which findCode and find stop before. Name
 * lookups go through directoryOf to pick a home table; find searches that table first and the rest
 * after it. codeText redirects some columns to the table they print under and formats the code to
 * three digits.
 */
#include "core/model/CDeviceCodes.h"

#include "core/model/ControllerLayout.h"

#include <QFile>
#include <QSet>

namespace {

// Index t in this array names the file loaded for Table(t), so the order fixes which file fills
// which table.
const char* const kFiles[CDeviceCodes::TableCount] = { "config", "system", "arm", "meter", "product", "recipe", "bay" };

// inj_sys_config is split: these columns are numbered with the layout, the rest with the system.
bool isLayoutInjectorColumn(const QString& column)
{
    // The set is built once, on the first call.
    static const QSet<QString> columns = { QStringLiteral("num_inj_used"), QStringLiteral("inj_pulse_mode_type"),
        QStringLiteral("inj_error_count"), QStringLiteral("inj_error_reset"), QStringLiteral("inj_error_amt") };
    return columns.contains(column);
}

} // namespace

CDeviceCodes::CDeviceCodes()
{
    for (int t = 0; t < TableCount; ++t) {
        // A missing file leaves that table holding only the terminator and adds a line to
        // m_problem; the other tables still load.
        load(Table(t), QStringLiteral(":/device_codes/%1.csv").arg(QLatin1String(kFiles[t])));
        // The terminator is appended after loading, and the lookups loop only to size() - 1, so it
        // never matches.
        m_tables[t].push_back(s_tarn_static_data_rec {});
    }
}

CDeviceCodes& CDeviceCodes::instance()
{
    static CDeviceCodes codes;
    return codes;
}

void CDeviceCodes::load(Table t, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_problem += QStringLiteral("%1 cannot be read\n").arg(path);
        return;
    }
    m_tables[t] = parse(file.readAll(), path, &m_problem);
}

std::vector<s_tarn_static_data_rec> CDeviceCodes::parse(const QByteArray& text, const QString& source, QString* problem)
{
    std::vector<s_tarn_static_data_rec> recs;
    // trimmed() removes a carriage return before the line feed, so files with CR LF line ends
    // parse as well.
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        // Blank lines, lines starting with #, and a header line starting with "code," are skipped.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("code,")))
            continue;
        const QStringList f = line.split(QLatin1Char(','));
        bool okCode = false, okInstance = false, okSub = false;
        s_tarn_static_data_rec rec;
        // With fewer than five fields the ok flags stay false, and the line is reported as bad;
        // fields after the fifth are ignored.
        if (f.size() >= 5) {
            rec.code = f[0].trimmed().toInt(&okCode);
            rec.tableName = f[1].trimmed();
            rec.columnName = f[2].trimmed();
            rec.instance = f[3].trimmed().toInt(&okInstance);
            rec.subdirectory = f[4].trimmed().toInt(&okSub);
        }
        // A record without a code or table would read as a terminator and cut the table short.
        if (!okCode || !okInstance || !okSub || rec.code <= 0 || rec.tableName.isEmpty()) {
            // A bad record is reported with its 1-based line number and skipped, and the rest of
            // the file still loads; codes of 0 or below are refused too.
            if (problem)
                *problem += QStringLiteral("%1:%2: bad record \"%3\"\n").arg(source).arg(i + 1).arg(line);
            continue;
        }
        recs.push_back(rec);
    }
    return recs;
}

CDeviceCodes::Table CDeviceCodes::tableOfSection(int section)
{
    // Sections 0 to 5 map straight onto Table values 0 to 5, and sections 6 and 7 both map to Bay.
    // Any other section gives TableCount, meaning no table.
    if (section >= 0 && section <= 5)
        return Table(section);
    if (section == 6 || section == 7)
        return Bay;
    return TableCount;
}

CDeviceCodes::Table CDeviceCodes::directoryOf(const QString& tableName, const QString& columnName)
{
    static const QSet<QString> layout
        = { QStringLiteral("load_arm_layout"), QStringLiteral("pulse_in_config"), QStringLiteral("pulse_out_config"),
              QStringLiteral("dig_in_config"), QStringLiteral("dig_out_config"), QStringLiteral("analog_io_config") };
    static const QSet<QString> system = { QStringLiteral("system_config"), QStringLiteral("security_config"),
        QStringLiteral("alarm_config"), QStringLiteral("user_alarm_config"), QStringLiteral("comm_config"),
        QStringLiteral("serial_port_config"), QStringLiteral("prompt_config"), QStringLiteral("injector_config"),
        QStringLiteral("inj_fc_config"), QStringLiteral("feature_config"), QStringLiteral("split_arch") };
    // Only inj_sys_config is split by column. An unknown name gives TableCount; find then rejects
    // that as home, and every table is searched.
    if (layout.contains(tableName))
        return Config;
    if (tableName == QLatin1String("inj_sys_config"))
        return isLayoutInjectorColumn(columnName) ? Config : System;
    if (system.contains(tableName))
        return System;
    if (tableName == ControllerLayout::kArmTable)
        return Arm;
    if (tableName == ControllerLayout::kMeterTable)
        return Meter;
    if (tableName == ControllerLayout::kProductTable)
        return Product;
    if (tableName == ControllerLayout::kRecipeTable || tableName == ControllerLayout::kRecipeInjectorTable)
        return Recipe;
    if (tableName == ControllerLayout::kBayTable)
        return Bay;
    return TableCount;
}

QString CDeviceCodes::printTableOf(const QString& tableName, const QString& columnName)
{
    // These columns print under a different table than the one passed in, and the code is looked
    // up under that printed table.
    if (columnName == QLatin1String("prompt_mode"))
        return ControllerLayout::kPromptTable;
    if (columnName == QLatin1String("sec_input_1"))
        return ControllerLayout::kSecurityTable;
    if (columnName == QLatin1String("max_arms"))
        return QStringLiteral("feature_config");
    return tableName;
}

int CDeviceCodes::instanceOfRow(const QString& tableName, int row)
{
    // Negative rows give instance 0.
    if (row < 0)
        return 0;
    // Recipe injector rows are numbered by injector; other tables use the row as it is.
    return tableName == ControllerLayout::kRecipeInjectorTable ? ControllerLayout::injectorOfRow(row) : row;
}

const s_tarn_static_data_rec* CDeviceCodes::findCode(Table t, int code) const
{
    if (t < 0 || t >= TableCount)
        return nullptr;
    const auto& recs = m_tables[t];
    for (size_t i = 0; i + 1 < recs.size(); ++i) {
        if (recs[i].code == code)
            return &recs[i];
    }
    return nullptr;
}

const s_tarn_static_data_rec* CDeviceCodes::find(
    Table t, const QString& tableName, const QString& columnName, int instance) const
{
    if (t < 0 || t >= TableCount || columnName.isEmpty())
        return nullptr;
    const s_tarn_static_data_rec* shared = nullptr;
    bool perInstance = false;
    const auto& recs = m_tables[t];
    for (size_t i = 0; i + 1 < recs.size(); ++i) {
        const auto& rec = recs[i];
        if (rec.columnName != columnName || rec.tableName != tableName)
            continue;
        // An exact instance match wins at once. A record with instance 0 serves any instance, but
        // only when no record of that column is tied to an instance. For example, with records for
        // instances 1 and 2, asking for 3 gives null even if an instance-0 record exists; with
        // only an instance-0 record, asking for 4 returns it.
        if (rec.instance == instance)
            return &rec;
        if (rec.instance != 0)
            perInstance = true;
        else if (!shared)
            shared = &rec;
    }
    return perInstance ? nullptr : shared;
}

const s_tarn_static_data_rec* CDeviceCodes::find(
    const QString& tableName, const QString& columnName, int instance) const
{
    const Table home = directoryOf(tableName, columnName);
    if (const auto* rec = find(home, tableName, columnName, instance))
        return rec;
    // The other tables are searched in Table order, and the first match wins, so a column filed in
    // an unexpected file is still found.
    for (int t = 0; t < TableCount; ++t) {
        if (t == home)
            continue;
        if (const auto* rec = find(Table(t), tableName, columnName, instance))
            return rec;
    }
    return nullptr;
}

// Pads to at least three digits: 7 gives "007", and 1234 stays "1234".
QString CDeviceCodes::formatCode(int code) { return QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0')); }

QString CDeviceCodes::codeText(const QString& tableName, const QString& columnName) const
{
    // Asks for instance 0, so it matches an exact instance-0 record or the shared one.
    return codeText(tableName, columnName, 0);
}

QString CDeviceCodes::codeText(const QString& tableName, const QString& columnName, int instance) const
{
    // The lookup uses the printed table's name; with no record, the result is an empty string.
    const auto* rec = find(printTableOf(tableName, columnName), columnName, instance);
    return rec ? formatCode(rec->code) : QString();
}
