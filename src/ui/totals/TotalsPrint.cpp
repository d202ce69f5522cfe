/*
 * Builds and prints the totals report as plain text lines. heading and tableLines make the lines,
 * and pages groups them into exactly three pages: products, additives and recipes. print draws
 * each page from the top with the painter's default font. One timestamp, taken in print, heads
 * every page.
 */
#include "ui/totals/TotalsPrint.h"

#include "core/totals/CTotalsReader.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

namespace TotalsPrint {

QString heading(const QString& title, int page, const QDateTime& when)
{
    // The C locale keeps month names and digits independent of the system locale.
    const QString date = QLocale::c().toString(when, QStringLiteral("MMMM dd, yyyy HH:mm"));
    // Page 1 carries no number; page 2 gets " Pg 2".
    const QString pageText = page > 1 ? QStringLiteral(" Pg %1").arg(page) : QString();
    return QStringLiteral("%1 Totalizer Report%2 - Printed %3 ").arg(title, pageText, date);
}

QStringList tableLines(const QStringList& columns, const QList<QStringList>& rows)
{
    // Cuts a cell to 12 characters, then pads it on the left to 12. "ABCDEFGHIJKLMNOP" becomes
    // "ABCDEFGHIJKL", and "45" becomes ten spaces followed by "45".
    auto field = [](const QString& text) { return text.left(12).rightJustified(12); };
    QStringList lines;
    QString header;
    QString dashes;
    for (const QString& c : columns) {
        header += field(c);
        // Three spaces and nine dashes make 12 characters, one group under each field.
        dashes += QStringLiteral("   ---------");
    }
    lines << header << dashes;
    for (const QStringList& row : rows) {
        QString line;
        for (int i = 0; i < columns.size(); ++i)
            line += field(row.value(i));
        lines << line;
    }
    return lines;
}

QList<QStringList> pages(const QString& title, const CTotalsTables& tables, const QDateTime& when)
{
    const QStringList kinds = CTotalsReader::kindTitles();
    return {
        QStringList { heading(title, 1, when), QStringLiteral(" Totals by Product / Arm") }
            + tableLines(QStringList { QStringLiteral("Product") } + kinds, tables.products),
        QStringList { heading(title, 2, when), QStringLiteral("Additive Totals") }
            + tableLines({ QStringLiteral("Additive"), QStringLiteral("Volume") }, tables.additives),
        QStringList { heading(title, 3, when), QStringLiteral("Totals by Recipe") }
            + tableLines(QStringList { QStringLiteral("Recipe") } + kinds, tables.recipes),
    };
}

bool print(QPrinter& printer, const QString& title, const CTotalsTables& tables)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QFontMetricsF metrics(painter.font(), &printer);
    const QList<QStringList> all = pages(title, tables, QDateTime::currentDateTime());
    // h, the height of page one's heading, spaces the heading and the table title. l, the height
    // of "M", is the step between table lines. pages always returns three non-empty pages, so
    // first() is valid.
    const qreal h = metrics.boundingRect(all.first().first()).height();
    const qreal l = metrics.boundingRect(QStringLiteral("M")).height();
    for (qsizetype p = 0; p < all.size(); ++p) {
        // newPage is called only between pages, so no blank page trails the report.
        if (p > 0)
            printer.newPage();
        const QStringList& lines = all.at(p);
        qreal y = 0;
        // Heading, three heading heights, the table's title, two more, then the table.
        painter.drawText(QPointF(0, y + metrics.ascent()), lines.at(0));
        y += 3 * h;
        painter.drawText(QPointF(0, y + metrics.ascent()), lines.at(1));
        y += 2 * h;
        for (qsizetype i = 2; i < lines.size(); ++i) {
            painter.drawText(QPointF(0, y + metrics.ascent()), lines.at(i));
            y += l;
        }
    }
    // The result of end() is returned, so a failure while finishing the job also reports false.
    return painter.end();
}

} // namespace TotalsPrint
