/*
 * Editing rules for the parameter list under the CParamEditing namespace. They decide which dialog
 * edits a column and what a read-only column says. They also give how rows group into blocks,
 * which tables and instance hold a column's code, and how a row is captioned and shown. validate
 * checks typed text, and the address and bit helpers convert between text and numbers. apply
 * writes a value into the model and, when connected, through the writer handed to setOnlineWriter.
 */
#include "CParamEditing.h"

#include "app/CAppSettings.h"
#include "app/CUserInterface.h"
#include "config/CBrivaneDoc.h"

#include <QRegularExpression>

namespace {

// Empty until setOnlineWriter is called; apply checks it before calling, so until then nothing is
// sent.
CParamEditing::OnlineWriter g_writer;

bool isOneOf(const QString& s, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        if (s == QLatin1String(n))
            return true;
    }
    return false;
}

// The leading number of a typed text, a point being the only decimal mark.
bool leadingNumber(const QString& text, double* value)
{
    // Leading spaces, a sign, digits with an optional point or a point then digits, and an
    // optional exponent. Anything after is ignored, so "12.5kg" reads as 12.5. Capture 2 is the
    // exponent.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    double v = m.captured(0).trimmed().toDouble(&ok);
    if (!ok) {
        // Beyond double range: the sign and exponent say which way.
        const bool negative = m.captured(0).trimmed().startsWith(QLatin1Char('-'));
        const bool tiny = m.captured(2).contains(QLatin1Char('-'));
        // "1e400" becomes 1e308, "-1e400" becomes -1e308, and "1e-400" becomes 0, since a negative
        // exponent means a value too small to hold.
        v = tiny ? 0.0 : (negative ? -1e308 : 1e308);
    }
    *value = v;
    return true;
}

} // namespace

namespace CParamEditing {

Dialog dialogFor(const QString& directoryTable, const QString& column)
{
    // Every alarm_config column except the three named gets the alarm bit dialog, and
    // user_alarm_x_config gets it in any table.
    if ((directoryTable == QLatin1String("alarm_config") && !isOneOf(column, {"clr_able_alarm", "powerfail_alarm", "prog_error_alarm"}))
        || column == QLatin1String("user_alarm_x_config"))
        return Dialog::AlarmBits;
    if (column == QLatin1String("inj_plumbing"))
        return Dialog::MeterBits;
    if (column == QLatin1String("add_stop_disable"))
        return Dialog::AdditiveBits;
    if (column == QLatin1String("inj_prods"))
        return Dialog::ProductBits;
    if (isOneOf(column, {"ip_addr", "netmask", "gateway", "dns_server"}))
        return Dialog::Address;
    return Dialog::General;
}

bool isKeyColumn(const QString& column)
{
    return isOneOf(column, {"user_alarm_config_id", "serial_port_config_id", "injector_config_id", "inj_fc_config_id", "inj_no"});
}

QString readOnlyMessage(const CParam& p)
{
    if (!p.isReadOnly())
        return QString();
    if (p.columnName == QLatin1String("date_entry") || p.columnName == QLatin1String("time_entry"))
        return QStringLiteral("You can only read this program parameter.\nUse the SD command in Terminal Emulator to set time/date.");
    return QStringLiteral("You can only read this program parameter.");
}

// The number of rows in each block of a table listed in blocks; 0 means the table is not blocked.
int blockCount(const CDirectory& dir)
{
    const QString& t = dir.tableName();
    if (t == QLatin1String("user_alarm_config"))
        return 10;
    if (t == QLatin1String("serial_port_config") || t == QLatin1String("inj_fc_config"))
        return 4;
    if (t == QLatin1String("injector_config") || t == QLatin1String("recipe_inj_config"))
        return 24;
    return 0;
}

QStringList codeTables(const CDirectory& dir, const CSubdirectory& sub)
{
    // The Security Directory subdirectory is tested first, so it uses security_config whatever
    // directory it sits in.
    if (sub.name() == QLatin1String("Security Directory"))
        return {QStringLiteral("security_config")};
    if (dir.tableName() == QLatin1String("system_config"))
        return {dir.tableName(), QStringLiteral("feature_config")};
    if (dir.tableName() == QLatin1String("comm_config"))
        return {dir.tableName(), QStringLiteral("prompt_config")};
    return {dir.tableName()};
}

int codeInstance(const CDirectory& dir, const CSubdirectory& sub)
{
    const QString& t = dir.tableName();
    // pulse_in_config is per row, so subdirectory index 2 uses instance 3; alarm_config is not, so
    // it always uses instance 1.
    const bool perRow = (t.contains(QLatin1String("pulse_")) || t.contains(QLatin1String("dig_")) || t.contains(QLatin1String("analog_")))
        && t.contains(QLatin1String("_config"));
    return perRow ? sub.index() + 1 : 1;
}

QString listDescription(const CParam& p, int row, const QString& table)
{
    // An "_id" column of a blocked table at row 2 reads "<description> - 3". For recipe injectors,
    // row 30 reads "- 7", because 30 % 24 + 1 = 7.
    if (isOneOf(table, {"user_alarm_config", "serial_port_config", "injector_config", "inj_fc_config"}) && p.columnName.contains(QLatin1String("_id")))
        return QStringLiteral("%1 - %2").arg(p.description).arg(row + 1);
    if (table == QLatin1String("recipe_inj_config") && p.columnName.contains(QLatin1String("_no")))
        return QStringLiteral("%1 - %2").arg(p.description).arg(row % 24 + 1);
    return p.description;
}

QString valueText(const CParam& p, int row)
{
    if (p.hasChoices())
        return p.choiceText(CParam::leadingInt(p.value(row)));
    const QString text = p.displayFormat(row);
    // A stored "(null)" shows as an empty cell.
    return text == QLatin1String("(null)") ? QString() : text;
}

QString levelText(const CParam& p)
{
    if (p.columnName == QLatin1String("date_entry") || p.columnName == QLatin1String("clock_entry"))
        return QString();
    // Indexes 0 to 4 show as Level 1 to Level 5; anything else, and the two clock columns above,
    // show no level.
    if (p.securityLevelIndex < 0 || p.securityLevelIndex > 4)
        return QString();
    return QStringLiteral("Level %1").arg(p.securityLevelIndex + 1);
}

QString caption(const CDirectory& dir, const CSubdirectory* sub, int row, const CParam& p)
{
    const QString& t = dir.tableName();
    const QString& d = p.description;
    const QString subName = sub ? sub->name() : QString();
    if (t == QLatin1String("load_arm_layout"))
        return QStringLiteral("System Layout : %1").arg(d);
    if (isOneOf(t, {"pulse_in_config", "pulse_out_config", "dig_in_config", "dig_out_config", "analog_io_config", "recipe_config"}))
        return QStringLiteral("%1 : %2").arg(subName, d);
    if (isOneOf(t, {"system_config", "alarm_config", "inj_sys_config"}))
        return QStringLiteral("System : %1").arg(d);
    if (t == QLatin1String("serial_port_config"))
        return QStringLiteral("Serial Port %1 : %2").arg(row + 1).arg(d);
    if (t == QLatin1String("user_alarm_config"))
        return QStringLiteral("User Alarm %1 : %2").arg(row + 1).arg(d);
    if (t == QLatin1String("inj_fc_config"))
        return QStringLiteral("Inj Flow Control %1 : %2").arg(row + 1).arg(d);
    if (t == QLatin1String("injector_config"))
        return QStringLiteral("Injector %1 : %2").arg(row + 1).arg(d);
    if (t == QLatin1String("recipe_inj_config"))
        return QStringLiteral("%1 %2 : %3").arg(subName).arg(row - (sub ? sub->index() : 0) + 1).arg(d);
    return QStringLiteral("%1 : %2").arg(dir.displayName(), d);
}

QString validate(const CParam& p, const QString& text)
{
    // Text is checked only for length, with maximum taken as the character count.
    if (p.kind == CParam::KindText) {
        const int maxChars = int(p.maximum);
        if (text.size() > maxChars)
            return QStringLiteral("Enter no more than %1 characters.").arg(maxChars);
        return QString();
    }
    if (text.isEmpty())
        return QStringLiteral("Value not valid");
    double v = 0;
    if (!leadingNumber(text, &v))
        return QStringLiteral("Enter a number.");
    // Bounds the magnitude before narrowing to float, and catches the 1e308 that leadingNumber
    // gives for an overflow.
    if (v >= 1e39 || v <= -1e38)
        return QStringLiteral("Value out of range");
    // The limits are single-precision numbers; compare as such.
    const float f = float(v);
    if (f < p.minimum || f > p.maximum)
        return QStringLiteral("Enter a number between %1 and %2.").arg(double(p.minimum), 0, 'g', 7).arg(double(p.maximum), 0, 'g', 7);
    return QString();
}

quint32 parseAddress(const QString& text, bool* ok)
{
    // Needs exactly four dot-separated parts, each from 0 to 255. Otherwise *ok is false and the
    // result is 0.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    quint32 address = 0;
    bool good = parts.size() == 4;
    for (int i = 0; good && i < 4; ++i) {
        bool n = false;
        const uint octet = parts.at(i).toUInt(&n);
        good = n && octet <= 255;
        address = (address << 8) | octet;
    }
    if (ok)
        *ok = good;
    return good ? address : 0;
}

QString addressText(quint32 a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xff).arg((a >> 8) & 0xff).arg(a & 0xff);
}

quint32 bitsOf(const QString& value)
{
    // The leading integer is reinterpreted as unsigned, so "-1" gives 0xFFFFFFFF.
    return quint32(CParam::leadingInt(value));
}

QString valueOfBits(quint32 bits)
{
    // Prints the bits as a signed number, so 0xFFFFFFFF is stored as "-1", and bitsOf reads it
    // back unchanged.
    return QString::number(qint32(bits));
}

void setOnlineWriter(OnlineWriter writer)
{
    g_writer = std::move(writer);
}

// Sets the level of every parameter with this id, both those a directory owns and those of its
// subdirectories that own their own. Subdirectories that do not own theirs are skipped.
void setLevelEverywhere(CBrivaneDoc& doc, uint16_t id, int levelIndex)
{
    for (const auto& dir : doc.directories()) {
        for (const auto& p : dir->ownParams()) {
            if (p->id == id)
                p->setSecurityLevel(levelIndex);
        }
        for (const auto& sub : dir->subdirs()) {
            if (!sub->ownsParams())
                continue;
            for (const auto& p : sub->params()) {
                if (p->id == id)
                    p->setSecurityLevel(levelIndex);
            }
        }
    }
}

bool apply(CBrivaneDoc& doc, const CDirectory& dir, CParam& p, int row, const QString& newValue, int levelIndex)
{
    // Connected means read-only or better; both states ask before writing.
    const bool connected = doc.connectionState() >= CBrivaneDoc::StateReadOnly;
    if (connected && CAppSettings::active().confirmWrites
        && reportMessage(QStringLiteral("You are currently online; are you sure you want to modify the device?"), QString(), MsgButtons::YesNo,
                         MsgIcon::Question)
            != IDYES)
        return false;

    const QString old = p.value(row);
    // Numbers are kept as the list shows them, so 1,5 in a one-decimal field is 1.5.
    const bool reformat = p.isNumeric() && !p.hasChoices() && (!connected || !g_writer);
    // A value the parameter refuses stops here, and nothing is sent.
    if (!p.setValue(reformat ? p.formatValue(newValue) : newValue, row))
        return false;
    // A refusal from the controller restores the old value, but apply still returns true.
    if (connected && g_writer && !g_writer(doc, dir, p, row, levelIndex))
        p.setValue(old, row);

    // The level changes in the model even when the controller refused the value.
    if (levelIndex >= 0 && levelIndex != p.securityLevelIndex)
        setLevelEverywhere(doc, p.id, levelIndex);
    return true;
}

} // namespace CParamEditing
