#include "CConfigDocument.h"

#include "app/CDocTemplate.h"
#include "app/CUserInterface.h"
#include "config/CBrivaneDoc.h"

CConfigDocument::CConfigDocument(QObject* parent)
    : CDocument(parent)
    , m_doc(std::make_unique<CBrivaneDoc>())
{
    connect(m_doc.get(), &CBrivaneDoc::modifiedChanged, this, &CDocument::modifiedChanged);
    connect(m_doc.get(), &CBrivaneDoc::updateAllViews, this, [this] { updateAllViews(); });
    // Save and Save As of the save question go through this document's own file
    // commands, so the right document is saved whichever tab is active.
    m_doc->setSaveRequestHandler([this](CBrivaneDoc& doc, bool saveAs) {
        if (!saveAs)
            return doFileSave();
        const QString filter = docTemplate() ? docTemplate()->fileDialogFilter() : QString();
        const QString target = CUserInterface::current().saveFileName(QStringLiteral("Save As"), doc.pathName(), filter);
        return !target.isEmpty() && doSave(target);
    });
}

CConfigDocument::~CConfigDocument() = default;

void CConfigDocument::setPathName(const QString& path, bool addToRecent)
{
    CDocument::setPathName(path, addToRecent);
    m_doc->setPathName(pathName());
    m_doc->setTitle(title());
}

bool CConfigDocument::isModified() const
{
    return m_doc->IsModified();
}

void CConfigDocument::setModifiedFlag(bool modified)
{
    m_doc->SetModifiedFlag(modified);
}

bool CConfigDocument::onNewDocument()
{
    if (!m_doc->OnNewDocument())
        return false;
    m_doc->setTitle(title());
    return true;
}

bool CConfigDocument::onOpenDocument(const QString& path)
{
    return m_doc->OnOpenDocument(path);
}

bool CConfigDocument::onSaveDocument(const QString& path)
{
    return m_doc->OnSaveDocument(path);
}

bool CConfigDocument::saveModified()
{
    // A scripted run answers every question with 1, which is no Yes: the question is
    // printed and the document closes unsaved, never overwriting a file nobody chose.
    if (isSilentMode()) {
        if (isModified())
            reportMessage(QStringLiteral("Save changes to %1?").arg(saveQuestionName()), QString(), MsgButtons::YesNoCancel,
                          MsgIcon::Question);
        return true;
    }
    return m_doc->SaveModified();
}

bool CConfigDocument::isConnected() const
{
    return serialPort() != -1 && hasLink() && m_doc->connectionState() >= CBrivaneDoc::StateReadOnly;
}

int CConfigDocument::serialPort() const
{
    return m_doc->settings().comPort;
}

int CConfigDocument::deviceAddress() const
{
    return m_doc->settings().comAddress;
}

QString CConfigDocument::hostText() const
{
    return m_doc->hostText();
}

bool CConfigDocument::hasLink() const
{
    // INTEGRATION(link): the document's protocol object, once connection management is in.
    return false;
}

QString CConfigDocument::connectionStateText() const
{
    return CBrivaneDoc::stateText(m_doc->connectionState());
}

QString CConfigDocument::linkDescription() const
{
    // INTEGRATION(link): the port's description ("TCP/IP: a.b.c.d/port", "COM1 ...").
    return QString();
}

quint32 CConfigDocument::ipAddress() const
{
    return m_doc->settings().ipAddress;
}

void CConfigDocument::setIpAddress(quint32 address)
{
    m_doc->settings().ipAddress = address;
    m_doc->settings().ipKnown = true;
}

void CConfigDocument::connectQuietly()
{
    // INTEGRATION(link): ensureOnline(quiet), else goOffline() and reconnect().
}
