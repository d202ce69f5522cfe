#pragma once

#include "core/link/ComProtocol.h"
#include "core/link/HostCommand.h"

#include <QByteArrayView>

// The controller's host protocol: send a command, receive its answer, and tell a
// rejection ("NO" and a code) from a missing or damaged answer by the status code.
class TarnProtocol : public ComProtocol {
public:
    // Sends one command to the current address; the frame as sent, empty on failure.
    virtual QByteArray sendCommand(QByteArrayView command) = 0;
    // Reads one answer; 0 with the answer text, else the status (8 for a rejection).
    virtual int receiveAnswer(QByteArray& answer) = 0;

    // Sends and receives; the status of the exchange. Only an answer that repeats the
    // command's echoed words is its answer: others (late or repeated answers to
    // earlier commands) are passed over while the answer's time lasts, and when it
    // runs out after one the exchange has failed with a protocol error. A rejection
    // carries no words and is always taken.
    int exchange(const HostCommand& command, QByteArray& answer);
    // A typed line: the first answer is taken, whatever it says.
    int exchange(QByteArrayView command, QByteArray& answer);
    // The receiving half of exchange, for a command already sent.
    int receiveEcho(const HostCommand& command, QByteArray& answer);

    // A rejection shows the text (or "Command Rejected") and the rejection's text;
    // any other failure shows the port's error.
    int reportError(
        const QString& text = QString(), MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::Error) const;

    int lastRejection() const { return m_lastRejection; }
    QString rejectionText() const;
    // True for the minicomputer framing.
    bool isMini() const { return m_mini; }

protected:
    TarnProtocol(std::unique_ptr<ComStream> port, bool mini);

    void setStatus(int status);
    // Skips bytes up to the start byte; false (with the port's status) when it never comes.
    bool skipToStart(char start);
    static void logLine(const char* what, QByteArrayView text);

    int m_lastRejection = 0;
    bool m_mini = false;
};
