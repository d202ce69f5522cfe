/*
 * Edits the advanced fields of a copy of a report item: alternate format, reference register,
 * offset flag and restriction index. The reference register is picked through
 * ReportCatalog::browse, and refresh() works out again whether the offset box is usable each time
 * it changes. On OK the widget values go into another copy and are validated by checkItem. Only
 * then is that copy stored, so result() returns the input item unless OK passed. checkItem is
 * static and is also run by the Edit Report Item dialog on its final item.
 */
#include "ui/report/CReportItemAdvancedDlg.h"

#include "core/app/CUserInterface.h"
#include "ui/report/ReportCatalog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Advanced Report Item Options");

// An entry is integral when it exists and its data type is neither TEXT nor FLOAT, compared
// without case; a null entry is not integral.
bool integral(const ReportCatalog::Entry* entry)
{
    return entry && entry->dataType.compare(QLatin1String("TEXT"), Qt::CaseInsensitive) != 0
        && entry->dataType.compare(QLatin1String("FLOAT"), Qt::CaseInsensitive) != 0;
}

// This gives the row count of the table the code belongs to, or 0 when no table is known, which
// makes the offset unusable.
int rowsOf(quint32 code)
{
    const ReportCatalog::Table* table = ReportCatalog::tableOf(code);
    return table ? table->maxRows : 0;
}

// Every "*.*" is removed, so a default format and its starless form can both be recognised as the
// default.
QString withoutStars(QString format) { return format.remove(QStringLiteral("*.*")); }

} // namespace

CReportItemAdvancedDlg::CReportItemAdvancedDlg(const ReportItem& item, QWidget* parent)
    : QDialog(parent)
    , m_item(item)
    , m_format(new QLineEdit(this))
    , m_reference(new QLineEdit(this))
    , m_change(new QPushButton(QStringLiteral("Change..."), this))
    , m_useOffset(new QCheckBox(QStringLiteral("Use reference register's value for the offset for this item"), this))
    , m_restriction(new QComboBox(this))
{
    setObjectName(QStringLiteral("advancedReportItem"));
    setWindowTitle(kCaption);
    m_format->setObjectName(QStringLiteral("alternateFormat"));
    m_reference->setObjectName(QStringLiteral("referenceRegister"));
    m_reference->setReadOnly(true);
    m_change->setObjectName(QStringLiteral("change"));
    m_useOffset->setObjectName(QStringLiteral("useOffset"));
    m_restriction->setObjectName(QStringLiteral("restriction"));
    m_restriction->addItems(ReportCatalog::restrictionTexts());
    // The stored restriction is clamped into the list, so an out-of-range value shows the first or
    // last entry.
    m_restriction->setCurrentIndex(qBound(0, item.restriction, int(m_restriction->count()) - 1));

    // Only a format other than the data item's default is an alternate one.
    const ReportCatalog::Entry* entry = ReportCatalog::entry(item.dataRegister);
    const bool text = item.type == ReportItem::UserText;
    m_format->setEnabled(!text);
    // The field stays empty when the item uses its default format, with or without stars. With no
    // catalog entry, any format is shown.
    if (!text && (!entry || (item.format != entry->defaultFormat && item.format != withoutStars(entry->defaultFormat))))
        m_format->setText(item.format);
    m_format->setMaxLength(14);
    m_useOffset->setChecked(item.useReferenceOffset);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Alternate Print Format:"), m_format);
    auto* referenceRow = new QHBoxLayout;
    referenceRow->addWidget(m_reference, 1);
    referenceRow->addWidget(m_change);
    form->addRow(QStringLiteral("Reference Register:"), referenceRow);
    form->addRow(m_useOffset);
    form->addRow(QStringLiteral("Restrictions:"), m_restriction);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CReportItemAdvancedDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_change, &QPushButton::clicked, this, &CReportItemAdvancedDlg::changeReference);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    refresh();
}

void CReportItemAdvancedDlg::refresh()
{
    const quint32 ref = m_item.referenceRegister;
    m_reference->setText(ReportCatalog::registerNameOrNone(ref));
    // The offset box is usable only for a known, integral reference register together with a data
    // item whose table has more than one row. Otherwise the box is disabled and unchecked, so an
    // unusable flag is not carried into accept.
    const bool usable = ref != 0 && ReportCatalog::entry(ref) && rowsOf(m_item.dataRegister) > 1
        && integral(ReportCatalog::entry(ref));
    m_useOffset->setEnabled(usable);
    if (!usable)
        m_useOffset->setChecked(false);
}

void CReportItemAdvancedDlg::setReferenceRegister(quint32 code)
{
    m_item.referenceRegister = code;
    refresh();
}

void CReportItemAdvancedDlg::changeReference()
{
    if (const std::optional<quint32> code = ReportCatalog::browse(this, m_item.referenceRegister))
        setReferenceRegister(*code);
}

bool CReportItemAdvancedDlg::checkItem(const ReportItem& item)
{
    // refuse shows the reason under the dialog caption and yields false, so each failed rule ends
    // in a single return.
    const auto refuse = [](const QString& text) {
        CUserInterface::current().message(text, kCaption);
        return false;
    };
    const ReportCatalog::Entry* data = item.isData() ? ReportCatalog::entry(item.dataRegister) : nullptr;
    const ReportCatalog::Entry* ref = item.referenceRegister ? ReportCatalog::entry(item.referenceRegister) : nullptr;
    // The offset rules run in order: a data item is needed, then a reference register, then an
    // integral reference type, then a multi-row data table.
    if (item.useReferenceOffset) {
        if (!data)
            return refuse(QStringLiteral("Must select a valid data parameter in the 'Edit Item' Dialog"));
        if (!ref)
            return refuse(QStringLiteral("Must select a valid reference parameter (or clear \"Use refererence "
                                         "Register's value...\" checkbox)"));
        if (!integral(ref))
            return refuse(QStringLiteral("reference Parameter must be an integral type to use the value as an offset"));
        if (rowsOf(item.dataRegister) <= 1)
            return refuse(QStringLiteral("Cannot use an offset for this report item"));
    }
    // Restriction 0 means none. Odd indices test the data register's table and even ones the
    // reference register's table. Pairs 3/4, 5/6 and 7/8 need a batch, product or recipe offset,
    // so index 4 needs a reference register with a batch offset.
    const int r = item.restriction;
    if (r == 0)
        return true;
    const bool onData = r % 2 == 1;
    if (onData && !data)
        return refuse(QStringLiteral("Function selected only valid for database data type items"));
    if (!onData && !ref)
        return refuse(QStringLiteral("Function selected requires a valid reference register"));
    // By the two checks above, the entry chosen here is not null.
    const QString table = onData ? data->tableName : ref->tableName;
    if ((r == 3 || r == 4) && !ReportCatalog::hasBatchOffset(table))
        return refuse(QStringLiteral("Function selected requires a register that has a batch offset"));
    if ((r == 5 || r == 6) && !ReportCatalog::hasProductOffset(table))
        return refuse(QStringLiteral("Function selected requires a register that has a product offset"));
    if ((r == 7 || r == 8) && !ReportCatalog::hasRecipeOffset(table))
        return refuse(QStringLiteral("Function selected requires a register that has a recipe offset"));
    return true;
}

void CReportItemAdvancedDlg::accept()
{
    ReportItem item = m_item;
    const ReportCatalog::Entry* entry = ReportCatalog::entry(item.dataRegister);
    const QString alternate = m_format->text().trimmed();
    if (item.type != ReportItem::UserText)
        item.format = alternate.isEmpty() && entry ? entry->defaultFormat : alternate;
    item.useReferenceOffset = m_useOffset->isChecked();
    item.restriction = m_restriction->currentIndex();
    // On failure the dialog stays open and m_item keeps its earlier values.
    if (!checkItem(item))
        return;
    m_item = item;
    QDialog::accept();
}
