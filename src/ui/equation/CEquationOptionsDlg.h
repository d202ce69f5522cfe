#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

// The set's name and whether every line starts disabled on the controller.
class CEquationOptionsDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMaxName = 32;

    explicit CEquationOptionsDlg(QWidget* parent = nullptr);

    void setSetName(const QString& name);
    QString setName() const;
    void setDisableAtDownload(bool on);
    bool disableAtDownload() const;

    QLineEdit* nameEdit() const { return m_name; }
    QCheckBox* disableBox() const { return m_disable; }

private:
    QLineEdit* m_name;
    QCheckBox* m_disable;
};
