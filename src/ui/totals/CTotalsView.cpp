/*
 * Shows the non-resettable totals read from a document's controller in three lists and a chart,
 * with print and clipboard copy. The first update calls setUp, which posts readAll. readAll drives
 * a local CTotalsReader whose status and change callbacks refresh the label and lists while it
 * works. When the read ends, the final tables go into m_tables, which fill, printing and the
 * tab-separated copy all read. m_reading and the global busy state gate print and copy, so neither
 * acts during a read.
 */
#include "ui/totals/CTotalsView.h"

#include "core/config/CBrivaneDoc.h"
#include "core/link/CConnection.h"
#include "core/link/TarnProtocol.h"
#include "ui/app/CBusyState.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CMdiChild.h"
#include "ui/app/CommandId.h"
#include "ui/config/CConfigDocument.h"
#include "ui/totals/CTotalsChart.h"
#include "ui/totals/TotalsPrint.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Makes a flat list that selects whole rows, with the first column left aligned and the rest right
// aligned for numbers. Widths are 70*3/2 = 105 px for the name column and 72*3/2 = 108 px for each
// total column.
QTreeWidget* newList(const QString& name, const QStringList& columns)
{
    auto* list = new QTreeWidget;
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setColumnCount(int(columns.size()));
    list->setHeaderLabels(columns);
    list->header()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    list->headerItem()->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    list->setColumnWidth(0, 70 * 3 / 2);
    for (int c = 1; c < columns.size(); ++c)
        list->setColumnWidth(c, 72 * 3 / 2);
    QFont f(QStringLiteral("Sans Serif"));
    // 10 + 3 gives a 13-pixel font.
    f.setPixelSize(10 + 3);
    list->setFont(f);
    return list;
}

// Replaces every row. Cells after the first are right aligned to match the header, and a row with
// fewer strings than columns leaves the rest blank.
void fillList(QTreeWidget* list, const QList<QStringList>& rows)
{
    list->clear();
    for (const QStringList& row : rows) {
        auto* item = new QTreeWidgetItem(row);
        for (int c = 1; c < list->columnCount(); ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        list->addTopLevelItem(item);
    }
}

} // namespace

CTotalsView::CTotalsView(CConfigDocument* document, QWidget* parent)
    : QWidget(parent)
    , CView(document)
    , m_config(document)
{
    setObjectName(QStringLiteral("totalsView"));
    // One kind list feeds the product and recipe columns and the chart selector, so they share the
    // same order.
    const QStringList kinds = CTotalsReader::kindTitles();
    m_products = newList(QStringLiteral("productList"), QStringList { QStringLiteral("Product") } + kinds);
    m_additives = newList(QStringLiteral("additiveList"), { QStringLiteral("Additive"), QStringLiteral("Volume") });
    m_recipes = newList(QStringLiteral("recipeList"), QStringList { QStringLiteral("Recipe") } + kinds);
    m_status = new QLabel(CTotalsReader::readingText());
    m_status->setObjectName(QStringLiteral("totalsStatus"));
    m_print = new QPushButton(QStringLiteral("&Print"));
    m_print->setObjectName(QStringLiteral("totalsPrint"));
    m_close = new QPushButton(QStringLiteral("&Close"));
    m_close->setObjectName(QStringLiteral("totalsClose"));

    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Totals by Product / Arm")));
    left->addWidget(m_products, 3);
    left->addWidget(new QLabel(QStringLiteral("Totals by Recipe")));
    left->addWidget(m_recipes, 2);
    m_chart = new CTotalsChart;
    m_chartKind = new QComboBox;
    m_chartKind->setObjectName(QStringLiteral("chartKind"));
    m_chartKind->addItems(kinds);
    // The combo's index goes straight to setKind, so the position of a kind title in the list
    // picks the chart's total.
    connect(m_chartKind, &QComboBox::currentIndexChanged, m_chart, &CTotalsChart::setKind);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Additive Totals")));
    right->addWidget(m_additives, 1);
    right->addWidget(m_chartKind);
    right->addWidget(m_chart, 1);
    // A 3 to 1 stretch gives the lists three quarters of the width; in the left column, products
    // get 3 parts and recipes 2.
    lists->addLayout(left, 3);
    lists->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_print);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    connect(m_print, &QPushButton::clicked, this, &CTotalsView::print);
    // Walks up the parents to the nearest CMdiChild and closes it on the next event-loop turn, so
    // this click handler returns before the frame and view can go away. With no such ancestor the
    // click does nothing.
    connect(m_close, &QPushButton::clicked, this, [this] {
        // Posted to the frame, which itself refuses while an operation runs.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* frame = qobject_cast<CMdiChild*>(w)) {
                QTimer::singleShot(0, frame, &QWidget::close);
                return;
            }
        }
    });
    // Print follows the busy state but stays off while this view is reading, even if busy clears
    // first.
    connect(&CBusyState::instance(), &CBusyState::busyChanged, this,
        [this](bool busy) { m_print->setEnabled(!busy && !m_reading); });
}

// The QPointer drops the posted read if the view is destroyed before it runs. A repeated call
// posts another read, which readAll refuses while one is in progress.
void CTotalsView::setUp()
{
    m_setUp = true;
    m_products->setFocus();
    // The read starts once the window is up, as a posted command.
    QPointer<CTotalsView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->readAll();
    });
}

void CTotalsView::onInitialUpdate() { setUp(); }

// Covers a view updated before onInitialUpdate. Sender and hint are ignored, and later updates do
// nothing.
void CTotalsView::onUpdate(CView*, int)
{
    if (!m_setUp)
        setUp();
}

QString CTotalsView::statusText() const { return m_status->text(); }

// Pushes m_tables into all three lists and the chart. It runs on each change during a read and
// once more after it.
void CTotalsView::fill()
{
    fillList(m_products, m_tables.products);
    fillList(m_additives, m_tables.additives);
    fillList(m_recipes, m_tables.recipes);
    m_chart->setTables(m_tables);
}

// No read while one runs, while the application is busy, or without a document core. If the link
// has no protocol, only the communication error text is shown.
void CTotalsView::readAll()
{
    if (m_reading || CBusyState::isBusy() || !m_config || !m_config->core())
        return;
    CConnection& link = m_config->core()->link();
    TarnProtocol* protocol = link.protocol();
    if (!protocol) {
        m_status->setText(CTotalsReader::commErrorText());
        return;
    }
    // Set before read() so that re-entrant reads, copy and print are refused while the reader
    // runs.
    m_reading = true;
    m_print->setEnabled(false);
    CBrivaneDoc& doc = *m_config->core();
    CTotalsReader reader(*protocol, doc.settings().armAddress, doc.physicalArmCount());
    // The view may be destroyed while read() runs, so every callback and the code after read()
    // check this guard. The change handler holds a reference to the local reader, which is valid
    // only while read() is on the stack.
    QPointer<CTotalsView> self(this);
    reader.setStatusHandler([self](const QString& text) {
        if (self)
            self->m_status->setText(text);
    });
    reader.setChangeHandler([self, &reader] {
        if (!self)
            return;
        self->m_tables = reader.tables();
        self->fill();
    });
    reader.read();
    // Once the view is gone, none of its members may be touched.
    if (!self)
        return;
    // The final tables are copied and shown even when no change callback fired.
    m_tables = reader.tables();
    fill();
    m_reading = false;
    // Print comes back only if nothing else made the application busy during the read.
    m_print->setEnabled(!CBusyState::isBusy());
}

// Shared by the print button, printTo and the Copy rules: all refuse during a read or while busy.
bool CTotalsView::canPrint() const { return !m_reading && !CBusyState::isBusy(); }

bool CTotalsView::printTo(QPrinter& printer)
{
    if (!canPrint())
        return false;
    // An empty title is used when the document pointer is null.
    return TotalsPrint::print(printer, m_config ? m_config->title() : QString(), m_tables);
}

void CTotalsView::print()
{
    if (!canPrint())
        return;
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // The report always draws all three of its pages, so no page range is offered. A cancelled
    // dialog prints nothing.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() == QDialog::Accepted)
        printTo(printer);
}

// Each table is its title line, a tab-joined header and one tab-joined line per row, with a blank
// line before every table after the first. For example, the additive part begins "Additive
// Totals\nAdditive\tVolume\n".
QString CTotalsView::tabSeparatedText() const
{
    const QStringList kinds = CTotalsReader::kindTitles();
    const struct {
        QString title;
        QStringList columns;
        // A reference binding to m_tables members, so the rows are not copied. The array is usable
        // only within this call.
        const QList<QStringList>& rows;
    } tables[] = {
        { QStringLiteral("Totals by Product / Arm"), QStringList { QStringLiteral("Product") } + kinds,
            m_tables.products },
        { QStringLiteral("Additive Totals"), { QStringLiteral("Additive"), QStringLiteral("Volume") },
            m_tables.additives },
        { QStringLiteral("Totals by Recipe"), QStringList { QStringLiteral("Recipe") } + kinds, m_tables.recipes },
    };
    QString text;
    for (const auto& t : tables) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += t.title + QLatin1Char('\n') + t.columns.join(QLatin1Char('\t')) + QLatin1Char('\n');
        for (const QStringList& row : t.rows) {
            QStringList cells;
            // A tab or line break inside a name would split its row.
            for (int c = 0; c < t.columns.size(); ++c)
                cells << QString(row.value(c))
                             .replace(QLatin1Char('\t'), QLatin1Char(' '))
                             .replace(QLatin1Char('\n'), QLatin1Char(' '));
            text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
    }
    return text;
}

void CTotalsView::copy()
{
    // Does nothing in the same cases where updateCommand disables Copy.
    if (m_reading || CBusyState::isBusy())
        return;
    QApplication::clipboard()->setText(tabSeparatedText());
}

// Only Copy is decided here; every other command falls through to CView.
bool CTotalsView::updateCommand(CCmdUI& ui)
{
    if (ui.id == ID_EDIT_COPY) {
        ui.enable(!m_reading && !CBusyState::isBusy());
        return true;
    }
    return CView::updateCommand(ui);
}

bool CTotalsView::onCommand(int id)
{
    if (id == ID_EDIT_COPY) {
        copy();
        return true;
    }
    return CView::onCommand(id);
}
