#pragma once

#include "ui/app/CDocument.h"

#include <memory>

class CConfigDocument;
class CTranslation;

// A translation in the window: the core's document behind the file commands, its
// save rules (an imported ".LGX" file is never written), the options and the
// transfer of the translation to and from the controller.
class CTranslationDocument : public CDocument {
    Q_OBJECT

public:
    explicit CTranslationDocument(QObject* parent = nullptr);
    ~CTranslationDocument() override;

    CTranslation* core() const { return m_doc.get(); }

    bool isModified() const override;
    void setModifiedFlag(bool modified = true) override;
    bool onNewDocument() override;
    bool onOpenDocument(const QString& path) override;
    bool onSaveDocument(const QString& path) override;
    // Yes saves through Save, with its rules.
    bool doFileSave() override;

    // Save: a document without a file of its own, or read from an ".LGX" file, asks
    // for a name; otherwise a modified document is written to its file.
    bool fileSave();
    // Asks for a name, proposing the file's path without ".lgx".
    bool fileSaveAs();
    // The name Save As proposes.
    QString proposedName() const;

    // The options dialog; on OK the name and character set are taken over.
    void options();
    // Both want a connected configuration with a network link to be open.
    bool canTransfer() const;
    void pull();
    void push();

    bool updateCommand(CCmdUI& ui) override;
    bool onCommand(int id) override;

private:
    // The configuration whose controller is asked, once it is connected; otherwise
    // the user has been told.
    CConfigDocument* connectedConfiguration() const;

    std::unique_ptr<CTranslation> m_doc;
};
