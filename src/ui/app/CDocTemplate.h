#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CDocument;
class CMdiChild;
class CView;

// One document kind: its document string, and how to make its documents, views and
// frames. A kind whose editor is not part of this build has no document factory.
class CDocTemplate {
public:
    // The seven fields of a document string, separated by '\n'.
    enum DocStringIndex { WindowTitle, DocName, FileNewName, FilterName, FilterExt, RegFileTypeId, RegFileTypeName };

    using DocumentFactory = std::function<CDocument*()>;
    using ViewFactory = std::function<CView*(CDocument*)>;
    using FrameFactory = std::function<CMdiChild*(CDocument*)>;

    CDocTemplate(int resourceId, const QString& docString, const QString& kindName);

    int resourceId() const { return m_resourceId; }
    // What the user calls files of this kind, for messages.
    const QString& kindName() const { return m_kindName; }
    QString docString(DocStringIndex index) const;
    bool hasDocString() const { return !m_fields.isEmpty(); }

    // Extensions of the filter field, without dots and duplicates (".TK4;.TK4" gives "TK4").
    QStringList extensions() const;
    bool matchesFile(const QString& path) const;
    // A file-dialog filter matching both letter cases: "BrivaneIV Files (*.TK4 *.tk4)".
    QString fileDialogFilter() const;
    bool offersNew() const { return !docString(FileNewName).isEmpty(); }

    void setDocumentFactory(DocumentFactory factory) { m_documentFactory = std::move(factory); }
    void setViewFactory(ViewFactory factory) { m_viewFactory = std::move(factory); }
    void setFrameFactory(FrameFactory factory) { m_frameFactory = std::move(factory); }
    bool canCreateDocuments() const { return bool(m_documentFactory); }
    bool canCreateFrames() const { return bool(m_viewFactory) || bool(m_frameFactory); }

    CDocument* createDocument();
    // A frame with this template's views for the document; nullptr without a view factory.
    CMdiChild* createFrame(CDocument* document);

    const QList<CDocument*>& documents() const { return m_documents; }
    void addDocument(CDocument* document);
    void removeDocument(CDocument* document);
    // The title of the next untitled document: the document name and a counter.
    QString nextUntitledTitle();

private:
    int m_resourceId;
    QString m_kindName;
    QStringList m_fields;
    DocumentFactory m_documentFactory;
    ViewFactory m_viewFactory;
    FrameFactory m_frameFactory;
    QList<CDocument*> m_documents;
    int m_untitledCount = 0;
};
