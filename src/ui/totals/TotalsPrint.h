#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class QPrinter;
struct CTotalsTables;

// The totals report: three pages, products by arm, additives and recipes, each a
// table of fixed 12-character fields.
namespace TotalsPrint {

// "<title> Totalizer Report<page> - Printed <Month dd, yyyy HH:mm> " for page 1, 2 or 3.
QString heading(const QString& title, int page, const QDateTime& when);
// The header line, the dashes and one line per row, each cell right aligned and cut to 12.
QStringList tableLines(const QStringList& columns, const QList<QStringList>& rows);
// The three pages' lines, heading first.
QList<QStringList> pages(const QString& title, const CTotalsTables& tables, const QDateTime& when);
// False when the printer cannot start.
bool print(QPrinter& printer, const QString& title, const CTotalsTables& tables);

} // namespace TotalsPrint
