/*
 * Implements the terminal's host over one configuration document held by reference. Connection
 * state, protocol and going offline pass through to the document's link, arm addresses come from
 * its settings, and Pull All and Push All run the transfer commands into the shared download log.
 */
#include "core/terminal/CTerminalHost.h"

#include "core/app/CDownloadLog.h"
#include "core/config/CBrivaneDoc.h"
#include "core/link/CConnection.h"
#include "core/transfer/CTransfer.h"

int CDocTerminalHost::connectionState() const { return int(m_doc.connectionState()); }

TarnProtocol* CDocTerminalHost::protocol() { return m_doc.link().protocol(); }

int CDocTerminalHost::armAddress(int arm) const
{
    if (arm < 0 || arm >= int(m_doc.settings().armAddress.size()))
        return 0;
    // A file that never set the address (-1) has no address for the arm either.
    return qMax(0, m_doc.settings().armAddress[size_t(arm)]);
}

void CDocTerminalHost::goOffline() { m_doc.link().goOffline(); }

void CDocTerminalHost::pullAll()
{
    CDownloadLog& log = CDownloadLog::instance();
    // A log left by another document is emptied before this document's transfer writes to it; the
    // same title keeps the earlier entries.
    if (log.documentTitle() != m_doc.title())
        log.clear();
    log.setDocumentTitle(m_doc.title());
    CTransfer::pullAllCommand(m_doc, log);
}

void CDocTerminalHost::pushAll()
{
    CDownloadLog& log = CDownloadLog::instance();
    if (log.documentTitle() != m_doc.title())
        log.clear();
    log.setDocumentTitle(m_doc.title());
    CTransfer::pushAllCommand(m_doc, log);
}

QString CDocTerminalHost::title() const { return m_doc.title(); }
