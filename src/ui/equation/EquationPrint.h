#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class QPrinter;

// The printed equation set: a heading, then the rows as the list shows them, one
// per line, in units of the height of "M".
namespace EquationPrint {

struct PlacedLine {
    int y; // in line heights from the top of the page
    QString text;
};

// "<title> - Printed <Month dd, yyyy HH:mm> ".
QString heading(const QString& title, const QDateTime& when);
// Where each text goes: the heading at 1, the rows from 4 on, and a new page
// (starting at 0) once a row would go below 55.
QList<QList<PlacedLine>> layout(const QString& title, const QStringList& rows, const QDateTime& when);
// False when the printer cannot start.
bool print(QPrinter& printer, const QString& title, const QStringList& rows);

} // namespace EquationPrint
