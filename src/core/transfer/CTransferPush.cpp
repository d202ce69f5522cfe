/*
 * Writes the document's parameters to the controller. writeParam sends a parameter's security
 * level on its first row and then its value, logging failures. writeSubdirectory and
 * writeDirectory walk the tree through pass. pushAll writes every directory; pushSelected writes a
 * node, then its children, then the directories that depend on it, which dependents chooses by
 * table. During a selection, m_selection and m_written let alreadyWritten skip any subdirectory
 * reached a second time; both are reset when either push ends, and on success the given connection
 * is logged out after the bar is set to full.
 */
#include "core/app/CDownloadLog.h"
#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/editing/CDirectoryTree.h"
#include "core/link/CConnection.h"
#include "core/link/ComStream.h"
#include "core/link/TarnProtocol.h"
#include "core/model/CDirectory.h"
#include "core/model/ControllerLayout.h"
#include "core/transfer/CTransfer.h"

CTransfer::Step CTransfer::writeParam(CDirectory& dir, CParam& p, int row)
{
    // Read-only parameters and directories without an address send nothing but still take a
    // progress step.
    if (p.isReadOnly() || addressFor(dir) == 0)
        return stepProgress(QString()) ? Step::Next : Step::Stop;

    QString table, column;
    homeOf(dir, p, table, column);
    const int levelNumber = p.securityLevelIndex + 1;
    // The level goes only with row 0 and only for indexes 0 to 4, sent as numbers 1 to 5, so index
    // 2 sends "3". A failed level write is logged, and the value is still sent unless the
    // controller stopped answering.
    if (row == 0 && levelNumber >= 1 && levelNumber <= 5) {
        const Command level = buildCommand(ModeWriteLevel, table, column, row, QString::number(levelNumber));
        QByteArray answer;
        const int status = exchange(level.text, answer, level.tokens + 1);
        if (status != ComStream::StatusOk) {
            m_log.add(QStringLiteral("Could Not Set Security Level for %1 %2 (%3)%4")
                          .arg(dir.displayName(row), p.description, level.text, rejectionSuffix(status)));
            m_visitFailed = true;
            if (m_stoppedAnswering)
                return Step::Stop;
        }
    }
    QString text;
    QString value = p.value(row);
    // The value is sent only for a row the parameter holds, when it is not null and the level
    // index is at most 4. Trailing spaces are cut first, so "AB  " goes as "AB".
    if (row < p.rowCount() && !ControllerLayout::isNull(value) && p.securityLevelIndex <= 4) {
        while (value.endsWith(QLatin1Char(' ')))
            value.chop(1);
        const Command cmd = buildCommand(ModeChange, table, column, row, value);
        // A command that cannot be formatted is logged, and the parameter is passed over without
        // an exchange.
        if (cmd.text.isEmpty()) {
            m_log.add(QStringLiteral("Unable to format command for %1 %2").arg(table, p.description));
        } else {
            QByteArray answer;
            const int status = exchange(cmd.text, answer, cmd.tokens + 1);
            if (status != ComStream::StatusOk) {
                m_log.add(QStringLiteral("Unable to Program %1 %2 to %3 (%4)%5")
                              .arg(dir.displayName(row), p.description, value, cmd.text, rejectionSuffix(status)));
                m_visitFailed = true;
                if (m_stoppedAnswering)
                    return Step::Stop;
            }
            // The progress text names the command only when textDue allows; otherwise an empty
            // text still advances the bar.
            if (textDue())
                text = QStringLiteral("Downloading %1...\n    %2").arg(dir.displayName(row), cmd.text);
        }
    }
    return stepProgress(text) ? Step::Next : Step::Stop;
}

bool CTransfer::writeSubdirectory(CSubdirectory& sub) { return alreadyWritten(sub) || pass(sub, true, false); }

// Outside a selection nothing is recorded and every subdirectory is written. Inside one, the first
// call records the subdirectory and later calls report it as done.
bool CTransfer::alreadyWritten(const CSubdirectory& sub)
{
    // A selection and the directories that depend on it may reach one subdirectory twice.
    if (!m_selection)
        return false;
    if (m_written.contains(&sub))
        return true;
    m_written.insert(&sub);
    return false;
}

bool CTransfer::writeDirectory(CDirectory& dir)
{
    for (const auto& sub : dir.subdirs()) {
        if (!writeSubdirectory(*sub))
            return false;
    }
    return true;
}

bool CTransfer::pushAll(CConnection* logOutThrough)
{
    std::unique_ptr<CProgress> progress
        = CUserInterface::current().beginProgress(QStringLiteral("Writing data in %1 to TK4-1000").arg(m_doc.title()));
    m_progress = progress.get();
    // The range comes from allVisits, the count of steps a full pass makes.
    const int planned = allVisits();
    setProgressRange(0, planned);
    beginOutcome(planned);
    bool ok = true;
    for (const auto& dir : m_doc.directories()) {
        if (!writeDirectory(*dir)) {
            ok = false;
            break;
        }
    }
    // The outcome is closed before the bar is switched to a 0 to 100 range for the verification
    // message.
    endOutcome(ok);
    if (ok) {
        m_progress->setRange(0, 100, 1);
        m_progress->setPos(100);
        m_progress->setText(QStringLiteral("Tarnvik is checking your entries..."));
        // The window stays while the controller verifies what it was sent.
        if (logOutThrough)
            logOutThrough->logOut();
    }
    m_progress = nullptr;
    // Selection state is cleared even after a failed push, so the next push starts with an empty
    // written set.
    m_selection = false;
    m_written.clear();
    return ok;
}

bool CTransfer::dependents(const CTreeNode& node)
{
    CSubdirectory* sub = node.subdirectory();
    CDirectory* selected = node.directory();
    const CDirectory* dir = sub ? sub->owner() : selected;
    if (!dir)
        return true;
    const QString table = dir->tableName();
    // A system directory triggers the dependents when it is selected whole or through a
    // subdirectory whose index is above 4: index 5 triggers them, index 4 does not.
    const bool systemRule = table == ControllerLayout::kSystemTable && (!sub || sub->index() > 4);
    // A dependent that is missing, or is the selected directory itself, is not written and counts
    // as success.
    auto write = [&](const QString& name) {
        CDirectory* d = m_doc.specialDirectory(name);
        return !d || d == selected || writeDirectory(*d);
    };
    bool ok = true;
    // Each rule runs only while the earlier writes succeeded, so the first failure ends the chain.
    if (ok && (systemRule || table == QLatin1String("alarm_config") || table == QLatin1String("user_alarm_config")))
        ok = write(QStringLiteral("user_alarm_config"));
    if (ok && (systemRule || table == QLatin1String("comm_config") || table == QLatin1String("serial_port_config")))
        ok = write(QStringLiteral("serial_port_config"));
    if (ok
        && (systemRule || table == QLatin1String("inj_sys_config") || table == QLatin1String("injector_config")
            || table == QLatin1String("inj_fc_config"))) {
        ok = write(QStringLiteral("injector_config")) && write(QStringLiteral("inj_fc_config"));
    }
    if (ok && table == ControllerLayout::kRecipeTable) {
        CDirectory* injectors = m_doc.specialDirectory(ControllerLayout::kRecipeInjectorTable);
        // A single recipe writes only its injector rows, starting from the subdirectory of that
        // recipe's first row, with a range of ten steps per parameter of that row. A whole recipe
        // directory writes every injector row.
        if (injectors && sub) {
            // One recipe: its own 24 injector rows, walked from that recipe's first row.
            CSubdirectory* first = injectors->subdir(ControllerLayout::firstRowOfRecipe(sub->valueRow()));
            if (first) {
                setProgressRange(0, 10 * first->paramCount());
                // However many settings an injector row has, all 24 rows of the recipe go.
                m_recipeRun = true;
                ok = m_model == 3 ? writeSubdirectoryNumbered(*first) : writeSubdirectory(*first);
                // m_recipeRun is reset right after the write, so it holds for this one walk only.
                m_recipeRun = false;
            }
        } else if (injectors) {
            ok = writeDirectory(*injectors);
        }
    }
    return ok;
}

bool CTransfer::pushSelected(const CTreeNode& node, CConnection* logOutThrough)
{
    std::unique_ptr<CProgress> progress
        = CUserInterface::current().beginProgress(QStringLiteral("Transmitting Selection ..."));
    m_progress = progress.get();
    m_selection = true;
    m_written.clear();
    m_progress->setText(QStringLiteral("Initiating download..."));
    beginOutcome(0);
    bool ok = true;
    // A subdirectory goes numbered when m_model is 3. A directory goes through writeDirectory,
    // with its parameter count as the range.
    if (CSubdirectory* sub = node.subdirectory()) {
        setProgressRange(0, sub->paramCount());
        ok = m_model == 3 ? writeSubdirectoryNumbered(*sub) : writeSubdirectory(*sub);
    } else if (CDirectory* dir = node.directory()) {
        setProgressRange(0, dir->paramCount());
        ok = writeDirectory(*dir);
    }
    // Children and then dependents follow only after the selection itself was written without
    // failure.
    if (ok)
        ok = children(node, true);
    if (ok)
        ok = dependents(node);
    endOutcome(ok);
    if (ok) {
        m_progress->setRange(0, 100, 1);
        m_progress->setPos(100);
        m_progress->setText(QStringLiteral("Tarnvik is checking your entries..."));
        if (logOutThrough)
            logOutThrough->logOut();
    }
    m_progress = nullptr;
    m_selection = false;
    m_written.clear();
    return ok;
}
