/*
 * Cuts input into frames incrementally: feed accepts bytes in chunks of any size, and the partial
 * frame and state carry over from one call to the next. Idle waits for "*" or STX, Terminal runs
 * to the line feed, and Mini runs to ETX, then on a serial line through Trailer for three more
 * bytes. finish splits the collected bytes into address and text and returns the reader to Idle.
 */
#include "core/link/HostFrameReader.h"

#include "core/link/HostFraming.h"

using namespace HostFraming;

namespace {

// A command frame is far shorter; anything longer is noise that never ended.
constexpr int kMaxFrame = kMaxAnswer + 8;

} // namespace

void HostFrameReader::begin(State state, char first)
{
    m_state = state;
    m_raw = QByteArray(1, first);
}

HostFrame HostFrameReader::finish()
{
    HostFrame frame;
    frame.raw = m_raw;
    frame.mini = m_raw.at(0) == STX;
    QByteArray body;
    if (frame.mini) {
        const qsizetype etx = m_raw.indexOf(ETX);
        body = m_raw.mid(1, etx - 1);
        // The LRC covers address, text and ETX (etx bytes from index 1) and is compared with the
        // byte right after ETX.
        if (m_serial)
            frame.checksumOk
                = m_raw.size() > etx + 1 && lrc(QByteArrayView(m_raw).sliced(1, etx)) == quint8(m_raw.at(etx + 1));
    } else {
        body = m_raw.mid(1);
        body.chop(1); // the line feed
        // The text stops at the first CR, so anything between it and the line feed is dropped.
        const qsizetype cr = body.indexOf('\r');
        if (cr >= 0)
            body.truncate(cr);
    }
    // A body shorter than two bytes gives a short address and an empty text.
    frame.address = body.left(2);
    frame.text = body.mid(2);
    m_state = State::Idle;
    m_raw.clear();
    return frame;
}

QList<HostFrame> HostFrameReader::feed(QByteArrayView bytes)
{
    QList<HostFrame> frames;
    for (char c : bytes) {
        switch (m_state) {
        case State::Idle:
            if (c == TerminalStart)
                begin(State::Terminal, c);
            else if (c == STX)
                begin(State::Mini, c);
            else
                ++m_discarded;
            continue;
        case State::Terminal:
            m_raw += c;
            if (c == '\n')
                frames << finish();
            break;
        case State::Mini:
            if (c == STX) {
                // A new frame starts: the one before was cut off.
                m_discarded += m_raw.size();
                begin(State::Mini, c);
                continue;
            }
            m_raw += c;
            if (c == ETX) {
                if (m_serial)
                    m_state = State::Trailer;
                else
                    frames << finish();
            }
            break;
        case State::Trailer:
            m_raw += c;
            // The trailer is complete when three bytes follow the first ETX: LRC, DEL and NUL.
            if (m_raw.size() == m_raw.indexOf(ETX) + 4)
                frames << finish();
            break;
        }
        // At 4104 bytes without an end, all of the frame's bytes count as discarded; the rest of
        // it is then skipped byte by byte from Idle.
        if (m_state != State::Idle && m_raw.size() > kMaxFrame) {
            m_discarded += m_raw.size();
            m_raw.clear();
            m_state = State::Idle;
        }
    }
    return frames;
}
