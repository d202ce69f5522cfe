/*
 * A modal box for one literal: the original text, read-only, above an editable copy of its
 * translation, both in the caller's font. text() returns the edited line only when the dialog was
 * accepted, and otherwise the translation it opened with, so a caller can use text() after any
 * exec() outcome.
 */
#include "ui/translation/CTextEditDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CTextEditDlg::CTextEditDlg(const QString& original, const QString& translation, const QFont& font, QWidget* parent)
    : QDialog(parent)
    , m_before(translation)
    , m_original(new QLineEdit(original, this))
    , m_translation(new QLineEdit(translation, this))
{
    setObjectName(QStringLiteral("textEditDlg"));
    setWindowTitle(QStringLiteral("Edit Text"));
    m_original->setObjectName(QStringLiteral("originalText"));
    m_translation->setObjectName(QStringLiteral("newText"));
    m_original->setReadOnly(true);
    m_original->setFont(font);
    m_translation->setFont(font);
    m_original->setMinimumWidth(480);
    // The whole text is there to be read, not only its end.
    m_original->setCursorPosition(0);
    m_translation->setCursorPosition(0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Original Text:"), this));
    layout->addWidget(m_original);
    layout->addWidget(new QLabel(QStringLiteral("New Text:"), this));
    layout->addWidget(m_translation);
    layout->addWidget(buttons);
    // Focus starts in the translation field, so typing edits it at once.
    m_translation->setFocus();
}

// result() is Accepted only after OK. Cancel, closing the window, or calling this before exec()
// all give m_before.
QString CTextEditDlg::text() const { return QDialog::result() == QDialog::Accepted ? m_translation->text() : m_before; }
