/*
 * Carries parameter values between the document and the controller, one command and one answer at
 * a time. pass() walks a subdirectory's parameters row by row at the directory's own address and
 * hands each visit to the numbered, write or read routine, repeating it while it asks to. Every
 * exchange goes through exchange(), which counts it and feeds noteSilence(). beginOutcome() and
 * endOutcome() bracket a pass: the first resets counters and silence state, and the second turns
 * them into the Outcome that pullEndText() and the static commands report.
 */
#include "core/transfer/CTransfer.h"

#include "core/app/CAppSettings.h"
#include "core/app/CDownloadLog.h"
#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/editing/CDirectoryTree.h"
#include "core/link/CConnection.h"
#include "core/link/ComStream.h"
#include "core/link/TarnProtocol.h"
#include "core/model/CDirectory.h"
#include "core/model/CMetadata.h"
#include "core/model/ControllerLayout.h"

namespace {

bool g_levelPerRow = false;

} // namespace

void CTransfer::setLevelPerRowByDefault(bool perRow) { g_levelPerRow = perRow; }

// Either the process-wide flag or the user's setting turns per-row reading on; clearing the flag
// defers to the setting.
bool CTransfer::levelPerRowByDefault() { return g_levelPerRow || CAppSettings::active().readLevelPerRow; }

CTransfer::CTransfer(CBrivaneDoc& doc, TarnProtocol& protocol, CDownloadLog& log)
    : m_doc(doc)
    , m_protocol(protocol)
    , m_log(log)
{
}

void CTransfer::setProgressRange(int lower, int upper)
{
    // m_upper is kept even with no window, since visits() and pass() treat an upper bound of 40 or
    // less as a single-recipe run.
    m_upper = upper;
    if (m_progress)
        m_progress->setRange(lower, upper, 1);
}

int CTransfer::addressFor(const CDirectory& dir) const
{
    const CLinkSettings& s = m_doc.settings();
    return ControllerLayout::addressOfRow(dir.tableName(), dir.instance(), s.armAddress, s.comAddress);
}

void CTransfer::homeOf(const CDirectory& dir, const CParam& p, QString& table, QString& column) const
{
    const CMetadata& meta = CMetadata::instance();
    if (meta.hasHelpTopic(p.key())) {
        const QString topic = meta.helpTopic(p.key());
        // A help topic "A%%B" names table A and column B as the parameter's home, in place of the
        // directory's table and the parameter's column.
        const qsizetype sep = topic.indexOf(QLatin1String("%%"));
        table = topic.left(sep);
        column = topic.mid(sep + 2);
    } else {
        table = dir.tableName();
        column = p.columnName;
    }
}

int CTransfer::exchange(const HostCommand& command, QByteArray& answer)
{
    ++m_exchanges;
    const int status = m_protocol.exchange(command, answer);
    noteSilence(status);
    return status;
}

bool CTransfer::noteSilence(int status)
{
    // Only these five link failures count. Any other status restarts the count, so the limit takes
    // failures in a row, not failures in the pass.
    switch (status) {
    case ComStream::TransmitError:
    case ComStream::ReceiveError:
    case ComStream::Timeout:
    case ComStream::ConnectionDropped:
    case ComStream::CannotOpen:
        ++m_silent;
        break;
    default:
        // A rejection or a damaged answer is still an answer.
        m_silent = 0;
    }
    if (m_silent >= kMaxSilentExchanges && !m_stoppedAnswering) {
        m_stoppedAnswering = true;
        // One message for the pass: without it a silent controller would hold a
        // pull for hours, one time-out per parameter.
        reportMessage(QStringLiteral("The Tarnvik stopped answering - %1").arg(ComStream::statusText(status)),
            QString(), MsgButtons::Ok, MsgIcon::Error);
    }
    // The flag stays set until beginOutcome(), so later calls return true without a second
    // message.
    return m_stoppedAnswering;
}

int CTransfer::visits(const CDirectory& dir) const
{
    // Decides exactly as pass() does, so a parameter counts kInjectorRowsPerRecipe visits just
    // when pass() walks that many rows for it.
    const bool recipeRun
        = &dir == m_doc.specialDirectory(ControllerLayout::kRecipeInjectorTable) && (m_upper <= 40 || m_recipeRun);
    int n = 0;
    for (const auto& sub : dir.subdirs())
        n += int(sub->params().size()) * (recipeRun ? ControllerLayout::kInjectorRowsPerRecipe : 1);
    return n;
}

void CTransfer::beginOutcome(int planned)
{
    m_outcome = Outcome();
    m_planned = planned;
    m_visited = 0;
    m_silent = 0;
    m_stoppedAnswering = false;
    m_columnLevels.clear();
}

void CTransfer::endOutcome(bool ok)
{
    m_outcome.completed = ok;
    // A failed pass counts as stopped when the controller went silent or the window was not
    // cancelled (no window included). Only a cancel while the controller still answered makes it
    // cancelled.
    m_outcome.stopped = !ok && (m_stoppedAnswering || !(m_progress && m_progress->cancelled()));
    m_outcome.cancelled = !ok && !m_outcome.stopped;
    // 300 planned and 120 visited give 180 not reached; a completed pass reports none.
    m_outcome.notReached = ok ? 0 : qMax(0, m_planned - m_visited);
}

QString CTransfer::rejectionSuffix(int status) const
{
    return status == ComStream::Rejected ? QStringLiteral(" : ") + m_protocol.rejectionText() : QString();
}

bool CTransfer::textDue()
{
    // Nobody reads faster than this; composing the text for every exchange would
    // cost the pull more than the window gains.
    if (!m_progress || (m_textShown.isValid() && m_textShown.elapsed() < kTextIntervalMs))
        return false;
    // The first call finds the timer invalid and returns true.
    m_textShown.start();
    return true;
}

bool CTransfer::stepProgress(const QString& text)
{
    if (!m_progress)
        return true;
    if (!text.isEmpty())
        m_progress->setText(text);
    m_progress->offsetPos(1);
    // A failing pump() counts as a cancel, and the pass then returns false.
    return m_progress->pump() && !m_progress->cancelled();
}

bool CTransfer::pass(CSubdirectory& sub, bool write, bool numbered)
{
    CDirectory* dir = sub.owner();
    if (!dir)
        return true;
    const int address = addressFor(*dir);
    // Address 0 keeps the protocol's current address, and an unchanged address is not set again.
    if (address != 0 && m_protocol.address() != address)
        m_protocol.setAddress(address);

    int row = sub.valueRow();
    // A recipe's injector rows go together when one recipe is sent on its own.
    const bool recipeRun
        = dir == m_doc.specialDirectory(ControllerLayout::kRecipeInjectorTable) && (m_upper <= 40 || m_recipeRun);
    const int lastRow = recipeRun ? row + ControllerLayout::kInjectorRowsPerRecipe - 1 : row;
    for (; row <= lastRow; ++row) {
        const auto& params = sub.params();
        for (size_t i = 0; i < params.size(); ++i) {
            CParam& p = *params[i];
            Step step;
            do {
                // Reset on each attempt, so only the last attempt of a repeated visit can add to
                // failed.
                m_visitFailed = false;
                step = numbered ? numberedParam(*dir, p, row, write)
                    : write     ? writeParam(*dir, p, row)
                                : readParam(*dir, p, row);
            } while (step == Step::Retry);
            if (m_visitFailed)
                ++m_outcome.failed;
            // A stopped visit is not added to m_visited, so endOutcome() counts it as not reached.
            if (step == Step::Stop)
                return false;
            ++m_visited;
        }
    }
    return true;
}

int CTransfer::allVisits() const
{
    int n = 0;
    for (const auto& dir : m_doc.directories())
        n += visits(*dir);
    return n;
}

bool CTransfer::children(const CTreeNode& node, bool write)
{
    const bool subSelected = node.subdirectory() != nullptr;
    for (const auto& child : node.children) {
        if (CSubdirectory* sub = child->subdirectory()) {
            // Below a subdirectory only the screens from "Density" on belong to it.
            if (subSelected && sub->name().compare(QLatin1String("Density")) >= 0
                && !(write ? writeSubdirectory(*sub) : readSubdirectory(*sub)))
                return false;
        } else if (CDirectory* dir = child->directory()) {
            if (!(write ? writeDirectory(*dir) : readDirectory(*dir)))
                return false;
            // Under an arm slot directory, the directories one level further down are passed too,
            // but not their own children.
            if (ControllerLayout::isArmSlotTable(dir->tableName())) {
                for (const auto& grandChild : child->children) {
                    if (CDirectory* inner = grandChild->directory()) {
                        if (!(write ? writeDirectory(*inner) : readDirectory(*inner)))
                            return false;
                    }
                }
            }
        }
    }
    return true;
}

QString CTransfer::pullEndText(const Outcome& o)
{
    const int n = o.notDone();
    const QString some = n == 1 ? QStringLiteral("1 parameter") : QStringLiteral("%1 parameters").arg(n);
    const QString were = n == 1 ? QStringLiteral("was") : QStringLiteral("were");
    // Completed with 2 failures gives "Pull All finished: 2 parameters could not be read ...";
    // cancelled with one row left gives "Pull All cancelled: 1 parameter was not read."
    if (o.completed && n == 0)
        return QStringLiteral("Pull All finished: every parameter was read.");
    if (o.completed)
        return QStringLiteral("Pull All finished: %1 could not be read (see the Download Error Log).").arg(some);
    return QStringLiteral("Pull All %1: %2 %3 not read.")
        .arg(o.cancelled ? QStringLiteral("cancelled") : QStringLiteral("stopped"), some, were);
}

bool CTransfer::pullAllCommand(CBrivaneDoc& doc, CDownloadLog& log, Outcome* outcome)
{
    // Reset first, so a failed connection check leaves a default Outcome with completed false.
    if (outcome)
        *outcome = Outcome();
    CConnection& link = doc.link();
    if (!link.checkConnection(false, true) || !link.protocol())
        return false;
    CTransfer transfer(doc, *link.protocol(), log);
    const bool ok = transfer.pullAll();
    if (outcome)
        *outcome = transfer.outcome();
    // Set whether or not the pull succeeded, from the pass's own outcome.
    CUserInterface::current().setStatusText(pullEndText(transfer.outcome()));
    if (!ok)
        return false;
    // Only a successful pull marks the document modified.
    doc.setModifiedFlag(true);
    return true;
}

bool CTransfer::pushAllCommand(CBrivaneDoc& doc, CDownloadLog& log, Outcome* outcome)
{
    if (outcome)
        *outcome = Outcome();
    CConnection& link = doc.link();
    if (!link.checkConnection(true, false) || !link.protocol())
        return false;
    CTransfer transfer(doc, *link.protocol(), log);
    const bool ok = transfer.pushAll(&link);
    if (outcome)
        *outcome = transfer.outcome();
    // After a failed push nothing more is sent: no message, view update or reconnect.
    if (!ok)
        return false;
    reportMessage(QStringLiteral("Download Complete!"));
    emit doc.updateAllViews();
    doc.setModifiedFlag(true);
    link.connect(false, false);
    return true;
}
