#pragma once

#include <QByteArray>

// One group of commands a simulated controller understands. The controller asks its
// handlers in turn; the first that knows the command answers it.
class SimCommandHandler {
public:
    virtual ~SimCommandHandler() = default;
    // False when the command is not this handler's; otherwise the answer text
    // (a rejection is "NO" and two digits).
    virtual bool handle(int address, const QByteArray& command, QByteArray& answer) = 0;
    // Every command that is not rejected out of hand, before any handler answers it:
    // for handlers that follow what others answer, such as log-in and log-out.
    virtual void observe(int /*address*/, const QByteArray& /*command*/) { }
};
