/*
 * Lays out a configuration frame with the tree and list views side by side in a non-collapsible
 * splitter, both registered as views and the list active. Printing passes the remembered directory
 * and subdirectory to ConfigPrint.
 */
#include "ui/app/CChildFrame.h"

#include "ui/app/AppIcons.h"
#include "ui/app/CView.h"
#include "ui/config/CConfigDocument.h"
#include "ui/editing/ConfigPrint.h"

#include <QApplication>
#include <QSplitter>

CChildFrame::CChildFrame(
    CDocument* document, CDocTemplate* docTemplate, CView* treeView, CView* listView, QWidget* parent)
    : CMdiChild(document, docTemplate, parent)
    , m_tree(treeView)
    , m_list(listView)
{
    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setObjectName(QStringLiteral("configSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_tree->widget());
    m_splitter->addWidget(m_list->widget());
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // These are initial widths only; stretch factors 0 and 1 give all later growth to the list
    // pane.
    m_splitter->setSizes({ 240, 400 });
    m_tree->widget()->setMinimumSize(60, 60);
    m_list->widget()->setMinimumSize(80, 80);
    setWidget(m_splitter);
    addView(m_tree);
    addView(m_list);
    setActiveView(m_list);
    setWindowIcon(AppIcons::icon(QStringLiteral("tree-config")));
}

void CChildFrame::focusOtherPane()
{
    QWidget* focus = QApplication::focusWidget();
    QWidget* tree = m_tree->widget();
    // Focus in the tree widget or any child of it moves to the list; any other focus, including
    // none, moves to the tree.
    const bool inTree = focus && (focus == tree || tree->isAncestorOf(focus));
    (inTree ? m_list : m_tree)->widget()->setFocus();
}

std::optional<quint32> CChildFrame::selectedParameterKey() const
{
    return m_list ? m_list->selectedParameterKey() : std::nullopt;
}

bool CChildFrame::canPrint() const { return qobject_cast<CConfigDocument*>(document()) != nullptr; }

bool CChildFrame::printTo(QPrinter& printer)
{
    auto* config = qobject_cast<CConfigDocument*>(document());
    // Returns false without a configuration document or without its core.
    if (!config || !config->core())
        return false;
    return ConfigPrint::print(printer, *config->core(), config->title(), m_directory, m_subdirectory, false);
}
