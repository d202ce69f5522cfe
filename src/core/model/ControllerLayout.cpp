/*
 * Answers the controller's row-layout questions: which arm a row of the arm, meter or product
 * tables belongs to and which address it goes to, how each table numbers its rows in a command and
 * the two-digit words for a row, and which table a security or prompt column is sent under. The
 * functions keep no state apart from static lookup sets built on first use; ParamCommand combines
 * rowNumbering, rowWords and sentTable to build its commands.
 */
#include "core/model/ControllerLayout.h"

#include <QSet>
#include <QStringList>

namespace ControllerLayout {

namespace {

    // Pads to two digits: 3 gives "03", while 100 stays "100".
    QString two(int n) { return QString::asprintf("%02d", n); }

} // namespace

bool isArmSlotTable(const QString& table) { return table == kMeterTable || table == kProductTable; }

// An arm_config row is its arm; a meter or product row belongs to arm row / 6, so row 13 is arm 2.
int armOfRow(const QString& table, int row)
{
    int arm = -1;
    if (table == kArmTable)
        arm = row;
    else if (isArmSlotTable(table))
        arm = row / kMetersPerArm;
    // Rows past the sixth arm, and negative rows, give −1.
    return arm >= 0 && arm < kArms ? arm : -1;
}

int addressOfRow(const QString& table, int row, const std::array<int, kArms>& armAddress, int comAddress)
{
    const int arm = armOfRow(table, row);
    // Rows without an arm use the controller's common address.
    return arm >= 0 ? armAddress[size_t(arm)] : comAddress;
}

RowNumbering rowNumbering(const QString& table)
{
    static const QSet<QString> none = { kLoadArmLayout, kSystemTable, QStringLiteral("feature_config"), kPromptTable,
        QStringLiteral("alarm_config"), QStringLiteral("comm_config"), QStringLiteral("inj_sys_config"), kSecurityTable,
        kArmTable, QStringLiteral("general_purpose"), QStringLiteral("split_arch") };
    static const QSet<QString> one = { QStringLiteral("pulse_in_config"), QStringLiteral("pulse_out_config"),
        QStringLiteral("dig_in_config"), QStringLiteral("dig_out_config"), QStringLiteral("analog_io_config"),
        QStringLiteral("user_alarm_config"), QStringLiteral("serial_port_config"), QStringLiteral("injector_config"),
        QStringLiteral("inj_fc_config"), kBayTable, kRecipeTable };
    // A table in neither set and not specially numbered is Unknown, for which ParamCommand builds
    // no command text.
    if (none.contains(table))
        return RowNumbering::None;
    if (one.contains(table))
        return RowNumbering::One;
    if (isArmSlotTable(table))
        return RowNumbering::ArmSlot;
    if (table == kRecipeInjectorTable)
        return RowNumbering::RecipeInjector;
    return RowNumbering::Unknown;
}

QString rowWords(const QString& table, int row)
{
    // Meter row 13 is slot 1 and sends "02"; recipe injector row 29 is recipe 1, injector 5 and
    // sends "02 06"; unnumbered and Unknown tables send nothing.
    switch (rowNumbering(table)) {
    case RowNumbering::One:
        return two(row + 1);
    case RowNumbering::ArmSlot:
        return two(slotOfRow(row) + 1);
    case RowNumbering::RecipeInjector:
        return two(recipeOfRow(row) + 1) + QLatin1Char(' ') + two(injectorOfRow(row) + 1);
    default:
        return QString();
    }
}

bool isSecurityColumn(const QString& column)
{
    static const QSet<QString> columns = { QStringLiteral("sec_input_1"), QStringLiteral("sec_input_2"),
        QStringLiteral("sec1_in_acc_lev"), QStringLiteral("sec2_in_acc_lev"), QStringLiteral("diag_sec_level") };
    return columns.contains(column);
}

bool isPromptColumn(const QString& column)
{
    static const QStringList fixed = { QStringLiteral("prompt_mode"), QStringLiteral("prompts_in_use"),
        QStringLiteral("prompt_timeout"), QStringLiteral("prompt_valid") };
    if (fixed.contains(column))
        return true;
    // prompt_msg_1 to prompt_msg_5, and the same for input types and lengths.
    for (const char* stem : { "prompt_msg_", "prompt_input_type_", "prompt_length_" }) {
        const QLatin1String s(stem);
        // Exactly one trailing digit from 1 to 5: "prompt_msg_3" matches, "prompt_msg_6" and
        // "prompt_msg_10" do not.
        if (column.startsWith(s) && column.size() == s.size() + 1 && column.back() >= QLatin1Char('1')
            && column.back() <= QLatin1Char('5'))
            return true;
    }
    return false;
}

QString sentTable(const QString& table, const QString& column)
{
    // Security columns are tested before prompt columns.
    if (isSecurityColumn(column))
        return kSecurityTable;
    if (isPromptColumn(column))
        return kPromptTable;
    return table;
}

} // namespace ControllerLayout
