#pragma once

#include <QDialog>

class QLineEdit;

// "Edit Text": one literal's original text, read-only, above its translation.
class CTextEditDlg : public QDialog {
    Q_OBJECT

public:
    CTextEditDlg(const QString& original, const QString& translation, const QFont& font, QWidget* parent = nullptr);

    // The edited text after OK, the translation as it was after Cancel.
    QString text() const;

    QLineEdit* originalEdit() const { return m_original; }
    QLineEdit* translationEdit() const { return m_translation; }

private:
    QString m_before;
    QLineEdit* m_original;
    QLineEdit* m_translation;
};
