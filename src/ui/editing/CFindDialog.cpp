/*
 * Builds the modeless "Search for Text" dialog and turns its button clicks into requests to the
 * owning editor. Find and Find Next first copy the controls into the members through exchange.
 * post then records the request and emits findRequest from a zero-delay timer, so the owner reads
 * the options through the getters after the click handler has returned. A Constructed request is
 * posted once, at the end of the constructor.
 */
#include "ui/editing/CFindDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

CFindDialog::CFindDialog(QObject* owner)
    : QDialog(nullptr)
{
    setObjectName(QStringLiteral("findDialog"));
    setWindowTitle(QStringLiteral("Search for Text"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Text to Find:"), this));
    m_textBox = new QComboBox(this);
    m_textBox->setObjectName(QStringLiteral("findText"));
    m_textBox->setEditable(true);
    m_textBox->setInsertPolicy(QComboBox::NoInsert);
    m_textBox->setMinimumWidth(240);
    row->addWidget(m_textBox, 1);
    layout->addLayout(row);

    m_ignoreCaseBox = new QCheckBox(QStringLiteral("&Ignore Case"), this);
    m_fromCursorBox = new QCheckBox(QStringLiteral("&Find From Cursor"), this);
    layout->addWidget(m_ignoreCaseBox);
    layout->addWidget(m_fromCursorBox);
    auto* group = new QGroupBox(QStringLiteral("Direction"), this);
    auto* groupLayout = new QHBoxLayout(group);
    m_forward = new QRadioButton(QStringLiteral("Forward"), group);
    m_backward = new QRadioButton(QStringLiteral("Backward"), group);
    m_forward->setChecked(true);
    groupLayout->addWidget(m_forward);
    groupLayout->addWidget(m_backward);
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    m_find = new QPushButton(QStringLiteral("&Find"), this);
    m_find->setDefault(true);
    m_find->setEnabled(false);
    m_findNext = new QPushButton(QStringLiteral("Find &Next"), this);
    m_findNext->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(m_find);
    buttons->addWidget(m_findNext);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Changing the text disables Find Next until Find runs again, so Find Next always continues a
    // search for the text shown. An empty text disables Find.
    connect(m_textBox, &QComboBox::editTextChanged, this, [this](const QString& text) {
        m_find->setEnabled(!text.isEmpty());
        m_findNext->setEnabled(false);
    });
    connect(m_find, &QPushButton::clicked, this, &CFindDialog::onFind);
    connect(m_findNext, &QPushButton::clicked, this, &CFindDialog::onFindNext);
    // Close only hides the dialog, so the entered text and options are still there when the owner
    // shows it again.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);

    // Lives as long as its owner, which shows it again at each find command.
    if (owner)
        connect(owner, &QObject::destroyed, this, &QObject::deleteLater);
    // Emitted only after the constructor returns, which gives the owner time to connect to
    // findRequest.
    post(Constructed);
}

void CFindDialog::exchange()
{
    m_text = m_textBox->currentText();
    m_upper = m_text.toUpper();
    m_ignoreCase = m_ignoreCaseBox->isChecked();
    m_fromCursor = m_fromCursorBox->isChecked();
    m_direction = m_backward->isChecked() ? Backward : Forward;
}

void CFindDialog::post(int request)
{
    m_request = request;
    // request is captured by value, so each signal carries the request of its own call, even if a
    // later post changes m_request before the timer fires.
    QTimer::singleShot(0, this, [this, request] { emit findRequest(request, this); });
}

void CFindDialog::onFind()
{
    exchange();
    // The From Cursor box decides only where this first search starts. Find Next becomes available
    // only after it.
    post(m_fromCursor ? FindFromCursor : FindFromStart);
    m_findNext->setEnabled(true);
}

void CFindDialog::onFindNext()
{
    exchange();
    post(FindNext);
}
