#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class CDocTemplate;
class CDocument;
class CMdiChild;
class QMdiArea;

// The registered document kinds, the open documents and the recent-file list.
class CDocManager : public QObject {
    Q_OBJECT

public:
    static constexpr int kRecentFiles = 4;

    explicit CDocManager(QMdiArea* area, QObject* parent = nullptr);
    ~CDocManager() override;

    // Registration order is the order of file filters and of kind lookup.
    CDocTemplate* addTemplate(std::unique_ptr<CDocTemplate> docTemplate);
    int templateCount() const { return int(m_templates.size()); }
    CDocTemplate* docTemplate(int index) const;
    CDocTemplate* templateOf(const QString& path) const;

    // A new document of a template (the first one when none is given) in a new frame.
    CDocument* newDocument(CDocTemplate* docTemplate = nullptr);
    // Opens a file (or activates its frame when it is already open). Refused while busy.
    CDocument* openDocumentFile(const QString& path, bool addToRecent = true);
    // Asks for a file and opens it.
    CDocument* promptAndOpen();
    QString openFilter() const;

    // A new frame of a template for an open document (terminal, totals, error log).
    CMdiChild* createFrame(CDocTemplate* docTemplate, CDocument* document);
    CMdiChild* showFrame(CMdiChild* frame);

    QList<CDocument*> documents() const;
    // Asks every modified document; false as soon as one answers Cancel.
    bool saveAllModified();
    void closeAllDocuments();

    QStringList recentFiles() const { return m_recent; }
    void addToRecent(const QString& path);

signals:
    void recentFilesChanged();
    void documentOpened(CDocument* document);

private:
    void loadRecent();
    void saveRecent() const;
    void hookDocument(CDocument* document);

    QMdiArea* m_area;
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    QStringList m_recent;
};
