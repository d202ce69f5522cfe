#pragma once

#include <QDialog>

class QListWidget;
class QMdiArea;

// "Windows": lists the open tabs, activates or closes the chosen ones.
class CWindowsDlg : public QDialog {
    Q_OBJECT

public:
    explicit CWindowsDlg(QMdiArea* area, QWidget* parent = nullptr);

private:
    void fill();
    void activateChosen();
    void closeChosen();

    QMdiArea* m_area;
    QListWidget* m_list;
};
