#pragma once

#include "ui/app/CView.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QSize>

class CReportDocument;
class CReportGrid;
class CReportItemWnd;
class QMimeData;
struct ReportItem;

// The report on its character grid: one box per item, which can be inserted,
// edited, dragged (Ctrl copies), cut, copied and pasted.
class CReportView : public QScrollArea, public CView {
    Q_OBJECT

public:
    // Commands of the view's context menus.
    enum Command { ID_REPORT_PROPERTIES = 32957, ID_REPORT_PASTE_HERE = 32958, ID_REPORT_INSERT_HERE = 32959 };

    explicit CReportView(CReportDocument* document, QWidget* parent = nullptr);
    ~CReportView() override;

    QWidget* widget() override { return this; }
    CReportDocument* report() const;
    CReportGrid* grid() const { return m_grid; }

    void onInitialUpdate() override;
    void onUpdate(CView* sender, int hint) override;
    bool updateCommand(CCmdUI& ui) override;
    bool onCommand(int id) override;
    bool canPrint() const override { return true; }
    bool printTo(QPrinter& printer) override;
    // Print (asking for the printer) or Quick Print.
    void print(bool ask);

    // One character cell of the grid font.
    QSize cellSize() const { return m_cell; }
    // The cell under a point of the grid.
    QPoint cellAt(const QPoint& gridPoint) const;
    CReportItemWnd* windowOf(const ReportItem* item) const { return m_windows.value(item); }
    CReportItemWnd* focusedWindow() const;
    ReportItem* currentItem() const { return m_current; }
    void setCurrentItem(ReportItem* item);

    // Insert: a "New Item" at the first cell, or at the cell of the last right click.
    void insertItem();
    void insertItemAt(int line, int column);
    // The properties dialog; a new item joins the report only on OK.
    bool editItem(ReportItem* item, bool isNew = false);
    void deleteItem(ReportItem* item);
    // A text item is padded with blanks or cut; a data value gets the width in its
    // format. Descriptions and enumerated values take the width of their text.
    bool canResize(const ReportItem* item) const;
    bool resizeItem(ReportItem* item, int width);
    void options();

    void copy();
    void cut();
    void paste();
    void pasteAt(int line, int column);
    void setLastRightClick(int line, int column) { m_rightClick = QPoint(column, line); }

    static QString clipboardFormat();
    static QMimeData* mimeFor(const ReportItem& item);
    // The item a private clipboard entry holds, or a text item from plain text.
    static bool itemFrom(const QMimeData* data, ReportItem& item);

    // Dragging: the item leaves the list until the drag ends.
    void startDrag(CReportItemWnd* window, const QPoint& pressPos);
    void beginDrag(ReportItem* item, int grabColumn);
    void endDrag();
    bool isDragging() const { return m_dragItem != nullptr; }
    // The cells a drop at the point would take, or a null rectangle when refused.
    QRect dropTarget(const QMimeData* mime, const QPoint& gridPoint, bool copy) const;
    bool drop(const QMimeData* mime, const QPoint& gridPoint, bool copy);

    // From the item boxes.
    void focusNextItem(const ReportItem* after);
    void itemFocused(CReportItemWnd* window);
    void itemClicked(CReportItemWnd* window);
    void itemContextMenu(CReportItemWnd* window);
    void gridContextMenu(const QPoint& gridPoint, const QPoint& globalPos);

    // One printed page: the heading line, then the lines of one report page as
    // the controller lays them out (data items show their samples).
    void paintPage(QPainter& painter, const QRect& area, const QString& heading, int page) const;
    QString printHeading(const QDateTime& when) const;

private:
    void createFont();
    void syncWindows();
    void placeWindow(CReportItemWnd* window) const;
    CReportItemWnd* addWindow(ReportItem* item);
    void focusItem(ReportItem* item);
    bool addItemChecked(ReportItem* item, const QString& overlapText, const QString& outsideText);
    int checkAt(const ReportItem& item, int line, int column, bool copy) const;

    CReportGrid* m_grid;
    QFont m_font;
    QSize m_cell { 8, 16 };
    QHash<const ReportItem*, CReportItemWnd*> m_windows;
    ReportItem* m_current = nullptr;
    QPoint m_rightClick; // x column, y line
    ReportItem* m_dragItem = nullptr;
    int m_dragIndex = -1;
    int m_grabColumn = 0;
    bool m_dropped = false;
    bool m_initialised = false;
};
