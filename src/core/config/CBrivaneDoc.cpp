#include "CBrivaneDoc.h"

#include "app/CAppSettings.h"
#include "app/CBusyFlag.h"
#include "app/CDataFolder.h"
#include "app/CUserInterface.h"
#include "config/CDbSQLite.h"
#include "config/CMigration.h"
#include "config/CParamLoader.h"
#include "config/CSafeSave.h"
#include "config/CSqlStatement.h"
#include "editing/CMetadata.h"
#include "link/CConnection.h"
#include "BrivaneVersion.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool g_autoConnectAllowed = true;
std::function<void(const QString&)> g_openHandler;

const QString kSep = QStringLiteral("%%");

struct TableRow
{
    int id;
    QString name;
    int maxRows;
};

QString lastRowDescription(CDbSQLite& db, int tableNumber)
{
    QString text;
    auto stmt = db.NewStatement(QStringLiteral("SELECT english FROM core_literals, core_table_row_desc_lits where table_id=%1 "
                                               "\t\t\t\t\t\t\t\tand (core_literals_id=literal_id_1 or core_literals_id=literal_id_2 "
                                               "or core_literals_id=literal_id_3)")
                                    .arg(tableNumber));
    while (stmt->NextRow()) {
        const QString t = stmt->ColumnText(0);
        if (!t.isEmpty() && t != QLatin1String("(null)"))
            text = t;
    }
    return text;
}

struct Screen
{
    QString name;
    int id;
    int number;
};

// The screens of a table: the first column of each screen names it.
QList<Screen> screensOfTable(CDbSQLite& db, int tableNumber, bool withSecurityScreen = false)
{
    QList<Screen> screens;
    const QString tableClause = withSecurityScreen ? QStringLiteral("(var_columns.table_id = %1 OR var_screens.var_screens_id = 26)").arg(tableNumber)
                                                   : QStringLiteral("var_columns.table_id = %1").arg(tableNumber);
    auto stmt = db.NewStatement(QStringLiteral("SELECT english, var_screens_id, var_num FROM core_literals, var_screens, var_columns WHERE ")
                                + tableClause
                                + QStringLiteral(" AND core_literals.core_literals_id = var_screens.screen_lit_id AND "
                                                 "var_screens.var_screens_id = var_columns.screen_id AND var_columns.screen_index = 1 "
                                                 "ORDER BY var_columns.var_columns_id"));
    while (stmt->NextRow())
        screens.append(Screen{stmt->ColumnText(0), stmt->ColumnInt(1), stmt->ColumnInt(2)});
    return screens;
}

bool isBareScreenName(const QString& name)
{
    static const QStringList bare = {QStringLiteral("Solartron Densitometer"), QStringLiteral("Sarasota Densitometer"),
                                     QStringLiteral("UGC Densitometer"), QStringLiteral("Other Densitometer")};
    return bare.contains(name);
}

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

CLinkSettings CBrivaneDoc::linkSettings() const
{
    CLinkSettings s;
    s.port = m_settings.comPort;
    s.baseAddress = m_settings.comAddress;
    s.armAddress = m_settings.armAddress;
    s.ipAddress = m_settings.ipAddress;
    s.protocol = m_settings.protocol;
    s.portSettings = m_settings.portSettings;
    return s;
}

void CBrivaneDoc::setLinkSettings(const CLinkSettings& s)
{
    m_settings.comPort = s.port;
    m_settings.comAddress = s.baseAddress;
    m_settings.armAddress = s.armAddress;
    m_settings.ipAddress = s.ipAddress;
    m_settings.ipKnown = true;
    m_settings.protocol = s.protocol;
    m_settings.portSettings = s.portSettings;
}

int CBrivaneDoc::physicalArmCount() const
{
    const CParam* arms = findParam(QStringLiteral("load_arm_layout"), QStringLiteral("num_physical_arms"));
    if (!arms || arms->value(0).isEmpty() || arms->value(0) == QLatin1String("(null)"))
        return 6;
    return qBound(1, CParam::leadingInt(arms->value(0)), 6);
}

void CBrivaneDoc::showLinkText(const QString& text)
{
    m_linkText = text;
    emit linkTextChanged(text);
}

void CBrivaneDoc::setAutoConnectAllowed(bool allowed)
{
    g_autoConnectAllowed = allowed;
}

void CBrivaneDoc::setOpenDocumentHandler(std::function<void(const QString&)> handler)
{
    g_openHandler = std::move(handler);
}

void CBrivaneDoc::SetModifiedFlag(bool modified)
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

QString CBrivaneDoc::stateText(int state)
{
    switch (state) {
    case StateOffline: return QStringLiteral("Offline");
    case StateReadOnly: return QStringLiteral("Read Only");
    case StateLimited: return QStringLiteral("Limited Access");
    case StateOnline: return QStringLiteral("ONLINE");
    default: return QStringLiteral(" ??? ");
    }
}

void CBrivaneDoc::setConnectionState(int state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit connectionStateChanged(state);
}

QString CBrivaneDoc::hostText() const
{
    const uint32_t a = m_settings.ipAddress;
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xFF).arg((a >> 8) & 0xFF).arg(a & 0xFF);
}

void CBrivaneDoc::clearModel()
{
    m_dirs.clear();
    m_root = m_comm = m_system = nullptr;
    m_arms.fill(nullptr);
    m_bays.fill(nullptr);
    m_special.clear();
    m_securityScreenName.clear();
    m_securityScreenNumber = 0;
    m_paramTotal = 0;
}

bool CBrivaneDoc::OnNewDocument()
{
    if (CBusyFlag::isSet())
        return false;
    m_path.clear();
    m_title.clear();
    if (!openDatabase(CDataFolder::pathOf(CDataFolder::defaultConfigName())))
        return false;
    SetModifiedFlag(true);
    return true;
}

bool CBrivaneDoc::OnOpenDocument(const QString& path)
{
    if (CBusyFlag::isSet())
        return false;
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
    const QString lower = path.toLower();
    const qsizetype t3x = lower.lastIndexOf(QLatin1String(".t3x"));
    if (t3x >= 0 && t3x >= lower.size() - 4) {
        reportMessage(QStringLiteral("Importing previous-generation configuration files (.t3x) is not available in this version."));
        return false;
    }

    // Read access is tested first: SQLite would only say the file is no database.
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            const int err = errno;
            reportMessage(QStringLiteral("Cannot open %1: %2.")
                              .arg(path, err == EACCES || err == EPERM ? QStringLiteral("permission denied")
                                                                       : QString::fromLocal8Bit(std::strerror(err))));
            return false;
        }
        ::close(fd);
    }
    // Taken before the file is read: a change made while it is read shows as a change.
    const FileIdentity identity = FileIdentity::of(path);

    CDbSQLite db;
    // The document only reads the file: it is opened read-only so that it stays as it was.
    if (!db.OpenExisting(path, true)) {
        reportMessage(path + QStringLiteral(" does not appear to be a valid Tarnvik data file... aborting."));
        return false;
    }
    // Any error while reading fails the open: a model read in part must never be saved.
    db.setStrict(true);
    const auto unreadable = [&](const CSqlError& e) {
        reportMessage(QStringLiteral("%1 could not be read: %2").arg(path, e.message()));
        clearModel();
        return false;
    };

    const QString tooOld = QStringLiteral("This configuration was saved with a version of Brivane older than %1.%2.%3 and cannot be opened.")
                               .arg(0).arg(3).arg(0);
    int revision = 0;
    try {
        // Only a real table is asked: a view could be made to run for ever.
        auto type = db.NewStatement(QStringLiteral("SELECT type FROM sqlite_master WHERE name = 'core_revisions'"));
        if (type->NextRow() && type->ColumnText(0) != QLatin1String("table")) {
            reportMessage(QStringLiteral("%1 cannot be opened: core_revisions is a %2, not a table.").arg(path, type->ColumnText(0)));
            return false;
        }
        type.reset();
        auto stmt = db.NewStatement(QStringLiteral("SELECT brivane_revision from core_revisions"));
        if (stmt->NextRow())
            revision = stmt->ColumnInt(0);
    } catch (const CSqlPrepareError&) {
        reportMessage(tooOld);
        return false;
    } catch (const CSqlError& e) {
        return unreadable(e);
    }
    const int masked = revision & 0xFFFF00;
    const int current = BRIVANE_REVISION & 0xFFFF00;
    if (masked < 0x000300) {
        reportMessage(tooOld);
        return false;
    }
    try {
        const QString problem = CParamLoader::checkMetadata(db);
        if (!problem.isEmpty()) {
            reportMessage(QStringLiteral("%1 cannot be opened: %2").arg(path, problem));
            return false;
        }
    } catch (const CSqlError& e) {
        return unreadable(e);
    }
    if (masked > 0x000300 && masked < current) {
        CMigration migration;
        const CMigration::Outcome outcome = migration.migrate(path, db);
        if (outcome == CMigration::OpenUnmigrated) {
            // No ".tk4" in the name: the old file opens as it is.
        } else {
            db.Close();
            m_migratedPath = migration.newPath();
            if (outcome == CMigration::Done && g_openHandler)
                g_openHandler(m_migratedPath);
            return false;
        }
    }

    CUserInterface::current().setStatusText(QStringLiteral("Reading data from file..."));
    clearModel();
    try {
        if (!buildModel(db)) {
            clearModel();
            return false;
        }
        m_settings = Settings{};
        readSettings(db);
    } catch (const CSqlPrepareError& e) {
        reportMessage(QStringLiteral("%1 could not be read: %2 (%3)").arg(path, e.message(), e.detail()));
        clearModel();
        return false;
    } catch (const CSqlError& e) {
        return unreadable(e);
    }
    applyDefaultSettings();
    db.Close();
    remember(path, identity);

    // A serial document counts as a user of its port; then it connects or stays offline.
    link().opened(CAppSettings::active().autoConnect && g_autoConnectAllowed);
    CUserInterface::current().setStatusText(QStringLiteral("Brivane Ready"));
    SetModifiedFlag(false);
    emit updateAllViews();
    return true;
}

bool CBrivaneDoc::buildModel(CDbSQLite& db)
{
    CMetadata& meta = CMetadata::instance();
    CParamLoader loader(db, meta);

    auto root = std::make_unique<CDirectory>(999, QStringLiteral("load_arm_layout"), 0, 0, 0);
    root->setName(QStringLiteral("Config Directory"));
    m_root = root.get();
    m_dirs.push_back(std::move(root));

    QList<TableRow> tables;
    {
        auto stmt = db.NewStatement(QStringLiteral("Select core_tables_id,table_name,max_rows FROM core_tables WHERE table_type='parameters'"));
        while (stmt->NextRow()) {
            int rows = stmt->ColumnInt(2);
            if (rows == 1)
                rows = 0;
            tables.append(TableRow{stmt->ColumnInt(0), stmt->ColumnText(1), rows});
        }
    }
    auto tableRow = [&](const QString& name) -> TableRow {
        for (const TableRow& t : tables) {
            if (t.name == name)
                return t;
        }
        return TableRow{-1, name, 0};
    };

    static const QStringList noDirectory = {QStringLiteral("security_config"), QStringLiteral("comm_config"),
                                            QStringLiteral("prompt_config"), QStringLiteral("meter_config"),
                                            QStringLiteral("product_config"), QStringLiteral("feature_config")};
    auto add = [&](int number, const QString& table, int subdirs, int rows, int instance) {
        m_dirs.push_back(std::make_unique<CDirectory>(number, table, subdirs, rows, instance));
        return m_dirs.back().get();
    };
    for (const TableRow& t : std::as_const(tables)) {
        if (noDirectory.contains(t.name))
            continue;
        if (t.name == QLatin1String("system_config")) {
            m_system = add(t.id, t.name, 6, t.maxRows, 0);
        } else if (t.name == QLatin1String("arm_config")) {
            const TableRow meter = tableRow(QStringLiteral("meter_config"));
            const TableRow product = tableRow(QStringLiteral("product_config"));
            for (int arm = 0; arm < 6; ++arm) {
                m_arms[size_t(arm)] = add(t.id, t.name, 4, t.maxRows, arm);
                for (int m = 0; m < 6; ++m)
                    add(meter.id, meter.name, 8, 36, arm * 6 + m);
                for (int p = 0; p < 6; ++p)
                    add(product.id, product.name, 5, 36, arm * 6 + p);
            }
        } else if (t.name == QLatin1String("bay_config")) {
            for (int bay = 0; bay < 2; ++bay)
                m_bays[size_t(bay)] = add(t.id, t.name, 1, t.maxRows, bay);
        } else {
            add(t.id, t.name, 1, t.maxRows, 0);
        }
    }

    static const QStringList keepKey = {QStringLiteral("injector_config"), QStringLiteral("inj_fc_config"),
                                        QStringLiteral("serial_port_config"), QStringLiteral("user_alarm_config")};
    static const QStringList remembered = {
        QStringLiteral("load_arm_layout"), QStringLiteral("pulse_in_config"), QStringLiteral("pulse_out_config"),
        QStringLiteral("dig_in_config"), QStringLiteral("dig_out_config"), QStringLiteral("analog_io_config"),
        QStringLiteral("split_arch"), QStringLiteral("alarm_config"), QStringLiteral("inj_sys_config"),
        QStringLiteral("recipe_config"), QStringLiteral("recipe_inj_config"), QStringLiteral("user_alarm_config"),
        QStringLiteral("serial_port_config"), QStringLiteral("injector_config"), QStringLiteral("inj_fc_config")};

    auto countLoad = [&](CDirectory* dir, size_t loaded) {
        int n = int(loaded);
        if (dir->rowsAsSubdirectories())
            n *= dir->subdirCount();
        m_paramTotal += n;
    };

    QHash<int, QString> rowDescriptions;
    auto rowDescription = [&](int table) {
        auto it = rowDescriptions.constFind(table);
        if (it != rowDescriptions.constEnd())
            return *it;
        return *rowDescriptions.insert(table, lastRowDescription(db, table));
    };
    auto fillScreen = [&](CSubdirectory* sub, const QString& name, const QString& sql) {
        sub->setName(name);
        auto params = loader.load(sql);
        m_paramTotal += int(params.size());
        for (auto& p : params)
            sub->addParam(std::move(p));
    };
    QHash<int, QList<Screen>> screenCache;
    auto screens = [&](int table) {
        auto it = screenCache.constFind(table);
        if (it != screenCache.constEnd())
            return *it;
        return *screenCache.insert(table, screensOfTable(db, table));
    };

    // Each directory's own table, named after its screen.
    for (size_t i = 1; i < m_dirs.size(); ++i) {
        CDirectory* dir = m_dirs[i].get();
        const QString& table = dir->tableName();
        const bool isInstanceDir = dir == m_system || table == QLatin1String("arm_config")
            || table == QLatin1String("meter_config") || table == QLatin1String("product_config");
        const QString sql = CParamLoader::tableQuery(dir->number(), !keepKey.contains(table), table != QLatin1String("recipe_config"));
        // System, arm, meter and product directories fill their screens below; their
        // own table's parameters only count.
        if (isInstanceDir) {
            countLoad(dir, size_t(loader.count(sql)));
        } else {
            auto params = loader.load(sql);
            countLoad(dir, params.size());
            for (auto& p : params)
                dir->subdir(0)->addParam(std::move(p));
        }
        for (const Screen& s : screens(dir->number())) {
            dir->setName(s.name == QLatin1String("Markings & Notices") ? s.name
                                                                         : QString::asprintf("%03d - ", s.number) + s.name);
        }
        if (remembered.contains(table))
            m_special.insert(table, dir);
        if (table == QLatin1String("recipe_config"))
            dir->setName(QStringLiteral("Recipe Directory"));
    }
    if (m_bays[0]) {
        m_bays[0]->setName(QStringLiteral("Bay A"));
        m_special.insert(QStringLiteral("bay_config"), m_bays[0]);
    }
    if (m_bays[1])
        m_bays[1]->setName(QStringLiteral("Bay B"));

    // The system directory's six screen slots, the security screen first.
    if (m_system) {
        m_system->setName(QStringLiteral("System Directory"));
        struct Slot { QString name; int id; };
        std::array<Slot, 10> screenSlots;
        int next = 1;
        for (const Screen& s : screensOfTable(db, m_system->number(), true)) {
            if (s.name == QLatin1String("Security Directory")) {
                screenSlots[0] = Slot{s.name, s.id};
                m_securityScreenName = s.name;
                m_securityScreenNumber = s.id;
            } else if (next < int(screenSlots.size())) {
                screenSlots[size_t(next++)] = Slot{QStringLiteral("%1 - %2").arg(s.number).arg(s.name), s.id};
            }
        }
        for (int k = 0; k < m_system->subdirCount(); ++k) {
            const Slot& slot = screenSlots[size_t(k)];
            if (slot.name.isEmpty())
                continue;
            fillScreen(m_system->subdir(k), slot.name, CParamLoader::screenQuery(slot.id, slot.id == 7, slot.id == 26));
        }
    }

    // Arms, meters and products: one subdirectory per screen of their table.
    for (size_t i = 1; i < m_dirs.size(); ++i) {
        CDirectory* dir = m_dirs[i].get();
        const QString& table = dir->tableName();
        if (table != QLatin1String("arm_config") && table != QLatin1String("meter_config") && table != QLatin1String("product_config"))
            continue;
        dir->setName(QStringLiteral("%1 %2").arg(rowDescription(dir->number())).arg(dir->instance() % 6 + 1));
        const QList<Screen> list = screens(dir->number());
        for (int k = 0; k < dir->subdirCount() && k < list.size(); ++k) {
            const Screen& s = list.at(k);
            fillScreen(dir->subdir(k), isBareScreenName(s.name) ? s.name : QStringLiteral("%1 - %2").arg(s.number).arg(s.name),
                       CParamLoader::screenQuery(s.id, false, false, dir->number()));
        }
    }

    // The subdirectories of every other directory.
    for (size_t i = 1; i < m_dirs.size(); ++i) {
        CDirectory* dir = m_dirs[i].get();
        const QString& table = dir->tableName();
        if (dir == m_system || table == QLatin1String("arm_config") || table == QLatin1String("meter_config")
            || table == QLatin1String("product_config"))
            continue;
        for (int k = 0; k < dir->subdirCount(); ++k) {
            CSubdirectory* sub = dir->subdir(k);
            if (!dir->rowsAsSubdirectories())
                sub->setName(QStringLiteral("Unused Sub"));
            else if (table == QLatin1String("recipe_inj_config"))
                sub->setName(QStringLiteral("Recipe %1 %2").arg(k / 24 + 1).arg(QStringLiteral("Injector")));
            else
                sub->setName(rowDescription(dir->number()) + QString::asprintf(" %2.2d", k + 1));
        }
    }

    // Communications, from comm_config and prompt_config together.
    auto comm = std::make_unique<CDirectory>(999, QStringLiteral("comm_config"), 0, 0, 0);
    comm->setName(QStringLiteral("Communications"));
    auto params = loader.load(CParamLoader::commQuery(), true);
    m_paramTotal += int(params.size());
    for (auto& p : params)
        comm->subdir(0)->addParam(std::move(p));
    m_comm = comm.get();
    m_dirs.push_back(std::move(comm));
    return true;
}

void CBrivaneDoc::readSettings(CDbSQLite& db)
{
    auto exists = db.NewStatement(QStringLiteral("SELECT COUNT(name) FROM sqlite_master WHERE type = 'table' AND name = 'doc_config'"));
    if (!exists->NextRow() || exists->ColumnInt(0) == 0)
        return;
    exists.reset();
    auto stmt = db.NewStatement(QStringLiteral("SELECT key, value FROM doc_config"));
    while (stmt->NextRow()) {
        const QString key = stmt->ColumnText(0);
        const QString value = stmt->ColumnText(1);
        if (key == QLatin1String("ComPort"))
            m_settings.comPort = CParam::leadingInt(value);
        else if (key == QLatin1String("ComAddress"))
            m_settings.comAddress = CParam::leadingInt(value);
        else if (key == QLatin1String("IPAddress")) {
            m_settings.ipAddress = uint32_t(CParam::leadingInt(value));
            m_settings.ipKnown = true;
        } else if (key == QLatin1String("ComProtocol"))
            m_settings.protocol = CParam::leadingInt(value);
        else if (key.contains(QLatin1String("Arm")) && key.contains(QLatin1String("Address"))) {
            // "Arm%dAddress": the fourth character numbers the arm; others are ignored.
            const int arm = key.size() > 3 ? key.at(3).digitValue() : -1;
            if (arm >= 1 && arm <= 6)
                m_settings.armAddress[size_t(arm - 1)] = CParam::leadingInt(value);
        } else if (key == QLatin1String("CommPortSettings"))
            m_settings.portSettings = value;
    }
}

void CBrivaneDoc::applyDefaultSettings()
{
    if (m_settings.comPort == -1)
        m_settings.comPort = 0;
    if (m_settings.comAddress == -1)
        m_settings.comAddress = 1;
    for (int i = 0; i < 6; ++i) {
        if (m_settings.armAddress[size_t(i)] == -1)
            m_settings.armAddress[size_t(i)] = i + 1;
    }
    if (!m_settings.ipKnown) {
        m_settings.ipAddress = 0xC0A80001;
        m_settings.ipKnown = true;
    }
    if (m_settings.protocol == -1)
        m_settings.protocol = 1;
    if (m_settings.portSettings.isEmpty())
        m_settings.portSettings = CAppSettings::defaultComSettings();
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
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    id.hash = hash.result();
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

bool CBrivaneDoc::fileChangedOnDisk() const
{
    return !m_path.isEmpty() && changedSince(m_path);
}

bool CBrivaneDoc::OnSaveDocument(const QString& path)
{
    m_lastSave = SaveFailed;
    if (CBusyFlag::isSet())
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
        reportMessage(save.diskFull() ? noSpace : QStringLiteral("Could not open ") + path + QStringLiteral("\n\n") + save.errorString());
        return false;
    }
    {
        CDbSQLite db;
        if (!db.OpenExisting(save.tempPath())) {
            reportMessage(QStringLiteral("Could not open ") + path);
            return false;
        }
        // Every statement must succeed: the first that fails ends the save, and the
        // unfinished copy is dropped with its transaction.
        db.setStrict(true);
        CUserInterface::current().setStatusText(QStringLiteral("Saving document..."));
        QStringList unsaved;
        try {
            db.BeginTransaction();
            writeValues(db, unsaved);
            writeSettings(db);
            db.CommitTransaction();
        } catch (const CSqlError& e) {
            const auto* step = dynamic_cast<const CSqlStepError*>(&e);
            const bool full = step && step->noSpace();
            reportMessage(full ? noSpace : QStringLiteral("Could not save ") + path + QStringLiteral(": ") + e.message());
            return false;
        }
        db.Close();
        if (!unsaved.isEmpty()) {
            reportMessage(QStringLiteral("These parameters have no column in the default configuration and were not saved:\n")
                          + unsaved.join(QStringLiteral("\n")));
        }
    }
    // Someone else changed a file this document read or wrote since then: overwriting
    // it would lose their work without a word.
    if (changedSince(path)) {
        const int answer = reportMessage(QStringLiteral("%1 has been changed by another program since it was opened.\n\n"
                                                        "Save anyway and overwrite those changes?").arg(path),
                                         QString(), MsgButtons::YesNo, MsgIcon::Warning);
        if (answer != IDYES) {
            m_lastSave = SaveFileChanged;
            return false;
        }
    }
    if (!save.commit()) {
        reportMessage(save.diskFull() ? noSpace : QStringLiteral("Could not save ") + path + QStringLiteral(": ") + save.errorString());
        return false;
    }
    remember(path, FileIdentity::of(path));
    m_lastSave = SaveDone;
    SetModifiedFlag(false);
    CUserInterface::current().setStatusText(QStringLiteral("Brivane Ready"));
    return true;
}

bool CBrivaneDoc::writeValues(CDbSQLite& db, QStringList& unsaved)
{
    const CMetadata& meta = CMetadata::instance();
    const int promptFirst = meta.metadataId(QStringLiteral("prompt_config%%prompt_mode"));
    const int promptLast = meta.metadataId(QStringLiteral("prompt_config%%prompt_length_5"));
    static const QStringList securityColumns = {QStringLiteral("sec_input_1"), QStringLiteral("sec_input_2"),
                                                QStringLiteral("sec1_in_acc_lev"), QStringLiteral("sec2_in_acc_lev"),
                                                QStringLiteral("diag_sec_level")};

    // Table and column names come from the metadata: each is checked against the
    // target's own schema and quoted, and every value is bound.
    QHash<QString, QStringList> schema;
    auto columnsOf = [&](const QString& table) -> const QStringList& {
        auto it = schema.find(table);
        if (it == schema.end()) {
            QStringList cols;
            auto stmt = db.NewStatement(QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
            stmt->Bind(1, table);
            while (stmt->NextRow())
                cols << stmt->ColumnText(0);
            it = schema.insert(table, cols);
        }
        return *it;
    };
    QHash<QString, CSqlStatement*> prepared;
    std::vector<std::unique_ptr<CSqlStatement>> owned;
    auto update = [&](const QString& table, const QString& column, const QString& value, int row) {
        const QStringList& cols = columnsOf(table);
        if (!cols.contains(column) || !cols.contains(table + QStringLiteral("_id"))) {
            const QString what = table + QLatin1Char('.') + column;
            if (!unsaved.contains(what))
                unsaved << what;
            return;
        }
        const QString key = table + kSep + column;
        CSqlStatement* stmt = prepared.value(key);
        if (!stmt) {
            owned.push_back(db.NewStatement(QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE %3 = ?2")
                                                .arg(CDbSQLite::quoteIdentifier(table), CDbSQLite::quoteIdentifier(column),
                                                     CDbSQLite::quoteIdentifier(table + QStringLiteral("_id")))));
            stmt = owned.back().get();
            prepared.insert(key, stmt);
        }
        stmt->Bind(1, value == QLatin1String("(null)") ? QVariant() : QVariant(value));
        stmt->Bind(2, row + 1);
        stmt->Execute(); // throws on failure: the connection is strict
    };
    QMap<int, int> levels;

    auto writeParam = [&](const CDirectory& dir, const CParam& p) {
        const bool byRows = dir.rowCount() == dir.subdirCount();
        if (byRows) {
            const bool prompt = promptFirst >= 0 && promptLast >= 0 && p.id >= promptFirst && p.id <= promptLast;
            for (int row = 0; row < p.rowCount(); ++row) {
                // An empty text is a value like any other; only a row the file
                // never had keeps the default's value.
                if (!p.rowInFile(row))
                    continue;
                if (dir.tableName() == QLatin1String("bay_config") && row != dir.instance())
                    continue;
                update(prompt ? QStringLiteral("prompt_config") : dir.tableName(), p.columnName, p.values.at(row), row);
            }
        } else {
            const int row = dir.instance();
            const QString value = p.value(row);
            if (p.rowInFile(row)) {
                if (securityColumns.contains(p.columnName)) {
                    update(QStringLiteral("security_config"), p.columnName, value, row);
                } else if (meta.hasHelpTopic(p.key())) {
                    const QString topic = meta.helpTopic(p.key());
                    const qsizetype sep = topic.indexOf(kSep);
                    update(topic.left(sep), topic.mid(sep + 2), value, row);
                } else {
                    update(dir.tableName(), p.columnName, value, row);
                }
            }
        }
        // Copies of one column in several directories share one level: the last one walked wins.
        levels.insert(p.id, p.securityLevel() + 1);
    };

    for (const auto& dir : m_dirs) {
        for (const auto& p : dir->ownParams())
            writeParam(*dir, *p);
        for (const auto& sub : dir->subdirs()) {
            if (!sub->ownsParams())
                continue; // the rows of a table shown by rows are written once, from the first
            for (const auto& p : sub->params())
                writeParam(*dir, *p);
        }
    }
    auto security = db.NewStatement(QStringLiteral("UPDATE var_columns set var_security = ?1 where var_columns_id = ?2"));
    for (auto it = levels.constBegin(); it != levels.constEnd(); ++it) {
        security->Bind(1, it.value());
        security->Bind(2, it.key());
        security->Execute();
    }
    return true;
}

void CBrivaneDoc::writeSettings(CDbSQLite& db)
{
    auto exists = db.NewStatement(QStringLiteral("SELECT COUNT(name) FROM sqlite_master WHERE type = 'table' AND name = 'doc_config'"));
    const bool has = exists->NextRow() && exists->ColumnInt(0) > 0;
    exists.reset();
    if (!has)
        db.DirectStatement(QStringLiteral("CREATE TABLE doc_config (key TEXT DEFAULT '', value TEXT DEFAULT '');"));

    QList<QPair<QString, QString>> rows;
    rows << qMakePair(QStringLiteral("ComPort"), QString::number(m_settings.comPort))
         << qMakePair(QStringLiteral("ComAddress"), QString::number(m_settings.comAddress));
    for (int i = 0; i < 6; ++i)
        rows << qMakePair(QStringLiteral("Arm%1Address").arg(i + 1), QString::number(m_settings.armAddress[size_t(i)]));
    rows << qMakePair(QStringLiteral("IPAddress"), QString::number(int32_t(m_settings.ipAddress)))
         << qMakePair(QStringLiteral("ComProtocol"), QString::number(m_settings.protocol))
         << qMakePair(QStringLiteral("CommPortSettings"), m_settings.portSettings);

    auto count = db.NewStatement(QStringLiteral("SELECT COUNT(key) FROM doc_config WHERE key = ?1"));
    for (const auto& [key, value] : rows) {
        count->Bind(1, key);
        const bool present = count->NextRow() && count->ColumnInt(0) > 0;
        count->Reset();
        if (present)
            db.DirectStatement(QStringLiteral("UPDATE doc_config SET value = ?1 WHERE key = ?2;"), {value, key});
        else
            db.DirectStatement(QStringLiteral("INSERT INTO doc_config (value, key) VALUES (?1, ?2);"), {value, key});
    }
}

bool CBrivaneDoc::SaveModified()
{
    if (!m_modified)
        return true;
    QString name = m_path.isEmpty() ? title() : m_path.mid(std::max(m_path.lastIndexOf(QLatin1Char('/')), m_path.lastIndexOf(QLatin1Char('\\'))) + 1);
    const int answer = reportMessage(QStringLiteral("Save changes to %1?").arg(name), QString(), MsgButtons::YesNoCancel, MsgIcon::Question);
    if (answer == IDCANCEL)
        return false;
    // Only a real Yes saves: the silent answer of a scripted run closes without
    // saving rather than overwrite the file it loaded.
    if (answer != IDYES) {
        SetModifiedFlag(false);
        return true;
    }
    auto request = [&](bool saveAs) {
        if (m_saveRequest)
            return m_saveRequest(*this, saveAs);
        QString target = m_path;
        if (saveAs || target.isEmpty())
            target = CUserInterface::current().saveFileName(QStringLiteral("Save As"), m_path,
                                                            QStringLiteral("BrivaneIV Files (*.TK4)"));
        return !target.isEmpty() && OnSaveDocument(target) && (m_path = target, true);
    };
    if (!name.toLower().contains(QLatin1String("t3x"))) {
        request(false);
    } else {
        m_path.remove(QLatin1String(".t3x")).remove(QLatin1String(".T3X"));
        request(true);
    }
    if (!m_modified)
        return true;
    // The save failed or was cancelled: ask once more, as before closing any modified document.
    const int again = reportMessage(QStringLiteral("Save changes to %1?").arg(name), QString(), MsgButtons::YesNoCancel, MsgIcon::Question);
    if (again != IDYES && again != IDCANCEL)
        return true;
    if (again == IDYES && request(m_path.isEmpty()))
        return !m_modified;
    return false;
}

CParam* CBrivaneDoc::findParam(const QString& table, const QString& column, CDirectory** found, int instance) const
{
    for (const auto& dir : m_dirs) {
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
    for (const auto& dir : m_dirs) {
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
