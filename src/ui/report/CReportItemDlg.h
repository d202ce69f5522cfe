#pragma once

#include "ui/report/ReportItem.h"

#include <QDialog>

class CReportDocument;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// "Edit Report Item": where an item sits, what it prints and how.
class CReportItemDlg : public QDialog {
    Q_OBJECT

public:
    // self: the item as it is in the report (not counted by the position check);
    // nullptr for an item that is not in the report yet.
    CReportItemDlg(
        const ReportItem& item, const CReportDocument& doc, const ReportItem* self, QWidget* parent = nullptr);

    // The item as confirmed.
    ReportItem result() const { return m_result; }

    QLineEdit* lineEdit() const { return m_line; }
    QLineEdit* columnEdit() const { return m_column; }
    QComboBox* typeBox() const { return m_type; }
    QLineEdit* valueEdit() const { return m_value; }
    QLineEdit* registerEdit() const { return m_register; }
    QLineEdit* formatEdit() const { return m_format; }

    // The data register as the browser would set it; refreshes the display.
    void setDataRegister(quint32 code);
    void accept() override;

private:
    void typeChanged();
    void changeRegister();
    void advanced();
    void refresh();
    int chosenType() const;

    const CReportDocument& m_doc;
    const ReportItem* m_self;
    ReportItem m_item;
    ReportItem m_result;
    QString m_userText;
    QLineEdit* m_line;
    QLineEdit* m_column;
    QComboBox* m_type;
    QLineEdit* m_value;
    QGroupBox* m_dataGroup;
    QLineEdit* m_register;
    QPushButton* m_change;
    QLineEdit* m_format;
};
