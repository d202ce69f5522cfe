#pragma once

#include "SimFaults.h"
#include "link/HostFrameReader.h"

#include <QObject>

class SimController;
class SimTransport;

// One link to the program: cuts the input into frames, asks the controller for the
// answers and sends them back in the frame's own framing, with the faults asked for.
class SimLink : public QObject {
    Q_OBJECT

public:
    // Takes the transport over.
    SimLink(SimTransport* transport, SimController& controller, const SimFaults& faults, QObject* parent = nullptr);

private:
    void onReceived(const QByteArray& bytes);
    void answer(const HostFrame& frame);
    void send(const QByteArray& bytes);

    SimTransport* m_transport;
    SimController& m_controller;
    SimFaults m_faults;
    HostFrameReader m_reader;
    int m_frames = 0;
    bool m_dropped = false;
};
