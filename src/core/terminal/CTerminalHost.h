#pragma once

#include <QString>

class CBrivaneDoc;
class TarnProtocol;

// What the terminal needs from the configuration document it talks for.
class CTerminalHost {
public:
    virtual ~CTerminalHost() = default;

    // 4 (online) is needed to execute anything.
    virtual int connectionState() const = 0;
    // The link's protocol object; none when communication is not configured. It may
    // go away whenever the document goes offline, so it is asked for each time.
    virtual TarnProtocol* protocol() = 0;
    // The device address of arm 0-5; 0 when the arm is not configured.
    virtual int armAddress(int arm) const = 0;
    virtual void goOffline() = 0;
    // Pull All and Push All with their own windows and messages.
    virtual void pullAll() = 0;
    virtual void pushAll() = 0;
    virtual QString title() const = 0;
};

// The host for a configuration document without windows: its link, its arm
// addresses and the transfer's own Pull All and Push All. A windowed program may
// derive from it to route Pull and Push through its document commands.
class CDocTerminalHost : public CTerminalHost {
public:
    explicit CDocTerminalHost(CBrivaneDoc& doc)
        : m_doc(doc)
    {
    }

    int connectionState() const override;
    TarnProtocol* protocol() override;
    int armAddress(int arm) const override;
    void goOffline() override;
    void pullAll() override;
    void pushAll() override;
    QString title() const override;

    CBrivaneDoc& document() const { return m_doc; }

private:
    CBrivaneDoc& m_doc;
};
