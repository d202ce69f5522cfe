/*
 * Shows a read-only table of the frame's current subdirectory, one row per parameter that has a
 * description, with values formatted for the frame's current row. It is rebuilt fully on each
 * update. m_params stays parallel to the table rows, so that selectedParameterKey maps the current
 * row back to a parameter key.
 */
#include "CConfigValuesView.h"

#include "app/CChildFrame.h"
#include "transfer/CDirectory.h"

#include <QHeaderView>

CConfigValuesView::CConfigValuesView(CDocument* document, QWidget* parent)
    : QTableWidget(parent)
    , CView(document)
{
    setObjectName(QStringLiteral("configValues"));
    setColumnCount(3);
    setHorizontalHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Value"), QStringLiteral("Range")});
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
}

void CConfigValuesView::onUpdate(CView*, int)
{
    CChildFrame* frame = nullptr;
    // Finds the nearest CChildFrame among this widget and its ancestors.
    for (QObject* o = this; o && !frame; o = o->parent())
        frame = qobject_cast<CChildFrame*>(o);
    // Cleared before the checks, so that with no frame or subdirectory the table is left empty.
    m_params.clear();
    setRowCount(0);
    if (!frame || !frame->currentSubdirectory())
        return;
    const int row = frame->currentRow();
    for (const auto& param : frame->currentSubdirectory()->params()) {
        // Skipped parameters are not added to m_params either, so table row r always matches
        // m_params[r].
        if (param->description.isEmpty())
            continue;
        const int r = rowCount();
        insertRow(r);
        setItem(r, 0, new QTableWidgetItem(param->description));
        setItem(r, 1, new QTableWidgetItem(param->displayFormat(row)));
        setItem(r, 2, new QTableWidgetItem(param->rangeText()));
        m_params << param.get();
    }
}

std::optional<quint32> CConfigValuesView::selectedParameterKey() const
{
    const int r = currentRow();
    // currentRow is -1 when nothing is selected.
    if (r < 0 || r >= m_params.size())
        return std::nullopt;
    return quint32(m_params.at(r)->key());
}
