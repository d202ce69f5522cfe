/*
 * Builds a CConfigModel from a configuration database in two public stages: readRevision accepts
 * or refuses the file by its revision and metadata, then readModel runs seven building steps in a
 * fixed order under one CParamLoader. The root directory is pushed first, so it is always dirs[0],
 * and each step that walks dirs starts at index 1. System, arm, meter and product directories are
 * filled screen by screen, while the others take their own table's rows. Row descriptions and
 * screen lists are cached per table number for one read. Every failure goes through fail, which
 * keeps the message and whether the file itself could not be read.
 */
#include "core/config/CConfigReader.h"

#include "core/app/BrivaneVersion.h"
#include "core/db/CDbSQLite.h"
#include "core/db/CSqlStatement.h"
#include "core/model/CMetadata.h"
#include "core/model/CParamLoader.h"
#include "core/model/ControllerLayout.h"

#include <QStringList>

namespace {

// fillInstanceScreens uses screen names in this list as they are, without the "number - " prefix
// that other screens get.
bool isBareScreenName(const QString& name)
{
    static const QStringList bare = { QStringLiteral("Solartron Densitometer"), QStringLiteral("Sarasota Densitometer"),
        QStringLiteral("UGC Densitometer"), QStringLiteral("Other Densitometer") };
    return bare.contains(name);
}

// Arm tables and any table ControllerLayout counts as an arm slot are filled screen by screen
// rather than from their own table; the system directory is treated the same way, but callers test
// it by pointer.
bool isInstanceTable(const QString& table)
{
    return table == ControllerLayout::kArmTable || ControllerLayout::isArmSlotTable(table);
}

} // namespace

CConfigReader::CConfigReader(CDbSQLite& db, const QString& path)
    : m_db(db)
    , m_path(path)
{
}

CConfigReader::~CConfigReader() = default;

// Keeps the message and its kind and returns false, so each caller can end with return fail(...).
bool CConfigReader::fail(const QString& message, bool readFailed)
{
    m_error = message;
    m_readFailed = readFailed;
    return false;
}

bool CConfigReader::readRevision()
{
    // Failures of the database itself count as read failures, unlike the refusals below, which
    // report a file that was read but not accepted.
    const auto unreadable = [&](const CSqlError& e) {
        return fail(QStringLiteral("%1 could not be read: %2").arg(m_path, e.message()), true);
    };
    const QString tooOld = QStringLiteral(
        "This configuration was saved with a version of Brivane older than %1.%2.%3 and cannot be opened.")
                               .arg(0)
                               .arg(3)
                               .arg(0);
    int revision = 0;
    try {
        // Only a real table is asked: a view could be made to run for ever.
        auto type = m_db.newStatement(QStringLiteral("SELECT type FROM sqlite_master WHERE name = 'core_revisions'"));
        // With no row the table is missing; the revision query then fails to prepare and lands in
        // the CSqlPrepareError handler, which reports the file as too old.
        if (type->nextRow() && type->columnText(0) != QLatin1String("table"))
            return fail(QStringLiteral("%1 cannot be opened: core_revisions is a %2, not a table.")
                            .arg(m_path, type->columnText(0)),
                false);
        type.reset();
        auto stmt = m_db.newStatement(QStringLiteral("SELECT brivane_revision from core_revisions"));
        // With an empty core_revisions the revision stays 0 and the file is refused as too old
        // below.
        if (stmt->nextRow())
            revision = stmt->columnInt(0);
    } catch (const CSqlPrepareError&) {
        // Any statement that cannot be prepared, such as a query on a missing table or column, is
        // taken to mean a file older than the oldest accepted layout.
        return fail(tooOld, false);
    } catch (const CSqlError& e) {
        return unreadable(e);
    }
    // Only the bits above the lowest byte are compared: 0x000312 masks to 0x000300 and is
    // accepted, while 0x0002FF masks to 0x000200 and is refused.
    m_maskedRevision = revision & 0xFFFF00;
    if (m_maskedRevision < 0x000300)
        return fail(tooOld, false);
    try {
        // The metadata is checked before any model is built; a non-empty text says why the file
        // cannot be opened.
        const QString problem = CParamLoader::checkMetadata(m_db);
        if (!problem.isEmpty())
            return fail(QStringLiteral("%1 cannot be opened: %2").arg(m_path, problem), false);
    } catch (const CSqlError& e) {
        return unreadable(e);
    }
    return true;
}

bool CConfigReader::needsMigration() const
{
    // Both sides are masked the same way; the result is false for a masked revision of exactly
    // 0x000300 and for one equal to this build's masked revision.
    return m_maskedRevision > 0x000300 && m_maskedRevision < (BRIVANE_REVISION & 0xFFFF00);
}

bool CConfigReader::readModel(CConfigModel& model, CLinkSettings& settings)
{
    // The model and both caches are reset first, so nothing from an earlier read carries into this
    // one.
    model.clear();
    m_model = &model;
    m_rowDescriptions.clear();
    m_screens.clear();
    // Any error while reading fails the whole read: a model read in part must never be saved.
    const auto failed = [&](const QString& message) {
        // m_loader may still point at the loader of the block below, which is destroyed once an
        // exception has left that block, so it is cleared along with m_model.
        m_loader = nullptr;
        m_model = nullptr;
        model.clear();
        return fail(message, true);
    };
    bool ipGiven = false;
    try {
        {
            // The loader lives only in this block and m_loader is the only handle to it; every
            // step that uses m_loader must run before the block ends.
            CParamLoader loader(m_db, CMetadata::instance());
            m_loader = &loader;
            // The order matters: directories must exist before fillOwnTables walks them,
            // fillOwnTables gives names that nameBays, fillSystemScreens and fillInstanceScreens
            // later replace, and addCommunications appends last so no walk sees the comm
            // directory.
            addDirectories();
            fillOwnTables();
            nameBays();
            fillSystemScreens();
            fillInstanceScreens();
            nameOtherSubdirectories();
            addCommunications();
            m_loader = nullptr;
        }
        // Settings start from their defaults so no value from an earlier read survives;
        // fillDefaults then completes them and is told whether the file gave an IP address.
        settings = CLinkSettings {};
        ipGiven = readSettings(settings);
    } catch (const CSqlPrepareError& e) {
        return failed(QStringLiteral("%1 could not be read: %2 (%3)").arg(m_path, e.message(), e.detail()));
    } catch (const CSqlError& e) {
        return failed(QStringLiteral("%1 could not be read: %2").arg(m_path, e.message()));
    }
    m_model = nullptr;
    settings.fillDefaults(ipGiven);
    return true;
}

CDirectory* CConfigReader::addDirectory(int number, const QString& table, int subdirs, int rows, int instance)
{
    // The returned pointer stays valid while the model lives, because dirs owns the directory
    // through a unique_ptr and growing the vector moves only the unique_ptr.
    m_model->dirs.push_back(std::make_unique<CDirectory>(number, table, subdirs, rows, instance));
    return m_model->dirs.back().get();
}

void CConfigReader::addDirectories()
{
    CConfigModel& model = *m_model;
    // The root is pushed before any table directory, so the later loops over dirs can skip index
    // 0.
    auto root = std::make_unique<CDirectory>(999, ControllerLayout::kLoadArmLayout, 0, 0, 0);
    root->setName(QStringLiteral("Config Directory"));
    model.root = root.get();
    model.dirs.push_back(std::move(root));

    QList<TableRow> tables;
    {
        auto stmt = m_db.newStatement(
            QStringLiteral("Select core_tables_id,table_name,max_rows FROM core_tables WHERE table_type='parameters'"));
        while (stmt->nextRow()) {
            int rows = stmt->columnInt(2);
            // A max_rows of 1 is stored as 0 rows, the same as a table without rows; a max_rows of
            // 5 stays 5.
            if (rows == 1)
                rows = 0;
            tables.append(TableRow { stmt->columnInt(0), stmt->columnText(1), rows });
        }
    }
    // Looks a parameter table up by name; a table the file lacks comes back with id -1 and 0 rows
    // instead of failing.
    auto tableRow = [&](const QString& name) -> TableRow {
        for (const TableRow& t : tables) {
            if (t.name == name)
                return t;
        }
        return TableRow { -1, name, 0 };
    };

    // These tables get no directory of their own here: meter and product directories are made only
    // under each arm, and comm_config gets its directory in addCommunications.
    static const QStringList noDirectory
        = { ControllerLayout::kSecurityTable, QStringLiteral("comm_config"), ControllerLayout::kPromptTable,
              ControllerLayout::kMeterTable, ControllerLayout::kProductTable, QStringLiteral("feature_config") };
    for (const TableRow& t : std::as_const(tables)) {
        if (noDirectory.contains(t.name))
            continue;
        if (t.name == ControllerLayout::kSystemTable) {
            // The system directory gets six subdirectories, one per screen slot that
            // fillSystemScreens fills.
            model.system = addDirectory(t.id, t.name, 6, t.maxRows, 0);
        } else if (t.name == ControllerLayout::kArmTable) {
            using namespace ControllerLayout;
            const TableRow meter = tableRow(kMeterTable);
            const TableRow product = tableRow(kProductTable);
            // Directories are appended arm by arm, each arm followed by its meters and then its
            // products; instance numbers count across arms, so with two meters per arm the second
            // meter of arm 1 is instance 1*2+1 = 3.
            for (int arm = 0; arm < kArms; ++arm) {
                model.arms[size_t(arm)] = addDirectory(t.id, t.name, 4, t.maxRows, arm);
                for (int m = 0; m < kMetersPerArm; ++m)
                    addDirectory(meter.id, meter.name, 8, kMeters, arm * kMetersPerArm + m);
                for (int p = 0; p < kProductsPerArm; ++p)
                    addDirectory(product.id, product.name, 5, kProducts, arm * kProductsPerArm + p);
            }
        } else if (t.name == ControllerLayout::kBayTable) {
            // Both bays share one table and are told apart by instance 0 and 1; the writer uses
            // the instance to pick each bay's row.
            for (int bay = 0; bay < 2; ++bay)
                model.bays[size_t(bay)] = addDirectory(t.id, t.name, 1, t.maxRows, bay);
        } else {
            // Every other parameter table gets one directory with a single subdirectory.
            addDirectory(t.id, t.name, 1, t.maxRows, 0);
        }
    }
}

void CConfigReader::countLoad(CDirectory* dir, size_t loaded)
{
    // When rows are shown as subdirectories the load is counted once per subdirectory: 3
    // parameters over 5 subdirectories add 15.
    int n = int(loaded);
    if (dir->rowsAsSubdirectories())
        n *= dir->subdirCount();
    m_model->paramTotal += n;
}

void CConfigReader::fillScreen(CSubdirectory* sub, const QString& name, const QString& sql)
{
    sub->setName(name);
    // Each loaded parameter is moved into the subdirectory and counted once toward paramTotal.
    auto params = m_loader->load(sql);
    m_model->paramTotal += int(params.size());
    for (auto& p : params)
        sub->addParam(std::move(p));
}

QString CConfigReader::rowDescription(int table)
{
    // The database is asked once per table number per read; later calls return the cached text,
    // even when it is empty.
    auto it = m_rowDescriptions.constFind(table);
    if (it != m_rowDescriptions.constEnd())
        return *it;
    return *m_rowDescriptions.insert(table, lastRowDescription(table));
}

QList<CConfigReader::Screen> CConfigReader::screens(int table)
{
    // Cached like rowDescription, so the screens of a table are queried once per read.
    auto it = m_screens.constFind(table);
    if (it != m_screens.constEnd())
        return *it;
    return *m_screens.insert(table, screensOfTable(table));
}

QString CConfigReader::lastRowDescription(int tableNumber)
{
    QString text;
    auto stmt = m_db.newStatement(
        QStringLiteral("SELECT english FROM core_literals, core_table_row_desc_lits where table_id=%1 "
                       "\t\t\t\t\t\t\t\tand (core_literals_id=literal_id_1 or core_literals_id=literal_id_2 "
                       "or core_literals_id=literal_id_3)")
            .arg(tableNumber));
    // Up to three literals may match; the last non-empty, non-null one in result order wins.
    while (stmt->nextRow()) {
        const QString t = stmt->columnText(0);
        if (!t.isEmpty() && !ControllerLayout::isNull(t))
            text = t;
    }
    return text;
}

// The screens of a table: the first column of each screen names it.
QList<CConfigReader::Screen> CConfigReader::screensOfTable(int tableNumber, bool withSecurityScreen)
{
    QList<Screen> list;
    // When asked, the screen with id 26 is taken even if it belongs to another table; only
    // fillSystemScreens asks for it.
    const QString tableClause = withSecurityScreen
        ? QStringLiteral("(var_columns.table_id = %1 OR var_screens.var_screens_id = 26)").arg(tableNumber)
        : QStringLiteral("var_columns.table_id = %1").arg(tableNumber);
    auto stmt = m_db.newStatement(
        QStringLiteral("SELECT english, var_screens_id, var_num FROM core_literals, var_screens, var_columns WHERE ")
        + tableClause
        + QStringLiteral(" AND core_literals.core_literals_id = var_screens.screen_lit_id AND "
                         "var_screens.var_screens_id = var_columns.screen_id AND var_columns.screen_index = 1 "
                         "ORDER BY var_columns.var_columns_id"));
    // Screens come in var_columns_id order of their first column; each row gives the name, the
    // screen id and its number.
    while (stmt->nextRow())
        list.append(Screen { stmt->columnText(0), stmt->columnInt(1), stmt->columnInt(2) });
    return list;
}

// Each directory's own table, named after its screen.
void CConfigReader::fillOwnTables()
{
    static const QStringList keepKey = { QStringLiteral("injector_config"), QStringLiteral("inj_fc_config"),
        QStringLiteral("serial_port_config"), QStringLiteral("user_alarm_config") };
    static const QStringList remembered = { ControllerLayout::kLoadArmLayout, QStringLiteral("pulse_in_config"),
        QStringLiteral("pulse_out_config"), QStringLiteral("dig_in_config"), QStringLiteral("dig_out_config"),
        QStringLiteral("analog_io_config"), QStringLiteral("split_arch"), QStringLiteral("alarm_config"),
        QStringLiteral("inj_sys_config"), QStringLiteral("recipe_config"), QStringLiteral("recipe_inj_config"),
        QStringLiteral("user_alarm_config"), QStringLiteral("serial_port_config"), QStringLiteral("injector_config"),
        QStringLiteral("inj_fc_config") };

    CConfigModel& model = *m_model;
    // Starts at 1 to pass over the root.
    for (size_t i = 1; i < model.dirs.size(); ++i) {
        CDirectory* dir = model.dirs[i].get();
        const QString& table = dir->tableName();
        const bool isInstanceDir = dir == model.system || isInstanceTable(table);
        // The second argument is false only for keepKey tables and the third only for
        // recipe_config.
        const QString sql = CParamLoader::tableQuery(
            dir->number(), !keepKey.contains(table), table != QLatin1String("recipe_config"));
        // System, arm, meter and product directories fill their screens later; their
        // own table's parameters only count.
        if (isInstanceDir) {
            countLoad(dir, size_t(m_loader->count(sql)));
        } else {
            // Each other directory keeps every row of its own table in its first subdirectory.
            auto params = m_loader->load(sql);
            countLoad(dir, params.size());
            for (auto& p : params)
                dir->subdir(0)->addParam(std::move(p));
        }
        // Each screen of the table overwrites the name, so the last one decides: number 7 named
        // "Pumps" gives "007 - Pumps", while "Markings & Notices" stays bare.
        for (const Screen& s : screens(dir->number())) {
            dir->setName(s.name == QLatin1String("Markings & Notices")
                    ? s.name
                    : QString::asprintf("%03d - ", s.number) + s.name);
        }
        // Directories of remembered tables can be found by table name in model.special; a table
        // with several directories keeps the last one inserted.
        if (remembered.contains(table))
            model.special.insert(table, dir);
        // Replaces any screen name set just above.
        if (table == QLatin1String("recipe_config"))
            dir->setName(QStringLiteral("Recipe Directory"));
    }
}

void CConfigReader::nameBays()
{
    CConfigModel& model = *m_model;
    // Only Bay A goes into special under the bay table's name; either bay may be absent when the
    // file has no bay table.
    if (model.bays[0]) {
        model.bays[0]->setName(QStringLiteral("Bay A"));
        model.special.insert(ControllerLayout::kBayTable, model.bays[0]);
    }
    if (model.bays[1])
        model.bays[1]->setName(QStringLiteral("Bay B"));
}

// The system directory's six screen slots, the security screen first.
void CConfigReader::fillSystemScreens()
{
    CConfigModel& model = *m_model;
    if (!model.system)
        return;
    model.system->setName(QStringLiteral("System Directory"));
    struct Slot {
        QString name;
        int id;
    };
    // Slot 0 is kept for the security screen so it always comes first; other screens take slots 1
    // to 9 in query order, and any beyond those are dropped.
    std::array<Slot, 10> screenSlots;
    int next = 1;
    for (const Screen& s : screensOfTable(model.system->number(), true)) {
        // The security screen's name and id are also kept in the model.
        if (s.name == QLatin1String("Security Directory")) {
            screenSlots[0] = Slot { s.name, s.id };
            model.securityScreenName = s.name;
            model.securityScreenNumber = s.id;
        } else if (next < int(screenSlots.size())) {
            screenSlots[size_t(next++)] = Slot { QStringLiteral("%1 - %2").arg(s.number).arg(s.name), s.id };
        }
    }
    // Only as many slots as the system has subdirectories are used, six from addDirectories, so at
    // most five other screens are loaded; an empty slot leaves its subdirectory unnamed and empty.
    for (int k = 0; k < model.system->subdirCount(); ++k) {
        const Slot& slot = screenSlots[size_t(k)];
        if (slot.name.isEmpty())
            continue;
        fillScreen(model.system->subdir(k), slot.name, CParamLoader::screenQuery(slot.id, slot.id == 7, slot.id == 26));
    }
}

// Arms, meters and products: one subdirectory per screen of their table.
void CConfigReader::fillInstanceScreens()
{
    CConfigModel& model = *m_model;
    for (size_t i = 1; i < model.dirs.size(); ++i) {
        CDirectory* dir = model.dirs[i].get();
        if (!isInstanceTable(dir->tableName()))
            continue;
        // Named from the table's row description and the 1-based slot of the instance, so slot 0
        // gives "<description> 1".
        dir->setName(QStringLiteral("%1 %2")
                         .arg(rowDescription(dir->number()))
                         .arg(ControllerLayout::slotOfRow(dir->instance()) + 1));
        const QList<Screen> list = screens(dir->number());
        // Screens beyond the subdirectory count, and subdirectories beyond the screen count, are
        // left out.
        for (int k = 0; k < dir->subdirCount() && k < list.size(); ++k) {
            const Screen& s = list.at(k);
            fillScreen(dir->subdir(k),
                isBareScreenName(s.name) ? s.name : QStringLiteral("%1 - %2").arg(s.number).arg(s.name),
                CParamLoader::screenQuery(s.id, false, false, dir->number()));
        }
    }
}

// The subdirectories of every other directory.
void CConfigReader::nameOtherSubdirectories()
{
    CConfigModel& model = *m_model;
    for (size_t i = 1; i < model.dirs.size(); ++i) {
        CDirectory* dir = model.dirs[i].get();
        const QString& table = dir->tableName();
        if (dir == model.system || isInstanceTable(table))
            continue;
        for (int k = 0; k < dir->subdirCount(); ++k) {
            CSubdirectory* sub = dir->subdir(k);
            // Directories not shown by rows get placeholder names; recipe-injector rows are named
            // by recipe, and other rows by description and a two-digit number, so k = 0 gives "
            // 01".
            if (!dir->rowsAsSubdirectories())
                sub->setName(QStringLiteral("Unused Sub"));
            else if (table == ControllerLayout::kRecipeInjectorTable)
                sub->setName(QStringLiteral("Recipe %1 %2")
                                 .arg(ControllerLayout::recipeOfRow(k) + 1)
                                 .arg(QStringLiteral("Injector")));
            else
                sub->setName(rowDescription(dir->number()) + QString::asprintf(" %2.2d", k + 1));
        }
    }
}

// Communications, from comm_config and prompt_config together.
void CConfigReader::addCommunications()
{
    // It shares the number 999 with the root and is appended after every walk over dirs, so none
    // of the steps above sees it.
    auto comm = std::make_unique<CDirectory>(999, QStringLiteral("comm_config"), 0, 0, 0);
    comm->setName(QStringLiteral("Communications"));
    // All communication parameters go into its first subdirectory and count toward paramTotal.
    auto params = m_loader->load(CParamLoader::commQuery(), true);
    m_model->paramTotal += int(params.size());
    for (auto& p : params)
        comm->subdir(0)->addParam(std::move(p));
    m_model->comm = comm.get();
    m_model->dirs.push_back(std::move(comm));
}

bool CConfigReader::readSettings(CLinkSettings& settings)
{
    auto exists = m_db.newStatement(
        QStringLiteral("SELECT COUNT(name) FROM sqlite_master WHERE type = 'table' AND name = 'doc_config'"));
    // A file without doc_config gives no settings and reports no IP address, leaving every value
    // to fillDefaults.
    if (!exists->nextRow() || exists->columnInt(0) == 0)
        return false;
    exists.reset();
    bool ipGiven = false;
    auto stmt = m_db.newStatement(QStringLiteral("SELECT key, value FROM doc_config"));
    while (stmt->nextRow()) {
        const QString key = stmt->columnText(0);
        const QString value = stmt->columnText(1);
        if (key == QLatin1String("ComPort"))
            settings.comPort = CParam::leadingInt(value);
        else if (key == QLatin1String("ComAddress"))
            settings.comAddress = CParam::leadingInt(value);
        else if (key == QLatin1String("IPAddress")) {
            // The number's bit pattern is kept unsigned; the writer writes it back as a signed
            // 32-bit number, so the value round-trips.
            settings.ipAddress = uint32_t(CParam::leadingInt(value));
            ipGiven = true;
        } else if (key == QLatin1String("ComProtocol"))
            settings.protocol = CParam::leadingInt(value);
        else if (key.contains(QLatin1String("Arm")) && key.contains(QLatin1String("Address"))) {
            // "Arm%dAddress": the fourth character numbers the arm; others are ignored.
            const int arm = key.size() > 3 ? key.at(3).digitValue() : -1;
            // "Arm3Address" gives digit 3 and fills armAddress[2]; a digit outside 1 to kArms is
            // dropped.
            if (arm >= 1 && arm <= ControllerLayout::kArms)
                settings.armAddress[size_t(arm - 1)] = CParam::leadingInt(value);
        } else if (key == QLatin1String("CommPortSettings"))
            settings.portSettings = value;
    }
    return ipGiven;
}
