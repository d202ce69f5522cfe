/*
 * Shows the program-wide download error log as a one-column list that follows CDownloadLog. A new
 * log line adds a row, a cleared log clears the list, and a title change renames the view. One
 * view and its MDI frame are held in file-level guarded pointers. show() creates them on demand,
 * replaces the frame when another document asks, and activates it. Selected rows can be copied
 * from the context menu or the keyboard.
 */
#include "ui/transfer/CErrorLogView.h"

#include "core/app/CDownloadLog.h"
#include "ui/app/AppIcons.h"
#include "ui/app/CDocument.h"
#include "ui/app/CMdiChild.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace {
// Null until show() first runs and again once the view is destroyed.
QPointer<CErrorLogView> g_view;
QPointer<CMdiChild> g_frame;
}

CErrorLogView::CErrorLogView(QWidget* parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("errorLogView"));
    setHeaderHidden(true);
    setColumnCount(1);
    setColumnWidth(0, 1500);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    QFont f(QStringLiteral("Sans Serif"));
    f.setPixelSize(10 + 3);
    setFont(f);
    CDownloadLog& log = CDownloadLog::instance();
    connect(&log, &CDownloadLog::lineAdded, this, &CErrorLogView::append);
    connect(&log, &CDownloadLog::cleared, this, &QTreeWidget::clear);
    // Only the window title is set here; show() links that title to the frame's fixed title, so
    // the tab follows.
    connect(&log, &CDownloadLog::titleChanged, this, [this] { setWindowTitle(frameTitle()); });
    // Fills in lines logged before this view existed.
    reload();
}

QString CErrorLogView::frameTitle() const
{
    const QString& document = CDownloadLog::instance().documentTitle();
    // Opened from the menu before any transfer, the log names no document.
    if (document.isEmpty())
        return QStringLiteral("Download Error Log");
    return QStringLiteral("Download Error Log - ") + document;
}

void CErrorLogView::reload()
{
    clear();
    for (const QString& line : CDownloadLog::instance().lines())
        append(line);
    setWindowTitle(frameTitle());
}

void CErrorLogView::append(const QString& line)
{
    // Log texts may end in a line break of their own; the list shows one line each.
    addTopLevelItem(
        new QTreeWidgetItem(QStringList { QString(line).remove(QLatin1Char('\n')).remove(QLatin1Char('\r')) }));
}

// Walks the rows in list order rather than selectedItems() order, so copied lines keep the log's
// order. Nothing reaches the clipboard when no row is selected.
void CErrorLogView::copy()
{
    QString text;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected())
            text += topLevelItem(i)->text(0) + QStringLiteral("\r\n");
    }
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void CErrorLogView::selectAllLines() { selectAll(); }

void CErrorLogView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const bool any = !selectedItems().isEmpty();
    QAction* copyAction = menu.addAction(QStringLiteral("&Copy"), this, &CErrorLogView::copy);
    copyAction->setEnabled(any);
    QAction* allAction = menu.addAction(QStringLiteral("Select &All"), this, &CErrorLogView::selectAllLines);
    // Like Copy, Select All is offered only when some row is already selected.
    allAction->setEnabled(any);
    menu.exec(event->globalPos());
}

void CErrorLogView::keyPressEvent(QKeyEvent* event)
{
    // Copy and Select All keys are handled here and not passed on to QTreeWidget.
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAllLines();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

CErrorLogView* CErrorLogView::current() { return g_view; }

// A frame is reported only while the view exists.
CMdiChild* CErrorLogView::currentFrame() { return g_view ? g_frame.data() : nullptr; }

CErrorLogView* CErrorLogView::show(QMdiArea* area, CDocument* document)
{
    // Applies only when a frame exists and a different, non-null document is given; a null
    // document keeps the current frame.
    if (g_view && g_frame && document && g_frame->document() != document) {
        // The log now speaks of another document: its tab moves there.
        delete g_frame.data();
    }
    if (!g_view) {
        // Without an area, the view becomes a top-level window that deletes itself on close.
        // g_view then reads null, and the next show() makes a new one.
        g_view = new CErrorLogView;
        if (area) {
            auto* frame = new CMdiChild(document, nullptr);
            frame->setAuxiliary(true);
            frame->setShowsModified(false);
            frame->setWindowIcon(AppIcons::icon(QStringLiteral("errorlog")));
            frame->setWidget(g_view);
            frame->setFixedTitle(g_view->frameTitle());
            // The tab's title follows the view's window title, which titleChanged keeps current.
            connect(g_view, &QWidget::windowTitleChanged, frame, &CMdiChild::setFixedTitle);
            area->addSubWindow(frame);
            g_frame = frame;
        } else {
            g_view->setAttribute(Qt::WA_DeleteOnClose);
            g_view->QWidget::show();
        }
    }
    // Each call maximizes and activates an existing frame again; with no area nothing is raised.
    if (g_frame && area) {
        g_frame->showMaximized();
        area->setActiveSubWindow(g_frame);
    }
    return g_view;
}
