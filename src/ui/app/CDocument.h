#pragma once

#include "ui/app/CCommandTarget.h"

#include <QList>
#include <QObject>
#include <QString>

class CDocTemplate;
class CView;

// The base of every document kind: its file, title, modified flag and views,
// and the framework's own commands (Save, Save As, Close).
class CDocument : public QObject, public CCommandTarget {
    Q_OBJECT

public:
    explicit CDocument(QObject* parent = nullptr);
    ~CDocument() override;

    CDocTemplate* docTemplate() const { return m_template; }
    void setDocTemplate(CDocTemplate* docTemplate) { m_template = docTemplate; }

    const QString& pathName() const { return m_pathName; }
    // Also sets the title to the file's name and, when asked, adds the file to the recent list.
    virtual void setPathName(const QString& path, bool addToRecent = true);
    const QString& title() const { return m_title; }
    void setTitle(const QString& title);

    // A word on the document's state shown beside its title and in the status bar
    // ("partly pulled"); empty when there is nothing to say. Changes emit titleChanged.
    virtual QString stateNote() const { return QString(); }

    virtual bool isModified() const { return m_modified; }
    virtual void setModifiedFlag(bool modified = true);

    // The kind's own file operations.
    virtual bool onNewDocument();
    virtual bool onOpenDocument(const QString& path);
    virtual bool onSaveDocument(const QString& path);
    // Asked before the document closes: false keeps it open.
    virtual bool saveModified();

    // Save to the current file, asking for a name when it has none. A kind with
    // save rules of its own (an old format goes to Save As) puts them here, and the
    // save question and File Save both follow them.
    virtual bool doFileSave();
    // Save under a name; an empty path asks for one. replace: the document takes the new name.
    bool doSave(const QString& path, bool replace = true);

    const QList<CView*>& views() const { return m_views; }
    void addView(CView* view);
    void removeView(CView* view);
    // Every view but sender runs its update with the hint.
    void updateAllViews(CView* sender = nullptr, int hint = 0);

    // Closes every frame of the document and then the document itself. The document
    // is deleted only after its last frame, so no view outlives the model it shows.
    void closeDocument();
    bool isClosing() const { return m_closing; }

    // Called by the frames showing this document as they are made and destroyed.
    void attachFrame() { ++m_frames; }
    void detachFrame();
    int frameCount() const { return m_frames; }

    bool updateCommand(CCmdUI& ui) override;
    bool onCommand(int id) override;

signals:
    void titleChanged(const QString& title);
    void modifiedChanged(bool modified);
    void pathAddedToRecent(const QString& path);
    void aboutToClose(CDocument* document);

protected:
    // The text of the save question; the base asks about the file's name.
    QString saveQuestionName() const;

private:
    void queueDelete();

    CDocTemplate* m_template = nullptr;
    QString m_pathName;
    QString m_title;
    bool m_modified = false;
    bool m_closing = false;
    bool m_deleteQueued = false;
    int m_frames = 0;
    QList<CView*> m_views;
};
