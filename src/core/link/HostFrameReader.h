#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// One command frame as a controller receives it.
struct HostFrame {
    bool mini = false; // STX ... ETX rather than "*" ... CR LF
    QByteArray address; // the two address characters (fewer when the frame was too short)
    QByteArray text; // the command
    bool checksumOk = true; // the LRC of a serial minicomputer frame matched
    QByteArray raw; // every byte of the frame as it came
};

// Cuts a controller's input into command frames. The framing is chosen per frame by
// its first byte; bytes outside frames are skipped. On a serial line a minicomputer
// frame is followed by LRC, DEL and NUL.
class HostFrameReader {
public:
    explicit HostFrameReader(bool serial)
        : m_serial(serial)
    {
    }

    QList<HostFrame> feed(QByteArrayView bytes);
    // Bytes skipped outside frames or dropped with an oversized frame.
    qint64 discarded() const { return m_discarded; }

private:
    enum class State { Idle, Terminal, Mini, Trailer };

    void begin(State state, char first);
    HostFrame finish();

    bool m_serial;
    State m_state = State::Idle;
    QByteArray m_raw;
    qint64 m_discarded = 0;
};
