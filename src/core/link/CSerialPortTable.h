#pragma once

#include "core/link/ComProtocol.h"
#include "core/link/SerialLineSettings.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

// One shared protocol object per COM port (1 to 256), counted by the documents
// that use it, so that several documents on one port share one open port.
class CSerialPortTable {
public:
    static constexpr int kSlots = 257; // slot 0 unused

    // Makes the protocol object for a port; the link layer installs the real one.
    // It returns nullptr when the device does not exist (a silent failure).
    using Factory = std::function<std::unique_ptr<ComProtocol>(int port, bool mini, const SerialLineSettings&)>;

    explicit CSerialPortTable(Factory factory = {});
    void setFactory(Factory factory) { m_factory = std::move(factory); }

    // Replaces whatever is in slot n by a new protocol object on port n. Without
    // line settings the mode string of section "COM%d" is used.
    bool acquire(int port, bool mini, std::optional<SerialLineSettings> line = std::nullopt);
    bool addUser(int port);
    // True when this was the last user and the object was deleted.
    bool removeUser(int port);

    ComProtocol* protocol(int port) const;
    int useCount(int port) const;
    void clear();

    // The program's table.
    static CSerialPortTable& instance();

private:
    struct Slot {
        std::unique_ptr<ComProtocol> protocol;
        int users = 0;
    };
    static bool inRange(int port) { return port >= 1 && port < kSlots; }

    Factory m_factory;
    std::array<Slot, kSlots> m_slots;
};
