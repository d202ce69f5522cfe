#pragma once

#include "app/CView.h"

#include <QTreeWidget>

class CConfigDocument;

// A read-only tree of a configuration's directories and subdirectories. It stands
// in the left pane where the directory editor is not built in.
class CConfigTreeView : public QTreeWidget, public CView
{
    Q_OBJECT

public:
    explicit CConfigTreeView(CConfigDocument* document, QWidget* parent = nullptr);
    QWidget* widget() override { return this; }
    void onUpdate(CView* sender, int hint) override;

private:
    void selectionChanged();
    CConfigDocument* m_config;
};
