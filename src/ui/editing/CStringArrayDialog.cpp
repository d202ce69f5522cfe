/*
 * Lets the user pick one string from a list with OK, Cancel or a double-click that accepts. The
 * constructor fills the list and preselects the first entry, or nothing when the list is empty.
 * accept copies the current row into the index the caller reads after exec.
 */
#include "ui/editing/CStringArrayDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

CStringArrayDialog::CStringArrayDialog(const QStringList& entries, QWidget* parent)
    : QDialog(parent)
    , m_entries(entries)
{
    setObjectName(QStringLiteral("entrySelection"));
    setWindowTitle(QStringLiteral("Entry Selection"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select an entry from the list:"), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("entries"));
    m_list->addItems(m_entries);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
    // An empty list gives -1, which leaves no row current.
    m_selected = m_entries.isEmpty() ? -1 : 0;
    m_list->setCurrentRow(m_selected);
}

void CStringArrayDialog::accept()
{
    // Read only on accept, so a cancelled dialog keeps the index set in the constructor.
    m_selected = m_list->currentRow();
    QDialog::accept();
}
