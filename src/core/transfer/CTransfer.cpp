#include "core/transfer/CTransfer.h"

#include "core/app/CAppSettings.h"

#include "core/app/CCommLog.h"
#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/model/CDeviceCodes.h"
#include "core/editing/CDirectoryTree.h"
#include "core/model/CMetadata.h"
#include "core/link/CConnection.h"
#include "core/link/ComStream.h"
#include "core/link/TarnProtocol.h"
#include "core/model/CDirectory.h"
#include "core/app/CDownloadLog.h"

namespace {

const QSet<QString> kNoOffset = {
    QStringLiteral("load_arm_layout"), QStringLiteral("system_config"), QStringLiteral("feature_config"),
    QStringLiteral("prompt_config"), QStringLiteral("alarm_config"), QStringLiteral("comm_config"),
    QStringLiteral("inj_sys_config"), QStringLiteral("security_config"), QStringLiteral("arm_config"),
    QStringLiteral("general_purpose"), QStringLiteral("split_arch")};
const QSet<QString> kOneOffset = {
    QStringLiteral("pulse_in_config"), QStringLiteral("pulse_out_config"), QStringLiteral("dig_in_config"),
    QStringLiteral("dig_out_config"), QStringLiteral("analog_io_config"), QStringLiteral("user_alarm_config"),
    QStringLiteral("serial_port_config"), QStringLiteral("injector_config"), QStringLiteral("inj_fc_config"),
    QStringLiteral("bay_config"), QStringLiteral("recipe_config")};
const QSet<QString> kSecurityColumns = {QStringLiteral("sec_input_1"), QStringLiteral("sec_input_2"),
                                      QStringLiteral("sec1_in_acc_lev"), QStringLiteral("sec2_in_acc_lev"),
                                      QStringLiteral("diag_sec_level")};

bool isPromptColumn(const QString& c)
{
    static const QStringList fixed = {QStringLiteral("prompt_mode"), QStringLiteral("prompts_in_use"),
                                      QStringLiteral("prompt_timeout"), QStringLiteral("prompt_valid")};
    if (fixed.contains(c))
        return true;
    for (const char* stem : {"prompt_msg_", "prompt_input_type_", "prompt_length_"}) {
        const QString s = QLatin1String(stem);
        if (c.startsWith(s) && c.size() == s.size() + 1 && c.back() >= QLatin1Char('1') && c.back() <= QLatin1Char('5'))
            return true;
    }
    return false;
}

QString modeText(int mode)
{
    switch (mode) {
    case CTransfer::ModeChange: return QStringLiteral("DC");
    case CTransfer::ModeRead: return QStringLiteral("DV");
    case CTransfer::ModeReadLevel: return QStringLiteral("XR");
    case CTransfer::ModeWriteLevel: return QStringLiteral("XW");
    default: return QStringLiteral("N/A");
    }
}

QString two(int n)
{
    return QString::asprintf("%02d", n);
}

} // namespace

CTransfer::Command CTransfer::buildCommand(int mode, QString table, const QString& column, int row, QString value)
{
    if (kSecurityColumns.contains(column)) {
        table = QStringLiteral("security_config");
        if (mode == ModeChange && value.isEmpty())
            value = QStringLiteral("0");
    }
    if (isPromptColumn(column))
        table = QStringLiteral("prompt_config");

    const QString m = modeText(mode);
    Command c;
    if (kNoOffset.contains(table)) {
        c.text = QStringLiteral("%1 %2 %3 %4").arg(m, table, column, value);
        c.tokens = 2;
    } else if (kOneOffset.contains(table)) {
        c.text = QStringLiteral("%1 %2 %3 %4 %5").arg(m, table, column, two(row + 1), value);
        c.tokens = 3;
    } else if (table == QLatin1String("meter_config") || table == QLatin1String("product_config")) {
        c.text = QStringLiteral("%1 %2 %3 %4 %5").arg(m, table, column, two(row % 6 + 1), value);
        c.tokens = 3;
    } else if (table == QLatin1String("recipe_inj_config")) {
        c.text = QStringLiteral("%1 %2 %3 %4 %5 %6").arg(m, table, column, two(row / 24 + 1), two(row % 24 + 1), value);
        c.tokens = 4;
    }
    return c;
}

bool CTransfer::parseAnswer(const QByteArray& answer, int tokens, bool wholeText, QString& value)
{
    if (tokens < 0)
        return false;
    // The words after the echoed code, blanks between them collapsed; only the
    // value's words become text.
    QByteArray taken;
    int word = 0;
    const qsizetype n = answer.size();
    for (qsizetype i = qMin<qsizetype>(3, n); i < n;) {
        while (i < n && answer.at(i) == ' ')
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        while (i < n && answer.at(i) != ' ')
            ++i;
        if (word >= tokens) {
            if (!taken.isEmpty())
                taken += ' ';
            taken += QByteArrayView(answer).sliced(start, i - start);
            if (!wholeText) {
                ++word;
                break;
            }
        }
        ++word;
    }
    // A text may be empty; a number must be there.
    if (word < tokens || (word == tokens && !wholeText))
        return false;
    value = QString::fromLocal8Bit(taken);
    return true;
}

namespace {

bool g_levelPerRow = false;

} // namespace

void CTransfer::setLevelPerRowByDefault(bool perRow) { g_levelPerRow = perRow; }

bool CTransfer::levelPerRowByDefault() { return g_levelPerRow || CAppSettings::active().readLevelPerRow; }

CTransfer::CTransfer(CBrivaneDoc& doc, TarnProtocol& protocol, CDownloadLog& log)
    : m_doc(doc)
    , m_protocol(protocol)
    , m_log(log)
{
}

void CTransfer::setProgressRange(int lower, int upper)
{
    m_upper = upper;
    if (m_progress)
        m_progress->setRange(lower, upper, 1);
}

int CTransfer::addressFor(const CDirectory& dir) const
{
    const CLinkSettings& s = m_doc.settings();
    int arm = -1;
    if (dir.tableName() == QLatin1String("arm_config"))
        arm = dir.instance();
    else if (dir.tableName() == QLatin1String("meter_config") || dir.tableName() == QLatin1String("product_config"))
        arm = dir.instance() / 6;
    if (arm >= 0 && arm < 6)
        return s.armAddress[size_t(arm)];
    return s.comAddress;
}

void CTransfer::homeOf(const CDirectory& dir, const CParam& p, QString& table, QString& column) const
{
    const CMetadata& meta = CMetadata::instance();
    if (meta.hasHelpTopic(p.key())) {
        const QString topic = meta.helpTopic(p.key());
        const qsizetype sep = topic.indexOf(QLatin1String("%%"));
        table = topic.left(sep);
        column = topic.mid(sep + 2);
    } else {
        table = dir.tableName();
        column = p.columnName;
    }
}

int CTransfer::exchange(const QString& command, QByteArray& answer, int echoWords)
{
    ++m_exchanges;
    const int status = m_protocol.exchange(command.toLocal8Bit(), answer, echoWords);
    noteSilence(status);
    return status;
}

bool CTransfer::noteSilence(int status)
{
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
        reportMessage(QStringLiteral("The Tarnvik stopped answering - %1").arg(ComStream::statusText(status)), QString(),
                      MsgButtons::Ok, MsgIcon::Error);
    }
    return m_stoppedAnswering;
}

int CTransfer::visits(const CDirectory& dir) const
{
    const bool recipeRun = &dir == m_doc.specialDirectory(QStringLiteral("recipe_inj_config")) && (m_upper <= 40 || m_recipeRun);
    int n = 0;
    for (const auto& sub : dir.subdirs())
        n += int(sub->params().size()) * (recipeRun ? 24 : 1);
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
    m_outcome.stopped = !ok && (m_stoppedAnswering || !(m_progress && m_progress->cancelled()));
    m_outcome.cancelled = !ok && !m_outcome.stopped;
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
    return m_progress->pump() && !m_progress->cancelled();
}

CTransfer::Step CTransfer::readParam(CDirectory& dir, CParam& p, int row)
{
    const bool skip = ((p.columnName == QLatin1String("date_entry") || p.columnName == QLatin1String("clock_entry")) && CCommLog::debugMode())
        || p.columnName.endsWith(QLatin1String("_no")) || addressFor(dir) == 0;
    if (skip)
        return stepProgress(QString()) ? Step::Next : Step::Stop;

    QString table, column;
    homeOf(dir, p, table, column);
    const Command cmd = buildCommand(ModeRead, table, column, row, QString());
    if (cmd.text.isEmpty()) {
        m_log.add(QStringLiteral("Unable to format command for %1 %2").arg(table, p.description));
        m_visitFailed = true;
        return stepProgress(QString()) ? Step::Next : Step::Stop;
    }
    QByteArray answer;
    const int status = exchange(cmd.text, answer, cmd.tokens + 1);
    if (status != ComStream::StatusOk) {
        m_log.add(QStringLiteral("Unable to read %1 %2 (%3)%4").arg(dir.displayName(row), p.description, cmd.text, rejectionSuffix(status)));
        m_visitFailed = true;
        if (m_stoppedAnswering)
            return Step::Stop;
        return stepProgress(QString()) ? Step::Next : Step::Stop;
    }
    QString value;
    if (parseAnswer(answer, cmd.tokens, p.kind == CParam::KindText, value)) {
        p.setValue(value, row);
    } else {
        // An answer without a value is not taken for an empty one: the model keeps its text.
        m_log.add(QStringLiteral("Unable to read %1 %2 (%3) : the answer \"%4\" holds no value")
                      .arg(dir.displayName(row), p.description, cmd.text, QString::fromLocal8Bit(answer)));
        m_visitFailed = true;
    }
    if (!stepProgress(textDue() ? QStringLiteral("Reading %1...\n    Command: %2\n    Response: DV %3")
                                      .arg(dir.displayName(row), cmd.text, QString::fromLocal8Bit(answer.mid(3)))
                                : QString()))
        return Step::Stop;

    const Command level = buildCommand(ModeReadLevel, table, column, row, QString());
    // The file keeps one level per column: once read, every row and instance has it.
    const QString levelKey = m_levelPerRow ? QString() : level.text.section(QLatin1Char(' '), 1, 2);
    if (!m_levelPerRow) {
        const auto known = m_columnLevels.constFind(levelKey);
        if (known != m_columnLevels.constEnd()) {
            takeLevel(p, *known);
            return Step::Next;
        }
    }
    QByteArray levelAnswer;
    const int levelStatus = exchange(level.text, levelAnswer, level.tokens + 1);
    if (levelStatus == ComStream::Rejected) {
        m_log.add(QStringLiteral("Could Not Get Security Level for %1 %2: %3").arg(dir.displayName(row), p.description, m_protocol.rejectionText()));
        m_visitFailed = true;
    } else if (levelStatus != ComStream::StatusOk) {
        m_visitFailed = true;
        if (m_stoppedAnswering)
            return Step::Stop;
        switch (m_protocol.reportError(QString(), MsgButtons::AbortRetryIgnore)) {
        case IDABORT: return Step::Stop;
        case IDRETRY: return Step::Retry;
        default: break;
        }
    } else {
        QString word;
        if (parseAnswer(levelAnswer, level.tokens, false, word) && !word.isEmpty()) {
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

void CTransfer::takeLevel(CParam& p, int index)
{
    if (index != p.securityLevelIndex) {
        p.setSecurityLevel(index);
        p.flags &= ~CParam::FlagReadOnly;
    }
}

CTransfer::Step CTransfer::writeParam(CDirectory& dir, CParam& p, int row)
{
    if (p.isReadOnly() || addressFor(dir) == 0)
        return stepProgress(QString()) ? Step::Next : Step::Stop;

    QString table, column;
    homeOf(dir, p, table, column);
    const int levelNumber = p.securityLevelIndex + 1;
    if (row == 0 && levelNumber >= 1 && levelNumber <= 5) {
        const Command level = buildCommand(ModeWriteLevel, table, column, row, QString::number(levelNumber));
        QByteArray answer;
        const int status = exchange(level.text, answer, level.tokens + 1);
        if (status != ComStream::StatusOk) {
            m_log.add(QStringLiteral("Could Not Set Security Level for %1 %2 (%3)%4").arg(dir.displayName(row), p.description, level.text, rejectionSuffix(status)));
            m_visitFailed = true;
            if (m_stoppedAnswering)
                return Step::Stop;
        }
    }
    QString text;
    QString value = p.value(row);
    if (row < p.rowCount() && value != QLatin1String("(null)") && p.securityLevelIndex <= 4) {
        while (value.endsWith(QLatin1Char(' ')))
            value.chop(1);
        const Command cmd = buildCommand(ModeChange, table, column, row, value);
        if (cmd.text.isEmpty()) {
            m_log.add(QStringLiteral("Unable to format command for %1 %2").arg(table, p.description));
        } else {
            QByteArray answer;
            const int status = exchange(cmd.text, answer, cmd.tokens + 1);
            if (status != ComStream::StatusOk) {
                m_log.add(QStringLiteral("Unable to Program %1 %2 to %3 (%4)%5").arg(dir.displayName(row), p.description, value, cmd.text, rejectionSuffix(status)));
                m_visitFailed = true;
                if (m_stoppedAnswering)
                    return Step::Stop;
            }
            if (textDue())
                text = QStringLiteral("Downloading %1...\n    %2").arg(dir.displayName(row), cmd.text);
        }
    }
    return stepProgress(text) ? Step::Next : Step::Stop;
}

bool CTransfer::pass(CSubdirectory& sub, bool write, bool numbered)
{
    CDirectory* dir = sub.owner();
    if (!dir)
        return true;
    const int address = addressFor(*dir);
    if (address != 0 && m_protocol.address() != address)
        m_protocol.setAddress(address);

    int row = sub.valueRow();
    // A recipe's injector rows go together when one recipe is sent on its own.
    const bool recipeRun = dir == m_doc.specialDirectory(QStringLiteral("recipe_inj_config")) && (m_upper <= 40 || m_recipeRun);
    const int lastRow = recipeRun ? row + 23 : row;
    for (; row <= lastRow; ++row) {
        const auto& params = sub.params();
        for (size_t i = 0; i < params.size(); ++i) {
            CParam& p = *params[i];
            Step step;
            do {
                m_visitFailed = false;
                step = numbered ? numberedParam(*dir, p, row, write) : write ? writeParam(*dir, p, row) : readParam(*dir, p, row);
            } while (step == Step::Retry);
            if (m_visitFailed)
                ++m_outcome.failed;
            if (step == Step::Stop)
                return false;
            ++m_visited;
        }
    }
    return true;
}

bool CTransfer::readSubdirectory(CSubdirectory& sub)
{
    return pass(sub, false, false);
}

bool CTransfer::writeSubdirectory(CSubdirectory& sub)
{
    return alreadyWritten(sub) || pass(sub, true, false);
}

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

bool CTransfer::readDirectory(CDirectory& dir)
{
    for (const auto& sub : dir.subdirs()) {
        if (!readSubdirectory(*sub))
            return false;
    }
    return true;
}

bool CTransfer::writeDirectory(CDirectory& dir)
{
    for (const auto& sub : dir.subdirs()) {
        if (!writeSubdirectory(*sub))
            return false;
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

bool CTransfer::pullAll()
{
    std::unique_ptr<CProgress> progress = CUserInterface::current().beginProgress(QStringLiteral("Reading TK4-1000..."));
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
    if (ok)
        m_progress->setPos(planned);
    endOutcome(ok);
    m_progress = nullptr;
    emit m_doc.updateAllViews();
    return ok;
}

bool CTransfer::pushAll(CConnection* logOutThrough)
{
    std::unique_ptr<CProgress> progress = CUserInterface::current().beginProgress(QStringLiteral("Writing data in %1 to TK4-1000").arg(m_doc.title()));
    m_progress = progress.get();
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
    m_selection = false;
    m_written.clear();
    return ok;
}

bool CTransfer::writeOnline(CBrivaneDoc& doc, const CDirectory& dir, CParam& p, int row, int levelIndex)
{
    TarnProtocol* protocol = doc.link().protocol();
    CDownloadLog& log = CDownloadLog::instance();
    if (!protocol)
        return false;
    int arm = -1;
    if (dir.tableName() == QLatin1String("arm_config"))
        arm = row;
    else if (dir.tableName() == QLatin1String("meter_config") || dir.tableName() == QLatin1String("product_config"))
        arm = row / 6;
    const CLinkSettings& s = doc.settings();
    protocol->setAddress(arm >= 0 && arm < 6 ? s.armAddress[size_t(arm)] : s.comAddress);

    QString value = p.displayFormat(row);
    while (value.endsWith(QLatin1Char(' ')))
        value.chop(1);
    const Command cmd = buildCommand(ModeChange, dir.tableName(), p.columnName, row, value);
    QByteArray answer;
    const int status = cmd.text.isEmpty() ? int(ComStream::ProtocolError) : protocol->exchange(cmd.text.toLocal8Bit(), answer, cmd.tokens + 1);
    if (status != ComStream::StatusOk) {
        if (status == ComStream::Rejected) {
            log.add(QStringLiteral("Unable to set %1 %2 to %3 \n").arg(dir.displayName(row), p.description, value));
            doc.setConnectionState(ConnectionState::ReadOnly);
        } else {
            log.add(QString());
        }
        return false;
    }
    if (doc.connectionState() < ConnectionState::Online)
        doc.setConnectionState(ConnectionState::Online);
    if (levelIndex >= 0 && levelIndex != p.securityLevelIndex) {
        const Command level = buildCommand(ModeWriteLevel, dir.tableName(), p.columnName, row, QString::number(levelIndex + 1));
        if (protocol->exchange(level.text.toLocal8Bit(), answer, level.tokens + 1) != ComStream::StatusOk)
            log.add(QStringLiteral("Unable to set security level %1 for %2 %3\n").arg(levelIndex + 1).arg(dir.displayName(row), p.description));
    }
    return true;
}

bool CTransfer::children(const CTreeNode& node, bool write)
{
    const bool subSelected = node.subdirectory() != nullptr;
    for (const auto& child : node.children) {
        if (CSubdirectory* sub = child->subdirectory()) {
            // Below a subdirectory only the screens from "Density" on belong to it.
            if (subSelected && sub->name().compare(QLatin1String("Density")) >= 0 && !(write ? writeSubdirectory(*sub) : readSubdirectory(*sub)))
                return false;
        } else if (CDirectory* dir = child->directory()) {
            if (!(write ? writeDirectory(*dir) : readDirectory(*dir)))
                return false;
            if (dir->tableName() == QLatin1String("meter_config") || dir->tableName() == QLatin1String("product_config")) {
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

bool CTransfer::pullSelected(const CTreeNode& node)
{
    std::unique_ptr<CProgress> progress = CUserInterface::current().beginProgress(QStringLiteral("Reading Selection..."));
    m_progress = progress.get();
    m_progress->setText(QStringLiteral("Initiating read..."));
    beginOutcome(0);
    bool ok = true;
    CSubdirectory* sub = node.subdirectory();
    CDirectory* dir = node.directory();
    const CDirectory* owner = sub ? sub->owner() : dir;
    if (sub) {
        setProgressRange(0, sub->paramCount());
        ok = m_model == 3 ? readSubdirectoryNumbered(*sub) : readSubdirectory(*sub);
    } else if (dir) {
        setProgressRange(0, dir->paramCount() * qMax(1, dir->rowsAsSubdirectories() ? 1 : dir->rowCount()));
        ok = readDirectory(*dir);
        if (ok && dir->tableName() == QLatin1String("arm_config")) {
            // An arm's meters and products follow it in the document's list.
            const auto& dirs = m_doc.directories();
            auto it = std::find_if(dirs.begin(), dirs.end(), [&](const auto& d) { return d.get() == dir; });
            for (++it; ok && it != dirs.end(); ++it) {
                const QString& t = (*it)->tableName();
                if (t != QLatin1String("meter_config") && t != QLatin1String("product_config"))
                    break;
                ok = readDirectory(**it);
            }
        }
    }
    const bool armSelected = dir && dir->tableName() == QLatin1String("arm_config");
    const bool baySub = sub && owner && owner->tableName() == QLatin1String("bay_config");
    if (ok && !armSelected && !baySub)
        ok = children(node, false);
    endOutcome(ok);
    m_progress = nullptr;
    emit m_doc.updateAllViews();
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
    const bool systemRule = table == QLatin1String("system_config") && (!sub || sub->index() > 4);
    auto write = [&](const QString& name) {
        CDirectory* d = m_doc.specialDirectory(name);
        return !d || d == selected || writeDirectory(*d);
    };
    bool ok = true;
    if (ok && (systemRule || table == QLatin1String("alarm_config") || table == QLatin1String("user_alarm_config")))
        ok = write(QStringLiteral("user_alarm_config"));
    if (ok && (systemRule || table == QLatin1String("comm_config") || table == QLatin1String("serial_port_config")))
        ok = write(QStringLiteral("serial_port_config"));
    if (ok && (systemRule || table == QLatin1String("inj_sys_config") || table == QLatin1String("injector_config") || table == QLatin1String("inj_fc_config"))) {
        ok = write(QStringLiteral("injector_config")) && write(QStringLiteral("inj_fc_config"));
    }
    if (ok && table == QLatin1String("recipe_config")) {
        CDirectory* injectors = m_doc.specialDirectory(QStringLiteral("recipe_inj_config"));
        if (injectors && sub) {
            // One recipe: its own 24 injector rows, walked from that recipe's first row.
            CSubdirectory* first = injectors->subdir(sub->valueRow() * 24);
            if (first) {
                setProgressRange(0, 10 * first->paramCount());
                // However many settings an injector row has, all 24 rows of the recipe go.
                m_recipeRun = true;
                ok = m_model == 3 ? writeSubdirectoryNumbered(*first) : writeSubdirectory(*first);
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
    std::unique_ptr<CProgress> progress = CUserInterface::current().beginProgress(QStringLiteral("Transmitting Selection ..."));
    m_progress = progress.get();
    m_selection = true;
    m_written.clear();
    m_progress->setText(QStringLiteral("Initiating download..."));
    beginOutcome(0);
    bool ok = true;
    if (CSubdirectory* sub = node.subdirectory()) {
        setProgressRange(0, sub->paramCount());
        ok = m_model == 3 ? writeSubdirectoryNumbered(*sub) : writeSubdirectory(*sub);
    } else if (CDirectory* dir = node.directory()) {
        setProgressRange(0, dir->paramCount());
        ok = writeDirectory(*dir);
    }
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

QString CTransfer::directoryCode(const QString& table, const QString& column, int row)
{
    static const QStringList configTables = {QStringLiteral("load_arm_layout"), QStringLiteral("pulse_in_config"),
                                             QStringLiteral("pulse_out_config"), QStringLiteral("dig_in_config"),
                                             QStringLiteral("dig_out_config"), QStringLiteral("analog_io_config")};
    static const QStringList configInjColumns = {QStringLiteral("num_inj_used"), QStringLiteral("inj_pulse_mode_type"),
                                                 QStringLiteral("inj_error_count"), QStringLiteral("inj_error_reset"),
                                                 QStringLiteral("inj_error_amt")};
    static const QStringList systemTables = {
        QStringLiteral("system_config"), QStringLiteral("security_config"), QStringLiteral("alarm_config"),
        QStringLiteral("user_alarm_config"), QStringLiteral("comm_config"), QStringLiteral("serial_port_config"),
        QStringLiteral("prompt_config"), QStringLiteral("injector_config"), QStringLiteral("inj_fc_config")};
    if (configTables.contains(table) || (table == QLatin1String("inj_sys_config") && configInjColumns.contains(column)))
        return QStringLiteral("CF");
    if (systemTables.contains(table) || table == QLatin1String("inj_sys_config"))
        return QStringLiteral("SY");
    if (table == QLatin1String("arm_config"))
        return QStringLiteral("AR");
    if (table == QLatin1String("meter_config"))
        return QStringLiteral("M%1").arg(row % 6 + 1);
    if (table == QLatin1String("product_config"))
        return QStringLiteral("P%1").arg(row % 6 + 1);
    if (table == QLatin1String("recipe_config"))
        return QString::asprintf("%02d", row + 1);
    if (table == QLatin1String("recipe_inj_config"))
        return QString::asprintf("%02d", row / 24 + 1);
    return QString();
}

CTransfer::Step CTransfer::numberedParam(CDirectory& dir, CParam& p, int row, bool write)
{
    if ((write && p.isReadOnly()) || addressFor(dir) == 0 || p.columnName.endsWith(QLatin1String("_no")))
        return stepProgress(QString()) ? Step::Next : Step::Stop;
    QString table, column;
    homeOf(dir, p, table, column);
    const QString directory = directoryCode(table, column, row);
    if (directory.isEmpty()) {
        reportMessage(QStringLiteral("Error: the table name %1 could not be identified...").arg(table));
        return Step::Stop;
    }
    const s_tarn_static_data_rec* rec = CDeviceCodes::instance().find(table, column, CDeviceCodes::instanceOfRow(table, row));
    if (!rec) {
        reportMessage(QStringLiteral("Error: the parameter could not be identified:\r\n%1, %2, %3").arg(table, column).arg(row));
        return Step::Stop;
    }
    QString value = p.displayFormat(row);
    if (value == QLatin1String("(null)"))
        value.clear();
    const QString command = QStringLiteral("%1 %2 %3 %4").arg(write ? QStringLiteral("PC") : QStringLiteral("PV"), directory,
                                                             QString::asprintf("%03d", rec->code), value);
    ++m_exchanges;
    const QByteArray sent = command.toLocal8Bit();
    if (m_protocol.sendCommand(sent).isEmpty()) {
        m_visitFailed = true;
        m_protocol.reportError(QStringLiteral("Error in transmission of %1").arg(p.description), MsgButtons::OkCancel);
        return Step::Stop;
    }
    QByteArray answer;
    // The answer repeats the code, the directory code and the program code.
    const int status = m_protocol.receiveEcho(sent, answer, 3);
    noteSilence(status);
    if (status != ComStream::StatusOk)
        m_visitFailed = true;
    if (m_stoppedAnswering)
        return Step::Stop;
    if (status == ComStream::Rejected) {
        m_log.add(write ? QStringLiteral("Unable to Program %1 %2 to %3 : %4").arg(dir.displayName(row), p.description, value, m_protocol.rejectionText())
                        : QStringLiteral("Unable to read %1 %2  : %3").arg(dir.displayName(row), p.description, m_protocol.rejectionText()));
    } else if (status != ComStream::StatusOk) {
        switch (m_protocol.reportError(QString(), MsgButtons::AbortRetryIgnore)) {
        case IDABORT: return Step::Stop;
        case IDRETRY: return Step::Retry;
        default: break;
        }
    } else if (!write) {
        // The value follows the directory and program codes, every word of it.
        QString read;
        if (parseAnswer(answer, 2, true, read))
            p.setValue(read, row);
    }
    const QString text = !textDue() ? QString()
        : write ? QStringLiteral("Downloading %1...\n    %2").arg(dir.displayName(row), command)
                : QStringLiteral("Reading %1...\n    Command: %2\n    Response: PV %3").arg(dir.displayName(row), command, QString::fromLocal8Bit(answer.mid(3)));
    return stepProgress(text) ? Step::Next : Step::Stop;
}

bool CTransfer::readSubdirectoryNumbered(CSubdirectory& sub)
{
    return pass(sub, false, true);
}

bool CTransfer::writeSubdirectoryNumbered(CSubdirectory& sub)
{
    return alreadyWritten(sub) || pass(sub, true, true);
}

QString CTransfer::pullEndText(const Outcome& o)
{
    const int n = o.notDone();
    const QString some = n == 1 ? QStringLiteral("1 parameter") : QStringLiteral("%1 parameters").arg(n);
    const QString were = n == 1 ? QStringLiteral("was") : QStringLiteral("were");
    if (o.completed && n == 0)
        return QStringLiteral("Pull All finished: every parameter was read.");
    if (o.completed)
        return QStringLiteral("Pull All finished: %1 could not be read (see the Download Error Log).").arg(some);
    return QStringLiteral("Pull All %1: %2 %3 not read.").arg(o.cancelled ? QStringLiteral("cancelled") : QStringLiteral("stopped"), some, were);
}

bool CTransfer::pullAllCommand(CBrivaneDoc& doc, CDownloadLog& log, Outcome* outcome)
{
    if (outcome)
        *outcome = Outcome();
    CConnection& link = doc.link();
    if (!link.checkConnection(false, true) || !link.protocol())
        return false;
    CTransfer transfer(doc, *link.protocol(), log);
    const bool ok = transfer.pullAll();
    if (outcome)
        *outcome = transfer.outcome();
    CUserInterface::current().setStatusText(pullEndText(transfer.outcome()));
    if (!ok)
        return false;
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
    if (!ok)
        return false;
    reportMessage(QStringLiteral("Download Complete!"));
    emit doc.updateAllViews();
    doc.setModifiedFlag(true);
    link.connect(false, false);
    return true;
}
