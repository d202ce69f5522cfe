/*
 * Translates equation parameter references between their packed 32-bit form, readable text and the
 * table, column and offset record a controller file uses. tableOf and recordOf split the help
 * topic of the reference's key at "%%" into table and column. instanceText and recordOf turn the
 * 12 row bits into per-level offsets, using the entry counts ReportOffsets gives for each level,
 * and referenceOf packs a record back the same way. batch_product_data differs throughout: its low
 * four row bits hold a sub-offset and the remaining bits hold the other levels. Every lookup goes
 * through the CMetadata singleton.
 */
#include "core/equation/EquationReference.h"

#include "core/model/CMetadata.h"
#include "core/report/ReportOffsets.h"

#include <QStringList>

namespace EquationReference {

namespace {

    const QString kBatchProduct = QStringLiteral("batch_product_data");

    // The offset count as the file layout uses it: batch_product_data's extra batch level
    // travels in the low four bits, not as a level of its own.
    int levelCount(const QString& table)
    {
        const int count = CMetadata::instance().offsetCount(table);
        return table == kBatchProduct && count == 3 ? 2 : count;
    }

} // namespace

OffsetLevel offsetLevel(const QString& table, int level)
{
    const ReportOffsets::Level l = ReportOffsets::level(table, level);
    return { l.label, l.entries };
}

QString tableOf(uint32_t ref)
{
    // The help topic is expected as "table%%column"; a topic without "%%", including an empty one
    // for an unknown key, yields an empty table.
    const QString topic = CMetadata::instance().helpTopic(int(key(ref)));
    const qsizetype cut = topic.indexOf(QLatin1String("%%"));
    return cut < 0 ? QString() : topic.left(cut);
}

QString instanceText(const QString& table, uint32_t row)
{
    int levels = CMetadata::instance().offsetCount(table);
    // Only the low 12 bits count. For batch_product_data, row 0x123 gives sub 3 and v 0x12 (18),
    // and that table loses one level to the sub-offset.
    int v = int(row & 0xFFF);
    int sub = 0;
    const bool batchProduct = table == kBatchProduct;
    if (batchProduct) {
        sub = v & 0xF;
        v >>= 4;
        --levels;
    }
    if (levels <= 0)
        levels = 1;
    static const char* const kNumbered[]
        = { "_status", "algebool_", "_in_config", "_out_config", "_io_config", "_io_data" };
    bool numbered = table == QLatin1String("prove_run") || table == QLatin1String("user_alarm_config");
    for (const char* part : kNumbered)
        numbered = numbered || table.contains(QLatin1String(part));
    const bool never = table == QLatin1String("prove") || table == QLatin1String("prove_inj");

    QStringList texts;
    // Levels are peeled from the highest index down. Each level above 0 takes v modulo its entry
    // count, read as 1-based: with 4 entries, v 9 gives part 1 and leaves v 2, and v 8 gives
    // remainder 0, which becomes part 4, and the quotient 2 drops to 1.
    for (int k = levels - 1; k >= 0; --k) {
        const OffsetLevel level = offsetLevel(table, k);
        const int g = level.entries;
        int part = 0;
        if (k > 0) {
            if (g == 0) {
                // A level without a count takes the whole rest.
                part = v;
                v = 0;
            } else {
                part = v % g;
                v /= g;
                if (part == 0) {
                    part = g;
                    --v;
                }
            }
        } else {
            // Level 0 takes what is left, plus one, unless the table has a single level or the
            // remainder already equals the level's entry count.
            part = v + (levels == 1 || v == g ? 0 : 1);
        }
        // Hidden levels still consume their share of v above, so the levels after them decode
        // correctly.
        if (never || (g == 0 && !numbered))
            continue;
        // Prepending undoes the high-to-low loop order, so the text reads from level 0 upward.
        texts.prepend(QStringLiteral("%1 %2").arg(level.label).arg(part));
    }
    QString out = texts.join(QLatin1Char(' '));
    if (batchProduct) {
        // The sub-offset always carries level 2's label and is appended even when no other level
        // was shown.
        const QString tail = QStringLiteral("%1 %2").arg(offsetLevel(table, 2).label).arg(sub);
        out = out.isEmpty() ? tail : out + QLatin1Char(' ') + tail;
    }
    return out;
}

QString describe(uint32_t ref)
{
    const CParam* param = CMetadata::instance().defaultParam(ref);
    if (!param)
        return QStringLiteral("???");
    const QString table = tableOf(ref);
    return QStringLiteral("%1 %2 %3")
        .arg(CMetadata::instance().rowLiteral(table), param->description, instanceText(table, rowBits(ref)));
}

Record recordOf(uint32_t ref)
{
    Record r;
    const QString topic = CMetadata::instance().helpTopic(int(key(ref)));
    const qsizetype cut = topic.indexOf(QLatin1String("%%"));
    if (cut >= 0) {
        r.table = topic.left(cut);
        r.column = topic.mid(cut + 2);
    }
    int row = int(rowBits(ref));
    if (r.table == kBatchProduct) {
        r.sub = uint8_t(row & 0xF);
        row >>= 4;
    }
    const int n = offsetLevel(r.table, 1).entries;
    // Example with 4 entries at level 1: row 9 gives first (9+3)/4 = 3 and second 9 - 2*4 = 1, and
    // row 8 gives first 2 and second 4. Tables with fewer than two levels, or no entry count, keep
    // the whole row in first.
    if (CMetadata::instance().offsetCount(r.table) >= 2 && n != 0) {
        const int first = (row + n - 1) / n;
        r.first = uint8_t(first);
        r.second = uint8_t(row - (first - 1) * n);
    } else {
        r.first = uint8_t(row);
    }
    return r;
}

uint32_t referenceOf(const Record& record)
{
    // A name unknown to the metadata gives a negative key, and the reference then becomes 0.
    const int paramKey = CMetadata::instance().parameterKey(record.table + QStringLiteral("%%") + record.column);
    if (paramKey < 0)
        return 0;
    uint32_t ref = uint32_t(paramKey & 0xFFFF) << 12;
    if (const CParam* param = CMetadata::instance().defaultParam(ref))
        ref |= uint32_t(param->kind & 0xF) << 28;
    int row = record.first;
    if (levelCount(record.table) >= 2) {
        const int n = qMax(1, offsetLevel(record.table, 1).entries);
        // This is the inverse of recordOf: first 3, second 1 and 4 entries give 1 + 4*2 = 9. The
        // qMax calls keep a missing entry count or a first of 0 from producing a zero multiplier
        // or a negative row.
        row = record.second + n * qMax(0, int(record.first) - 1);
    }
    if (record.table == kBatchProduct)
        row = ((row & 0xFF) << 4) | (record.sub & 0xF);
    return ref | uint32_t(row & 0xFFF);
}

} // namespace EquationReference
