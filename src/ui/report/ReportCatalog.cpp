#include "ui/report/ReportCatalog.h"

#include "ui/app/CDocManager.h"
#include "ui/app/CMainFrame.h"
#include "ui/config/CConfigDocument.h"
#include "core/config/CBrivaneDoc.h"
#include "core/model/CParam.h"

#if __has_include("core/report/CReportCatalogue.h")
#include "core/report/CReportCatalogue.h"
#include "core/report/ReportFormat.h"
#include "core/report/ReportOffsets.h"
#define BRIVANE_REPORT_MODEL 1
#endif

#include <QHash>

namespace ReportCatalog {

namespace {

    constexpr quint32 kKeyMask = 0x0FFFF000u;

    struct State {
        QList<Table> tables;
        QHash<quint32, Entry> entries;
        QHash<quint32, int> tableOfKey;
        ValueSource values;
        bool loaded = false;
    };

    State& state()
    {
        static State s;
        return s;
    }

    const QString kBatchProduct = QStringLiteral("batch_product_data");

    // printf-like, but only ever with the one value and never through the C library:
    // the format comes from a file or the user.
    struct Spec {
        QString prefix;
        QString suffix;
        QString flags;
        int width = -1;
        int precision = -1;
        QChar type;
        bool valid = false;
    };

    // Samples come from the first open configuration that holds the parameter.
    std::optional<QString> openConfigurationValue(quint32 code)
    {
        CMainFrame* frame = CMainFrame::instance();
        const Entry* e = entry(code);
        if (!frame || !e || e->columnName.isEmpty())
            return std::nullopt;
        const int row = qMax(0, offsetPart(code) - 1);
        for (CDocument* doc : frame->docManager()->documents()) {
            auto* config = qobject_cast<CConfigDocument*>(doc);
            const CParam* param = config ? config->core()->findParam(e->tableName, e->columnName) : nullptr;
            if (param && param->rowInFile(row))
                return param->value(row);
        }
        return std::nullopt;
    }

    Spec parse(const QString& format, const Entry& entry)
    {
        Spec s;
        const qsizetype percent = format.indexOf(QLatin1Char('%'));
        if (percent < 0)
            return s;
        s.prefix = format.left(percent);
        qsizetype i = percent + 1;
        while (i < format.size() && QStringLiteral("-+ #0").contains(format.at(i)))
            s.flags += format.at(i++);
        const auto number = [&](int star) {
            if (i < format.size() && format.at(i) == QLatin1Char('*')) {
                ++i;
                return star;
            }
            int n = -1;
            while (i < format.size() && format.at(i).isDigit() && n < 1000)
                n = qMax(0, n) * 10 + format.at(i++).digitValue();
            return n;
        };
        s.width = number(entry.width);
        if (i < format.size() && format.at(i) == QLatin1Char('.')) {
            ++i;
            s.precision = qMax(0, number(entry.decimals));
        }
        while (i < format.size() && QStringLiteral("FLhNl").contains(format.at(i)))
            ++i;
        if (i >= format.size())
            return s;
        s.type = format.at(i);
        s.suffix = format.mid(i + 1);
        s.valid = true;
        return s;
    }

} // namespace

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

void ensureLoaded()
{
    if (state().loaded)
        return;
    state().loaded = true;
#ifdef BRIVANE_REPORT_MODEL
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
                for (const auto& pair : c.enumerations)
                    e.enumTexts << pair.second;
            }
            entries << e;
        }
        tables << table;
    }
    install(tables, entries);
#endif
}

const Entry* entry(quint32 code)
{
    ensureLoaded();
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

quint32 withOffsets(quint32 baseCode, const QString& tableName, int part, int product)
{
    const quint32 offsets = tableName == kBatchProduct ? (quint32(part & 0xFF) << 4) | quint32(product & 0xF)
                                                      : quint32(part & 0xFFF);
    return (baseCode & ~0xFFFu) | offsets;
}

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
            const int index = value->toInt(&ok);
            if (ok && index >= 0 && index < e->enumTexts.size())
                return e->enumTexts.at(index);
        }
        return e->enumTexts.first();
    }
    if (value)
        return applyFormat(format.isEmpty() ? e->defaultFormat : format, *value, *e);
    return QString(qMax(1, e->width), QLatin1Char('N'));
}

QString applyFormat(const QString& format, const QString& value, const Entry& entry)
{
    const Spec s = parse(format, entry);
    if (!s.valid)
        return value;
    const bool left = s.flags.contains(QLatin1Char('-'));
    const QChar fill = s.flags.contains(QLatin1Char('0')) && !left ? QLatin1Char('0') : QLatin1Char(' ');
    QString body;
    const char type = s.type.toLatin1();
    switch (type) {
    case 'd':
    case 'i':
    case 'u':
        body = QString::number(value.trimmed().toLongLong());
        break;
    case 'o':
        body = QString::number(value.trimmed().toLongLong(), 8);
        break;
    case 'x':
    case 'X':
        body = QString::number(value.trimmed().toLongLong(), 16);
        if (type == 'X')
            body = body.toUpper();
        break;
    case 'f':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        body = QString::number(value.trimmed().toDouble(), type, s.precision < 0 ? 6 : s.precision);
        break;
    default:
        body = s.precision >= 0 ? value.left(s.precision) : value;
        break;
    }
    if (s.flags.contains(QLatin1Char('+')) && QStringLiteral("diefEgG").contains(s.type) && !body.startsWith('-'))
        body.prepend(QLatin1Char('+'));
    const int width = qMin(s.width, 255);
    if (width > body.size())
        body = left ? body.leftJustified(width, QLatin1Char(' ')) : body.rightJustified(width, fill);
    return s.prefix + body + s.suffix;
}

std::optional<quint32> browse(QWidget* parent, quint32 current)
{
    CReportParamBrowseDlg dlg(tables(), parent);
    if (current)
        dlg.select(current, offsetPart(current), productOffset(current));
    if (dlg.exec() != QDialog::Accepted || !dlg.hasChoice())
        return std::nullopt;
    const Table* table = dlg.chosenTable();
    return withOffsets(dlg.chosenCode(), table ? table->name : QString(), dlg.offsetPart(), dlg.productOffset());
}

QStringList restrictionTexts()
{
    return { QStringLiteral("Always print this entry"), QStringLiteral("Print if value is nonzero"),
        QStringLiteral("Print if reference value is nonzero"), QStringLiteral("Print if indicated batch was delivered"),
        QStringLiteral("Print if reference register's batch was delivered"),
        QStringLiteral("Print if this product was delivered"),
        QStringLiteral("Print if reference register's product was delivered"),
        QStringLiteral("Print if this recipe was delivered"),
        QStringLiteral("Print if reference register's recipe was delivered") };
}

int checkFormat(const QString& format, const QString& dataType, QString* text)
{
#ifdef BRIVANE_REPORT_MODEL
    const int result = ReportFormat::check(format, dataType);
    if (text)
        *text = result == 0 ? QString() : ReportFormat::resultText(result);
    return result;
#else
    Q_UNUSED(format);
    Q_UNUSED(dataType);
    if (text)
        text->clear();
    return 0;
#endif
}

bool hasBatchOffset(const QString& table)
{
    return table == QLatin1String("batch_data") || table == kBatchProduct || table == QLatin1String("batch_setup");
}

bool hasProductOffset(const QString& table)
{
    static const QStringList tables = { QStringLiteral("product_live_data"), QStringLiteral("product_nonresets"),
        kBatchProduct, QStringLiteral("Bool_product_alarms"), QStringLiteral("product_config") };
    return tables.contains(table);
}

bool hasRecipeOffset(const QString& table)
{
    static const QStringList tables = { QStringLiteral("recipe_config"), QStringLiteral("recipe_profile"),
        QStringLiteral("recipe_nonresets"), QStringLiteral("recipe_inj_config") };
    return tables.contains(table);
}

} // namespace ReportCatalog
