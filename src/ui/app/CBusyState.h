#pragma once

#include <QObject>

// The busy flag seen from the widgets: the same process-wide flag the core tests,
// plus a signal so that the frames can refresh their commands at once.
class CBusyState : public QObject
{
    Q_OBJECT

public:
    static CBusyState& instance();
    static bool isBusy();
    void setBusy(bool busy);

signals:
    void busyChanged(bool busy);

private:
    CBusyState() = default;
};
