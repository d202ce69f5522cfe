/*
 * Runs the host-protocol exchange over the subclass's framing. exchange sends through the
 * subclass's sendCommand, and receiveEcho keeps calling receiveAnswer until an answer echoes the
 * command's words. The status lives in the port and is set through setStatus. The rejection text
 * comes from m_lastRejection, which subclasses fill. In debug mode the log gets a dated header at
 * construction and a line for each answer passed over.
 */
#include "core/link/TarnProtocol.h"

#include "core/app/CCommLog.h"
#include "core/link/HostFraming.h"

#include <QDateTime>
#include <QLocale>

TarnProtocol::TarnProtocol(std::unique_ptr<ComStream> port, bool mini)
    : ComProtocol(std::move(port))
    , m_mini(mini)
{
    if (!CCommLog::debugMode())
        return;
    const QString separator(52, QLatin1Char('-'));
    CCommLog::writeLine(QString());
    CCommLog::writeLine(separator);
    CCommLog::writeLine(
        QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("dddd MMMM dd, yyyy - HH:mm:ss")));
    CCommLog::writeLine(separator);
}

int TarnProtocol::exchange(QByteArrayView command, QByteArray& answer, int echoWords)
{
    answer.clear();
    // An empty frame means nothing was sent; the port's status says why.
    if (sendCommand(command).isEmpty())
        return status();
    return receiveEcho(command, answer, echoWords);
}

int TarnProtocol::receiveEcho(QByteArrayView command, QByteArray& answer, int echoWords)
{
    answer.clear();
    // With no words to match, the first answer is taken as it is.
    if (echoWords <= 0)
        return receiveAnswer(answer);
    // The window is opened once around the loop, so answers that are passed over do not start a
    // fresh wait.
    AnswerWindow window(m_port.get());
    bool passedOver = false;
    for (int seen = 0;; ++seen) {
        const int result = receiveAnswer(answer);
        if (result != ComStream::StatusOk) {
            // A time-out after some answer was passed over becomes a protocol error: the line was
            // alive, but the right answer never came.
            if (passedOver && result == ComStream::Timeout) {
                setStatus(ComStream::ProtocolError);
                return ComStream::ProtocolError;
            }
            return result;
        }
        if (HostFraming::echoes(command, answer, echoWords))
            return ComStream::StatusOk;
        logLine("PASSED OVER: ", answer);
        passedOver = true;
        answer.clear();
        // A port without an answer window (a test's script) could feed for ever.
        if (seen >= HostFraming::kMaxAnswer) {
            // seen starts at 0, so the loop ends at the (kMaxAnswer + 1)th wrong answer.
            setStatus(ComStream::ProtocolError);
            return ComStream::ProtocolError;
        }
    }
}

int TarnProtocol::reportError(const QString& text, MsgButtons buttons, MsgIcon icon) const
{
    // A rejection is reported with its code's text, because the port's own error text would not
    // explain it.
    if (status() == ComStream::Rejected) {
        const QString head = text.isEmpty() ? QStringLiteral("Command Rejected") : text;
        return reportMessage(QStringLiteral("%1 - %2").arg(head, rejectionText()), QString(), buttons, icon);
    }
    if (m_port)
        return m_port->reportError(QString(), buttons, icon);
    // Without a port, the message is "Comm Not Enabled" with the CannotOpen text.
    return reportMessage(QStringLiteral("Comm Not Enabled - %1").arg(ComStream::statusText(ComStream::CannotOpen)),
        QString(), buttons, icon);
}

QString TarnProtocol::rejectionText() const { return HostFraming::rejectionText(m_lastRejection); }

void TarnProtocol::setStatus(int status)
{
    // Without a port, the status is not kept anywhere.
    if (m_port)
        m_port->setStatus(status);
}

bool TarnProtocol::skipToStart(char start)
{
    // A peer that sends nothing but noise must not hold the link for ever.
    return m_port->skipPast(start, HostFraming::kMaxAnswer);
}

void TarnProtocol::logLine(const char* what, QByteArrayView text)
{
    // The debug check comes first, so printable() is not built when nothing is logged.
    if (CCommLog::debugMode())
        CCommLog::writeLine(QLatin1String(what) + HostFraming::printable(text));
}
