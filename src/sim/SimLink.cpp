#include "SimLink.h"

#include "SimController.h"
#include "SimTransport.h"
#include "link/HostFraming.h"

#include <QTimer>

#include <cstdio>

using namespace HostFraming;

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
            send(frame.raw);
        else
            answer(frame);
    }
}

void SimLink::answer(const HostFrame& frame)
{
    // A damaged frame, or one for a controller that is not here, gets no answer.
    if (m_faults.silent || !frame.checksumOk || frame.address.size() != 2)
        return;
    bool ok = false;
    const int address = frame.address.toInt(&ok);
    if (!ok || !m_controller.answers(address))
        return;
    const QByteArray text = m_controller.respond(address, frame.text);
    QByteArray bytes = frame.mini ? miniAnswer(frame.address, text) : terminalAnswer(frame.address, text);
    if (m_faults.badLrc && frame.mini)
        bytes[bytes.size() - 2] = char(bytes.at(bytes.size() - 2) ^ 0x5A);
    if (m_faults.noiseBytes > 0) {
        // Noise holds no start byte of either framing.
        static const char pattern[] = "#~%&@!?$";
        QByteArray noise;
        for (int i = 0; i < m_faults.noiseBytes; ++i)
            noise += pattern[i % (sizeof pattern - 1)];
        bytes.prepend(noise);
    }
    send(bytes);
}

void SimLink::send(const QByteArray& bytes)
{
    if (m_faults.delayMs <= 0) {
        m_transport->send(bytes);
        return;
    }
    QTimer::singleShot(m_faults.delayMs, this, [this, bytes] {
        if (!m_dropped)
            m_transport->send(bytes);
    });
}
