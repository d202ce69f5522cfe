/*
 * Edits one report item's position, its type, and either its user text or its data register and
 * format, all on m_item, a copy. Type changes and register choices go through refresh(). That
 * shows either the user's typed text or a preview ReportCatalog builds from the register and
 * format. Advanced runs CReportItemAdvancedDlg on a copy and takes back only its four advanced
 * fields. OK checks position, format and the advanced rules, then stores the finished item in
 * m_result.
 */
#include "ui/report/CReportItemDlg.h"

#include "core/app/CUserInterface.h"
#include "core/report/ReportFormat.h"
#include "ui/report/CReportDocument.h"
#include "ui/report/CReportItemAdvancedDlg.h"
#include "ui/report/ReportCatalog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// This caps the typed user text.
constexpr int kMaxValueText = 254;

// Blanks around the number are allowed; empty or non-numeric text fails.
bool readNumber(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

CReportItemDlg::CReportItemDlg(
    const ReportItem& item, const CReportDocument& doc, const ReportItem* self, QWidget* parent)
    : QDialog(parent)
    , m_doc(doc)
    , m_self(self)
    , m_item(item)
    , m_result(item)
    , m_line(new QLineEdit(QString::number(item.line + 1), this))
    , m_column(new QLineEdit(QString::number(item.column + 1), this))
    , m_type(new QComboBox(this))
    , m_value(new QLineEdit(this))
    , m_dataGroup(new QGroupBox(QStringLiteral("Data Item"), this))
    , m_register(new QLineEdit(m_dataGroup))
    , m_change(new QPushButton(QStringLiteral("Change..."), m_dataGroup))
    , m_format(new QLineEdit(m_dataGroup))
{
    setObjectName(QStringLiteral("editReportItem"));
    setWindowTitle(QStringLiteral("Edit Report Item"));
    m_line->setObjectName(QStringLiteral("line"));
    m_column->setObjectName(QStringLiteral("column"));
    m_type->setObjectName(QStringLiteral("itemType"));
    // The combo index is used directly as the item type, so these entries must stay in the order
    // of the DataValue, description and UserText values.
    m_type->addItems({ QStringLiteral("Run/Program Data Value"), QStringLiteral("Run/Program Data Description"),
        QStringLiteral("User-defined Text") });
    // An enumerated value is a data value whose data item has an enumeration.
    m_type->setCurrentIndex(item.type == ReportItem::EnumValue ? ReportItem::DataValue : item.type);
    m_value->setObjectName(QStringLiteral("itemValue"));
    m_value->setMaxLength(kMaxValueText);
    QFont valueFont(QStringLiteral("MS Sans Serif"));
    valueFont.setStyleHint(QFont::SansSerif);
    valueFont.setPixelSize(13);
    m_value->setFont(valueFont);
    // Non-text items start with the new-item text held ready, so switching to User-defined Text
    // shows it.
    m_userText = item.type == ReportItem::UserText ? item.text : ReportItem::newItemText();
    m_register->setObjectName(QStringLiteral("dataRegister"));
    m_register->setReadOnly(true);
    m_change->setObjectName(QStringLiteral("change"));
    m_format->setObjectName(QStringLiteral("format"));
    m_format->setReadOnly(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Line:"), m_line);
    form->addRow(QStringLiteral("Column:"), m_column);
    form->addRow(QStringLiteral("Item Type:"), m_type);
    form->addRow(QStringLiteral("Item Value:"), m_value);
    auto* dataLayout = new QFormLayout(m_dataGroup);
    auto* registerRow = new QHBoxLayout;
    registerRow->addWidget(m_register, 1);
    registerRow->addWidget(m_change);
    dataLayout->addRow(QStringLiteral("Data Item:"), registerRow);
    dataLayout->addRow(QStringLiteral("Format:"), m_format);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* advancedButton = buttons->addButton(QStringLiteral("Advanced..."), QDialogButtonBox::ActionRole);
    advancedButton->setObjectName(QStringLiteral("advanced"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CReportItemDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(advancedButton, &QPushButton::clicked, this, &CReportItemDlg::advanced);
    connect(m_change, &QPushButton::clicked, this, &CReportItemDlg::changeRegister);
    connect(m_type, &QComboBox::currentIndexChanged, this, &CReportItemDlg::typeChanged);
    // textEdited fires only on user edits, not on setText, so previews written by refresh() never
    // replace the saved user text.
    connect(m_value, &QLineEdit::textEdited, this, [this](const QString& text) { m_userText = text; });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_dataGroup);
    layout->addWidget(buttons);
    // This first call sets which controls are enabled and fills the value and format fields.
    typeChanged();
}

int CReportItemDlg::chosenType() const { return m_type->currentIndex(); }

void CReportItemDlg::typeChanged()
{
    const bool text = chosenType() == ReportItem::UserText;
    m_value->setEnabled(text);
    m_dataGroup->setEnabled(!text);
    refresh();
}

void CReportItemDlg::refresh()
{
    const bool text = chosenType() == ReportItem::UserText;
    const ReportCatalog::Entry* entry = ReportCatalog::entry(m_item.dataRegister);
    m_register->setText(entry ? ReportCatalog::registerName(m_item.dataRegister) : QString());
    // A known register with no format picks up the data item's default format.
    if (entry && m_item.format.isEmpty())
        m_item.format = entry->defaultFormat;
    m_format->setText(text ? QString() : m_item.format);
    // A data item shows what it will look like; the typed text waits for a switch back.
    const QSignalBlocker block(m_value);
    if (text)
        m_value->setText(m_userText);
    else if (entry)
        m_value->setText(ReportCatalog::displayText(m_item.dataRegister, chosenType(), m_item.format));
    else
        m_value->setText(ReportItem::noneText());
}

void CReportItemDlg::setDataRegister(quint32 code)
{
    m_item.dataRegister = code;
    const ReportCatalog::Entry* entry = ReportCatalog::entry(code);
    // A new register resets the format to its default, dropping any alternate one; an unknown
    // register gets an empty format.
    m_item.format = entry ? entry->defaultFormat : QString();
    refresh();
}

void CReportItemDlg::changeRegister()
{
    if (const std::optional<quint32> code = ReportCatalog::browse(this, m_item.dataRegister))
        setDataRegister(*code);
}

void CReportItemDlg::advanced()
{
    // The probe carries the type currently picked in the combo rather than the stored one, so the
    // advanced dialog handles user text correctly.
    ReportItem probe = m_item;
    probe.type = chosenType();
    CReportItemAdvancedDlg dlg(probe, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Only the four advanced fields come back; position, type and register edited here stay as
    // they are.
    const ReportItem changed = dlg.result();
    m_item.format = changed.format;
    m_item.referenceRegister = changed.referenceRegister;
    m_item.restriction = changed.restriction;
    m_item.useReferenceOffset = changed.useReferenceOffset;
    refresh();
}

void CReportItemDlg::accept()
{
    CUserInterface& ui = CUserInterface::current();
    const int totalLines = m_doc.totalLines();
    const int totalColumns = m_doc.totalColumns();
    int line = 0;
    int column = 0;
    if (!readNumber(m_line->text(), line) || !readNumber(m_column->text(), column)) {
        ui.message(QStringLiteral("Please enter an integer."), windowTitle());
        return;
    }
    if (line <= 0 || column <= 0) {
        ui.message(
            QStringLiteral("Cannot have a non-positive line/column - choose another line or column"), windowTitle());
        return;
    }
    if (line > totalLines) {
        ui.message(QStringLiteral("Please enter an integer between 1 and %1.").arg(totalLines), windowTitle());
        m_line->setFocus();
        return;
    }
    if (column > totalColumns) {
        ui.message(QStringLiteral("Please enter an integer between 1 and %1.").arg(totalColumns), windowTitle());
        m_column->setFocus();
        return;
    }

    ReportItem item = m_item;
    // Converted back to 0-based for the document.
    item.line = line - 1;
    item.column = column - 1;
    item.type = chosenType();
    const ReportCatalog::Entry* entry = item.isData() ? ReportCatalog::entry(item.dataRegister) : nullptr;
    if (item.type == ReportItem::UserText) {
        item.text = m_value->text();
    } else {
        // A data value whose entry has enumeration texts is stored as EnumValue, reversing the
        // mapping done in the constructor.
        if (item.type == ReportItem::DataValue && entry && !entry->enumTexts.isEmpty())
            item.type = ReportItem::EnumValue;
        // The stored text is the catalog preview. Its length sets the width used in the position
        // check, so a wider format can make the item collide.
        item.text = entry ? ReportCatalog::displayText(item.dataRegister, item.type, item.format) : QString();
    }
    // Empty text becomes the none text, so the item always has something to show and measure.
    if (item.text.isEmpty())
        item.text = ReportItem::noneText();

    // m_self is excluded so an item edited in place does not collide with itself.
    const int check = m_doc.checkPosition(item.line, item.column, item.width(), m_self);
    if (check == CReportDocument::PositionOverlap) {
        ui.message(QStringLiteral("Placing a report item at this position would cause overlap with an existing "
                                  "item. Please choose a different line and/or column."),
            windowTitle());
        return;
    }
    if (check == CReportDocument::PositionOutside) {
        ui.message(QStringLiteral("Placing a report item at this position would exceed the column bounds. Please "
                                  "choose a different line and/or column."),
            windowTitle());
        return;
    }
    if (entry) {
        QString why;
        // The default formats take width and precision from the data item ("*.*"),
        // which is not the user's to write.
        if (ReportCatalog::checkFormat(ReportFormat::withoutStars(item.format), entry->dataType, &why) != 0) {
            ui.message(QStringLiteral("Invalid Format String - %1").arg(why), windowTitle());
            return;
        }
    }
    // The advanced rules run last, on the finished item, so they see the final type, including
    // EnumValue.
    if (!CReportItemAdvancedDlg::checkItem(item))
        return;
    // m_result changes only here, after every check has passed.
    m_result = item;
    QDialog::accept();
}
