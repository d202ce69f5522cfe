#pragma once

#include "core/link/ComStream.h"

#include <memory>

// A protocol object that owns its port: what the serial port table holds and the
// base of the controller's framings.
class ComProtocol {
public:
    virtual ~ComProtocol();
    // False when there is no port or it did not open.
    virtual bool isOpen() const;

    ComStream* port() const { return m_port.get(); }
    // The port's status of the last operation; "cannot open" without a port.
    int status() const { return m_port ? m_port->status() : ComStream::CannotOpen; }
    QString describe() const;

    int address() const { return m_address; }
    // A frame carries two digits, so only 1 to 99 are accepted. Anything else is
    // reported, and sends fail until a valid address is set.
    bool setAddress(int address);

    void runPortSettings();
    void setPortTimeout(int seconds);

protected:
    ComProtocol() = default;
    explicit ComProtocol(std::unique_ptr<ComStream> port);

    std::unique_ptr<ComStream> m_port;
    int m_address = 1;
};
