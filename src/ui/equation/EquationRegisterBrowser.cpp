/*
 * Opens the report parameter browser over the report catalog's tables and turns the user's pick
 * into an equation reference number. The offset fields are combined through
 * EquationEditing::referenceFromBrowser(). Cancel, or OK with nothing chosen, returns no value.
 */
#include "ui/equation/EquationRegisterBrowser.h"

#include "ui/equation/EquationEditing.h"
#include "ui/report/CReportParamBrowseDlg.h"
#include "ui/report/ReportCatalog.h"

namespace EquationRegisterBrowser {

std::optional<quint32> browse(QWidget* parent)
{
    CReportParamBrowseDlg dlg(ReportCatalog::tables(), parent);
    if (dlg.exec() != QDialog::Accepted || !dlg.hasChoice())
        return std::nullopt;
    const CReportParamBrowseDlg::Table* table = dlg.chosenTable();
    const QString name = table ? table->name : QString();
    // A table has offsets when it has more than one row or any offset field. With no table chosen,
    // the name is empty and hasOffsets is false, so the chosen code alone is returned.
    const bool hasOffsets = table && (table->maxRows > 1 || table->offsetCount > 0);
    return EquationEditing::referenceFromBrowser(
        dlg.chosenCode(), name, hasOffsets, dlg.offsetPart(), dlg.productOffset());
}

} // namespace EquationRegisterBrowser
