#pragma once

#include "core/link/ComStream.h"
#include "core/link/SerialLineSettings.h"

#include <memory>

class QSerialPort;

// A serial link to the controller on COM port n (1 to 256).
class SerialPort : public ComStream {
public:
    // Opens the port; isOpen() tells whether it worked.
    SerialPort(int comNumber, const SerialLineSettings& settings);
    ~SerialPort() override;

    bool write(const QByteArray& bytes) override;
    int read(QByteArray& out, int max, int end) override;
    QString describe(quint8 address) const override;
    int dataBits() const override { return m_settings.dataBits; }
    void runSettingsDialog() override;
    void setTimeout(int) override { }
    qint64 discardInput() override;

    int comNumber() const { return m_portNumber; }
    const SerialLineSettings& settings() const { return m_settings; }
    int byteTimeoutMs() const { return m_byteTimeoutMs; }

    // The device behind COMn: the "Device" value of section "COM%d" when set, else
    // the platform's n-th serial device.
    static QString devicePath(int comNumber);

    // How long one byte may take, as opening and the settings dialog leave it.
    static constexpr int kOpenByteTimeoutMs = 600 + 3600;
    static constexpr int kDialogByteTimeoutMs = 400 + 2400;

protected:
    qint64 answerLimitFrom(qint64 startMs) const override;

private:
    bool applySettings();
    int readByte(char& byte);

    std::unique_ptr<QSerialPort> m_port;
    SerialLineSettings m_settings;
    int m_byteTimeoutMs = kOpenByteTimeoutMs;
};
