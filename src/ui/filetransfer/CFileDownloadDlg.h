#pragma once

#include <QDialog>

class QButtonGroup;
class QComboBox;

// "File Download Selection": what to fetch from the controller. The report files are
// offered as the five report kinds.
class CFileDownloadDlg : public QDialog {
    Q_OBJECT

public:
    explicit CFileDownloadDlg(QWidget* parent = nullptr);

    // The chosen file kind (TransferKinds).
    int kind() const;
    // Selects the choice of that kind.
    void setKind(int kind);

    // The seven choices' labels in their order.
    static QStringList choices();

private:
    QButtonGroup* m_group;
    QComboBox* m_report;
};
