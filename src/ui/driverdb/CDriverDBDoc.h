#pragma once

#include "core/driverdb/CDriverDatabase.h"
#include "ui/app/CDocument.h"

// A driver card database open in the editor: its cards, and the file it came from
// (the editor's own database, or a previous-generation text file that is saved
// under a new name).
class CDriverDBDoc : public CDocument {
    Q_OBJECT

public:
    explicit CDriverDBDoc(QObject* parent = nullptr);

    CDriverDatabase& database() { return m_db; }
    const CDriverDatabase& database() const { return m_db; }
    QList<CDriverCard>& cards() { return m_db.cards(); }
    // Read from a previous-generation text file and not saved as a database since.
    bool isFromTextFile() const { return m_fromTextFile; }

    bool onNewDocument() override;
    bool onOpenDocument(const QString& path) override;
    bool onSaveDocument(const QString& path) override;
    bool doFileSave() override;
    void setPathName(const QString& path, bool addToRecent = true) override;

    // Save: a document without a database file of its own asks for a name first.
    bool fileSave();
    bool fileSaveAs();

    // Fetch from the controller or send to it through the file transfer.
    void fetchFromDevice();
    void sendToDevice();

    bool updateCommand(CCmdUI& ui) override;
    bool onCommand(int id) override;

    static QString defaultFile();

private:
    CDriverDatabase m_db;
    bool m_fromTextFile = false;
};
