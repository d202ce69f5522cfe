/*
 * Paints the application's icons in code instead of loading image files. Each icon name maps to a
 * drawing function laid out on a 32 by 32 grid, and the table of them is built once, on first use.
 * icon() wraps one drawing in an icon engine that scales the painter to the requested square and
 * paints at that exact size, dimming it in disabled mode. names() lists the table's keys in sorted
 * order, treeImages() builds a fixed list of tree images, and logo() paints its own picture on a
 * 64-unit grid. The helpers take rectangles or centres in grid units and often leave their pen and
 * brush set on the painter.
 */
#include "ui/app/AppIcons.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

// Every picture is drawn on a 32 by 32 grid and scaled to the requested size.
using Draw = std::function<void(QPainter&)>;

// Shared palette. A colour used by only one drawing is written inline at the place it is used.
const QColor kInk(0x33, 0x3d, 0x4d);
const QColor kPaper(0xfd, 0xfd, 0xfb);
const QColor kBlue(0x2f, 0x6f, 0xc6);
const QColor kLightBlue(0x9c, 0xc3, 0xee);
const QColor kGreen(0x2e, 0x9b, 0x4f);
const QColor kRed(0xc8, 0x32, 0x2b);
const QColor kAmber(0xf0, 0xa8, 0x25);
const QColor kYellow(0xfb, 0xd8, 0x4a);
const QColor kGrey(0x8a, 0x93, 0xa0);
const QColor kSteel(0x5b, 0x6b, 0x80);
const QColor kTeal(0x1f, 0x9a, 0x9a);
const QColor kPurple(0x7b, 0x4f, 0xb8);

// Round caps and joins keep short strokes and corners smooth at small sizes. Widths are in grid
// units, so the default 1.6 becomes 0.8 pixels on a 16-pixel icon.
QPen pen(const QColor& c, qreal w = 1.6) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// The fold is 30% of the width. A 19-wide page therefore loses a 5.7-unit triangle at its
// top-right corner, and the ear is then painted over that corner in light grey.
void page(QPainter& p, const QRectF& r, const QColor& fill = kPaper)
{
    const qreal fold = r.width() * 0.3;
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(pen(kInk, 1.3));
    p.setBrush(fill);
    p.drawPath(path);
    QPainterPath ear;
    ear.moveTo(r.right() - fold, r.top());
    ear.lineTo(r.right() - fold, r.top() + fold);
    ear.lineTo(r.right(), r.top() + fold);
    p.setBrush(QColor(0xdd, 0xe3, 0xea));
    p.drawPath(ear);
}

// The lines are spaced height / (lines + 1) apart, so none touches the box edges. Three lines in a
// 14-high box fall 3.5, 7 and 10.5 below its top. Odd-numbered lines stop a quarter of the width
// short, which makes the text look ragged.
void textLines(QPainter& p, const QRectF& r, int lines, const QColor& c = kGrey)
{
    p.setPen(pen(c, 1.4));
    const qreal gap = r.height() / (lines + 1);
    for (int i = 1; i <= lines; ++i)
        p.drawLine(
            QPointF(r.left(), r.top() + gap * i), QPointF(r.right() - (i % 2) * r.width() * 0.25, r.top() + gap * i));
}

// The head is 2.2 times the pen width long, so a width of 3 gives 6.6 units. back runs from the
// tip toward the start, cut to the head's length. Turning it 35 degrees either way gives the two
// base corners of the filled triangle.
void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c, qreal w = 3.0)
{
    p.setPen(pen(c, w));
    p.setBrush(Qt::NoBrush);
    QLineF line(from, to);
    const qreal head = w * 2.2;
    QLineF back(to, from);
    back.setLength(head);
    // The shaft stops where the head begins, so the thick round cap does not stick out past the
    // tip.
    QLineF shaft(from, back.p2());
    p.drawLine(shaft);
    QLineF l1 = back;
    l1.setAngle(back.angle() + 35);
    QLineF l2 = back;
    l2.setAngle(back.angle() - 35);
    QPainterPath tip;
    tip.moveTo(to);
    tip.lineTo(l1.p2());
    tip.lineTo(l2.p2());
    tip.closeSubpath();
    p.setPen(pen(c, 1.0));
    p.setBrush(c);
    p.drawPath(tip);
}

// px is in grid units, because the painter is already scaled. 19 fills 19/32 of the icon. The size
// is kept at least 1, since a fraction such as 0.6 would truncate to 0.
void glyph(QPainter& p, const QRectF& r, const QString& text, const QColor& c, qreal px, bool bold = true)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(qMax(1, int(px)));
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

void disc(QPainter& p, const QPointF& c, qreal radius, const QColor& fill)
{
    // The rim is the fill darkened to 1/1.4 of its brightness, so a disc of any colour gets a
    // matching outline.
    p.setPen(pen(fill.darker(140), 1.2));
    p.setBrush(fill);
    p.drawEllipse(c, radius, radius);
}

// The controller: a housing with a display and a keypad.
void controller(QPainter& p, const QRectF& r)
{
    p.setPen(pen(kInk, 1.3));
    p.setBrush(QColor(0x4a, 0x55, 0x66));
    p.drawRoundedRect(r, 2, 2);
    // The screen takes the upper part of the housing: inset 15% from the left, 70% wide, and from
    // 14% to 50% of the height.
    const QRectF screen(r.left() + r.width() * 0.15, r.top() + r.height() * 0.14, r.width() * 0.7, r.height() * 0.36);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8e, 0xe0, 0x9a));
    p.drawRect(screen);
    p.setBrush(QColor(0xd8, 0xdd, 0xe4));
    // There are three keys, each 14% of the width wide, with their left edges 1.6 key widths
    // apart. On a 15-wide housing, k is 2.1 and the keys start 2.7, 6.06 and 9.42 from the left.
    const qreal k = r.width() * 0.14;
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(r.left() + r.width() * 0.18 + i * k * 1.6, r.top() + r.height() * 0.62, k, k * 0.8));
}

void folder(QPainter& p, const QRectF& r, const QColor& c)
{
    // The tab runs along the first 38% of the width at 15% height, then slopes down to 48%, where
    // the body's top edge sits at 30% height.
    QPainterPath path;
    path.moveTo(r.left(), r.top() + r.height() * 0.15);
    path.lineTo(r.left() + r.width() * 0.38, r.top() + r.height() * 0.15);
    path.lineTo(r.left() + r.width() * 0.48, r.top() + r.height() * 0.3);
    path.lineTo(r.right(), r.top() + r.height() * 0.3);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(pen(c.darker(160), 1.3));
    p.setBrush(c);
    p.drawPath(path);
}

// Sixteen segments, each spanning pi/8, alternate between full radius for the teeth (even i) and
// 78% of it for the gaps. A radius of 10 gives teeth at 10 and gaps at 7.8.
void gear(QPainter& p, const QPointF& c, qreal radius, const QColor& fill)
{
    QPainterPath path;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a = i * M_PI / teeth;
        const qreal rr = (i % 2) ? radius * 0.78 : radius;
        const qreal a1 = a - M_PI / teeth / 2, a2 = a + M_PI / teeth / 2;
        const QPointF p1(c.x() + rr * std::cos(a1), c.y() + rr * std::sin(a1));
        const QPointF p2(c.x() + rr * std::cos(a2), c.y() + rr * std::sin(a2));
        if (i == 0)
            path.moveTo(p1);
        else
            path.lineTo(p1);
        path.lineTo(p2);
    }
    path.closeSubpath();
    path.addEllipse(c, radius * 0.32, radius * 0.32);
    // With odd-even filling, the hub circle of 32% radius (3.2 for radius 10) becomes a hole
    // instead of being filled.
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(pen(fill.darker(150), 1.1));
    p.setBrush(fill);
    p.drawPath(path);
}

void clipboard(QPainter& p, const QRectF& r)
{
    p.setPen(pen(kInk, 1.3));
    p.setBrush(QColor(0xc8, 0x94, 0x5a));
    p.drawRoundedRect(r, 2, 2);
    p.setBrush(kPaper);
    p.drawRect(r.adjusted(r.width() * 0.14, r.height() * 0.14, -r.width() * 0.14, -r.height() * 0.08));
    p.setBrush(kGrey);
    // The clip starts 2 units above r.top(). In paste, with r.top() at 4, it spans y 2 to 7, so
    // callers must leave room above the board.
    p.drawRoundedRect(QRectF(r.center().x() - r.width() * 0.22, r.top() - 2, r.width() * 0.44, 5), 1.5, 1.5);
}

void floppy(QPainter& p, const QRectF& r)
{
    p.setPen(pen(kInk, 1.3));
    p.setBrush(kBlue);
    QPainterPath body;
    body.moveTo(r.topLeft());
    // The cut corner is a fixed 4 units rather than a share of the size, unlike the label and
    // shutter below it.
    body.lineTo(r.right() - 4, r.top());
    body.lineTo(r.right(), r.top() + 4);
    body.lineTo(r.bottomRight());
    body.lineTo(r.bottomLeft());
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(kPaper);
    p.drawRect(QRectF(r.left() + r.width() * 0.18, r.top() + r.height() * 0.5, r.width() * 0.64, r.height() * 0.44));
    p.setBrush(QColor(0xd8, 0xdd, 0xe4));
    p.drawRect(QRectF(r.left() + r.width() * 0.25, r.top(), r.width() * 0.45, r.height() * 0.3));
}

void printer(QPainter& p)
{
    p.setPen(pen(kInk, 1.3));
    p.setBrush(kPaper);
    // Fixed coordinates across the full grid: paper coming out of the top, the body, the printed
    // sheet with two text lines, and a green light at the right.
    p.drawRect(QRectF(9, 4, 14, 10));
    p.setBrush(QColor(0x9a, 0xa4, 0xb2));
    p.drawRoundedRect(QRectF(4, 12, 24, 11), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(9, 19, 14, 9));
    textLines(p, QRectF(11, 19, 10, 9), 2);
    disc(p, QPointF(24, 15.5), 1.2, kGreen);
}

void magnifier(QPainter& p, const QPointF& c, qreal radius)
{
    // The handle is drawn first, so the lens covers its inner end. It runs diagonally from 0.7 to
    // 1.6 radii out, so with radius 8.5 at (13,13) it ends near (26.6,26.6).
    p.setPen(pen(kInk, 3.0));
    p.drawLine(c + QPointF(radius * 0.7, radius * 0.7), c + QPointF(radius * 1.6, radius * 1.6));
    p.setPen(pen(kInk, 1.8));
    // Alpha 200 lets whatever lies under the lens show faintly through it.
    p.setBrush(QColor(0xcf, 0xe6, 0xfa, 200));
    p.drawEllipse(c, radius, radius);
}

void scissors(QPainter& p)
{
    p.setPen(pen(kSteel, 2.2));
    p.drawLine(QPointF(9, 4), QPointF(21, 21));
    p.drawLine(QPointF(23, 4), QPointF(11, 21));
    p.setPen(pen(kRed, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(9, 24), 4, 4);
    p.drawEllipse(QPointF(23, 24), 4, 4);
}

void link(QPainter& p, bool broken)
{
    p.setPen(pen(kSteel, 3.0));
    p.setBrush(Qt::NoBrush);
    if (!broken) {
        p.drawRoundedRect(QRectF(3, 11, 15, 10), 5, 5);
        p.drawRoundedRect(QRectF(14, 11, 15, 10), 5, 5);
        return;
    }
    // The broken chain pulls the two links apart, leaving a gap from x 14 to 18, with red marks
    // above and below it at x 16.
    p.drawRoundedRect(QRectF(2, 11, 12, 10), 5, 5);
    p.drawRoundedRect(QRectF(18, 11, 12, 10), 5, 5);
    p.setPen(pen(kRed, 2.6));
    p.drawLine(QPointF(16, 4), QPointF(16, 9));
    p.drawLine(QPointF(16, 23), QPointF(16, 28));
}

void cross(QPainter& p, const QPointF& c, qreal half, const QColor& color)
{
    p.setPen(pen(color, 3.0));
    // half is half the span of each stroke, so 4.5 gives a cross 9 units wide.
    p.drawLine(c + QPointF(-half, -half), c + QPointF(half, half));
    p.drawLine(c + QPointF(half, -half), c + QPointF(-half, half));
}

void plusBadge(QPainter& p, const QPointF& c)
{
    disc(p, c, 6, kGreen);
    p.setPen(pen(Qt::white, 2.2));
    p.drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
    p.drawLine(c + QPointF(0, -3), c + QPointF(0, 3));
}

// A loading arm: a riser with a swinging pipe ending in a nozzle.
void loadArm(QPainter& p)
{
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kSteel);
    p.drawRect(QRectF(5, 6, 4, 22));
    p.setPen(pen(kAmber.darker(130), 3.2));
    p.drawLine(QPointF(7, 8), QPointF(24, 8));
    p.drawLine(QPointF(24, 8), QPointF(24, 22));
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kInk);
    p.drawRect(QRectF(22, 22, 4, 5));
    disc(p, QPointF(7, 8), 2.6, kAmber);
    p.setPen(pen(kInk, 1.4));
    p.drawLine(QPointF(2, 28.5), QPointF(30, 28.5));
}

void meterDial(QPainter& p)
{
    disc(p, QPointF(16, 16), 12, kPaper);
    p.setPen(pen(kInk, 1.3));
    for (int i = 0; i <= 6; ++i) {
        // Seven ticks from 0.8 pi to 2.2 pi, in steps of 1.4 pi / 6, between radii 9 and 11.
        // Because y points down, the sweep goes over the top of the dial, from lower left to lower
        // right.
        const qreal a = M_PI * (0.8 + i * 1.4 / 6);
        p.drawLine(
            QPointF(16 + 9 * std::cos(a), 16 + 9 * std::sin(a)), QPointF(16 + 11 * std::cos(a), 16 + 11 * std::sin(a)));
    }
    p.setPen(pen(kRed, 2.2));
    p.drawLine(QPointF(16, 16), QPointF(23, 10));
    disc(p, QPointF(16, 16), 2, kInk);
    p.setPen(pen(kInk, 1.1));
    p.setBrush(QColor(0x8e, 0xe0, 0x9a));
    p.drawRect(QRectF(11, 20, 10, 4));
}

void droplet(QPainter& p, const QRectF& r, const QColor& c)
{
    QPainterPath path;
    path.moveTo(r.center().x(), r.top());
    // The right side curves from the pointed top to the right edge at 66% of the height. The left
    // side mirrors it back to the tip.
    path.cubicTo(r.center().x() + r.width() * 0.15, r.top() + r.height() * 0.3, r.right(), r.top() + r.height() * 0.45,
        r.right(), r.top() + r.height() * 0.66);
    // The bottom is the lower half of a circle as wide as the rect, resting on its bottom edge.
    // For the 18 by 28 product droplet, the circle's centre is at y 21 while the side curve ends
    // at 20.48, so arcTo first adds a short joining line.
    path.arcTo(QRectF(r.left(), r.bottom() - r.width(), r.width(), r.width()), 0, -180);
    path.cubicTo(r.left(), r.top() + r.height() * 0.45, r.center().x() - r.width() * 0.15, r.top() + r.height() * 0.3,
        r.center().x(), r.top());
    p.setPen(pen(c.darker(150), 1.3));
    p.setBrush(c);
    p.drawPath(path);
    p.setPen(pen(QColor(255, 255, 255, 190), 1.6));
    // A translucent white highlight, a 70-degree arc starting at the left. Qt arc angles are given
    // in sixteenths of a degree.
    p.drawArc(QRectF(r.left() + r.width() * 0.22, r.bottom() - r.width() * 0.8, r.width() * 0.5, r.width() * 0.5),
        180 * 16, 70 * 16);
}

void flask(QPainter& p)
{
    QPainterPath path;
    path.moveTo(12, 3);
    path.lineTo(20, 3);
    path.lineTo(20, 11);
    path.lineTo(28, 27);
    path.quadTo(29, 29, 26, 29);
    path.lineTo(6, 29);
    path.quadTo(3, 29, 4, 27);
    path.lineTo(12, 11);
    path.closeSubpath();
    p.setPen(pen(kInk, 1.3));
    p.setBrush(kPaper);
    p.drawPath(path);
    QPainterPath liquid;
    // The liquid repeats the flask's lower outline so the fill stays inside the glass. At y 19 the
    // glass walls are at x 8 and 24, so 8.5 and 23.5 keep the liquid's top half a unit inside
    // them.
    liquid.moveTo(8.5, 19);
    liquid.lineTo(23.5, 19);
    liquid.lineTo(28, 27);
    liquid.quadTo(29, 29, 26, 29);
    liquid.lineTo(6, 29);
    liquid.quadTo(3, 29, 4, 27);
    liquid.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kPurple);
    p.drawPath(liquid);
    p.setBrush(QColor(0xf0, 0xa8, 0x25));
    p.drawEllipse(QPointF(13, 24), 2, 2);
    p.drawEllipse(QPointF(19, 22), 1.5, 1.5);
}

// A loading bay: a canopy over a lane, with its letter.
void bay(QPainter& p, const QString& letter, const QColor& c)
{
    p.setPen(pen(kInk, 1.3));
    p.setBrush(c);
    QPainterPath roof;
    roof.moveTo(2, 10);
    roof.lineTo(16, 3);
    roof.lineTo(30, 10);
    roof.closeSubpath();
    p.drawPath(roof);
    p.setBrush(kSteel);
    p.drawRect(QRectF(4, 10, 3, 18));
    p.drawRect(QRectF(25, 10, 3, 18));
    p.setPen(pen(kInk, 1.4));
    p.drawLine(QPointF(1, 28.5), QPointF(31, 28.5));
    // The letter sits between the two posts, in a much darker shade of the canopy colour.
    glyph(p, QRectF(7, 10, 18, 18), letter, c.darker(170), 15);
}

void database(QPainter& p, const QRectF& r, const QColor& c)
{
    // The ellipse height is a quarter of the box height, so a 26-high cylinder uses ellipses 6.5
    // high.
    const qreal eh = r.height() * 0.25;
    p.setPen(pen(c.darker(160), 1.3));
    p.setBrush(c);
    QPainterPath body;
    // The body is the left side, the bottom half-ellipse and the right side. Filling closes the
    // path across the top, and the lighter top ellipse is then drawn over that edge.
    body.moveTo(r.left(), r.top() + eh / 2);
    body.lineTo(r.left(), r.bottom() - eh / 2);
    body.arcTo(QRectF(r.left(), r.bottom() - eh, r.width(), eh), 180, 180);
    body.lineTo(r.right(), r.top() + eh / 2);
    p.drawPath(body);
    p.setBrush(c.lighter(130));
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), eh));
    p.setBrush(Qt::NoBrush);
    // A lower half-arc a third of the way down marks a band on the cylinder.
    p.drawArc(QRectF(r.left(), r.top() + r.height() * 0.33, r.width(), eh), 180 * 16, 180 * 16);
}

void terminalScreen(QPainter& p)
{
    p.setPen(pen(kInk, 1.3));
    p.setBrush(QColor(0x1d, 0x23, 0x2c));
    p.drawRoundedRect(QRectF(2, 4, 28, 21), 2, 2);
    // A prompt chevron and an underscore cursor in green on the dark screen.
    p.setPen(pen(QColor(0x8e, 0xe0, 0x9a), 2.0));
    p.drawLine(QPointF(7, 10), QPointF(11, 14));
    p.drawLine(QPointF(11, 14), QPointF(7, 18));
    p.drawLine(QPointF(14, 19), QPointF(22, 19));
    p.setPen(pen(kInk, 1.3));
    p.setBrush(kGrey);
    p.drawRect(QRectF(11, 25, 10, 3));
}

QHash<QString, Draw> buildDrawings()
{
    // Each entry is a lambda that captures nothing, so copies of it are cheap and any engine can
    // hold one. The key is the name callers pass to AppIcons::icon. Within a lambda, later shapes
    // paint over earlier ones, and each lambda sets its own pen and brush before drawing shapes of
    // its own, because helpers leave theirs behind.
    QHash<QString, Draw> d;
    d[QStringLiteral("new")] = [](QPainter& p) {
        page(p, QRectF(6, 3, 19, 26));
        textLines(p, QRectF(9, 10, 12, 14), 3);
        plusBadge(p, QPointF(24, 24));
    };
    d[QStringLiteral("open")] = [](QPainter& p) {
        folder(p, QRectF(3, 6, 24, 20), kAmber);
        // The front flap is a skewed quadrilateral drawn over the folder's body, so the folder
        // looks open.
        QPainterPath flap;
        flap.moveTo(7, 13);
        flap.lineTo(30, 13);
        flap.lineTo(26, 26);
        flap.lineTo(3, 26);
        flap.closeSubpath();
        p.setPen(pen(kAmber.darker(160), 1.3));
        p.setBrush(kYellow);
        p.drawPath(flap);
    };
    d[QStringLiteral("save")] = [](QPainter& p) { floppy(p, QRectF(4, 4, 24, 24)); };
    d[QStringLiteral("saveas")] = [](QPainter& p) {
        // The disk is smaller and moved toward the top left, leaving the bottom-right corner for
        // the pencil.
        floppy(p, QRectF(2, 2, 22, 22));
        p.setPen(pen(kInk, 1.2));
        p.setBrush(kAmber);
        QPainterPath pencil;
        pencil.moveTo(29, 14);
        pencil.lineTo(31, 16);
        pencil.lineTo(19, 28);
        pencil.lineTo(16, 29);
        pencil.lineTo(17, 26);
        pencil.closeSubpath();
        p.drawPath(pencil);
    };
    d[QStringLiteral("print")] = [](QPainter& p) { printer(p); };
    d[QStringLiteral("quickprint")] = [](QPainter& p) {
        printer(p);
        p.setPen(pen(kAmber.darker(140), 1.0));
        p.setBrush(kYellow);
        QPainterPath bolt;
        bolt.moveTo(26, 1);
        bolt.lineTo(20, 10);
        bolt.lineTo(24, 10);
        bolt.lineTo(21, 17);
        bolt.lineTo(29, 7);
        bolt.lineTo(25, 7);
        bolt.closeSubpath();
        p.drawPath(bolt);
    };
    d[QStringLiteral("printpreview")] = [](QPainter& p) {
        page(p, QRectF(4, 3, 19, 25));
        textLines(p, QRectF(7, 9, 12, 14), 3);
        magnifier(p, QPointF(19, 19), 6);
    };
    d[QStringLiteral("printsetup")] = [](QPainter& p) {
        printer(p);
        gear(p, QPointF(24, 8), 6.5, kGrey);
    };
    d[QStringLiteral("close")] = [](QPainter& p) {
        page(p, QRectF(5, 3, 19, 26));
        textLines(p, QRectF(8, 9, 12, 14), 3);
        cross(p, QPointF(23, 23), 4.5, kRed);
    };
    d[QStringLiteral("about")] = [](QPainter& p) {
        disc(p, QPointF(16, 16), 13, kBlue);
        glyph(p, QRectF(3, 3, 26, 26), QStringLiteral("i"), Qt::white, 19);
    };
    d[QStringLiteral("help")] = [](QPainter& p) {
        disc(p, QPointF(16, 16), 13, kBlue);
        glyph(p, QRectF(3, 3, 26, 26), QStringLiteral("?"), Qt::white, 19);
    };
    d[QStringLiteral("exit")] = [](QPainter& p) {
        p.setPen(pen(kInk, 1.3));
        p.setBrush(QColor(0xa8, 0x6b, 0x3c));
        p.drawRect(QRectF(4, 3, 15, 26));
        disc(p, QPointF(16, 17), 1.3, kYellow);
        arrow(p, QPointF(14, 16), QPointF(30, 16), kRed, 3.2);
    };
    d[QStringLiteral("style")] = [](QPainter& p) {
        QPainterPath pal;
        pal.addEllipse(QRectF(3, 5, 26, 22));
        pal.addEllipse(QRectF(18, 17, 6, 6));
        pal.setFillRule(Qt::OddEvenFill);
        p.setPen(pen(kInk, 1.3));
        p.setBrush(QColor(0xe9, 0xd3, 0xa8));
        p.drawPath(pal);
        disc(p, QPointF(10, 12), 2.5, kRed);
        disc(p, QPointF(17, 10), 2.5, kBlue);
        disc(p, QPointF(24, 13), 2.5, kGreen);
        disc(p, QPointF(9, 20), 2.5, kYellow);
    };
    d[QStringLiteral("firmware")] = [](QPainter& p) {
        p.setPen(pen(kInk, 1.3));
        p.setBrush(QColor(0x2d, 0x35, 0x40));
        p.drawRect(QRectF(7, 10, 18, 18));
        p.setPen(pen(kGrey, 1.6));
        // Four pins on each side of the chip, at y 13, 17, 21 and 25, with an arrow rising out of
        // the chip.
        for (int i = 0; i < 4; ++i) {
            p.drawLine(QPointF(3, 13 + i * 4), QPointF(7, 13 + i * 4));
            p.drawLine(QPointF(25, 13 + i * 4), QPointF(29, 13 + i * 4));
        }
        arrow(p, QPointF(16, 24), QPointF(16, 2), kGreen, 3.4);
    };
    d[QStringLiteral("paste")] = [](QPainter& p) {
        clipboard(p, QRectF(3, 4, 20, 25));
        page(p, QRectF(14, 12, 15, 18));
        textLines(p, QRectF(16, 17, 9, 10), 2);
    };
    d[QStringLiteral("cut")] = [](QPainter& p) { scissors(p); };
    d[QStringLiteral("copy")] = [](QPainter& p) {
        page(p, QRectF(3, 2, 17, 21));
        page(p, QRectF(12, 9, 17, 21));
        textLines(p, QRectF(14, 15, 10, 12), 3);
    };
    d[QStringLiteral("find")] = [](QPainter& p) { magnifier(p, QPointF(13, 13), 8.5); };
    d[QStringLiteral("clear")] = [](QPainter& p) {
        p.setPen(pen(kInk, 1.3));
        p.setBrush(QColor(0xf3, 0x9a, 0xb0));
        QPainterPath rub;
        rub.moveTo(4, 20);
        rub.lineTo(16, 6);
        rub.lineTo(28, 14);
        rub.lineTo(17, 28);
        rub.lineTo(10, 28);
        rub.closeSubpath();
        p.drawPath(rub);
        p.setBrush(kLightBlue);
        QPainterPath tip;
        tip.moveTo(4, 20);
        tip.lineTo(10, 13);
        tip.lineTo(20, 21);
        tip.lineTo(17, 28);
        tip.lineTo(10, 28);
        tip.closeSubpath();
        p.drawPath(tip);
    };
    d[QStringLiteral("insert")] = [](QPainter& p) {
        p.setPen(pen(kInk, 1.2));
        p.setBrush(kPaper);
        p.drawRect(QRectF(3, 4, 22, 6));
        p.drawRect(QRectF(3, 22, 22, 6));
        p.setBrush(QColor(0xd9, 0xf2, 0xdf));
        // The dashed green middle row, between two solid rows, marks where a new row goes.
        p.setPen(QPen(kGreen, 1.4, Qt::DashLine));
        p.drawRect(QRectF(3, 13, 22, 6));
        plusBadge(p, QPointF(25, 16));
    };
    d[QStringLiteral("moveup")] = [](QPainter& p) { arrow(p, QPointF(16, 29), QPointF(16, 3), kBlue, 4.0); };
    d[QStringLiteral("movedown")] = [](QPainter& p) { arrow(p, QPointF(16, 3), QPointF(16, 29), kBlue, 4.0); };
    d[QStringLiteral("selectall")] = [](QPainter& p) {
        p.setPen(QPen(kBlue, 1.6, Qt::DashLine));
        p.setBrush(QColor(0xcf, 0xe2, 0xfa));
        p.drawRect(QRectF(3, 4, 26, 24));
        textLines(p, QRectF(7, 7, 18, 18), 4, kInk);
    };
    d[QStringLiteral("readall")] = [](QPainter& p) {
        controller(p, QRectF(2, 2, 15, 17));
        page(p, QRectF(17, 12, 13, 17));
        // Two arrows make the bend from the controller down and then right to the page. The second
        // starts one unit before the first ends, so their strokes meet.
        arrow(p, QPointF(10, 21), QPointF(10, 29), kGreen, 2.6);
        arrow(p, QPointF(10, 28), QPointF(17, 28), kGreen, 2.6);
    };
    d[QStringLiteral("dumpall")] = [](QPainter& p) {
        controller(p, QRectF(15, 2, 15, 17));
        page(p, QRectF(2, 12, 13, 17));
        // The reverse path of readall: from the page right, then up into the controller.
        arrow(p, QPointF(15, 27), QPointF(23, 27), kBlue, 2.6);
        arrow(p, QPointF(22, 28), QPointF(22, 20), kBlue, 2.6);
    };
    d[QStringLiteral("readselected")] = [](QPainter& p) {
        controller(p, QRectF(2, 2, 15, 17));
        p.setPen(pen(kInk, 1.2));
        p.setBrush(kPaper);
        p.drawRect(QRectF(18, 13, 12, 16));
        p.setBrush(kAmber);
        p.drawRect(QRectF(18, 18, 12, 4));
        arrow(p, QPointF(10, 21), QPointF(10, 29), kGreen, 2.6);
        arrow(p, QPointF(10, 28), QPointF(17, 28), kGreen, 2.6);
    };
    d[QStringLiteral("dumpselected")] = [](QPainter& p) {
        controller(p, QRectF(15, 2, 15, 17));
        p.setPen(pen(kInk, 1.2));
        p.setBrush(kPaper);
        p.drawRect(QRectF(2, 13, 12, 16));
        p.setBrush(kAmber);
        p.drawRect(QRectF(2, 18, 12, 4));
        arrow(p, QPointF(15, 27), QPointF(23, 27), kBlue, 2.6);
        arrow(p, QPointF(22, 28), QPointF(22, 20), kBlue, 2.6);
    };
    d[QStringLiteral("download")] = [](QPainter& p) {
        p.setPen(pen(kInk, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({ QPointF(4, 20), QPointF(4, 28), QPointF(28, 28), QPointF(28, 20) }));
        arrow(p, QPointF(16, 3), QPointF(16, 24), kGreen, 4.0);
    };
    d[QStringLiteral("upload")] = [](QPainter& p) {
        p.setPen(pen(kInk, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({ QPointF(4, 20), QPointF(4, 28), QPointF(28, 28), QPointF(28, 20) }));
        arrow(p, QPointF(16, 24), QPointF(16, 3), kBlue, 4.0);
    };
    d[QStringLiteral("docoptions")] = [](QPainter& p) {
        page(p, QRectF(3, 2, 19, 26));
        textLines(p, QRectF(6, 8, 12, 12), 3);
        gear(p, QPointF(22, 22), 8, kGrey);
    };
    d[QStringLiteral("generalopts")] = [](QPainter& p) {
        gear(p, QPointF(13, 13), 10, kSteel);
        gear(p, QPointF(24, 24), 6.5, kAmber);
    };
    d[QStringLiteral("retrycomm")] = [](QPainter& p) {
        p.setPen(pen(kGreen, 3.2));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(5, 5, 22, 22), 30 * 16, 150 * 16);
        p.drawArc(QRectF(5, 5, 22, 22), 210 * 16, 150 * 16);
        arrow(p, QPointF(24, 7), QPointF(27.5, 13), kGreen, 3.0);
        arrow(p, QPointF(8, 25), QPointF(4.5, 19), kGreen, 3.0);
    };
    d[QStringLiteral("offline")] = [](QPainter& p) { link(p, true); };
    d[QStringLiteral("online")] = [](QPainter& p) { link(p, false); };
    d[QStringLiteral("emulator")] = [](QPainter& p) { terminalScreen(p); };
    d[QStringLiteral("totals")] = [](QPainter& p) {
        p.setPen(pen(kInk, 1.3));
        p.setBrush(QColor(0x2d, 0x35, 0x40));
        p.drawRoundedRect(QRectF(2, 7, 28, 18), 2, 2);
        p.setBrush(kPaper);
        // Five digit cells. (i*3+1)%10 fills them with 1, 4, 7, 0 and 3.
        for (int i = 0; i < 5; ++i)
            p.drawRect(QRectF(4.5 + i * 5, 10, 4, 12));
        p.setFont(QFont());
        for (int i = 0; i < 5; ++i)
            glyph(p, QRectF(4.5 + i * 5, 10, 4, 12), QString::number((i * 3 + 1) % 10), kInk, 8);
    };
    d[QStringLiteral("report")] = [](QPainter& p) {
        page(p, QRectF(5, 2, 22, 28));
        p.setPen(pen(kBlue, 2.0));
        p.drawLine(QPointF(8, 9), QPointF(18, 9));
        p.setPen(pen(kInk, 1.0));
        p.setBrush(QColor(0xe3, 0xec, 0xf7));
        // A two-column table of four rows under a blue title line.
        for (int r = 0; r < 4; ++r)
            p.drawRect(QRectF(8, 13 + r * 4, 16, 4));
        p.drawLine(QPointF(16, 13), QPointF(16, 29));
    };
    d[QStringLiteral("translation")] = [](QPainter& p) {
        p.setPen(pen(kInk, 1.2));
        p.setBrush(kLightBlue);
        p.drawRoundedRect(QRectF(2, 3, 17, 15), 3, 3);
        glyph(p, QRectF(2, 3, 17, 15), QStringLiteral("A"), kInk, 12);
        p.setBrush(QColor(0xf7, 0xd9, 0x8c));
        p.setPen(pen(kInk, 1.2));
        p.drawRoundedRect(QRectF(13, 14, 17, 15), 3, 3);
        glyph(p, QRectF(13, 14, 17, 15), QString(QChar(0x0416)), kInk, 12);
    };
    d[QStringLiteral("equation")] = [](QPainter& p) {
        page(p, QRectF(4, 2, 24, 28));
        glyph(p, QRectF(4, 6, 24, 22), QStringLiteral("f(x)"), kPurple, 9.5);
    };
    d[QStringLiteral("driverdb")] = [](QPainter& p) {
        p.setPen(pen(kInk, 1.3));
        p.setBrush(QColor(0xe9, 0xf1, 0xfb));
        p.drawRoundedRect(QRectF(2, 7, 28, 19), 3, 3);
        p.setBrush(kAmber);
        p.drawRect(QRectF(5, 12, 7, 6));
        textLines(p, QRectF(15, 10, 12, 13), 3);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRect(QRectF(2.7, 21, 26.6, 3));
    };
    d[QStringLiteral("windows")] = [](QPainter& p) {
        p.setPen(pen(kInk, 1.2));
        for (int i = 0; i < 2; ++i) {
            // Two windows offset by 8 units, each with a blue title bar 4 units high. The second
            // is drawn on top of the first.
            const QRectF r(3 + i * 8, 4 + i * 8, 19, 15);
            p.setBrush(kPaper);
            p.drawRect(r);
            p.setBrush(kBlue);
            p.drawRect(QRectF(r.left(), r.top(), r.width(), 4));
        }
    };
    d[QStringLiteral("errorlog")] = [](QPainter& p) {
        page(p, QRectF(4, 3, 19, 26));
        textLines(p, QRectF(7, 8, 12, 18), 5);
        disc(p, QPointF(23, 22), 7, kRed);
        glyph(p, QRectF(16, 15, 14, 14), QStringLiteral("!"), Qt::white, 11);
    };
    // The tree images reuse the helpers at full grid size, so they read the same as the toolbar
    // pictures.
    d[QStringLiteral("tree-config")] = [](QPainter& p) { database(p, QRectF(5, 3, 22, 26), kLightBlue); };
    d[QStringLiteral("tree-system")] = [](QPainter& p) { controller(p, QRectF(3, 2, 26, 28)); };
    d[QStringLiteral("tree-arm")] = [](QPainter& p) { loadArm(p); };
    d[QStringLiteral("tree-meter")] = [](QPainter& p) { meterDial(p); };
    d[QStringLiteral("tree-product")] = [](QPainter& p) { droplet(p, QRectF(7, 2, 18, 28), QColor(0xe0, 0x8a, 0x1e)); };
    d[QStringLiteral("tree-recipe")] = [](QPainter& p) { flask(p); };
    d[QStringLiteral("tree-baya")] = [](QPainter& p) { bay(p, QStringLiteral("A"), kTeal); };
    d[QStringLiteral("tree-bayb")] = [](QPainter& p) { bay(p, QStringLiteral("B"), kPurple); };
    return d;
}

const QHash<QString, Draw>& drawings()
{
    // Built on the first call only. The language makes that first initialisation of a
    // function-local static happen exactly once, even across threads.
    static const QHash<QString, Draw> all = buildDrawings();
    return all;
}

// Draws on demand at the exact pixel size, so no bitmap is ever scaled.
class CPaintedIconEngine : public QIconEngine {
public:
    explicit CPaintedIconEngine(Draw draw)
        : m_draw(std::move(draw))
    {
    }

    // The painter's state is saved and restored around the drawing, so the caller's painter is
    // left as it was.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::TextAntialiasing);
        painter->translate(rect.topLeft());
        // Uses the largest square that fits, centred in rect, with 32 grid units scaled to its
        // side. A 48 by 32 rect gives side 32, an x offset of 8 and a scale of 1.
        const qreal side = qMin(rect.width(), rect.height());
        painter->translate((rect.width() - side) / 2.0, (rect.height() - side) / 2.0);
        painter->scale(side / 32.0, side / 32.0);
        // Disabled icons are drawn at 35% opacity. Other modes and both states draw the same
        // picture.
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.35);
        m_draw(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // size is in device pixels already; scale only labels the result.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pm(size);
        // Starts transparent, because no drawing covers the whole square.
        pm.fill(Qt::transparent);
        {
            // The painter is inside its own block, so it finishes before the pixmap is given its
            // ratio and returned.
            QPainter p(&pm);
            paint(&p, QRect(QPoint(0, 0), size), mode, state);
        }
        pm.setDevicePixelRatio(scale);
        return pm;
    }

    // Any size can be drawn exactly, so the requested size is returned unchanged.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // The copy shares nothing with the original except the drawing function, which holds no state.
    QIconEngine* clone() const override { return new CPaintedIconEngine(m_draw); }
    QString key() const override { return QStringLiteral("brivane-painted"); }

private:
    Draw m_draw;
};

} // namespace

QIcon AppIcons::icon(const QString& name)
{
    // An unknown name gives a null QIcon rather than an empty picture.
    const auto it = drawings().constFind(name);
    if (it == drawings().constEnd())
        return QIcon();
    // The QIcon takes ownership of the new engine.
    return QIcon(new CPaintedIconEngine(*it));
}

QStringList AppIcons::names()
{
    // QHash gives its keys in no set order, so they are sorted to give a stable list.
    QStringList all = drawings().keys();
    all.sort();
    return all;
}

QList<QIcon> AppIcons::treeImages()
{
    // 20 entries: positions 0 to 6 are the config image, 7 to 13 the system image, and 14 to 19
    // arm, meter, product, recipe, bay A and bay B, in that order.
    QList<QIcon> images;
    const QIcon config = icon(QStringLiteral("tree-config"));
    const QIcon system = icon(QStringLiteral("tree-system"));
    for (int i = 0; i < 7; ++i)
        images << config;
    for (int i = 0; i < 7; ++i)
        images << system;
    images << icon(QStringLiteral("tree-arm")) << icon(QStringLiteral("tree-meter"))
           << icon(QStringLiteral("tree-product")) << icon(QStringLiteral("tree-recipe"))
           << icon(QStringLiteral("tree-baya")) << icon(QStringLiteral("tree-bayb"));
    return images;
}

QPixmap AppIcons::logo(int size, qreal devicePixelRatio)
{
    // Sized in device pixels. A size of 32 at ratio 2 gives 64 by 64 pixels and a scale of 1 on
    // the 64-unit grid.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(pm.width() / 64.0, pm.height() / 64.0);
    QLinearGradient sky(0, 0, 0, 64);
    sky.setColorAt(0, QColor(0x3a, 0x7b, 0xd5));
    sky.setColorAt(1, QColor(0x1b, 0x3f, 0x78));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(1, 1, 62, 62), 10, 10);
    p.save();
    // The arm is drawn on its 32-unit grid, scaled by 1.3 and shifted by (6,8). It covers roughly
    // x 8.6 to 45 and y 15.8 to 45, leaving the lower right for the droplet.
    p.translate(6, 8);
    p.scale(1.3, 1.3);
    loadArm(p);
    p.restore();
    droplet(p, QRectF(38, 34, 14, 22), kAmber);
    p.end();
    // Set after painting, so drawing used the full pixel size while Qt still shows the logo at
    // size logical pixels.
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}
