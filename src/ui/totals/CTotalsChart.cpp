/*
 * Turns the product table of a totals reading into one group of bars per arm and draws them scaled
 * to the largest value. groupsOf() scans rows in order: an "Arm N - " heading opens a group, and
 * the product rows after it add bars taken from the column of the chosen kind. setTables() keeps
 * only a pointer to the tables, which setKind() later rereads, so the tables must outlive the
 * chart or be replaced before it uses them again.
 */
#include "ui/totals/CTotalsChart.h"

#include "core/totals/CTotalsReader.h"

#include <QPainter>
#include <QRegularExpression>

#include <cstdlib>

CTotalsChart::CTotalsChart(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("totalsChart"));
    setMinimumHeight(160);
}

QList<CTotalsChart::Group> CTotalsChart::groupsOf(const CTotalsTables& tables, int kind)
{
    // The anchors make a row count as a heading only when its whole first cell is "Arm ", a number
    // and " - ". "Arm 2 - " opens a group labelled "Arm 2".
    static const QRegularExpression armHeading(QStringLiteral("^Arm (\\d+) - $"));
    static const QRegularExpression armTotal(QStringLiteral("^Arm \\d+ Total:$"));
    QList<Group> groups;
    for (const QStringList& row : tables.products) {
        const QString label = row.value(0);
        const QRegularExpressionMatch heading = armHeading.match(label);
        if (heading.hasMatch()) {
            groups.append({ QStringLiteral("Arm %1").arg(heading.captured(1)), {} });
            continue;
        }
        // Blank rows, separators and sums are no products.
        if (groups.isEmpty() || row.size() < 2 || label.trimmed().isEmpty() || label == QLatin1String("--------")
            || armTotal.match(label).hasMatch())
            continue;
        // Kind 0 reads column 1 and kind 4 reads column 5. A missing cell gives an empty string,
        // and strtod returns 0 for text without a leading number.
        const QByteArray cell = row.value(1 + kind).toLatin1();
        groups.last().bars.append({ label, std::strtod(cell.constData(), nullptr) });
    }
    return groups;
}

void CTotalsChart::setTables(const CTotalsTables& tables)
{
    m_tables = &tables;
    m_groups = groupsOf(tables, m_kind);
    update();
}

void CTotalsChart::setKind(int kind)
{
    // An out-of-range kind is moved to the nearer of 0 and kKinds - 1 rather than refused.
    m_kind = qBound(0, kind, CTotalsReader::kKinds - 1);
    if (m_tables)
        m_groups = groupsOf(*m_tables, m_kind);
    update();
}

void CTotalsChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    double top = 0;
    int bars = 0;
    for (const Group& g : m_groups) {
        for (const Bar& b : g.bars)
            top = std::max(top, b.value);
        bars += int(g.bars.size());
    }
    // With no bars, or all values at most 0, only the base fill is painted and not even the title.
    // This early return also keeps the division by top safe.
    if (bars == 0 || top <= 0)
        return;
    const QFontMetrics metrics(font());
    const int labelHeight = metrics.height();
    // One label line is kept above the plot for the title and two below it, one for the product
    // names and one for the arm names.
    const QRect plot = rect().adjusted(8, 8 + labelHeight, -8, -8 - 2 * labelHeight);
    // Bars side by side within a group; one empty bar's width between groups.
    const int places = bars + int(m_groups.size()) - 1;
    const double barWidth = double(plot.width()) / std::max(1, places);
    static const QColor colours[] = { QColor(0x3b, 0x6e, 0xa8), QColor(0xd9, 0x82, 0x2b), QColor(0x4c, 0x9a, 0x48),
        QColor(0xb8, 0x3a, 0x3a), QColor(0x7a, 0x5c, 0xa8), QColor(0x8c, 0x6d, 0x46) };
    double x = plot.left();
    for (const Group& g : m_groups) {
        const double groupLeft = x;
        for (qsizetype i = 0; i < g.bars.size(); ++i) {
            const Bar& b = g.bars.at(i);
            const double h = plot.height() * b.value / top;
            const QRectF bar(x + 1, plot.bottom() - h, barWidth - 2, h);
            // The colour follows a bar's position within its group, so the n-th product of every
            // arm shares a colour, and the colours repeat after six.
            painter.fillRect(bar, colours[i % std::size(colours)]);
            painter.save();
            painter.setPen(palette().text().color());
            painter.drawText(QRectF(x, plot.bottom() + 2, barWidth, labelHeight), Qt::AlignHCenter | Qt::TextSingleLine,
                metrics.elidedText(b.product, Qt::ElideRight, int(barWidth)));
            painter.restore();
            x += barWidth;
        }
        painter.setPen(palette().text().color());
        painter.drawText(QRectF(groupLeft, plot.bottom() + 2 + labelHeight, x - groupLeft, labelHeight),
            Qt::AlignHCenter | Qt::TextSingleLine, g.arm);
        x += barWidth;
    }
    painter.drawText(QRectF(rect().left() + 8, rect().top() + 4, rect().width() - 16, labelHeight), Qt::AlignLeft,
        CTotalsReader::kindTitles().value(m_kind) + QStringLiteral(" by arm and product"));
}
