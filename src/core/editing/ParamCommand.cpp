/*
 * Builds the host command that reads or writes one parameter row, or its level. build maps the
 * table to the one the controller knows, fills in empty security values, and turns the row into
 * the row words that table's numbering needs. modeText gives the two-letter code for the mode.
 */
#include "core/editing/ParamCommand.h"

#include "core/model/ControllerLayout.h"

namespace ParamCommand {

namespace {

    QString modeText(int mode)
    {
        switch (mode) {
        case Change:
            return QStringLiteral("DC");
        case Read:
            return QStringLiteral("DV");
        case ReadLevel:
            return QStringLiteral("XR");
        case WriteLevel:
            return QStringLiteral("XW");
        default:
            return QStringLiteral("N/A");
        }
    }

} // namespace

HostCommand build(int mode, const QString& table, const QString& column, int row, QString value)
{
    namespace L = ControllerLayout;
    const QString sent = L::sentTable(table, column);
    // An empty security value in a change is sent as "0".
    if (L::isSecurityColumn(column) && mode == Change && value.isEmpty())
        value = QStringLiteral("0");

    QStringList rowWords;
    // Tables with no row numbering send no row words, and an unknown numbering gives a null
    // command.
    switch (L::rowNumbering(sent)) {
    case L::RowNumbering::None:
        break;
    case L::RowNumbering::One:
    case L::RowNumbering::ArmSlot:
    case L::RowNumbering::RecipeInjector:
        rowWords = L::rowWords(sent, row).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        break;
    case L::RowNumbering::Unknown:
        return HostCommand();
    }
    return HostCommand::param(modeText(mode), sent, column, rowWords, value);
}

} // namespace ParamCommand
