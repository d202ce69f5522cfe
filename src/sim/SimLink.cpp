/*
 * Runs one host link: received bytes go through the frame reader, and each whole frame is counted
 * and then either echoed or answered by the controller in the frame's own framing, shaped by the
 * SimFaults options. Delayed answers wait on single-shot timers counted in m_held; once the
 * transport's queue or that count passes its limit, or a drop fault fires, m_dropped stops all
 * further sending.
 */
#include "sim/SimLink.h"

#include "core/link/HostFraming.h"
#include "sim/SimController.h"
#include "sim/SimTransport.h"

#include <QTimer>

#include <cstdio>

using namespace HostFraming;

namespace {

// Noise holds no start byte of either framing.
const char kNoise[] = "#~%&@!?$";

bool twoDigits(const QByteArray& a)
{
    // Exactly two ASCII digits, so "07" passes and "7" or "7A" fail before toInt sees them.
    return a.size() == 2 && a.at(0) >= '0' && a.at(0) <= '9' && a.at(1) >= '0' && a.at(1) <= '9';
}

} // namespace

SimLink::SimLink(SimTransport* transport, SimController& controller, const SimFaults& faults, QObject* parent)
    : QObject(parent)
    , m_transport(transport)
    , m_controller(controller)
    , m_faults(faults)
    , m_reader(transport->serial())
{
    m_transport->setParent(this);
    connect(m_transport, &SimTransport::received, this, &SimLink::onReceived);
}

void SimLink::onReceived(const QByteArray& bytes)
{
    for (const HostFrame& frame : m_reader.feed(bytes)) {
        if (m_dropped)
            return;
        // dropAfter 2 serves two frames and cuts the link at the third, before counting it.
        if (m_faults.dropAfter >= 0 && m_frames >= m_faults.dropAfter) {
            m_dropped = true;
            m_transport->drop();
            return;
        }
        ++m_frames;
        if (m_faults.trace) {
            std::fprintf(stdout, "frame %s %s\n", frame.address.constData(), frame.text.constData());
            std::fflush(stdout);
        }
        if (m_faults.echo)
            send(frame.raw, m_faults.delayMs);
        else
            answer(frame);
        // Checked after every frame so a burst cannot pile up answers before the cut.
        if (tooMuchQueued())
            return;
    }
}

bool SimLink::tooMuchQueued()
{
    if (m_dropped)
        return true;
    if (m_transport->queuedBytes() <= kMaxQueuedBytes && m_held <= kMaxHeldAnswers)
        return false;
    std::fprintf(stderr, "brivane-sim: a link that does not read its answers was closed\n");
    m_dropped = true;
    m_transport->drop(true);
    return true;
}

void SimLink::answer(const HostFrame& frame)
{
    // A damaged frame, or one for a controller that is not here, gets no answer.
    if (m_faults.silent || !frame.checksumOk || !twoDigits(frame.address))
        return;
    const int address = frame.address.toInt();
    if (!m_controller.answers(address))
        return;
    // m_frames already counts this frame, so silentAfter 3 answers three frames and ignores the
    // fourth on.
    if (m_faults.silentAfter >= 0 && m_frames > m_faults.silentAfter)
        return;
    if (m_faults.dripMs > 0) {
        startDrip();
        return;
    }
    const QByteArray text = m_controller.respond(address, frame.text);
    QByteArray bytes = frame.mini ? miniAnswer(frame.address, text) : terminalAnswer(frame.address, text);
    // Mini-framed answers only: the byte before the last is XORed with 0x5A.
    if (m_faults.badLrc && frame.mini)
        bytes[bytes.size() - 2] = char(bytes.at(bytes.size() - 2) ^ 0x5A);
    if (m_faults.noiseBytes > 0) {
        QByteArray noise;
        // The noise characters repeat in turn: 10 noise bytes from an 8-character table give its 8
        // characters, then its first two again.
        for (int i = 0; i < m_faults.noiseBytes; ++i)
            noise += kNoise[i % (sizeof kNoise - 1)];
        bytes.prepend(noise);
    }
    int delay = m_faults.delayMs;
    // A later matching prefix overrides an earlier one, so the last match sets the delay.
    for (const auto& [prefix, ms] : std::as_const(m_faults.delayedCommands)) {
        if (frame.text.startsWith(prefix))
            delay = ms;
    }
    // The repeated answer comes right before the next one, when the program is
    // already waiting for that one.
    if (!m_repeat.isEmpty()) {
        bytes.prepend(m_repeat);
        m_repeat.clear();
    }
    // Compared with the count including this frame: duplicate 2 repeats the second frame's answer
    // in front of the third's.
    if (m_frames == m_faults.duplicate)
        m_repeat = bytes;
    send(bytes, delay);
}

void SimLink::startDrip()
{
    if (m_drip)
        return;
    m_drip = new QTimer(this);
    int next = 0;
    // next is a mutable copy kept by the lambda, so it advances across ticks.
    connect(m_drip, &QTimer::timeout, this, [this, next]() mutable {
        if (!m_dropped)
            m_transport->send(QByteArray(1, kNoise[next++ % (sizeof kNoise - 1)]));
    });
    m_drip->start(m_faults.dripMs);
}

void SimLink::send(const QByteArray& bytes, int delayMs)
{
    if (delayMs <= 0) {
        m_transport->send(bytes);
        return;
    }
    // m_held counts answers waiting on timers for tooMuchQueued; it falls when each one fires,
    // even after a drop.
    ++m_held;
    QTimer::singleShot(delayMs, this, [this, bytes] {
        --m_held;
        if (!m_dropped)
            m_transport->send(bytes);
    });
}
