#include "core/config/CBrivaneDoc.h"

#include "core/app/BusyFlag.h"
#include "core/app/CAppSettings.h"
#include "core/app/CDataFolder.h"
#include "core/app/CUserInterface.h"
#include "core/config/CConfigReader.h"
#include "core/config/CConfigWriter.h"
#include "core/config/CMigration.h"
#include "core/db/CDbSQLite.h"
#include "core/db/CSafeSave.h"
#include "core/link/CConnection.h"
#include "core/model/ControllerLayout.h"

#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool g_autoConnectAllowed = true;
std::function<void(const QString&)> g_openHandler;
CBrivaneDoc::ImportHandler g_importHandler;

} // namespace

CBrivaneDoc::CBrivaneDoc(QObject* parent)
    : QObject(parent)
{
}

CBrivaneDoc::~CBrivaneDoc()
{
    // The link goes first: releasing it may still ask the document for its settings.
    m_link.reset();
}

CConnection& CBrivaneDoc::link()
{
    if (!m_link)
        m_link = std::make_unique<CConnection>(*this);
    return *m_link;
}

int CBrivaneDoc::physicalArmCount() const
{
    using namespace ControllerLayout;
    const CParam* arms = findParam(kLoadArmLayout, QStringLiteral("num_physical_arms"));
    if (!arms || arms->value(0).isEmpty() || isNull(arms->value(0)))
        return kArms;
    return qBound(1, CParam::leadingInt(arms->value(0)), kArms);
}

void CBrivaneDoc::showLinkText(const QString& text)
{
    m_linkText = text;
    emit linkTextChanged(text);
}

void CBrivaneDoc::setAutoConnectAllowed(bool allowed) { g_autoConnectAllowed = allowed; }

void CBrivaneDoc::setOpenDocumentHandler(std::function<void(const QString&)> handler)
{
    g_openHandler = std::move(handler);
}

void CBrivaneDoc::setModifiedFlag(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

QString CBrivaneDoc::title() const
{
    if (!m_title.isEmpty())
        return m_title;
    if (!m_path.isEmpty())
        return QFileInfo(m_path).fileName();
    return QStringLiteral("Untitled");
}

void CBrivaneDoc::setConnectionState(ConnectionState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit connectionStateChanged(state);
}

bool CBrivaneDoc::newDocument()
{
    if (BusyFlag::isSet())
        return false;
    m_path.clear();
    m_title.clear();
    if (!openDatabase(CDataFolder::pathOf(CDataFolder::defaultConfigName())))
        return false;
    setModifiedFlag(true);
    return true;
}

void CBrivaneDoc::setImportHandler(ImportHandler handler) { g_importHandler = std::move(handler); }

bool CBrivaneDoc::isImportPath(const QString& path) { return path.toLower().endsWith(QLatin1String(".t3x")); }

bool CBrivaneDoc::beginImport()
{
    if (!newDocument())
        return false;
    m_title = QStringLiteral("T3XConfigFile");
    return true;
}

bool CBrivaneDoc::importDocument(const QString& path)
{
    m_migratedPath.clear();
    if (!QFileInfo::exists(path)) {
        reportMessage(path + QStringLiteral(" not found."));
        return false;
    }
    if (!g_importHandler) {
        reportMessage(QStringLiteral(
            "Importing previous-generation configuration files (.t3x) is not available in this version."));
        return false;
    }
    m_linkDeferred = true;
    const bool imported = g_importHandler(*this, path);
    m_linkDeferred = false;
    if (!imported)
        return false;
    // Named after the file it came from, but never saved over it: Save wants a .tk4 name.
    m_path = path;
    m_title.clear();
    link().opened(CAppSettings::active().autoConnect && g_autoConnectAllowed);
    setModifiedFlag(true);
    emit updateAllViews();
    return true;
}

bool CBrivaneDoc::openDocument(const QString& path)
{
    if (BusyFlag::isSet())
        return false;
    if (isImportPath(path))
        return importDocument(path);
    if (!openDatabase(path))
        return false;
    m_path = path;
    m_title.clear();
    return true;
}

bool CBrivaneDoc::openDatabase(const QString& path)
{
    m_migratedPath.clear();
    if (!QFileInfo::exists(path)) {
        reportMessage(path + QStringLiteral(" not found."));
        return false;
    }
    // Read access is tested first: SQLite would only say the file is no database.
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            const int err = errno;
            reportMessage(QStringLiteral("Cannot open %1: %2.")
                              .arg(path,
                                  err == EACCES || err == EPERM ? QStringLiteral("permission denied")
                                                                : QString::fromLocal8Bit(std::strerror(err))));
            return false;
        }
        ::close(fd);
    }
    // Taken before the file is read: a change made while it is read shows as a change.
    const FileIdentity identity = FileIdentity::of(path);

    CDbSQLite db;
    // The document only reads the file: it is opened read-only so that it stays as it was.
    if (!db.openExisting(path, true)) {
        reportMessage(path + QStringLiteral(" does not appear to be a valid Tarnvik data file... aborting."));
        return false;
    }
    // Any error while reading fails the open: a model read in part must never be saved.
    db.setStrict(true);
    CConfigReader reader(db, path);
    if (!reader.readRevision()) {
        reportMessage(reader.errorString());
        if (reader.readFailed())
            m_model.clear();
        return false;
    }
    if (reader.needsMigration()) {
        CMigration migration;
        const CMigration::Outcome outcome = migration.migrate(path, db);
        if (outcome == CMigration::OpenUnmigrated) {
            // No ".tk4" in the name: the old file opens as it is.
        } else {
            db.close();
            m_migratedPath = migration.newPath();
            if (outcome == CMigration::Done && g_openHandler)
                g_openHandler(m_migratedPath);
            return false;
        }
    }

    CUserInterface::current().setStatusText(QStringLiteral("Reading data from file..."));
    if (!reader.readModel(m_model, m_settings)) {
        reportMessage(reader.errorString());
        return false;
    }
    db.close();
    remember(path, identity);

    // A serial document counts as a user of its port; then it connects or stays offline.
    if (!m_linkDeferred)
        link().opened(CAppSettings::active().autoConnect && g_autoConnectAllowed);
    CUserInterface::current().setStatusText(QStringLiteral("Brivane Ready"));
    setModifiedFlag(false);
    emit updateAllViews();
    return true;
}

bool CBrivaneDoc::hasConfigExtension(const QString& path)
{
    // The name itself must end in it: "adir.tk4/x.txt" is no configuration file.
    return QFileInfo(path).fileName().toLower().endsWith(QLatin1String(".tk4"));
}

CBrivaneDoc::FileIdentity CBrivaneDoc::FileIdentity::of(const QString& path)
{
    FileIdentity id;
    QFile file(path);
    const QFileInfo info(path);
    if (!info.exists() || !file.open(QIODevice::ReadOnly))
        return id;
    id.known = true;
    id.size = info.size();
    id.modified = info.lastModified().toMSecsSinceEpoch();
    // A fast hash: it tells a changed file from the one we read, it guards nothing
    // against a forger, and every open pays for it.
    const QByteArray bytes = file.readAll();
    id.hash = QByteArray::number(quint64(qHash(QByteArrayView(bytes), size_t(0x5bd1e995))), 16);
    return id;
}

void CBrivaneDoc::remember(const QString& path, const FileIdentity& identity)
{
    const QString key = QFileInfo(path).canonicalFilePath();
    if (!key.isEmpty() && identity.known)
        m_known.insert(key, identity);
}

bool CBrivaneDoc::changedSince(const QString& path) const
{
    const QString key = QFileInfo(path).canonicalFilePath();
    const auto it = m_known.constFind(key);
    return !key.isEmpty() && it != m_known.constEnd() && !(FileIdentity::of(path) == *it);
}

bool CBrivaneDoc::fileChangedOnDisk() const { return !m_path.isEmpty() && changedSince(m_path); }

bool CBrivaneDoc::saveDocument(const QString& path)
{
    m_lastSave = SaveFailed;
    if (BusyFlag::isSet())
        return false;
    if (!hasConfigExtension(path)) {
        reportMessage(QStringLiteral(" File should be saved with .tk4 extension."));
        return false;
    }
    const QString noSpace = QStringLiteral("Not enough disk space to save %1.").arg(path);
    // The new file is built beside the target and renamed over it only when it is
    // complete, so a failure at any point leaves the old file as it was.
    CSafeSave save(path);
    if (!save.begin(CDataFolder::pathOf(CDataFolder::defaultConfigName()))) {
        reportMessage(save.diskFull()
                ? noSpace
                : QStringLiteral("Could not open ") + path + QStringLiteral("\n\n") + save.errorString());
        return false;
    }
    {
        CDbSQLite db;
        if (!db.openExisting(save.tempPath())) {
            reportMessage(QStringLiteral("Could not open ") + path + QStringLiteral("\n\n") + db.lastErrorMessage());
            return false;
        }
        // Every statement must succeed: the first that fails ends the save, and the
        // unfinished copy is dropped with its transaction.
        db.setStrict(true);
        CUserInterface::current().setStatusText(QStringLiteral("Saving document..."));
        CConfigWriter writer(db);
        if (!writer.write(m_model, m_settings)) {
            reportMessage(writer.diskFull()
                    ? noSpace
                    : QStringLiteral("Could not save ") + path + QStringLiteral(": ") + writer.errorString());
            return false;
        }
        const QStringList& unsaved = writer.unsaved();
        db.close();
        if (!unsaved.isEmpty()) {
            reportMessage(
                QStringLiteral("These parameters have no column in the default configuration and were not saved:\n")
                + unsaved.join(QStringLiteral("\n")));
        }
    }
    // Someone else changed a file this document read or wrote since then: overwriting
    // it would lose their work without a word.
    if (changedSince(path)) {
        const int answer
            = reportMessage(QStringLiteral("%1 has been changed by another program since it was opened.\n\n"
                                           "Save anyway and overwrite those changes?")
                                .arg(path),
                QString(), MsgButtons::YesNo, MsgIcon::Warning);
        if (answer != IDYES) {
            m_lastSave = SaveFileChanged;
            return false;
        }
    }
    if (!save.commit()) {
        reportMessage(save.diskFull()
                ? noSpace
                : QStringLiteral("Could not save ") + path + QStringLiteral(": ") + save.errorString());
        return false;
    }
    remember(path, FileIdentity::of(path));
    m_lastSave = SaveDone;
    setModifiedFlag(false);
    CUserInterface::current().setStatusText(QStringLiteral("Brivane Ready"));
    return true;
}

bool CBrivaneDoc::saveModified()
{
    if (!m_modified)
        return true;
    QString name = m_path.isEmpty()
        ? title()
        : m_path.mid(std::max(m_path.lastIndexOf(QLatin1Char('/')), m_path.lastIndexOf(QLatin1Char('\\'))) + 1);
    const int answer = reportMessage(
        QStringLiteral("Save changes to %1?").arg(name), QString(), MsgButtons::YesNoCancel, MsgIcon::Question);
    if (answer == IDCANCEL)
        return false;
    // Only a real Yes saves: the silent answer of a scripted run closes without
    // saving rather than overwrite the file it loaded.
    if (answer != IDYES) {
        setModifiedFlag(false);
        return true;
    }
    auto request = [&](bool saveAs) {
        if (m_saveRequest)
            return m_saveRequest(*this, saveAs);
        QString target = m_path;
        if (saveAs || target.isEmpty())
            target = CUserInterface::current().saveFileName(
                QStringLiteral("Save As"), m_path, QStringLiteral("BrivaneIV Files (*.TK4)"));
        return !target.isEmpty() && saveDocument(target) && (m_path = target, true);
    };
    const bool imported = name.toLower().contains(QLatin1String("t3x"));
    // The name without its extension is only a proposal: a document that stays open
    // unsaved is still the imported file, and the next close proposes the same.
    struct KeepImportedPath {
        CBrivaneDoc& doc;
        const QString path;
        const bool imported;
        ~KeepImportedPath()
        {
            if (imported && doc.m_modified)
                doc.m_path = path;
        }
    } keep { *this, m_path, imported };
    if (!imported) {
        request(false);
    } else {
        // Save As proposes the imported file's name without its extension.
        if (isImportPath(m_path))
            m_path.chop(4);
        else
            m_path.remove(QLatin1String(".t3x")).remove(QLatin1String(".T3X"));
        request(true);
    }
    if (!m_modified)
        return true;
    // The save failed or was cancelled: ask once more, as before closing any modified document.
    const int again = reportMessage(
        QStringLiteral("Save changes to %1?").arg(name), QString(), MsgButtons::YesNoCancel, MsgIcon::Question);
    if (again != IDYES && again != IDCANCEL)
        return true;
    // An imported file is never saved under its own name: the second try is a Save As too.
    if (again == IDYES && request(imported || m_path.isEmpty()))
        return !m_modified;
    return false;
}

CParam* CBrivaneDoc::findParam(const QString& table, const QString& column, CDirectory** found, int instance) const
{
    for (const auto& dir : m_model.dirs) {
        if (dir->tableName() != table)
            continue;
        if (instance >= 0 && dir->instance() != instance)
            continue;
        for (const auto& sub : dir->subdirs()) {
            if (CParam* p = sub->findParamByColumn(column)) {
                if (found)
                    *found = dir.get();
                return p;
            }
        }
    }
    // Columns of tables without a directory of their own live in other directories.
    for (const auto& dir : m_model.dirs) {
        if (instance >= 0 && dir->instance() != instance)
            continue;
        for (const auto& sub : dir->subdirs()) {
            for (const auto& p : sub->params()) {
                if (p->tableName == table && p->columnName == column) {
                    if (found)
                        *found = dir.get();
                    return p.get();
                }
            }
        }
    }
    return nullptr;
}
