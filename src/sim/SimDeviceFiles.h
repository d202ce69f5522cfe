#pragma once

#include <QByteArray>
#include <QString>

// The files the controller produces in its own formats (reports, equation sets,
// translations, driver cards), each made by the part of the simulator that knows it.
namespace SimDeviceFiles {
// The content of a produced file, or a null array when no part makes that name.
QByteArray make(const QString& produced);
} // namespace SimDeviceFiles

// One maker per kind; each returns a null array for a name that is not its own.
namespace SimReportFiles {
QByteArray make(const QString& produced);
}
namespace SimEquationFiles {
QByteArray make(const QString& produced);
}
namespace SimTranslationFiles {
QByteArray make(const QString& produced);
}
namespace SimDriverFiles {
QByteArray make(const QString& produced);
}
