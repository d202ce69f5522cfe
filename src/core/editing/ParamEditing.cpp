/*
 * Editing rules for the parameter list. They pick the dialog for a column, say why a column can't
 * be changed, group rows into blocks and find the three-digit code through CParamCodeCache. They
 * also caption, describe and format rows. validate runs the read-only refusals first, then checks
 * the text by kind: text, address, real or whole number. It then checks it against choices or
 * limits, and storedValue turns accepted text into the form the model keeps. apply stores a value
 * and, when connected, hands it to OnlineEdit::send, restoring the old value if the controller
 * refuses it.
 */
#include "core/editing/ParamEditing.h"

#include "core/app/CAppSettings.h"
#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/editing/CParamCodeCache.h"
#include "core/editing/OnlineEdit.h"
#include "core/model/ControllerLayout.h"

#include <QRegularExpression>

#include <cmath>

namespace {

bool isOneOf(const QString& s, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        if (s == QLatin1String(n))
            return true;
    }
    return false;
}

// A whole typed number: optional sign, digits, one decimal mark (a point, or a
// comma read as a point) and an exponent. Nothing may follow it.
const QRegularExpression& realPattern()
{
    // Matches "12,5", ".5" and "5.", but refuses "12.5x" and "1.2.3", since nothing may follow the
    // number.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?$"));
    return re;
}

const QRegularExpression& integerPattern()
{
    // Matches "12" and "-3" but refuses "12.0" and "1e3".
    static const QRegularExpression re(QStringLiteral("^[+-]?\\d+$"));
    return re;
}

// Limits are printed as short as they are: 0 and 999.9, not 0.0000 and 999.9000.
QString limitText(float v) { return QString::number(double(v), 'g', 7); }

} // namespace

namespace ParamEditing {

Dialog dialogFor(const QString& directoryTable, const QString& column)
{
    if ((directoryTable == QLatin1String("alarm_config")
            && !isOneOf(column, { "clr_able_alarm", "powerfail_alarm", "prog_error_alarm" }))
        || column == QLatin1String("user_alarm_x_config"))
        return Dialog::AlarmBits;
    if (column == QLatin1String("inj_plumbing"))
        return Dialog::MeterBits;
    if (column == QLatin1String("add_stop_disable"))
        return Dialog::AdditiveBits;
    if (column == QLatin1String("inj_prods"))
        return Dialog::ProductBits;
    if (isOneOf(column, { "ip_addr", "netmask", "gateway", "dns_server" }))
        return Dialog::Address;
    return Dialog::General;
}

Dialog dialogFor(const QString& directoryTable, const CParam& p)
{
    // The rules by column name win; only a column they leave general is judged by its kind.
    const Dialog byName = dialogFor(directoryTable, p.columnName);
    if (byName != Dialog::General)
        return byName;
    // Whatever its name, a column of bits gets boxes and an address gets the address edit.
    if (isBitMask(p))
        return Dialog::ChoiceBits;
    if (p.kind == CParam::KindIPv4)
        return Dialog::Address;
    return Dialog::General;
}

bool isBlockKey(const QString& table, const CParam& p) { return blockCount(table) > 0 && isKey(p); }

QString readOnlyMessage(const CParam& p)
{
    // A key column is refused before the read-only flag is checked, and it is named by its
    // description or, failing that, by its column.
    if (isKey(p))
        return QStringLiteral("%1 numbers the rows of its table and cannot be changed.")
            .arg(p.description.isEmpty() ? p.columnName : p.description);
    if (isReportedByController(p))
        return QStringLiteral("%1 is reported by the controller and cannot be changed.")
            .arg(p.description.isEmpty() ? p.columnName : p.description);
    if (!p.isReadOnly())
        return QString();
    if (p.columnName == QLatin1String("date_entry") || p.columnName == QLatin1String("time_entry"))
        return QStringLiteral(
            "You can only read this program parameter.\nUse the SD command in Terminal Emulator to set time/date.");
    return QStringLiteral("You can only read this program parameter.");
}

int blockCount(const QString& t)
{
    if (t == QLatin1String("user_alarm_config"))
        return 10;
    if (t == QLatin1String("serial_port_config") || t == QLatin1String("inj_fc_config"))
        return 4;
    if (t == QLatin1String("injector_config"))
        return ControllerLayout::kInjectors;
    if (t == ControllerLayout::kRecipeInjectorTable)
        return ControllerLayout::kInjectorRowsPerRecipe;
    return 0;
}

int blockCount(const CDirectory& dir) { return blockCount(dir.tableName()); }

QStringList codeTables(const CDirectory& dir, const CSubdirectory& sub)
{
    if (sub.name() == QLatin1String("Security Directory"))
        return { ControllerLayout::kSecurityTable };
    if (dir.tableName() == ControllerLayout::kSystemTable)
        return { dir.tableName(), QStringLiteral("feature_config") };
    if (dir.tableName() == QLatin1String("comm_config"))
        return { dir.tableName(), ControllerLayout::kPromptTable };
    return { dir.tableName() };
}

int codeInstance(const CDirectory& dir, const CSubdirectory& sub)
{
    const QString& t = dir.tableName();
    // Rows listed in blocks are numbered by their place in the block: recipe injectors
    // 1 to 24 within each recipe, user alarms, ports and injectors by their row.
    if (blockCount(dir) > 0)
        return t == ControllerLayout::kRecipeInjectorTable ? ControllerLayout::injectorOfRow(sub.index()) + 1
                                                           : sub.index() + 1;
    const bool perRow = (t.contains(QLatin1String("pulse_")) || t.contains(QLatin1String("dig_"))
                            || t.contains(QLatin1String("analog_")))
        && t.contains(QLatin1String("_config"));
    return perRow ? sub.index() + 1 : 1;
}

const CParamCodeCache& codesOf(const CDirectory& dir, const CSubdirectory* sub)
{
    CParamCodeCache& codes = CParamCodeCache::instance();
    if (sub)
        codes.load(codeTables(dir, *sub), codeInstance(dir, *sub));
    else
        codes.load({ dir.tableName() }, 1);
    return codes;
}

QString codeOf(const CDirectory& dir, const CSubdirectory* sub, const CParam& p)
{
    // Loads the set on every call, but the cache returns at once when the set is the same as the
    // last one.
    return codesOf(dir, sub).code(p.columnName);
}

QString listDescription(const CParam& p, int row, const QString& table)
{
    if (isOneOf(table, { "user_alarm_config", "serial_port_config", "injector_config", "inj_fc_config" })
        && p.columnName.contains(QLatin1String("_id")))
        return QStringLiteral("%1 - %2").arg(p.description).arg(row + 1);
    if (table == ControllerLayout::kRecipeInjectorTable && p.columnName.contains(QLatin1String("_no")))
        return QStringLiteral("%1 - %2").arg(p.description).arg(ControllerLayout::injectorOfRow(row) + 1);
    return p.description;
}

QString valueText(const CParam& p, int row)
{
    if (p.hasChoices())
        return p.choiceText(CParam::leadingInt(p.value(row)));
    const QString text = p.displayFormat(row);
    return ControllerLayout::isNull(text) ? QString() : text;
}

QString commentText(const CParam& p)
{
    if (!p.isReadOnly() && isReportedByController(p))
        return p.comment.isEmpty() ? QStringLiteral("Read Only") : QStringLiteral("Read Only, ") + p.comment;
    return p.commentText();
}

QString rangeText(const CParam& p)
{
    if (p.hasChoices() || p.kind == CParam::KindText || p.kind == CParam::KindIPv4)
        return p.rangeText();
    // A minimum of 0 and a maximum of 999.9 show as "(0 - 999.9)".
    return QStringLiteral("(%1 - %2)").arg(limitText(p.minimum), limitText(p.maximum));
}

QString levelText(const CParam& p)
{
    if (p.columnName == QLatin1String("date_entry") || p.columnName == QLatin1String("clock_entry"))
        return QString();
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
    if (isOneOf(t,
            { "pulse_in_config", "pulse_out_config", "dig_in_config", "dig_out_config", "analog_io_config",
                "recipe_config" }))
        return QStringLiteral("%1 : %2").arg(subName, d);
    if (isOneOf(t, { "system_config", "alarm_config", "inj_sys_config" }))
        return QStringLiteral("System : %1").arg(d);
    if (t == QLatin1String("serial_port_config"))
        return QStringLiteral("Serial Port %1 : %2").arg(row + 1).arg(d);
    if (t == QLatin1String("user_alarm_config"))
        return QStringLiteral("User Alarm %1 : %2").arg(row + 1).arg(d);
    if (t == QLatin1String("inj_fc_config"))
        return QStringLiteral("Inj Flow Control %1 : %2").arg(row + 1).arg(d);
    if (t == QLatin1String("injector_config"))
        return QStringLiteral("Injector %1 : %2").arg(row + 1).arg(d);
    if (t == ControllerLayout::kRecipeInjectorTable)
        return QStringLiteral("%1 %2 : %3").arg(subName).arg(row - (sub ? sub->index() : 0) + 1).arg(d);
    return QStringLiteral("%1 : %2").arg(dir.displayName(), d);
}

bool isKey(const CParam& p)
{
    if (isOneOf(p.columnName, { "arm_no", "prd_no", "recipe_no", "inj_no", "mtr_no" }))
        return true;
    // table + "_id", compared in place: the list asks this for every row it fills.
    const QString& c = p.columnName;
    // For table injector_config, only "injector_config_id" matches (15 + 3 = 18 characters). An
    // empty table name never matches.
    return !p.tableName.isEmpty() && c.size() == p.tableName.size() + 3 && c.startsWith(p.tableName)
        && c.endsWith(QLatin1String("_id"));
}

bool isReportedByController(const CParam& p)
{
    // The test is a case-insensitive search in the column's comment.
    return p.comment.contains(QLatin1String("Reported by the controller"), Qt::CaseInsensitive);
}

// Four choices with a maximum of 15 make a bit mask; with a maximum of 3 they are plain choices.
bool isBitMask(const CParam& p) { return p.hasChoices() && p.maximum > float(p.choices.size()); }

QString validate(const CParam& p, const QString& text)
{
    // Every refusal readOnlyMessage gives comes first, so a key or read-only column never passes.
    const QString refusal = readOnlyMessage(p);
    if (!refusal.isEmpty())
        return refusal;

    if (p.kind == CParam::KindText) {
        const int maxChars = int(p.maximum);
        if (text.size() > maxChars)
            return QStringLiteral("Enter no more than %1 characters.").arg(maxChars);
        // A line break or an escape would end or garble the command that carries the text.
        for (const QChar c : text) {
            // Tab, newline and escape are all in this category and are refused.
            if (c.category() == QChar::Other_Control)
                return QStringLiteral("Enter text without control characters.");
        }
        return QString();
    }

    // Only non-text values are trimmed; text keeps its spaces.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("Value not valid");

    if (p.kind == CParam::KindIPv4) {
        bool ok = false;
        parseAddress(t, &ok);
        return ok ? QString() : addressMessage();
    }

    double v = 0;
    // Choice columns take the whole-number path even when their kind is real.
    if (p.isReal() && !p.hasChoices()) {
        if (!realPattern().match(t).hasMatch())
            return QStringLiteral("Enter a number, such as 12.5.");
        QString n = t;
        // A comma is read as a point, so "1,5" becomes 1.5.
        n.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        v = n.toDouble(&ok);
        // Only an exponent beyond a double's reach fails here.
        if (!ok || !std::isfinite(v))
            return QStringLiteral("Value out of range");
    } else {
        if (!integerPattern().match(t).hasMatch())
            return QStringLiteral("Enter a whole number, such as 12.");
        bool ok = false;
        const qlonglong whole = t.toLongLong(&ok);
        // Digits beyond a 64-bit integer, such as twenty nines, fail here.
        if (!ok)
            return QStringLiteral("Value out of range");
        v = double(whole);
    }
    // Applies the same bounds to real and whole numbers before the float comparison below.
    if (v >= 1e39 || v <= -1e38)
        return QStringLiteral("Value out of range");

    if (p.hasChoices()) {
        const qlonglong n = qlonglong(v);
        const qlonglong count = p.choices.size();
        if (isBitMask(p)) {
            // Four choices give all = 15, so 5 passes and 16 is refused for setting a bit past the
            // choices. 32 or more choices allow every 32-bit value.
            const qlonglong all = count >= 32 ? qlonglong(0xffffffffLL) : (qlonglong(1) << count) - 1;
            if (n < 0 || (n & ~all) != 0)
                return QStringLiteral("Enter a sum of choice bits from 0 to %1.").arg(all);
        } else if (n < 0 || n >= count) {
            // Plain choices must be an index from 0 to count - 1.
            return QStringLiteral("Enter a choice number from 0 to %1.").arg(count - 1);
        }
        return QString();
    }

    // The limits are single-precision numbers; compare as such.
    const float f = float(v);
    // Choice columns returned above, so only plain numbers reach the limits.
    if (f < p.minimum || f > p.maximum)
        return QStringLiteral("Enter a number between %1 and %2.").arg(limitText(p.minimum), limitText(p.maximum));
    return QString();
}

QString storedValue(const CParam& p, const QString& text)
{
    // Text is kept exactly as typed, spaces included.
    if (p.kind == CParam::KindText)
        return text;
    const QString t = text.trimmed();
    if (p.kind == CParam::KindIPv4) {
        bool ok = false;
        const quint32 a = parseAddress(t, &ok);
        return ok ? addressText(a) : t;
    }
    if (p.hasChoices())
        return t.isEmpty() ? t : QString::number(CParam::leadingInt(t));
    return p.formatValue(t);
}

QString addressMessage()
{
    return QStringLiteral("Enter an address of four numbers from 0 to 255 separated by points, such as 192.168.0.10.");
}

quint32 parseAddress(const QString& text, bool* ok)
{
    // Limits each part to one to three plain digits, which toUInt alone does not require.
    static const QRegularExpression octetPattern(QStringLiteral("^\\d{1,3}$"));
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    quint32 address = 0;
    bool good = parts.size() == 4;
    for (int i = 0; good && i < 4; ++i) {
        bool n = false;
        const uint octet = parts.at(i).toUInt(&n);
        good = n && octet <= 255 && octetPattern.match(parts.at(i)).hasMatch();
        // Shifts the earlier octets up a byte, so the first part ends in the top byte.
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

quint32 bitsOf(const QString& value) { return quint32(CParam::leadingInt(value)); }

QString valueOfBits(quint32 bits) { return QString::number(qint32(bits)); }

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
    // Read-only and online links both count as connected, and both ask before writing.
    const bool connected = doc.connectionState() >= ConnectionState::ReadOnly;
    if (connected && CAppSettings::active().confirmWrites
        && reportMessage(QStringLiteral("You are currently online; are you sure you want to modify the device?"),
               QString(), MsgButtons::YesNo, MsgIcon::Question)
            != IDYES)
        return false;

    const QString old = p.value(row);
    // Numbers are kept as the list shows them, so 1,5 in a one-decimal field is 1.5.
    const bool reformat = p.isNumeric() && !p.hasChoices() && !connected;
    if (!p.setValue(reformat ? p.formatValue(newValue) : newValue, row))
        return false;
    // A refusal restores the old value, and the controller's state is left to OnlineEdit::send.
    if (connected && !OnlineEdit::send(doc, dir, p, row, levelIndex))
        p.setValue(old, row);

    // The level changes in the model even when the controller refused the value.
    if (levelIndex >= 0 && levelIndex != p.securityLevelIndex)
        setLevelEverywhere(doc, p.id, levelIndex);
    // True means the model took the value, even if the controller then refused it and the old
    // value came back.
    return true;
}

} // namespace ParamEditing
