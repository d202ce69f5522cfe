/*
 * Maps a data table's offset columns to labelled levels with entry counts, and says which tables
 * carry batch, product or recipe offsets. level() reads the table's offset columns from the
 * metadata singleton and passes the chosen key name to levelOfKey(), which picks the label and
 * entries from substrings of that key. levelOffset() uses level 1's entry count to turn two level
 * values into one row offset. restrictionTexts() gives the print conditions in a fixed order.
 */
#include "core/report/ReportOffsets.h"

#include "core/model/CMetadata.h"

namespace ReportOffsets {

int levelCount(const QString& table) { return CMetadata::instance().offsetCount(table); }

Level levelOfKey(const QString& key, const QString& table)
{
    Level l;
    l.keyName = key;
    // A case-sensitive substring test anywhere in the key.
    auto has = [&](const char* part) { return key.contains(QLatin1String(part)); };
    // The tests run top to bottom and the first match wins. "alarm" keys are kept out of Arm
    // because "alarm" contains "arm", and the load_arm_layout table never gets Arm. "inj_fc_id"
    // reaches "inj_fc" before "inj", so it is a Flow Control Injector with 4 entries.
    if (has("arm") && !has("alarm") && table != QLatin1String("load_arm_layout")) {
        l.label = QStringLiteral("Arm");
        l.entries = 6;
    } else if (has("prd") || has("product")) {
        l.label = QStringLiteral("Product");
        l.entries = 6;
    } else if (has("bay")) {
        l.label = QStringLiteral("Bay");
        l.entries = 2;
    } else if (has("recipe")) {
        l.label = QStringLiteral("Recipe");
        l.entries = 50;
    } else if (has("inj_fc")) {
        l.label = QStringLiteral("Flow Control Injector");
        l.entries = 4;
    } else if (has("inj") || has("injector")) {
        l.label = QStringLiteral("Injector");
        l.entries = 24;
    } else if (has("mtr") || has("meter")) {
        l.label = QStringLiteral("Meter");
        l.entries = 6;
    } else if (has("batch")) {
        l.label = QStringLiteral("Batch");
        l.entries = 10;
    } else {
        // This also covers the empty key that level() passes for an out-of-range k.
        l.label = QStringLiteral("Offset");
        l.entries = 0;
    }
    return l;
}

Level level(const QString& table, int k)
{
    const QStringList columns = CMetadata::instance().offsetColumns(table);
    QString key;
    // A table with no offset columns gets the one key table + "_id" whatever k is. For example,
    // "recipe_config" becomes "recipe_config_id", which is a Recipe level with 50 entries.
    if (columns.isEmpty())
        key = table + QStringLiteral("_id");
    else if (k >= 0 && k < columns.size())
        key = columns.at(k);
    return levelOfKey(key, table);
}

bool isUnnumbered(const QString& key)
{
    return (key.contains(QLatin1String("arm_")) && !key.contains(QLatin1String("alarm_")))
        || key.contains(QLatin1String("bay_"));
}

int levelOffset(const QString& table, int a, int b)
{
    // A level 1 with 0 entries, the "Offset" fallback, counts as 1. For example, Product (6
    // entries) with a = 2, b = 3 gives 3 + 6 × 1 = 9, and a = 0 gives just b.
    int n = level(table, 1).entries;
    if (n == 0)
        n = 1;
    return b + n * (a > 0 ? a - 1 : 0);
}

bool hasBatchOffset(const QString& t)
{
    return t == QLatin1String("batch_data") || t == QLatin1String("batch_product_data")
        || t == QLatin1String("batch_setup");
}

bool hasProductOffset(const QString& t)
{
    return t == QLatin1String("product_live_data") || t == QLatin1String("product_nonresets")
        || t == QLatin1String("batch_product_data") || t == QLatin1String("Bool_product_alarms")
        || t == QLatin1String("product_config");
}

bool hasRecipeOffset(const QString& t)
{
    return t == QLatin1String("recipe_config") || t == QLatin1String("recipe_profile")
        || t == QLatin1String("recipe_nonresets") || t == QLatin1String("recipe_inj_config");
}

QStringList restrictionTexts()
{
    // A restriction's index is its place in this list; there are nine entries, matching
    // kRestrictionCount.
    return { QStringLiteral("Always print this entry"), QStringLiteral("Print if value is nonzero"),
        QStringLiteral("Print if reference value is nonzero"), QStringLiteral("Print if indicated batch was delivered"),
        QStringLiteral("Print if reference register's batch was delivered"),
        QStringLiteral("Print if this product was delivered"),
        QStringLiteral("Print if reference register's product was delivered"),
        QStringLiteral("Print if this recipe was delivered"),
        QStringLiteral("Print if reference register's recipe was delivered") };
}

} // namespace ReportOffsets
