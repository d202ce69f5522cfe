#pragma once

#include "core/link/CCommOptions.h"
#include "core/link/CLinkSettings.h"

#include <QDialog>

#include <array>
#include <optional>

class CConnection;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "Brivane Communications Settings": how a configuration document reaches its controller.
class CTarnOptions : public QDialog {
    Q_OBJECT

public:
    CTarnOptions(const CLinkSettings& settings, int model, QWidget* parent = nullptr);

    CLinkSettings settings() const;
    int model() const { return m_model; }
    // Set once the port settings were confirmed.
    bool changed() const { return m_changed; }
    std::optional<SerialLineSettings> confirmedLine() const { return m_confirmedLine; }

    // The document command: runs the dialog and, on OK, hands the result to the link.
    static bool run(CConnection& link, const CLinkSettings& current, int model, QWidget* parent = nullptr);

    void accept() override;

private:
    void updateEnabling();
    void runPortSettings();
    int selectedPort() const;

    CLinkSettings m_settings;
    int m_model;
    bool m_changed = false;
    std::optional<SerialLineSettings> m_confirmedLine;
    QList<CCommOptions::PortEntry> m_entries;

    QComboBox* m_port;
    QPushButton* m_portSettings;
    QLineEdit* m_ip;
    QComboBox* m_protocol;
    std::array<QSpinBox*, CLinkSettings::kArms> m_arms {};
    QRadioButton* m_model3;
    QRadioButton* m_model4;
};
