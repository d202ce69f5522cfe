/*
 * Edits one equation line: a result type with its register number, a disable flag, and an
 * expression typed or built from a keypad and a register browser. Each change reads the controls
 * into m_entry and asks the checker, which returns an error number or the rendered text shown
 * under the expression. setEntry loads a line without firing the type handler. accept checks the
 * register range, normalizes the expression and validates it once more before closing. Type 99
 * skips normalization and always keeps its register editable.
 */
#include "ui/equation/CEquationDlg.h"

#include "core/app/CUserInterface.h"
#include "ui/equation/EquationEditing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Keypad buttons, digits first as on a calculator, then the operators.
const char* const kKeys[] = { "7", "8", "9", "4", "5", "6", "1", "2", "3", "0", ".", "+", "-", "*", "/", "<", "<=", ">",
    ">=", "=", "!=", "NOT", "ABS", "AND", "POW", "OR", "IF", "XOR" };

} // namespace

// Order matters: the constructor places the first eleven captions in the digit block and the rest
// as operators.
QStringList CEquationDlg::keypadCaptions()
{
    QStringList captions;
    for (const char* k : kKeys)
        captions << QString::fromLatin1(k);
    return captions;
}

CEquationDlg::CEquationDlg(const QStringList& typeLabels, Checker checker, QWidget* parent)
    : QDialog(parent)
    , m_checker(std::move(checker))
    , m_types(new QComboBox(this))
    , m_register(new QLineEdit(this))
    , m_disable(new QCheckBox(QStringLiteral("Disable"), this))
    , m_expression(new QLineEdit(this))
    , m_result(new QLabel(this))
{
    setObjectName(QStringLiteral("equationLine"));
    setWindowTitle(QStringLiteral("Edit Equation Line"));

    m_types->setObjectName(QStringLiteral("resultType"));
    m_types->addItems(typeLabels);
    m_types->setMaxVisibleItems(20);
    m_register->setObjectName(QStringLiteral("registerNumber"));
    // The validator allows 0 to 65535; the per-type range is checked only in accept.
    m_register->setValidator(new QIntValidator(0, 65535, m_register));
    m_register->setMaximumWidth(m_register->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    m_disable->setObjectName(QStringLiteral("disable"));
    m_expression->setObjectName(QStringLiteral("expression"));
    m_expression->setMaxLength(EquationEditing::kMaxExpression);
    m_result->setObjectName(QStringLiteral("rendered"));
    m_result->setFrameShape(QFrame::StyledPanel);
    m_result->setFrameShadow(QFrame::Sunken);
    m_result->setWordWrap(true);
    m_result->setMinimumHeight(m_result->fontMetrics().height() * 2 + 8);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* resultRow = new QHBoxLayout;
    resultRow->addWidget(m_types, 1);
    resultRow->addWidget(new QLabel(QStringLiteral("#"), this));
    resultRow->addWidget(m_register);
    resultRow->addWidget(m_disable);

    auto* keypad = new QGridLayout;
    keypad->setSpacing(3);
    const QStringList captions = keypadCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        auto* key = new QPushButton(captions.at(i), this);
        key->setObjectName(QStringLiteral("key_") + captions.at(i));
        key->setAutoDefault(false);
        key->setFocusPolicy(Qt::NoFocus);
        key->setMinimumWidth(key->fontMetrics().horizontalAdvance(QStringLiteral("XOR")) + 16);
        const QString caption = captions.at(i);
        // Each button captures its own caption, so it inserts exactly its label.
        connect(key, &QPushButton::clicked, this, [this, caption] { pressKey(caption); });
        // Digits in a block of three columns, operators in four columns beside them.
        if (i < 11)
            keypad->addWidget(key, i / 3, i % 3);
        else
            keypad->addWidget(key, (i - 11) / 4, 4 + (i - 11) % 4);
        m_keys << key;
    }
    // Example: index 4 sits at row 1, column 1, and index 12 at row 0, column 5. Column 3 stays
    // empty as a gap.
    keypad->setColumnMinimumWidth(3, 12);
    // Kept for the block structure the controller knows, but not offered.
    auto* endif = new QPushButton(QStringLiteral("ENDIF"), this);
    endif->setObjectName(QStringLiteral("key_ENDIF"));
    endif->hide();
    auto* browse = new QPushButton(QStringLiteral("@&Register..."), this);
    browse->setObjectName(QStringLiteral("browseRegister"));
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &CEquationDlg::browseRegister);
    keypad->addWidget(browse, 4, 4, 1, 4);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("ok"));
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    // OK goes through the overriding accept, which can refuse to close.
    connect(buttons, &QDialogButtonBox::accepted, this, &CEquationDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &CEquationDlg::showHelp);
    // The standard help key runs the same help as the button.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, &CEquationDlg::showHelp);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("With the result in this line, set the following:"), this));
    layout->addLayout(resultRow);
    layout->addWidget(new QLabel(QStringLiteral("Use this expression to calculate the result:"), this));
    layout->addWidget(m_expression);
    layout->addWidget(m_result);
    layout->addLayout(keypad);
    layout->addWidget(buttons);

    // A new line: register 1 and the constant 0.
    m_entry.expression = QStringLiteral("0");
    // Loaded as not given, so showing the dialog does not select the expression.
    setEntry(m_entry, false);

    // Connected after the first setEntry, so building the dialog runs none of these handlers.
    connect(m_types, &QComboBox::currentIndexChanged, this, &CEquationDlg::typeChanged);
    connect(m_register, &QLineEdit::editingFinished, this, &CEquationDlg::registerEdited);
    connect(m_expression, &QLineEdit::textEdited, this, [this] { revalidate(); });
}

void CEquationDlg::setEntry(const Entry& entry, bool given)
{
    m_entry = entry;
    m_editingGiven = given;
    // Blocking the combo box keeps typeChanged from replacing the loaded register number with the
    // type's default.
    const QSignalBlocker blockTypes(m_types);
    m_types->setCurrentIndex(entry.resultType);
    m_register->setText(QString::number(entry.registerNumber));
    m_register->setEnabled(EquationEditing::registerEditable(entry.resultType));
    m_lastRegister = entry.registerNumber;
    m_disable->setChecked(entry.disabled);
    m_expression->setText(entry.expression);
    revalidate();
}

void CEquationDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A given line opens with its expression selected, so typing replaces it.
    if (m_editingGiven) {
        m_expression->setFocus();
        m_expression->selectAll();
    }
}

void CEquationDlg::readControls()
{
    m_entry.resultType = m_types->currentIndex();
    m_entry.registerNumber = m_register->text().toInt();
    m_entry.disabled = m_disable->isChecked();
    m_entry.expression = m_expression->text();
}

void CEquationDlg::typeChanged(int type)
{
    // Type 99 keeps the register editable whatever registerEditable returns.
    m_register->setEnabled(EquationEditing::registerEditable(type) || type == 99);
    // Every type change replaces the register with that type's default.
    m_register->setText(QString::number(EquationEditing::registerForType(type)));
    m_lastRegister = m_register->text().toInt();
    revalidate();
}

void CEquationDlg::registerEdited()
{
    // editingFinished also fires when focus leaves without a change; an unchanged number skips the
    // check.
    if (m_register->text().toInt() == m_lastRegister)
        return;
    m_lastRegister = m_register->text().toInt();
    revalidate();
}

bool CEquationDlg::revalidate()
{
    readControls();
    // The checker sees a normalized copy, while the box keeps the text as typed until accept.
    Entry normalized = m_entry;
    if (normalized.resultType != 99)
        normalized.expression = EquationEditing::normalize(normalized.expression);
    // Without a checker, every entry passes and shows its normalized expression.
    const Check check = m_checker ? m_checker(normalized) : Check { 0, normalized.expression };
    if (check.error != 0) {
        m_result->setText(QStringLiteral("Error %1 - %2").arg(check.error).arg(check.text));
        return false;
    }
    m_result->setText(check.text);
    // m_display keeps the last text that passed; an error leaves it as it was.
    m_display = check.text;
    return true;
}

void CEquationDlg::insertAtCursor(const QString& text)
{
    // Inserts at the cursor, replacing any selection, then returns focus to the expression, since
    // keypad buttons never take it.
    m_expression->insert(text);
    m_expression->setFocus();
    revalidate();
}

void CEquationDlg::pressKey(const QString& caption) { insertAtCursor(caption); }

void CEquationDlg::browseRegister()
{
    if (!m_browser)
        return;
    // An empty result means the browser closed without a choice.
    const std::optional<quint32> reference = m_browser(this);
    if (reference)
        insertAtCursor(EquationEditing::referenceText(*reference));
    else
        m_expression->setFocus();
}

void CEquationDlg::accept()
{
    readControls();
    const int limit = EquationEditing::registerLimit(m_entry.resultType);
    // A positive limit requires a register from 1 to that limit, while a limit of 0 or less skips
    // the check. Example: a limit of 64 rejects 0 and 65.
    if (limit > 0 && (m_entry.registerNumber < 1 || m_entry.registerNumber > limit)) {
        reportMessage(QStringLiteral("Invalid assignment offset.\nPlease enter a valid offset: (1 - %1)").arg(limit),
            QString(), MsgButtons::Ok, MsgIcon::Warning);
        m_register->setFocus();
        m_register->selectAll();
        return;
    }
    if (m_entry.resultType != 99) {
        const QString normalized = EquationEditing::normalize(m_entry.expression);
        // The box is rewritten only when normalizing changed the text.
        if (normalized != m_expression->text())
            m_expression->setText(normalized);
    }
    // revalidate checks the rewritten text, so a checker error keeps the dialog open with focus on
    // the expression.
    if (!revalidate()) {
        m_expression->setFocus();
        return;
    }
    QDialog::accept();
}

void CEquationDlg::showHelp()
{
    if (!m_helper)
        return;
    // Only the first @ followed by digits counts. Its number goes to the helper, and no match
    // passes an empty reference.
    static const QRegularExpression reference(QStringLiteral("@(\\d+)"));
    const QRegularExpressionMatch match = reference.match(m_expression->text());
    m_helper(match.hasMatch() ? std::optional<quint32>(match.captured(1).toUInt()) : std::nullopt);
}
