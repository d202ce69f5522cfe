#pragma once

#include "core/app/CAppSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

// "Brivane General Options": the six user settings, the controller's ports and the
// two FTP accounts (passwords masked).
class CGeneralSettingsDlg : public QDialog {
    Q_OBJECT

public:
    explicit CGeneralSettingsDlg(const CAppSettings& settings, QWidget* parent = nullptr);

    // The settings with the dialog's choices applied.
    CAppSettings result() const;

    // Shows the dialog on the settings; on OK stores the choices in them, writes
    // all six values, the two ports and the accounts, and returns true. showSecLvlChanged tells whether the parameter
    // lists must be redrawn.
    static bool edit(CAppSettings& settings, QWidget* parent, bool* showSecLvlChanged);

private:
    CAppSettings m_settings;
    QCheckBox* m_autoConnect;
    QCheckBox* m_confirmWrites;
    QCheckBox* m_showSecLvl;
    QCheckBox* m_suppressUnused;
    QCheckBox* m_printSecLvl;
    QComboBox* m_suppressBelow;
    QSpinBox* m_hostPort;
    QSpinBox* m_ftpPort;
    QLineEdit* m_ftpUser;
    QLineEdit* m_ftpPassword;
    QLineEdit* m_oneStepUser;
    QLineEdit* m_oneStepPassword;
};
