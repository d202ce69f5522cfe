/*
 * Prints an equation set as fixed-pitch text. heading() builds the title line, and layout() gives
 * the heading and each row a line number on a page. print() draws those lines with a monospace
 * font, turning each line number into a distance by the height of "M". A new printer page is
 * started before every page after the first.
 */
#include "ui/equation/EquationPrint.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

namespace EquationPrint {

QString heading(const QString& title, const QDateTime& when)
{
    // The C locale keeps the month name in English whatever the system locale is.
    const QString date = QLocale::c().toString(when, QStringLiteral("MMMM dd, yyyy HH:mm"));
    return QStringLiteral("%1 - Printed %2 ").arg(title, date);
}

QList<QList<PlacedLine>> layout(const QString& title, const QStringList& rows, const QDateTime& when)
{
    // There is always at least one page: with no rows it holds just the heading.
    QList<QList<PlacedLine>> pages(1);
    pages.last().append(PlacedLine { 1, heading(title, when) });
    int y = 4;
    for (const QString& row : rows) {
        // The test is made before placing a row. The first page takes rows at 4 to 55 (52 rows),
        // and each later page takes rows at 0 to 55 (56 rows).
        if (y > 55) {
            pages.append(QList<PlacedLine>());
            y = 0;
        }
        pages.last().append(PlacedLine { y, row });
        ++y;
    }
    return pages;
}

bool print(QPrinter& printer, const QString& title, const QStringList& rows)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // A fixed pitch keeps the expressions' columns as the list shows them.
    QFont font(QStringLiteral("Monospace"));
    // The style hint lets Qt substitute a fixed-pitch family when no font named "Monospace"
    // exists.
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    painter.setFont(font);
    // Measuring against the printer gives sizes in its resolution, matching what the painter
    // draws.
    const QFontMetricsF metrics(font, &printer);
    const qreal h = metrics.boundingRect(QStringLiteral("M")).height();
    const QList<QList<PlacedLine>> pages = layout(title, rows, QDateTime::currentDateTime());
    for (qsizetype p = 0; p < pages.size(); ++p) {
        // The printer starts on the first page itself, so only later pages need newPage().
        if (p > 0)
            printer.newPage();
        for (const PlacedLine& line : pages.at(p))
            painter.drawText(QPointF(0, line.y * h + metrics.ascent()), line.text);
    }
    // Whether the painter finished is the return value, so a failed end reports false as a failed
    // start does.
    return painter.end();
}

} // namespace EquationPrint
