#pragma once

#include <QDialog>

class QButtonGroup;

// "Select Report": which of the controller's five user-laid-out reports a pull or
// push is for.
class CReportDestDlg : public QDialog {
    Q_OBJECT

public:
    explicit CReportDestDlg(QWidget* parent = nullptr);

    int choice() const;
    void setChoice(int choice);

    static QString choiceText(int choice);
    // Runs the dialog; -1 when the user cancels.
    static int ask(QWidget* parent);

private:
    QButtonGroup* m_group;
};
