/*
 * Declares the translation options dialog, whose two fields are reachable directly through
 * nameEdit and characterSetBox.
 */
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

// "Translation Options": the translation's name and its character set.
class CTransOptionsDlg : public QDialog {
    Q_OBJECT

public:
    explicit CTransOptionsDlg(QWidget* parent = nullptr);

    QString name() const;
    void setName(const QString& name);
    // The combo's current index, used as the set number.
    int characterSet() const;
    void setCharacterSet(int set);

    QLineEdit* nameEdit() const { return m_name; }
    QComboBox* characterSetBox() const { return m_set; }

private:
    QLineEdit* m_name;
    QComboBox* m_set;
};
