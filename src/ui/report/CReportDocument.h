#pragma once

#include "ui/app/CDocument.h"
#include "ui/report/ReportItem.h"

#include <QList>
#include <QString>

// A report definition open in the editor: the page and its items, kept sorted by
// line and column. The document owns the items; views show them.
class CReportDocument : public CDocument {
    Q_OBJECT

public:
    enum PositionCheck { PositionOk = 0, PositionOverlap = 1, PositionOutside = 2 };
    static constexpr int kMaxTitle = 32;

    explicit CReportDocument(QObject* parent = nullptr);
    ~CReportDocument() override;

    const QString& reportTitle() const { return m_reportTitle; }
    void setReportTitle(const QString& title);
    int columnsPerPage() const { return m_columns; }
    int linesPerPage() const { return m_lines; }
    int pages() const { return m_pages; }
    bool formFeed() const { return m_formFeed; }
    int charSet() const { return m_charSet; }
    int totalColumns() const { return m_columns; }
    int totalLines() const { return m_lines * m_pages; }
    void setPage(int columns, int lines, int pages);
    void setFormFeed(bool on) { m_formFeed = on; }
    void setCharSet(int charSet) { m_charSet = charSet; }

    const QList<ReportItem*>& items() const { return m_items; }
    // Takes the item and places it before the first item that lies after it.
    void insertItem(ReportItem* item);
    // Takes the item out of the list without deleting it; its index, or -1.
    int takeItem(ReportItem* item);
    // Puts an item back at a given index (a drag that did not move it).
    void restoreItem(ReportItem* item, int index);
    void deleteItem(ReportItem* item);
    void clearItems();

    // Whether an item of the width fits at the cell: outside the page, on another
    // item (self and the listed exceptions not counted), or fine.
    PositionCheck checkPosition(int line, int column, int width, const ReportItem* self = nullptr) const;

    // Saves under the current path, asking for a name when there is none or the
    // file is of the old kind; false when nothing was saved.
    bool fileSave();
    bool fileSaveAs();
    // The path Save As proposes: the current one without an old-kind extension.
    QString proposedSaveName() const;

    bool onNewDocument() override;
    bool onOpenDocument(const QString& path) override;
    bool onSaveDocument(const QString& path) override;
    bool doFileSave() override;
    bool updateCommand(CCmdUI& ui) override;
    bool onCommand(int id) override;

    // Marks the document modified and lets every view show the change.
    void changed(CView* sender = nullptr, int hint = 0);

    // Pull and push are possible: not busy and a configuration on the network link
    // is connected.
    static bool canReachController();
    void pull();
    void push();

private:
    QString m_reportTitle;
    int m_columns = 80;
    int m_lines = 60;
    int m_pages = 1;
    bool m_formFeed = true;
    int m_charSet = 0;
    QList<ReportItem*> m_items;
};
