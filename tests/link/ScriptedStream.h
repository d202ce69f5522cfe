#pragma once

#include "core/link/ComStream.h"

// A port without a wire: reads come from a byte script, writes are recorded. When
// the script runs dry a read times out, as a silent controller would.
class ScriptedStream : public ComStream {
public:
    explicit ScriptedStream(bool network, QByteArray input = {})
        : ComStream(network ? 7734 : 3)
        , m_network(network)
        , m_input(std::move(input))
    {
        m_open = true;
    }

    void feed(const QByteArray& bytes) { m_input += bytes; }
    // Bytes that arrive once the next frame has been written: the answer to it,
    // or whatever else the peer sends then.
    void feedAfterWrite(const QByteArray& bytes) { m_afterWrite += bytes; }
    QByteArray written() const { return m_written; }
    qsizetype unread() const { return m_input.size(); }

    bool write(const QByteArray& bytes) override
    {
        m_written += bytes;
        m_input += m_afterWrite;
        m_afterWrite.clear();
        return true;
    }
    qint64 discardInput() override
    {
        const qint64 n = m_input.size();
        m_input.clear();
        return n;
    }
    int read(QByteArray& out, int max, int end) override
    {
        out.clear();
        const bool delimited = end >= 0 && end <= 255;
        while (out.size() < max) {
            if (m_input.isEmpty()) {
                // A network receive hands over what there is.
                if (m_network && !delimited && !out.isEmpty())
                    return int(out.size());
                m_status = Timeout;
                out.clear();
                return 0;
            }
            const char c = m_input.at(0);
            m_input.remove(0, 1);
            out += c;
            if (delimited && quint8(c) == end)
                return int(out.size());
            if (m_network && !delimited && m_input.isEmpty())
                return int(out.size());
        }
        if (delimited) {
            m_status = ProtocolError;
            out.clear();
            return 0;
        }
        return int(out.size());
    }
    QString describe(quint8) const override { return QStringLiteral("scripted"); }
    bool skipsChecksum() const override { return m_network; }
    int dataBits() const override { return 8; }
    void runSettingsDialog() override { }
    void setTimeout(int) override { }

private:
    bool m_network;
    QByteArray m_input;
    QByteArray m_afterWrite;
    QByteArray m_written;
};
