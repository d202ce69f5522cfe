/*
 * Keeps a process-wide catalogue of report registers, loaded once on demand from CReportCatalogue,
 * and answers lookups by register code. Lookups mask off a code's low 12 offset bits, so every
 * offset of a register finds the same Entry and Table. Sample values come from an installed
 * ValueSource, or otherwise from the first open configuration that holds the parameter. The
 * namespace also wraps format checks, width changes in a format and the register browse dialog.
 */
#include "ui/report/ReportCatalog.h"

#include "core/config/CBrivaneDoc.h"
#include "core/model/CParam.h"
#include "core/report/CReportCatalogue.h"
#include "core/report/ReportFormat.h"
#include "core/report/ReportOffsets.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CMainFrame.h"
#include "ui/config/CConfigDocument.h"

#include <QHash>
#include <QRegularExpression>

namespace ReportCatalog {

namespace {

    // Keeps bits 12 to 27 of a code, dropping the offset bits and the top four bits.
    constexpr quint32 kKeyMask = 0x0FFFF000u;

    struct State {
        QList<Table> tables;
        QHash<quint32, Entry> entries;
        QHash<quint32, int> tableOfKey;
        ValueSource values;
        bool loaded = false;
    };

    // A function-local static, built on first use.
    State& state()
    {
        static State s;
        return s;
    }

    const QString kBatchProduct = QStringLiteral("batch_product_data");

    // Samples come from the first open configuration that holds the parameter.
    std::optional<QString> openConfigurationValue(quint32 code)
    {
        CMainFrame* frame = CMainFrame::instance();
        const Entry* e = entry(code);
        if (!frame || !e || e->columnName.isEmpty())
            return std::nullopt;
        // The offset part counts from 1; offsets 0 and 1 both read row 0.
        const int row = qMax(0, offsetPart(code) - 1);
        for (CDocument* doc : frame->docManager()->documents()) {
            auto* config = qobject_cast<CConfigDocument*>(doc);
            const CParam* param = config ? config->core()->findParam(e->tableName, e->columnName) : nullptr;
            if (param && param->rowInFile(row))
                return param->value(row);
        }
        return std::nullopt;
    }

} // namespace

// Replaces all the tables and entries and marks the catalogue loaded, so ensureLoaded will not
// overwrite it. Both hashes are keyed by masked code, and a later duplicate replaces an earlier
// one.
void install(const QList<Table>& tables, const QList<Entry>& entries)
{
    State& s = state();
    s.loaded = true;
    s.tables = tables;
    s.entries.clear();
    s.tableOfKey.clear();
    for (const Entry& e : entries)
        s.entries.insert(e.code & kKeyMask, e);
    for (int t = 0; t < tables.size(); ++t) {
        for (const CReportParamBrowseDlg::Item& item : tables.at(t).items)
            s.tableOfKey.insert(item.code & kKeyMask, t);
    }
}

const QList<Table>& tables()
{
    ensureLoaded();
    return state().tables;
}

// The loaded flag is set before building, so a lookup made during the build returns at once. The
// catalogue is built from the default database if it has not been built yet.
void ensureLoaded()
{
    if (state().loaded)
        return;
    state().loaded = true;
    CReportCatalogue& catalogue = CReportCatalogue::instance();
    CMainFrame* frame = CMainFrame::instance();
    if (!catalogue.isBuilt() && frame && frame->defaultDatabase())
        catalogue.build(*frame->defaultDatabase());
    QList<Table> tables;
    QList<Entry> entries;
    for (const CReportTable& t : catalogue.tables()) {
        Table table;
        table.name = t.name;
        table.englishName = t.englishName;
        table.maxRows = t.maxRows;
        table.offsetCount = ReportOffsets::levelCount(t.name);
        // Every table gets at least one offset level, even one with no offsets.
        for (int k = 0; k < qMax(1, table.offsetCount); ++k) {
            const ReportOffsets::Level l = ReportOffsets::level(t.name, k);
            table.levels << CReportParamBrowseDlg::Level { l.keyName, l.label, l.entries };
        }
        for (const CReportColumn& c : t.columns) {
            table.items << CReportParamBrowseDlg::Item { c.code, c.description };
            Entry e;
            e.code = c.code;
            e.tableName = c.tableName;
            e.columnName = c.columnName;
            e.description = c.description;
            e.dataType = c.dataType;
            e.defaultFormat = c.defaultFormat;
            e.width = c.width;
            e.decimals = c.decimals;
            if (c.hasEnumeration()) {
                for (const auto& pair : c.enumerations) {
                    e.enumValues << pair.first;
                    e.enumTexts << pair.second;
                }
            }
            entries << e;
        }
        tables << table;
    }
    install(tables, entries);
}

const Entry* entry(quint32 code)
{
    ensureLoaded();
    // The pointer goes into the hash and holds only until the next install.
    const auto it = state().entries.constFind(code & kKeyMask);
    return it == state().entries.constEnd() ? nullptr : &it.value();
}

const Table* tableOf(quint32 code)
{
    ensureLoaded();
    const int t = state().tableOfKey.value(code & kKeyMask, -1);
    return t < 0 ? nullptr : &state().tables.at(t);
}

void setValueSource(ValueSource source) { state().values = std::move(source); }

// In batch product codes, bits 4 to 11 hold the part and bits 0 to 3 the product; elsewhere the
// part takes all 12 low bits. For a batch product code ending in 0x32, the part is 3 and the
// product is 2.
int offsetPart(quint32 code)
{
    const Entry* e = entry(code);
    if (e && e->tableName == kBatchProduct)
        return int((code >> 4) & 0xFF);
    return int(code & 0xFFF);
}

int productOffset(quint32 code)
{
    const Entry* e = entry(code);
    return e && e->tableName == kBatchProduct ? int(code & 0xF) : 0;
}

// Replaces the low 12 bits of the base code. A batch product with part 3 and product 2 gets (3 <<
// 4) | 2 = 0x32; other tables get the part masked to 12 bits.
quint32 withOffsets(quint32 baseCode, const QString& tableName, int part, int product)
{
    const quint32 offsets
        = tableName == kBatchProduct ? (quint32(part & 0xFF) << 4) | quint32(product & 0xF) : quint32(part & 0xFFF);
    return (baseCode & ~0xFFFu) | offsets;
}

// Tables with more than one row append the offset part, as in "Description (3)".
QString registerName(quint32 code)
{
    const Entry* e = entry(code);
    if (!e)
        return QString();
    const Table* table = tableOf(code);
    if (table && table->maxRows > 1)
        return e->description + QStringLiteral(" (%1)").arg(offsetPart(code));
    return e->description;
}

QString registerNameOrNone(quint32 code)
{
    const QString name = code ? registerName(code) : QString();
    return name.isEmpty() ? QStringLiteral("<none>") : name;
}

// Type 1 gives the description. Type 3 with enumeration texts maps the value to its text and falls
// back to the first text. Otherwise the value is formatted, and an empty format uses the default
// format.
QString displayText(quint32 code, int type, const QString& format)
{
    const Entry* e = entry(code);
    if (!e)
        return QString();
    if (type == 1)
        return e->description;
    const std::optional<QString> value = state().values ? state().values(code) : openConfigurationValue(code);
    if (type == 3 && !e->enumTexts.isEmpty()) {
        if (value) {
            bool ok = false;
            const qsizetype index = e->enumValues.indexOf(value->toInt(&ok));
            if (ok && index >= 0 && index < e->enumTexts.size())
                return e->enumTexts.at(index);
        }
        return e->enumTexts.first();
    }
    const QString used = format.isEmpty() ? e->defaultFormat : format;
    if (value) {
        const QString applied = ReportFormat::apply(used, *value, e->dataType, e->width, e->decimals);
        // A text whose catalogue precision is 0 would print as nothing: the value says more.
        return applied.trimmed().isEmpty() ? *value : applied;
    }
    // With no value, a run of 'N' as wide as the format's sample stands in its place.
    return QString(ReportFormat::sampleWidth(used, e->width), QLatin1Char('N'));
}

// Only the first % field is changed, and its flags are kept. With width 12, "%-8.2f" becomes
// "%-12.2f", and with width 6 and 2 decimals, "%*.*f" becomes "%6.2f".
QString formatWithWidth(const QString& format, int width, int decimals)
{
    static const QRegularExpression field(QStringLiteral("%([-+ #0]*)(\\*|\\d*)(?:\\.(\\*|\\d*))?"));
    const QRegularExpressionMatch m = field.match(format);
    if (!m.hasMatch())
        return format;
    QString replacement = QLatin1Char('%') + m.captured(1) + QString::number(width);
    if (m.capturedStart(3) >= 0) {
        const QString precision = m.captured(3);
        replacement += QLatin1Char('.') + (precision == QLatin1String("*") ? QString::number(decimals) : precision);
    }
    return format.left(m.capturedStart()) + replacement + format.mid(m.capturedEnd());
}

// The browse dialog's sample shows the enumeration text for enumerated entries and the formatted
// value otherwise. Returns the chosen code with its offsets, or nothing on cancel or when no
// choice was made.
std::optional<quint32> browse(QWidget* parent, quint32 current)
{
    CReportParamBrowseDlg dlg(tables(), parent);
    dlg.setSampleSource([](quint32 code, int part, int product) {
        const Entry* e = entry(code);
        if (!e)
            return QString();
        const quint32 full = withOffsets(code, e->tableName, part, product);
        return displayText(full, e->enumTexts.isEmpty() ? 0 : 3, e->defaultFormat);
    });
    if (current)
        dlg.select(current, offsetPart(current), productOffset(current));
    if (dlg.exec() != QDialog::Accepted || !dlg.hasChoice())
        return std::nullopt;
    const Table* table = dlg.chosenTable();
    return withOffsets(dlg.chosenCode(), table ? table->name : QString(), dlg.offsetPart(), dlg.productOffset());
}

QStringList restrictionTexts() { return ReportOffsets::restrictionTexts(); }

// A result of 0 means the format is valid and leaves the text empty.
int checkFormat(const QString& format, const QString& dataType, QString* text)
{
    const int result = ReportFormat::check(format, dataType);
    if (text)
        *text = result == 0 ? QString() : ReportFormat::resultText(result);
    return result;
}

bool hasBatchOffset(const QString& table) { return ReportOffsets::hasBatchOffset(table); }

bool hasProductOffset(const QString& table) { return ReportOffsets::hasProductOffset(table); }

bool hasRecipeOffset(const QString& table) { return ReportOffsets::hasRecipeOffset(table); }

} // namespace ReportCatalog
