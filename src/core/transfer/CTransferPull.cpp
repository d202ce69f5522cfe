/*
 * Reads parameters from the controller into the document, with one exchange per value followed by
 * one for its security level. readParam formats a command through buildCommand, exchanges it and
 * stores the value, then reads the level. It caches that level per column in m_columnLevels unless
 * m_levelPerRow is set, and takeLevel applies it. readSubdirectory hands each subdirectory to
 * pass, and readDirectory walks a directory's subdirectories. pullAll and pullSelected open the
 * progress window, set its range, bracket the walk with beginOutcome and endOutcome, and refresh
 * every view afterwards; m_progress points at the window only while a pull runs.
 */
#include "core/app/CCommLog.h"
#include "core/app/CDownloadLog.h"
#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/editing/CDirectoryTree.h"
#include "core/link/ComStream.h"
#include "core/link/TarnProtocol.h"
#include "core/model/CDirectory.h"
#include "core/model/ControllerLayout.h"
#include "core/transfer/CTransfer.h"

#include <algorithm>

CTransfer::Step CTransfer::readParam(CDirectory& dir, CParam& p, int row)
{
    // Date and clock entries are left alone in debug mode, "_no" columns are never read, and a
    // directory without an address is skipped. Each skip still advances progress.
    const bool skip = ((p.columnName == QLatin1String("date_entry") || p.columnName == QLatin1String("clock_entry"))
                          && CCommLog::debugMode())
        || p.columnName.endsWith(QLatin1String("_no")) || addressFor(dir) == 0;
    if (skip)
        return stepProgress(QString()) ? Step::Next : Step::Stop;

    QString table, column;
    homeOf(dir, p, table, column);
    const HostCommand cmd = buildCommand(ModeRead, table, column, row, QString());
    // A command that cannot be formatted is logged, the visit is marked failed, and the parameter
    // still counts as a step, so the walk continues.
    if (cmd.isNull()) {
        m_log.add(QStringLiteral("Unable to format command for %1 %2").arg(table, p.description));
        m_visitFailed = true;
        return stepProgress(QString()) ? Step::Next : Step::Stop;
    }
    QByteArray answer;
    int status = exchange(cmd, answer);
    // The command coming back as it went out reads as an empty text, and is what a
    // loop-back gives (the controller never saw it): a second such answer is the
    // controller's.
    if (status == ComStream::StatusOk && answer == cmd.bytes())
        status = exchange(cmd, answer);
    // A failed read is logged with the command and the reason suffix. Only a controller that
    // stopped answering ends the walk here.
    if (status != ComStream::StatusOk) {
        m_log.add(QStringLiteral("Unable to read %1 %2 (%3)%4")
                      .arg(dir.displayName(row), p.description, cmd.text(), rejectionSuffix(status)));
        m_visitFailed = true;
        if (m_stoppedAnswering)
            return Step::Stop;
        return stepProgress(QString()) ? Step::Next : Step::Stop;
    }
    QString value;
    if (cmd.valueIn(answer, p.kind == CParam::KindText, value)) {
        p.setValue(value, row);
    } else {
        // An answer without a value is not taken for an empty one: the model keeps its text.
        m_log.add(QStringLiteral("Unable to read %1 %2 (%3) : the answer \"%4\" holds no value")
                      .arg(dir.displayName(row), p.description, cmd.text(), QString::fromLocal8Bit(answer)));
        m_visitFailed = true;
    }
    if (!stepProgress(textDue() ? QStringLiteral("Reading %1...\n    Command: %2\n    Response: DV %3")
                                      .arg(dir.displayName(row), cmd.text(), QString::fromLocal8Bit(answer.mid(3)))
                                : QString()))
        return Step::Stop;

    // The cache key is the second and third words of the level command, so a text "A B C D" keys
    // on "B C". A cached level is applied without another exchange.
    const HostCommand level = buildCommand(ModeReadLevel, table, column, row, QString());
    // The file keeps one level per column: once read, every row and instance has it.
    const QString levelKey = m_levelPerRow ? QString() : level.text().section(QLatin1Char(' '), 1, 2);
    if (!m_levelPerRow) {
        const auto known = m_columnLevels.constFind(levelKey);
        if (known != m_columnLevels.constEnd()) {
            takeLevel(p, *known);
            return Step::Next;
        }
    }
    QByteArray levelAnswer;
    const int levelStatus = exchange(level, levelAnswer);
    // A rejected level query is logged and the walk goes on. Any other fault lets the user abort,
    // retry this parameter or ignore it.
    if (levelStatus == ComStream::Rejected) {
        m_log.add(QStringLiteral("Could Not Get Security Level for %1 %2: %3")
                      .arg(dir.displayName(row), p.description, m_protocol.rejectionText()));
        m_visitFailed = true;
    } else if (levelStatus != ComStream::StatusOk) {
        m_visitFailed = true;
        if (m_stoppedAnswering)
            return Step::Stop;
        switch (m_protocol.reportError(QString(), MsgButtons::AbortRetryIgnore)) {
        case IDABORT:
            return Step::Stop;
        case IDRETRY:
            return Step::Retry;
        default:
            break;
        }
    } else {
        QString word;
        if (level.valueIn(levelAnswer, false, word) && !word.isEmpty()) {
            // The level arrives as a digit counted from '1', so '3' gives index 2, and only '1' to
            // '6' are taken. Anything else leaves the parameter's level as it was and caches
            // nothing.
            const int index = word.at(0).unicode() - u'1';
            if (index >= 0 && index <= 5) {
                takeLevel(p, index);
                if (!m_levelPerRow)
                    m_columnLevels.insert(levelKey, index);
            }
        }
    }
    return Step::Next;
}

// Only a change of level is applied. It also clears the read-only flag, so the parameter is no
// longer marked read-only.
void CTransfer::takeLevel(CParam& p, int index)
{
    if (index != p.securityLevelIndex) {
        p.setSecurityLevel(index);
        p.flags &= ~CParam::FlagReadOnly;
    }
}

bool CTransfer::readSubdirectory(CSubdirectory& sub) { return pass(sub, false, false); }

// Stops at the first subdirectory whose pass fails, leaving the rest unread.
bool CTransfer::readDirectory(CDirectory& dir)
{
    for (const auto& sub : dir.subdirs()) {
        if (!readSubdirectory(*sub))
            return false;
    }
    return true;
}

bool CTransfer::pullAll()
{
    std::unique_ptr<CProgress> progress
        = CUserInterface::current().beginProgress(QStringLiteral("Reading TK4-1000..."));
    m_progress = progress.get();
    m_progress->setText(QStringLiteral("Reading data to %1").arg(m_doc.title()));
    // The range is the steps the pass makes, so that a complete pull ends at 100%.
    const int planned = allVisits();
    setProgressRange(0, planned);
    beginOutcome(planned);
    bool ok = true;
    for (const auto& dir : m_doc.directories()) {
        if (!readDirectory(*dir)) {
            ok = false;
            break;
        }
    }
    // The bar is set to the full count only on success, so a stopped pull leaves it where it
    // halted.
    if (ok)
        m_progress->setPos(planned);
    endOutcome(ok);
    m_progress = nullptr;
    emit m_doc.updateAllViews();
    return ok;
}

bool CTransfer::pullSelected(const CTreeNode& node)
{
    std::unique_ptr<CProgress> progress
        = CUserInterface::current().beginProgress(QStringLiteral("Reading Selection..."));
    m_progress = progress.get();
    m_progress->setText(QStringLiteral("Initiating read..."));
    beginOutcome(0);
    bool ok = true;
    CSubdirectory* sub = node.subdirectory();
    CDirectory* dir = node.directory();
    const CDirectory* owner = sub ? sub->owner() : dir;
    if (sub) {
        // A subdirectory is read numbered when m_model is 3, otherwise plain. The range is its
        // parameter count.
        setProgressRange(0, sub->paramCount());
        ok = m_model == 3 ? readSubdirectoryNumbered(*sub) : readSubdirectory(*sub);
    } else if (dir) {
        // The range counts each row only when rows are not shown as subdirectories. For example,
        // 10 parameters over 8 rows give 80, and with zero rows qMax keeps the range at 10.
        setProgressRange(0, dir->paramCount() * qMax(1, dir->rowsAsSubdirectories() ? 1 : dir->rowCount()));
        ok = readDirectory(*dir);
        if (ok && dir->tableName() == ControllerLayout::kArmTable) {
            // An arm's meters and products follow it in the document's list.
            const auto& dirs = m_doc.directories();
            // it points at the selected arm. The loop reads the directories right after it for as
            // long as their tables are arm slot tables, and stops at the first other one.
            auto it = std::find_if(dirs.begin(), dirs.end(), [&](const auto& d) { return d.get() == dir; });
            for (++it; ok && it != dirs.end(); ++it) {
                const QString& t = (*it)->tableName();
                if (!ControllerLayout::isArmSlotTable(t))
                    break;
                ok = readDirectory(**it);
            }
        }
    }
    const bool armSelected = dir && dir->tableName() == ControllerLayout::kArmTable;
    const bool baySub = sub && owner && owner->tableName() == ControllerLayout::kBayTable;
    // The node's children are read afterwards, except for an arm, whose slots were read above, and
    // for a subdirectory of a bay directory.
    if (ok && !armSelected && !baySub)
        ok = children(node, false);
    endOutcome(ok);
    m_progress = nullptr;
    emit m_doc.updateAllViews();
    return ok;
}
