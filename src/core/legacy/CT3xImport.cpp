/*
 * Imports a file in the older controller format into a CBrivaneDoc. install registers the importer
 * as the document's import handler, and import opens the file with CT3xReader, applies the header
 * to the link settings, then feeds every record to apply. run starts from defaults through
 * beginImport and clears the download log; importValues writes over the values already there.
 * apply resolves each record's code to a directory, parameter and row, converts values whose old
 * encoding differs, and logs what cannot be placed, with the recipe counter and the last density
 * unit carrying state from earlier records.
 */
#include "core/legacy/CT3xImport.h"

#include "core/app/BusyFlag.h"
#include "core/app/CCommLog.h"
#include "core/app/CDownloadLog.h"
#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/legacy/T3xConversions.h"
#include "core/model/CDeviceCodes.h"
#include "core/model/CMetadata.h"
#include "core/model/ControllerLayout.h"

#include <QFileInfo>
#include <QSet>

namespace {

using namespace ControllerLayout;
namespace Conv = T3xConversions;

const QString kSep = QStringLiteral("%%");

// Looks up a parameter id by the key table%%column; callers test the result for -1 or for a
// positive value before using it.
int idOf(const QString& table, const QString& column)
{
    return CMetadata::instance().metadataId(table + kSep + column);
}

// Values the controller sets itself: a file of another controller must not bring its own.
bool isSkippedColumn(const QString& column)
{
    static const QSet<QString> columns = { QStringLiteral("clock_entry"), QStringLiteral("date_entry"),
        QStringLiteral("max_arms"), QStringLiteral("firmware_revision"), QStringLiteral("mac_address") };
    return columns.contains(column);
}

} // namespace

CT3xImport::CT3xImport(CBrivaneDoc& doc, CDownloadLog& log)
    : m_doc(doc)
    , m_log(log)
{
}

void CT3xImport::install()
{
    CBrivaneDoc::setImportHandler([](CBrivaneDoc& doc, const QString& path) {
        // Each import gets a fresh CT3xImport writing to the shared download log.
        CT3xImport import(doc, CDownloadLog::instance());
        return import.run(path);
    });
}

bool CT3xImport::run(const QString& path) { return import(path, true); }

bool CT3xImport::importValues(const QString& path) { return import(path, false); }

void CT3xImport::resolveIds()
{
    // Reset first, so a second import neither appends to addresses nor keeps old alarm pairs.
    m_ids = Ids {};
    m_ids.apiTable = idOf(kProductTable, QStringLiteral("api_table"));
    m_ids.injApiTable = idOf(QStringLiteral("inj_fc_config"), QStringLiteral("inj_api_table"));
    m_ids.commProtocol = idOf(QStringLiteral("serial_port_config"), QStringLiteral("comm_protocol"));
    m_ids.refDens = idOf(kProductTable, QStringLiteral("ref_dens"));
    m_ids.refDensUnits = idOf(kProductTable, QStringLiteral("ref_dens_units"));
    m_ids.injDensUnits = idOf(QStringLiteral("inj_fc_config"), QStringLiteral("inj_dens_units"));
    m_ids.densUnits = idOf(kSystemTable, QStringLiteral("dens_units"));
    m_ids.tcoeffExpansion = idOf(kProductTable, QStringLiteral("tcoeff_expansion"));
    for (const char* column : { "ip_addr", "netmask", "gateway", "dns_server", "network_printer" })
        m_ids.addresses << idOf(QStringLiteral("comm_config"), QString::fromLatin1(column));
    // Taken before the -1 entries are removed, so it holds the last column's id exactly as looked
    // up.
    m_ids.networkPrinter = m_ids.addresses.last();
    static const char* const pairs[][2]
        = { { "addPak1_powerfail", "addPak2_powerfail" }, { "addPak1_diagnostic", "addPak2_diagnostic" },
              { "aicb1_autodetect", "aicb2_autodetect" }, { "aicb1_comm_failed", "aicb2_comm_failed" },
              { "bayA_excess_arms", "bayB_excess_arms" }, { "prd_mtr_dig_sol_counts", "inj_mtr_dig_sol_counts" } };
    const QString alarms = QStringLiteral("alarm_config");
    for (const auto& pair : pairs) {
        const int first = idOf(alarms, QString::fromLatin1(pair[0]));
        const int second = idOf(alarms, QString::fromLatin1(pair[1]));
        // A pair is kept only when both columns resolve; the second then mirrors every value
        // stored in the first.
        if (first > 0 && second > 0)
            m_ids.alarmPairs.insert(first, second);
    }
    m_ids.addresses.removeAll(-1);
}

bool CT3xImport::import(const QString& path, bool fromDefaults)
{
    // Per-file state: no section yet, and m_recipe at -1 so the first recipe_used record moves it
    // to 0.
    m_inSection = false;
    m_table = -1;
    m_recipe = -1;
    m_lastDensUnits.clear();
    resolveIds();

    CCommLog::writeLine(QString());
    CCommLog::writeLine(QStringLiteral("\t\tDEBUG: Opening the file ") + path);
    CT3xReader reader;
    // The whole length is checked before anything changes: a refused file leaves the document alone.
    if (!reader.open(path)) {
        reportMessage(reader.errorString());
        return false;
    }
    if (fromDefaults) {
        // When beginImport refuses, the import ends here without touching the log.
        if (!m_doc.beginImport())
            return false;
        // The log is the new file's only once the file is taken: a refused one leaves
        // the lines of the import before it in place.
        m_log.clear();
        m_log.setDocumentTitle(QFileInfo(path).fileName());
    }

    m_directoriesOfTable.clear();
    // Counts directories per table name; a table with exactly one directory is later matched
    // without checking the instance.
    for (const auto& dir : m_doc.directories())
        ++m_directoriesOfTable[dir->tableName()];

    applyHeader(reader.header());
    CCommLog::writeLine(QString());
    CCommLog::writeLine(QStringLiteral("\t\tDEBUG: Getting values from LookUp Table"));
    {
        // Busy while the records go in: the log's lines belong to this import, not to
        // an edit of whichever configuration happens to be active.
        struct Busy {
            Busy() { BusyFlag::set(true); }
            ~Busy() { BusyFlag::set(false); }
        } busy;
        CT3xRecord record;
        // Reading stops at the end or at a read error; values applied before an error stay in the
        // document.
        while (reader.next(record))
            apply(record);
    }
    // Success means the reader reached the end with no error text.
    const bool complete = reader.errorString().isEmpty();
    if (!complete)
        reportMessage(reader.errorString());

    CCommLog::writeLine(QString());
    CCommLog::writeLine(QStringLiteral("\t\tDEBUG: Closing the file ") + path);
    reader.close();
    return complete;
}

void CT3xImport::applyHeader(const CT3xHeader& h)
{
    CLinkSettings s = m_doc.linkSettings();
    s.comPort = h.comPort;
    s.comAddress = h.comAddress;
    // Arm 1 answers at the controller's own address.
    s.armAddress[0] = h.comAddress;
    // Header arm addresses fill slots 1 onward, after the controller's own address in slot 0.
    for (size_t i = 0; i < h.armAddresses.size(); ++i)
        s.armAddress[i + 1] = h.armAddresses[i];
    // Only the long form carries an IP address; otherwise the document's address stays.
    if (h.longForm)
        s.ipAddress = h.ipAddress;
    s.protocol = h.protocol;
    m_doc.setLinkSettings(s);
    if (!h.title.isEmpty())
        m_doc.setTitle(h.title);
    m_doc.setFontText(h.fontText);
}

QString CT3xImport::directoryName(const CDirectory* dir, int instance)
{
    // A table shown by rows is known by the row's name ("Serial Port 02").
    if (dir->rowsAsSubdirectories() && dir->subdir(instance))
        return dir->subdir(instance)->name();
    return dir->displayName(instance);
}

void CT3xImport::addLine(const QString& line) { m_log.add(line); }

void CT3xImport::unavailable(const CT3xRecord& r)
{
    // Logs the record's section, instance, code and raw value; the document's value is left as it
    // was.
    addLine(QStringLiteral("Directory %1 %2 - Parameter %3 - Value (%4) option no longer available")
                .arg(CT3xReader::sectionName(r.section))
                .arg(r.instance)
                .arg(r.code)
                .arg(r.value));
}

int CT3xImport::receivingInstance(const CT3xRecord& r, const s_tarn_static_data_rec& code)
{
    const QString& table = code.tableName;
    // Arm, meter and product rows follow the record's instance; bay codes land on row 1 in section
    // 7 and on the code's own instance elsewhere.
    if (table == kArmTable || table == kMeterTable || table == kProductTable)
        return r.instance;
    if (table == kBayTable)
        return r.section == 7 ? 1 : code.instance;
    if (table == kRecipeTable) {
        // Each recipe begins with whether it is used; the rest of its records follow.
        if (code.columnName == QLatin1String("recipe_used")) {
            const CDirectory* recipes = m_doc.specialDirectory(kRecipeTable);
            // The count stops at the recipe directory's subdirectory count; records before any
            // recipe_used keep -1 and are refused by apply's row check.
            if (recipes && m_recipe < recipes->subdirCount())
                ++m_recipe;
        }
        return m_recipe;
    }
    if (table == kRecipeInjectorTable) {
        // The code names the injector within the recipe whose records these are.
        return m_recipe < 0 ? -1 : firstRowOfRecipe(m_recipe) + code.instance;
    }
    return code.instance;
}

CDirectory* CT3xImport::directoryOf(const s_tarn_static_data_rec& code, int instance, int& subdirectory) const
{
    subdirectory = code.subdirectory;
    if (code.tableName == kSecurityTable) {
        // Security codes always go to subdirectory 0 of the system directory.
        subdirectory = 0;
        return m_doc.systemDirectory();
    }
    // The system directory's first subdirectory is the security screen.
    if (code.tableName == kSystemTable)
        ++subdirectory;
    for (const auto& dir : m_doc.directories()) {
        // Directories numbered 999 are matched by table name alone, never by number, and never for
        // the load-arm layout table.
        if (dir->number() == 999) {
            if (dir->tableName() == code.tableName && code.tableName != kLoadArmLayout)
                return dir.get();
            continue;
        }
        if (dir->number() != code.tableNumber)
            continue;
        // A numbered directory needs the code's table number and must either be its table's only
        // directory or hold the wanted instance.
        if (m_directoriesOfTable.value(dir->tableName()) == 1 || dir->instance() == instance)
            return dir.get();
    }
    // A null result sends apply to paramAnywhere.
    return nullptr;
}

CParam* CT3xImport::paramIn(const CDirectory* dir, int id, int subdirectory)
{
    // A null directory or an unresolved id (zero or negative) finds nothing.
    if (!dir || id <= 0)
        return nullptr;
    if (subdirectory >= 0) {
        const CSubdirectory* sub = dir->subdir(subdirectory);
        return sub ? sub->findParam(uint16_t(id)) : nullptr;
    }
    // Without a subdirectory, the first subdirectory that owns parameters and holds the id wins.
    for (const auto& sub : dir->subdirs()) {
        if (!sub->ownsParams())
            continue;
        if (CParam* p = sub->findParam(uint16_t(id)))
            return p;
    }
    return nullptr;
}

CParam* CT3xImport::paramAnywhere(int id, int instance, CDirectory** found) const
{
    for (const auto& dir : m_doc.directories()) {
        // Same directory filter as directoryOf: the only directory of its table, or one with the
        // wanted instance.
        if (m_directoriesOfTable.value(dir->tableName()) != 1 && dir->instance() != instance)
            continue;
        if (CParam* p = paramIn(dir.get(), id)) {
            *found = dir.get();
            return p;
        }
    }
    return nullptr;
}

QString CT3xImport::normalised(const CParam& p, const QString& text) const
{
    if (!p.isNumeric())
        return text;
    // Only the first blank-separated word counts: "12.5 gal" becomes "12.500000" for a real and "7
    // gal" becomes "7" for an integer; text parameters keep the whole value.
    const QString head = text.section(QLatin1Char(' '), 0, 0);
    if (p.kind == CParam::KindInteger)
        return QString::number(CParam::leadingInt(head));
    return QString::asprintf("%f", CParam::leadingReal(head));
}

void CT3xImport::store(CParam& p, const QString& value, int row, int level)
{
    p.setValue(value, row);
    // A parameter without a level keeps it; so does a level the old program never wrote.
    if (p.securityLevelIndex != 5 && level >= 0 && level <= 5)
        p.setSecurityLevel(level);
}

void CT3xImport::apply(const CT3xRecord& r)
{
    // The table is looked up again only when the section changes.
    if (!m_inSection || r.section != m_section) {
        m_inSection = true;
        m_section = r.section;
        m_table = CDeviceCodes::tableOfSection(r.section);
    }
    const auto table = CDeviceCodes::Table(m_table);
    const s_tarn_static_data_rec* code = CDeviceCodes::instance().findCode(table, r.code);
    // Product code 419 goes to productDensity even when its code has no parameter id of its own.
    const bool productDensityCode = table == CDeviceCodes::Product && r.code == 419;
    if (!code || (code->varColumnsId == 0 && !productDensityCode)) {
        unavailable(r);
        return;
    }
    const int instance = receivingInstance(r, *code);
    // Columns the controller sets itself are dropped silently, without a log line.
    if (isSkippedColumn(code->columnName))
        return;

    int subdirectory = 0;
    CDirectory* dir = directoryOf(*code, instance, subdirectory);
    if (productDensityCode) {
        productDensity(r, dir, instance);
        return;
    }
    CParam* p = nullptr;
    if (dir) {
        // The old screens were cut differently: a parameter may sit on another screen of its directory now.
        p = paramIn(dir, code->varColumnsId, subdirectory);
        if (!p)
            p = paramIn(dir, code->varColumnsId);
    } else {
        p = paramAnywhere(code->varColumnsId, instance, &dir);
    }
    // The row must exist in the parameter; a negative instance from the recipe counter fails here
    // too.
    if (!p || instance < 0 || instance >= p->rowCount()) {
        unavailable(r);
        return;
    }

    const int id = p->id;
    const QString head = r.value.section(QLatin1Char(' '), 0, 0);
    // An empty number is no value: the configuration keeps the one it has.
    if (p->isNumeric() && head.isEmpty()) {
        addLine(QStringLiteral("Directory %1 %2 - Parameter %3 - No value, %4 kept")
                    .arg(CT3xReader::sectionName(r.section))
                    .arg(r.instance)
                    .arg(r.code)
                    .arg(p->value(instance)));
        return;
    }
    QString value = normalised(*p, r.value);
    bool converted = false;
    if (id == m_ids.commProtocol) {
        // Old protocol numbers are translated by Conv::commProtocol from the value's leading
        // integer.
        value = QString::number(Conv::commProtocol(CParam::leadingInt(r.value)));
        converted = true;
    } else if (id == m_ids.apiTable || id == m_ids.injApiTable) {
        const int old = CParam::leadingInt(r.value);
        value = QString::number(Conv::apiTable(old));
        converted = true;
        // Some old API tables also implied a density unit: the first unit choice whose text
        // contains it is stored, in the same directory and row.
        if (Conv::setsDensityUnit(old)) {
            const int unitsId = id == m_ids.apiTable ? m_ids.refDensUnits : m_ids.injDensUnits;
            if (CParam* units = paramIn(dir, unitsId); units && instance < units->rowCount()) {
                const QString unit = Conv::densityUnit(old);
                for (qsizetype choice = 0; choice < units->choices.size(); ++choice) {
                    if (units->choices.at(choice).contains(unit)) {
                        store(*units, QString::number(choice), instance, r.securityLevel);
                        break;
                    }
                }
            }
        }
    } else if (id == m_ids.refDens) {
        const CParam* api = paramIn(dir, m_ids.apiTable);
        CParam* tcoeff = paramIn(dir, m_ids.tcoeffExpansion);
        // Under an expansion-coefficient table the old density field held the coefficient.
        if (api && tcoeff && Conv::isExpansionTable(CParam::leadingInt(api->value(instance)))) {
            p = tcoeff;
            value = normalised(*p, r.value);
        }
    } else if (m_ids.addresses.contains(id)) {
        // A network printer value of "0" is kept as it is; other address values are rewritten by
        // Conv::dottedAddress from the raw text.
        if (!(id == m_ids.networkPrinter && value == QLatin1String("0")))
            value = Conv::dottedAddress(r.value);
    }
    // A conversion that yields 0 from a value that meant something is logged as lost.
    if (converted && value == QLatin1String("0") && !Conv::meantNothing(r.value)) {
        addLine(QStringLiteral("Directory %1 - Parameter %2 - Value changed from %3 to NA")
                    .arg(directoryName(dir, instance), p->description, r.value));
    }

    store(*p, value, instance, r.securityLevel);
    // Remembered for product code 419, which may come later in the file and copies this unit.
    if (id == m_ids.densUnits)
        m_lastDensUnits = value;
    if (const int second = m_ids.alarmPairs.value(id, 0)) {
        // The twin is written with the same value, row and security level.
        if (CParam* twin = paramIn(dir, second, subdirectory); twin && instance < twin->rowCount())
            store(*twin, value, instance, r.securityLevel);
    }
}

void CT3xImport::productDensity(const CT3xRecord& r, CDirectory* dir, int instance)
{
    CParam* api = paramIn(dir, m_ids.apiTable);
    CParam* refDens = paramIn(dir, m_ids.refDens);
    // dir may be null here, which makes both lookups fail and logs the record as unavailable.
    if (!api || !refDens || instance < 0 || instance >= refDens->rowCount()) {
        unavailable(r);
        return;
    }
    const QString value = normalised(*refDens, r.value);
    const bool zero = CParam::leadingReal(value) == 0.0;
    // The table is read from the API parameter's current value in this row, so an API record
    // earlier in the file decides it.
    if (!Conv::isExpansionTable(CParam::leadingInt(api->value(instance)))) {
        // Without an expansion-coefficient table the old field has no place; a zero was never set.
        if (!zero)
            unavailable(r);
        return;
    }
    if (zero)
        return;
    // The unit is set only once a system density unit has been seen; otherwise the document's unit
    // stays.
    if (CParam* units = paramIn(dir, m_ids.refDensUnits); units && !m_lastDensUnits.isEmpty())
        store(*units, m_lastDensUnits, instance, r.securityLevel);
    store(*refDens, value, instance, r.securityLevel);
}
