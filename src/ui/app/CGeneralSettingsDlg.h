#pragma once

#include "core/app/CAppSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

// "Brivane General Options": the six user settings and the controller's ports.
class CGeneralSettingsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CGeneralSettingsDlg(const CAppSettings& settings, QWidget* parent = nullptr);

    // The settings with the dialog's choices applied.
    CAppSettings result() const;

    // Shows the dialog on the settings; on OK stores the choices in them, writes
    // all six values and the two ports, and returns true. showSecLvlChanged tells whether the parameter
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
};
