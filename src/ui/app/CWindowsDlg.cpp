/*
 * Lists the MDI area's subwindows so the user can bring one forward or close several at once. The
 * constructor builds the list and buttons, then fills the list. Each list item carries its
 * subwindow in Qt::UserRole, and activateChosen and closeChosen read it back from there. Closing
 * refills the list and leaves the dialog open, while activating closes it.
 */
#include "ui/app/CWindowsDlg.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

CWindowsDlg::CWindowsDlg(QMdiArea* area, QWidget* parent)
    : QDialog(parent)
    , m_area(area)
{
    setWindowTitle(QStringLiteral("Windows"));
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* activate = buttons->addButton(QStringLiteral("&Activate"), QDialogButtonBox::AcceptRole);
    QPushButton* closeWindows = buttons->addButton(QStringLiteral("&Close Window(s)"), QDialogButtonBox::ActionRole);
    connect(activate, &QPushButton::clicked, this, &CWindowsDlg::activateChosen);
    connect(closeWindows, &QPushButton::clicked, this, &CWindowsDlg::closeChosen);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CWindowsDlg::activateChosen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    fill();
}

namespace {

// The title as the tab shows it: "[*]" is an asterisk while modified, else nothing.
QString shownTitle(const QMdiSubWindow* w)
{
    QString title = w->windowTitle();
    return title.replace(QStringLiteral("[*]"), w->isWindowModified() ? QStringLiteral("*") : QString());
}

} // namespace

void CWindowsDlg::fill()
{
    m_list->clear();
    for (QMdiSubWindow* w : m_area->subWindowList()) {
        auto* item = new QListWidgetItem(shownTitle(w), m_list);
        // Stored as a QObject pointer so that the handlers can recover it with qobject_cast to
        // QMdiSubWindow.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<QObject*>(w)));
        if (w == m_area->activeSubWindow())
            m_list->setCurrentItem(item);
    }
}

void CWindowsDlg::activateChosen()
{
    if (QListWidgetItem* item = m_list->currentItem()) {
        if (auto* w = qobject_cast<QMdiSubWindow*>(item->data(Qt::UserRole).value<QObject*>()))
            m_area->setActiveSubWindow(w);
    }
    // Accepts even when no item is current, so Activate and a double-click always close the
    // dialog.
    accept();
}

void CWindowsDlg::closeChosen()
{
    // The selection is collected first. QPointer entries become null if a subwindow is destroyed
    // while earlier ones close, and the loop then skips them.
    QList<QPointer<QMdiSubWindow>> chosen;
    for (QListWidgetItem* item : m_list->selectedItems())
        chosen << qobject_cast<QMdiSubWindow*>(item->data(Qt::UserRole).value<QObject*>());
    for (const auto& w : chosen) {
        if (w)
            w->close();
    }
    // Rebuilt because the items may point at closed windows; a window that refused to close stays
    // listed.
    fill();
}
