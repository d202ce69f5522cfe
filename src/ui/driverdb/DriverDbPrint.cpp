/*
 * Lays out and prints the card list as fixed-pitch text. layout turns the heading, a fixed title
 * line and each card's padded fields into Placed items carrying a page number and a position
 * measured in character cells, and print measures that cell on the printer's font, then draws the
 * items in order and starts a new page whenever the page number rises. Because layout takes the
 * time and the cell size as arguments, it needs no printer.
 */
#include "ui/driverdb/DriverDbPrint.h"

#include "ui/driverdb/CDriverDBView.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

namespace DriverDbPrint {

namespace {

    // Column of each field in character widths, and the characters it takes.
    const int kColumn[] = { 0, 12, 20, 26, 46, 66 };
    // Each column starts after the previous width plus a gap: the ID takes cells 0 to 9 and the
    // HID number starts at 12.
    const int kWidth[] = { 10, 6, 6, 20, 20, 20 };
    // A page is full once the next line would start below this many lines.
    constexpr int kPageLines = 50;

} // namespace

QString heading(const QString& title, const QDateTime& when)
{
    return QStringLiteral("%1 - %2").arg(title, QLocale::c().toString(when, QStringLiteral("MMMM dd, yyyy HH:mm ")));
}

QStringList fieldTexts(const CDriverCard& card)
{
    QStringList out;
    for (int f = 0; f < CDriverCard::FieldCount; ++f)
        out << card.field(f).left(kWidth[f]).leftJustified(kWidth[f]);
    return out;
}

QList<Placed> layout(const QString& title, const QList<CDriverCard>& cards, const QDateTime& when, qreal w, qreal h)
{
    QList<Placed> out;
    int page = 0;
    out << Placed { page, QPointF(0, 1), heading(title, when) };
    out << Placed { page, QPointF(4 * w, 3 * h), QStringLiteral("*** Driver Database ***") };
    qreal y = 4 * h;
    for (const CDriverCard& card : cards) {
        const QStringList fields = fieldTexts(card);
        for (int f = 0; f < fields.size(); ++f)
            out << Placed { page, QPointF(kColumn[f] * w, y), fields.at(f) };
        y += h;
        // The first page starts at 4h and takes 47 cards, reaching 51h; later pages start at 0 and
        // take 51.
        if (y > kPageLines * h) {
            ++page;
            y = 0;
        }
    }
    return out;
}

bool print(QPrinter& printer, const QString& title, const QList<CDriverCard>& cards)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QFont font = CDriverDBView::listFont();
    font.setPointSizeF(9);
    painter.setFont(font);
    const QFontMetricsF fm(font, &printer);
    // In a fixed-pitch font every character has the width of '_', which becomes the cell width.
    const qreal w = fm.horizontalAdvance(QLatin1Char('_'));
    const qreal h = fm.height();
    int page = 0;
    for (const Placed& p : layout(title, cards, QDateTime::currentDateTime(), w, h)) {
        // A loop rather than one call, so a page number that jumps by more than one still gets
        // each page feed.
        while (page < p.page) {
            printer.newPage();
            ++page;
        }
        // pos is the top left of the text; adding the ascent gives the baseline that drawText
        // expects.
        painter.drawText(QPointF(p.pos.x(), p.pos.y() + fm.ascent()), p.text);
    }
    return painter.end();
}

} // namespace DriverDbPrint
