#pragma once

#include "ui/app/CCommandTarget.h"
#include "ui/app/CDocument.h"

#include <QList>
#include <QMdiSubWindow>
#include <QPointer>

class CDocTemplate;
class CDocument;
class CView;
class QPrinter;

// A tab of the main frame showing one document through one or more views.
class CMdiChild : public QMdiSubWindow, public CCommandTarget {
    Q_OBJECT

public:
    CMdiChild(CDocument* document, CDocTemplate* docTemplate, QWidget* parent = nullptr);
    ~CMdiChild() override;

    CDocument* document() const { return m_document; }
    CDocTemplate* docTemplate() const { return m_template; }

    // The single view of a plain frame; frames with panes add their views themselves.
    void setMainView(CView* view);
    void addView(CView* view);
    const QList<CView*>& views() const { return m_views; }
    // The view holding the focus, else the one made active last.
    CView* activeView() const;
    void setActiveView(CView* view);

    // Text added after the document's title in the tab, e.g. " - Terminal".
    void setTitleSuffix(const QString& suffix);
    // A title of the frame's own in place of the document's (the error log's).
    void setFixedTitle(const QString& title);
    // Whether the title carries the document's mark of unsaved changes (default on).
    void setShowsModified(bool on);
    // A frame that shows something beside the document (the error log): closing it
    // never closes the document, and it does not keep the document open when the
    // document's last main frame closes.
    void setAuxiliary(bool on) { m_auxiliary = on; }
    bool isAuxiliary() const { return m_auxiliary; }
    // Print Preview: what this frame prints, drawn on the printer. The base asks the
    // active view.
    virtual bool canPrint() const;
    virtual bool printTo(QPrinter& printer);

    // Every frame showing the document.
    static QList<CMdiChild*> framesOf(const CDocument* document);
    // Set once the frame has agreed to close: it is on its way out, and no command
    // or refresh may reach its views any more.
    bool isClosing() const { return m_closing; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void updateTitle();
    static int mainFramesOf(const CDocument* document);

    QPointer<CDocument> m_document;
    CDocTemplate* m_template;
    QList<CView*> m_views;
    CView* m_activeView = nullptr;
    QString m_titleSuffix;
    QString m_fixedTitle;
    bool m_showsModified = true;
    bool m_auxiliary = false;
    bool m_closingWithDocument = false;
    bool m_closing = false;
};
