#pragma once

#include "core/link/SerialLineSettings.h"

#include <QDialog>

class QComboBox;

// "Communications Port Settings": baud rate and data/parity of one COM port.
class CCommSetupDlg : public QDialog {
    Q_OBJECT

public:
    CCommSetupDlg(int comNumber, const SerialLineSettings& line, QWidget* parent = nullptr);
    // The line as edited; fields the dialog does not show are kept.
    SerialLineSettings line() const;

    // Lets a serial port's own settings command show this dialog.
    static void install(QWidget* parent = nullptr);

private:
    SerialLineSettings m_line;
    QComboBox* m_baud;
    QComboBox* m_dataParity;
};
