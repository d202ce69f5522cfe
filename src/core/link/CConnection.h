#pragma once

#include "core/link/CLinkHost.h"

#include <functional>
#include <memory>
#include <optional>

class CSerialPortTable;
class TarnProtocol;

// A document's link to its controller: connecting and identifying it, checking that
// every configured arm answers, leaving program mode and going offline. The state
// itself lives in the document (CLinkHost); a network protocol object lives here,
// a serial one in the serial port table, shared with other documents on that port.
class CConnection {
public:
    explicit CConnection(CLinkHost& host, CSerialPortTable* table = nullptr);
    // Releases the link as disconnect() does.
    ~CConnection();
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    // After the document's file is read: count it as a user of its serial port, then
    // connect (with the arm check) or stay offline.
    void opened(bool autoConnect);

    // The new state: Unknown, Offline, ReadOnly or Online.
    ConnectionState connect(bool readOnly, bool checkArms);
    bool logOut();
    void disconnect();
    void goOffline();
    void retryComm();
    bool reconnect();
    bool ensureOnline(bool quiet);
    // Asks every configured arm for an answer; the first that does not answer takes
    // the document offline.
    bool checkConnection(bool checkZeroArms, bool skipLinkCheck);
    // The protocol object ready for use at the base address, or nothing (reported).
    TarnProtocol* requestProtocol(bool requireProgramMode);

    // What the communications settings dialog confirmed. changed is true when the
    // port settings were confirmed there; a serial document reacquires its port then.
    void applyOptions(const CLinkSettings& chosen, bool changed, int model,
        std::optional<SerialLineSettings> confirmedLine = std::nullopt);

    TarnProtocol* protocol() const;
    // Why the last connect did not reach the controller, for the status bar and the
    // message ("Connection refused", "No answer from the controller - Timeout waiting
    // for response"); empty after a connect that got an answer.
    QString lastErrorText() const { return m_lastError; }
    bool portReferenced() const { return m_referencedPort > 0; }
    bool portChanged() const { return m_portChanged; }
    void setPortChanged(bool changed) { m_portChanged = changed; }
    int model() const { return m_model; }

    // How Retry Comm waits between going offline and connecting; tests replace it.
    using Waiter = std::function<void(int milliseconds)>;
    void setWaiter(Waiter waiter) { m_waiter = std::move(waiter); }
    static constexpr int kRetryWaitMs = 4000;
    // A controller that reports "checking entries" longer than this many polls is
    // left to finish on its own.
    static constexpr int kMaxVerifyPolls = 1000;
    // The controller may take this long to answer the log-out.
    static constexpr int kLogOutTimeoutSeconds = 6;

private:
    void setState(ConnectionState state);
    void status(const QString& text);
    void showLink();
    bool acquireSerial(const CLinkSettings& s, const std::optional<SerialLineSettings>& line);
    bool reference(int port);
    ConnectionState notAnswered();

    CLinkHost& m_host;
    CSerialPortTable& m_table;
    std::unique_ptr<TarnProtocol> m_network;
    int m_serialPort = 0; // the slot whose object this document talks through
    int m_referencedPort = 0; // the slot that counts this document as a user
    bool m_portChanged = false;
    int m_model = 4;
    bool m_checking = false;
    Waiter m_waiter;
    QString m_lastError;
};
