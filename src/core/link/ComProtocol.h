#pragma once

// A protocol object that owns a port: the base the serial port table holds.
class ComProtocol
{
public:
    virtual ~ComProtocol() = default;
    virtual bool isOpen() const = 0;
};
