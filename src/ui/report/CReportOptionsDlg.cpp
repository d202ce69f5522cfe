/*
 * Edits a report's page settings and writes them into its copy of the values only when OK passes
 * every check. Of the three page-size buttons, the two presets fill and lock the columns and lines
 * edits, and Custom unlocks them. On OK the sizes are checked against the page limits, the total
 * line limit and every item's cells. Any failure leaves the dialog open with a warning.
 */
#include "ui/report/CReportOptionsDlg.h"

#include "core/app/CUserInterface.h"
#include "core/report/CReport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Indexed by Preset: Default takes 80 columns and Wide takes 132, both with kPresetLines.
constexpr int kPresetColumns[] = { 80, 132 };
constexpr int kPresetLines = 60;
// The file keeps 32 characters and a terminator; a longer title is not taken.
constexpr int kMaxTitle = 32;

// True only for a non-empty run of ASCII digits, so signs, inner spaces and other scripts' digits
// are refused before toInt runs.
bool digitsOnly(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

CReportOptionsDlg::CReportOptionsDlg(const Values& values, const QList<QRect>& items, QWidget* parent)
    : QDialog(parent)
    , m_values(values)
    , m_items(items)
    , m_title(new QLineEdit(values.title.left(kMaxTitle), this))
    , m_presets(new QButtonGroup(this))
    , m_columns(new QLineEdit(QString::number(values.columns), this))
    , m_lines(new QLineEdit(QString::number(values.lines), this))
    , m_pages(new QSpinBox(this))
    , m_formFeed(new QCheckBox(QStringLiteral("End with Form Feed"), this))
    , m_charSet(new QComboBox(this))
{
    setObjectName(QStringLiteral("reportOptions"));
    setWindowTitle(QStringLiteral("Report Options"));
    m_title->setObjectName(QStringLiteral("title"));
    // Stops typing at kMaxTitle characters, the same limit the starting text was cut to.
    m_title->setMaxLength(kMaxTitle);
    m_columns->setObjectName(QStringLiteral("columns"));
    m_lines->setObjectName(QStringLiteral("lines"));
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->setRange(1, CReport::kMaxPages);
    // A stored page count below one starts the spin box at one.
    m_pages->setValue(qMax(1, values.pages));
    m_formFeed->setObjectName(QStringLiteral("formFeed"));
    m_formFeed->setChecked(values.formFeed);
    m_charSet->setObjectName(QStringLiteral("charSet"));
    m_charSet->addItems(charSetNames());
    // A stored index outside the list is clamped to its first or last entry.
    m_charSet->setCurrentIndex(qBound(0, values.charSet, int(charSetNames().size()) - 1));
    // Kept with the report but not offered: the controller prints in its own set.
    m_charSet->hide();

    auto* sizeBox = new QGroupBox(QStringLiteral("Page Size"), this);
    auto* grid = new QGridLayout(sizeBox);
    const char* const labels[]
        = { "Default (80 columns x ~60 lines per page)", "Wide (132 columns x ~60 lines per page)", "Custom:" };
    const char* const names[] = { "presetDefault", "presetWide", "presetCustom" };
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(labels[i]), sizeBox);
        button->setObjectName(QString::fromLatin1(names[i]));
        m_presets->addButton(button, i);
        // Default and Wide span four grid columns; the Custom button takes column 0 only and
        // shares row Custom with the columns and lines edits.
        grid->addWidget(button, i, 0, 1, i == Custom ? 1 : 4);
    }
    grid->addWidget(new QLabel(QStringLiteral("Columns:"), sizeBox), Custom, 1);
    grid->addWidget(m_columns, Custom, 2);
    grid->addWidget(new QLabel(QStringLiteral("Lines:"), sizeBox), Custom, 3);
    grid->addWidget(m_lines, Custom, 4);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Title:"), m_title);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(sizeBox);
    auto* pagesForm = new QFormLayout;
    pagesForm->addRow(QStringLiteral("Number of Pages:"), m_pages);
    layout->addLayout(pagesForm);
    layout->addWidget(m_formFeed);
    layout->addWidget(m_charSet);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CReportOptionsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // For example, 132 columns by 60 lines starts on Wide, while 80 by 66 matches no preset and
    // starts on Custom with the edits enabled.
    const Preset start = presetOf(values.columns, values.lines);
    m_presets->button(start)->setChecked(true);
    const bool custom = start == Custom;
    m_columns->setEnabled(custom);
    m_lines->setEnabled(custom);
    connect(m_presets, &QButtonGroup::idClicked, this, &CReportOptionsDlg::presetChosen);
}

QStringList CReportOptionsDlg::charSetNames() { return CReport::charSetNames(); }

CReportOptionsDlg::Preset CReportOptionsDlg::presetOf(int columns, int lines)
{
    if (lines == kPresetLines && columns == kPresetColumns[Default])
        return Default;
    if (lines == kPresetLines && columns == kPresetColumns[Wide])
        return Wide;
    return Custom;
}

CReportOptionsDlg::Preset CReportOptionsDlg::preset() const { return Preset(m_presets->checkedId()); }

void CReportOptionsDlg::presetChosen(int id)
{
    const bool custom = id == Custom;
    m_columns->setEnabled(custom);
    m_lines->setEnabled(custom);
    // A preset writes its numbers into the disabled edits, because accept reads the sizes from the
    // edits whatever the preset; Custom keeps the text as it was.
    if (!custom) {
        m_columns->setText(QString::number(kPresetColumns[id]));
        m_lines->setText(QString::number(kPresetLines));
    }
}

void CReportOptionsDlg::accept()
{
    CUserInterface& ui = CUserInterface::current();
    const QString columnsText = m_columns->text().trimmed();
    const QString linesText = m_lines->text().trimmed();
    // Both sizes must be plain digits after trimming and lie in 1..kMaxPageExtent.
    if (!digitsOnly(columnsText) || !digitsOnly(linesText) || columnsText.toInt() < 1 || linesText.toInt() < 1
        || columnsText.toInt() > CReport::kMaxPageExtent || linesText.toInt() > CReport::kMaxPageExtent) {
        // After the warning, focus goes to the columns edit when its text is not all digits, and
        // otherwise to the lines edit.
        ui.message(QStringLiteral("Invalid"), windowTitle(), MsgButtons::Ok, MsgIcon::Warning);
        (columnsText.isEmpty() || !digitsOnly(columnsText) ? m_columns : m_lines)->setFocus();
        return;
    }
    const int columns = columnsText.toInt();
    const int lines = linesText.toInt();
    const int pages = m_pages->value();
    // For example, 60 lines on 3 pages make 180 lines in all, checked against the report's limit.
    if (lines * pages > CReport::kMaxTotalLines) {
        ui.message(QStringLiteral("Invalid"), windowTitle(), MsgButtons::Ok, MsgIcon::Warning);
        m_pages->setFocus();
        return;
    }
    // An item fits when its right end is within the columns and its line lies on one of the pages:
    // an item at column 70 that is 15 wide ends at 85 and refuses an 80-column page.
    for (const QRect& item : std::as_const(m_items)) {
        if (item.x() + item.width() > columns || item.y() >= lines * pages) {
            ui.message(QStringLiteral("New page boundaries won't fit the current report items"), windowTitle(),
                MsgButtons::Ok, MsgIcon::Warning);
            return;
        }
    }
    // Values are written only here, after every check, so a refused OK or a Cancel leaves values()
    // as given.
    m_values.title = m_title->text();
    m_values.columns = columns;
    m_values.lines = lines;
    m_values.pages = pages;
    m_values.formFeed = m_formFeed->isChecked();
    // The box is hidden, so the user cannot change it and it still holds its starting index.
    m_values.charSet = m_charSet->currentIndex();
    QDialog::accept();
}
