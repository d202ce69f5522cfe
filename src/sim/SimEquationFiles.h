#pragma once

#include <QByteArray>
#include <QString>

// The controller's equation set as the simulator keeps it: a sample set until a
// client sends one, then the one it sent.
namespace SimEquationFiles {
// The file the controller produces for "get equation".
QByteArray make(const QString& produced);
// A file that reached the controller's folder; an equation file replaces the set.
void received(const QString& name, const QByteArray& bytes);
// Back to the sample set.
void reset();
// The sample set as the controller writes it.
QByteArray sample();
} // namespace SimEquationFiles
