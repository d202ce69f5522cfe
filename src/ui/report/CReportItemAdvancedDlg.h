#pragma once

#include "ui/report/ReportItem.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Advanced Report Item Options": an alternate format, the reference register,
// its use as the row offset, and the condition under which the item prints.
class CReportItemAdvancedDlg : public QDialog {
    Q_OBJECT

public:
    CReportItemAdvancedDlg(const ReportItem& item, QWidget* parent = nullptr);

    ReportItem result() const { return m_item; }

    QLineEdit* formatEdit() const { return m_format; }
    QLineEdit* referenceEdit() const { return m_reference; }
    QCheckBox* offsetBox() const { return m_useOffset; }
    QComboBox* restrictionBox() const { return m_restriction; }

    void setReferenceRegister(quint32 code);
    // The checks of the offset flag and the restriction; false after telling why.
    static bool checkItem(const ReportItem& item);
    void accept() override;

private:
    void changeReference();
    void refresh();

    ReportItem m_item;
    QLineEdit* m_format;
    QLineEdit* m_reference;
    QPushButton* m_change;
    QCheckBox* m_useOffset;
    QComboBox* m_restriction;
};
