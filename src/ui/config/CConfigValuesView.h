#pragma once

#include "app/CView.h"

#include <QTableWidget>

class CParam;

// A read-only list of the parameters of the frame's current subdirectory and row.
// It stands in the right pane where the parameter editor is not built in.
class CConfigValuesView : public QTableWidget, public CView
{
    Q_OBJECT

public:
    explicit CConfigValuesView(CDocument* document, QWidget* parent = nullptr);
    QWidget* widget() override { return this; }
    void onUpdate(CView* sender, int hint) override;
    std::optional<quint32> selectedParameterKey() const override;

private:
    QList<const CParam*> m_params;
};
