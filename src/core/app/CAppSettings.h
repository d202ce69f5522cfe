#pragma once

#include <QString>

#include <memory>

class QSettings;

// The persistent user settings (section "General") and the per-port line settings
// ("COM%d"). Stored under organisation "Veltrane", application "Brivane".
struct CAppSettings {
    bool autoConnect = true;
    bool confirmWrites = false;
    bool showSecLvl = false;
    bool suppressUnused = false;
    bool printSecLvl = false;
    int suppressBelowLvl = 0; // 0 "Print All" .. 4 "Level 5"
    // Diagnostics: Pull reads a column's security level for every row, not once per column.
    bool readLevelPerRow = false;

    static constexpr int kDefaultHostPort = 7734;
    static constexpr int kDefaultFtpPort = 21;
    int hostPort = kDefaultHostPort;
    int ftpPort = kDefaultFtpPort;
    int applicationLook = 210;

    // The controller's FTP accounts: the transfer account and the one-step put's.
    // Passwords never go into a log or a message.
    static QString defaultFtpUser() { return QStringLiteral("ftpuser"); }
    static QString defaultFtpPassword() { return QStringLiteral("4837Tolvin"); }
    static QString defaultOneStepUser() { return QStringLiteral("root"); }
    QString ftpUser = defaultFtpUser();
    QString ftpPassword = defaultFtpPassword();
    QString oneStepUser = defaultOneStepUser();
    QString oneStepPassword;

    // Reads the General section; a flag is on only when its stored value is exactly 1.
    static CAppSettings load();
    // Writes the six General values at once.
    void saveGeneral() const;
    void saveApplicationLook() const;
    // Writes the controller's TCP host port and FTP port.
    void savePorts() const;
    // Writes the two FTP accounts.
    void saveFtpAccounts() const;

    static QString defaultComSettings() { return QStringLiteral("38400,N,8,1"); }
    // The mode string of COM port n ("38400,N,8,1" when none is stored).
    static QString comSettings(int port);
    static void setComSettings(int port, const QString& mode);
    // The device path configured for COM port n, empty when the platform default applies.
    static QString comDevice(int port);

    // The settings in force for this process (the main frame's copies).
    static CAppSettings& active();

    // The settings store. Tests redirect it to an ini file of their own.
    static std::unique_ptr<QSettings> store();
    static void setStoreFileForTesting(const QString& iniPath);
};
