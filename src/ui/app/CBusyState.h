#pragma once

#include <QObject>

// The busy flag seen from the widgets: the same process-wide flag the core tests,
// plus a signal so that the frames can refresh their commands at once.
class CBusyState : public QObject {
    Q_OBJECT

public:
    static CBusyState& instance();
    static bool isBusy();
    // Whether documents may close now: not while an operation runs, nor while a port
    // waits for the controller with the interface running (the waiting code still
    // holds the document).
    static bool mayClose();
    void setBusy(bool busy);

signals:
    void busyChanged(bool busy);

private:
    CBusyState() = default;
};
