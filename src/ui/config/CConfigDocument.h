#pragma once

#include "ui/app/CConfigDocumentInfo.h"
#include "ui/app/CDocument.h"

#include <memory>

class CBrivaneDoc;
class CDirBase;
class CDirectoryTree;
class CEmulatorView;
struct CTreeNode;

// A controller configuration in the window: the core's document behind the
// framework's file commands, save question and views.
class CConfigDocument : public CDocument, public CConfigDocumentInfo {
    Q_OBJECT

public:
    explicit CConfigDocument(QObject* parent = nullptr);
    ~CConfigDocument() override;

    CBrivaneDoc* core() const { return m_doc.get(); }

    void setPathName(const QString& path, bool addToRecent = true) override;
    bool isModified() const override;
    void setModifiedFlag(bool modified = true) override;
    bool onNewDocument() override;
    bool onOpenDocument(const QString& path) override;
    bool onSaveDocument(const QString& path) override;
    bool saveModified() override;
    QString stateNote() const override;

    // A Pull All that the user cancelled leaves values of the file beside values of
    // the controller; the document says so until a complete pull or a save.
    bool isPartlyPulled() const { return m_partlyPulled; }
    void setPartlyPulled(bool partly);
    // Why the last connection attempt failed, in the user's words.
    QString connectionFailureText() const;

    bool isConnected() const override;
    int serialPort() const override;
    int deviceAddress() const override;
    QString hostText() const override;
    bool hasLink() const override;
    QString connectionStateText() const override;
    QString linkDescription() const override;
    quint32 ipAddress() const override;
    void setIpAddress(quint32 address) override;
    void connectQuietly() override;

    // Shows the document's terminal, opening it the first time; nullptr when the
    // terminal is not available.
    CEmulatorView* openEmulator();
    // The terminal needs a link that is set up and has been reached at least once.
    bool canOpenEmulator() const;
    // Pull All and Push All with their messages and the error log (also the terminal's PULL and PUSH).
    void pullAll();
    void pushAll();

    bool updateCommand(CCmdUI& ui) override;
    bool onCommand(int id) override;

private:
    CDirBase* selectedItem() const;
    const CTreeNode* nodeOf(CDirectoryTree& tree, const CDirBase* selected) const;
    void pullSelected();
    void pushSelected();
    void startLog();
    void showLogIfAny();
    void retryComm();
    // Says in the status bar (and, when asked, in a message) why connecting failed.
    void explainConnectionFailure(bool withMessage);

    std::unique_ptr<CBrivaneDoc> m_doc;
    bool m_partlyPulled = false;
    bool m_savedInQuestion = false;
};
