#pragma once

#include <QString>
#include <QtGlobal>

// What the frame needs to know of a configuration document: its connection, for the
// status panes and for choosing the document a device command acts on.
class CConfigDocumentInfo {
public:
    virtual ~CConfigDocumentInfo() = default;

    // A link exists, the serial port number is known and the state is 2 or more.
    virtual bool isConnected() const = 0;
    // Serial port number: 1 to 256, 0 for the network link, -1 unknown.
    virtual int serialPort() const = 0;
    virtual int deviceAddress() const = 0;
    virtual QString hostText() const = 0;
    virtual bool hasLink() const = 0;
    virtual QString connectionStateText() const = 0;
    virtual QString linkDescription() const = 0;

    // Used by the scripted options.
    virtual quint32 ipAddress() const = 0;
    virtual void setIpAddress(quint32 address) = 0;
    // Connects unless already online: goes offline and reconnects, quietly.
    virtual void connectQuietly() = 0;
};
