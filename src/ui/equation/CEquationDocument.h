#pragma once

#include "ui/app/CDocument.h"

#include <memory>

class CEquationDoc;

// An equation set open in the program: the set itself, its file and the commands
// that act on the whole set (save, pull from and push to a controller).
class CEquationDocument : public CDocument {
    Q_OBJECT

public:
    CEquationDocument();
    ~CEquationDocument() override;

    CEquationDoc& set() const { return *m_set; }

    bool onNewDocument() override;
    bool onOpenDocument(const QString& path) override;
    bool onSaveDocument(const QString& path) override;
    bool doFileSave() override;

    // Save: asks for a name when the set has no file yet, or came from a previous-
    // generation file and was changed; otherwise saves when modified.
    bool save();
    // Always asks for a name.
    bool saveAs();
    // Read from a previous-generation file that has not been saved under a new name.
    bool isFromPreviousGeneration() const { return m_fromEqx; }
    // Reads the set's file again (a pull saved over it); false leaves the set as it was.
    bool reload();

    bool updateCommand(CCmdUI& ui) override;
    bool onCommand(int id) override;

    // The set from a controller, and the saved set to one, through the file transfer.
    void pull();
    void push();

private:
    bool askAndSave();
    void runTransfer(bool fetch);

    std::unique_ptr<CEquationDoc> m_set;
    bool m_fromEqx = false;
};
