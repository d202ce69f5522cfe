#pragma once

#include "CCommandTarget.h"
#include "CDocument.h"

#include <QList>
#include <QMdiSubWindow>
#include <QPointer>

class CDocTemplate;
class CDocument;
class CView;

// A tab of the main frame showing one document through one or more views.
class CMdiChild : public QMdiSubWindow, public CCommandTarget
{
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
    // Every frame showing the document.
    static QList<CMdiChild*> framesOf(const CDocument* document);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void updateTitle();

    QPointer<CDocument> m_document;
    CDocTemplate* m_template;
    QList<CView*> m_views;
    CView* m_activeView = nullptr;
    QString m_titleSuffix;
    bool m_closingWithDocument = false;
};
