#pragma once

#include <QDialog>

class QLabel;

// "Brivane File Transfer Connection": a small window that says the FTP connection is
// being made or closed.
class CFTPConnectionDlg : public QDialog {
    Q_OBJECT

public:
    enum Mode { Connecting = 0, Disconnecting = 1, None = 2 };

    explicit CFTPConnectionDlg(QWidget* parent = nullptr, int mode = None);
    void setMode(int mode);
    QString statusText() const;

private:
    QLabel* m_status;
};
