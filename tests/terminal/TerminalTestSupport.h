/*
 * In-memory doubles for the terminal engine's tests. RespondingStream stands in for the serial
 * link: it parses each written frame, records it in a list the host owns, and queues the
 * responder's framed answer for the next reads. FakeTerminalHost owns a TerminalProtocol over that
 * stream and exposes its connection state, arm addresses and transfers as public fields the tests
 * change. TerminalTestInterface hands out CountingProgress objects that pump the event loop and
 * cancel on a pump count or an age, sharing texts and count with the test.
 */
#pragma once

#include "core/link/ComStream.h"
#include "core/link/HostFraming.h"
#include "core/link/TerminalProtocol.h"
#include "core/terminal/CTerminalHost.h"

#include "CScriptedUserInterface.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>

#include <array>
#include <functional>
#include <memory>

// A controller without a wire: each terminal frame written is answered at once by
// the responder ("" gives no answer, so the read times out as a silent controller's).
class RespondingStream : public ComStream {
public:
    using Responder = std::function<QByteArray(int address, const QByteArray& command)>;
    // commands is held by reference, so the list must outlive the stream; FakeTerminalHost passes
    // its own member.
    RespondingStream(Responder responder, QList<QByteArray>& commands)
        : ComStream(7734)
        , m_responder(std::move(responder))
        , m_commands(commands)
    {
        m_open = true;
    }

    bool write(const QByteArray& bytes) override
    {
        // "*" two address digits, the command, CR LF.
        const int address = bytes.mid(1, 2).toInt();
        // For "*01EQ\r\n", 7 bytes, the address is 1 and the command is mid(3, 7 - 5) = "EQ".
        const QByteArray command = bytes.mid(3, bytes.size() - 5);
        m_commands << QByteArray::number(address) + ' ' + command;
        const QByteArray answer = m_responder(address, command);
        // Only a null answer queues nothing, so the next read finds the input empty and reports
        // Timeout.
        if (!answer.isNull())
            m_input += HostFraming::terminalAnswer(HostFraming::addressText(address), answer);
        return true;
    }
    // Hands out queued bytes one at a time until the end byte is taken or max bytes are out; a
    // negative end reads up to max. Running dry gives Timeout, and max bytes without the end byte
    // gives ProtocolError, both returning 0 with out emptied.
    int read(QByteArray& out, int max, int end) override
    {
        out.clear();
        while (out.size() < max) {
            if (m_input.isEmpty()) {
                m_status = Timeout;
                out.clear();
                return 0;
            }
            const char c = m_input.at(0);
            m_input.remove(0, 1);
            out += c;
            if (end >= 0 && quint8(c) == end)
                return int(out.size());
        }
        if (end < 0)
            return int(out.size());
        m_status = ProtocolError;
        out.clear();
        return 0;
    }
    qint64 discardInput() override
    {
        const qint64 n = m_input.size();
        m_input.clear();
        return n;
    }
    QString describe(quint8) const override { return QStringLiteral("responding"); }
    bool skipsChecksum() const override { return true; }
    int dataBits() const override { return 8; }
    void runSettingsDialog() override { }
    void setTimeout(int) override { }

private:
    Responder m_responder;
    QList<QByteArray>& m_commands;
    QByteArray m_input;
};

// A document for the terminal: online, arms 1 and 2 at addresses 1 and 2, a link
// whose controller answers through the responder.
class FakeTerminalHost : public CTerminalHost {
public:
    // Without a responder each command is echoed with " OK" added, e.g. "EQ" answers "EQ OK".
    explicit FakeTerminalHost(RespondingStream::Responder responder = {})
    {
        if (!responder)
            responder = [](int, const QByteArray& command) { return command + " OK"; };
        m_protocol
            = std::make_unique<TerminalProtocol>(std::make_unique<RespondingStream>(std::move(responder), commands));
    }

    // The tests use 4 for online and 2 for read only; goOffline sets 1.
    int state = 4;
    // Arm index to controller address; armAddress gives 0 for an unconfigured or out-of-range arm,
    // e.g. index 2 gives 0.
    std::array<int, 6> arms = { 1, 2, 0, 0, 0, 0 };
    int offlineCalls = 0;
    QStringList transfers;
    QList<QByteArray> commands; // as the controller received them, "address command"

    int connectionState() const override { return state; }
    TarnProtocol* protocol() override { return m_protocol.get(); }
    int armAddress(int arm) const override { return arm >= 0 && arm < 6 ? arms[size_t(arm)] : 0; }
    // Counts the call and drops the protocol, so protocol() returns null from then on.
    void goOffline() override
    {
        ++offlineCalls;
        state = 1;
        m_protocol.reset();
    }
    void pullAll() override { transfers << QStringLiteral("pull"); }
    void pushAll() override { transfers << QStringLiteral("push"); }
    QString title() const override { return QStringLiteral("site.tk4"); }

private:
    std::unique_ptr<TarnProtocol> m_protocol;
};

// Progress whose Cancel comes after a number of pumps or milliseconds (-1: never),
// and whose pump lets queued events run as the progress window's does.
class CountingProgress : public CProgress {
public:
    // texts and pumps refer to TerminalTestInterface's fields, so the test still reads them after
    // this object is gone.
    CountingProgress(int cancelAfter, int cancelAfterMs, QStringList& texts, int& pumps)
        : m_cancelAfter(cancelAfter)
        , m_cancelAfterMs(cancelAfterMs)
        , m_texts(texts)
        , m_pumps(pumps)
    {
        m_age.start();
    }
    void setText(const QString& text) override { m_texts << text; }
    void setRange(int, int, int) override { }
    void setPos(int) override { }
    int pos() const override { return 0; }
    // Queued events run before the limits are checked, and a cancel is never undone. With
    // cancelAfter 5, the fifth pump returns false.
    bool pump() override
    {
        QCoreApplication::processEvents();
        if (m_cancelAfter >= 0 && ++m_pumps >= m_cancelAfter)
            m_cancelled = true;
        if (m_cancelAfterMs >= 0 && m_age.elapsed() >= m_cancelAfterMs)
            m_cancelled = true;
        return !m_cancelled;
    }
    bool cancelled() const override { return m_cancelled; }

private:
    int m_cancelAfter;
    int m_cancelAfterMs;
    QElapsedTimer m_age;
    QStringList& m_texts;
    int& m_pumps;
    bool m_cancelled = false;
};

class TerminalTestInterface : public CScriptedUserInterface {
public:
    int cancelAfterPumps = -1;
    int cancelAfterMs = -1;
    int pumps = 0;
    QStringList progress; // the progress window's texts
    std::unique_ptr<CProgress> beginProgress(const QString&) override
    {
        // Each new progress window restarts the shared count, so cancelAfterPumps counts pumps of
        // the current window only.
        pumps = 0;
        return std::make_unique<CountingProgress>(cancelAfterPumps, cancelAfterMs, progress, pumps);
    }
};
