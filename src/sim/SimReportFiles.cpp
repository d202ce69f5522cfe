/*
 * Builds the controller's binary definition of a report from a fixed table of five samples, looked
 * up by the name of the file the report produces. make finds the sample and passes it to build.
 * build lays out a header record, one record per item and an empty closing record, then the text
 * pool and then the register pool. Text and register entries are each numbered from 0 in item
 * order, and each item record holds its index into the matching pool.
 */
#include "sim/SimDeviceFiles.h"

#include <QList>
#include <QtEndian>

#include <vector>

// The five user-configurable reports as the controller keeps them, written here
// byte by byte so that the simulator never leans on the client's own code: a
// 76-byte header record, one 76-byte record per item, an empty record, the texts
// (NUL after each, then one more NUL) and 103 bytes per register.
namespace SimReportFiles {

namespace {

    // Every record has this size, the header and the closing record included; build fills item
    // fields at fixed offsets inside it.
    constexpr int kRecord = 76;
    // The table name is written from offset 0 and the column name from offset 50; the three Reg
    // bytes sit at 100, 101 and 102.
    constexpr int kRegister = 103;
    // Kind words are written at offset 44 of an item record. Only kText items take a text; every
    // other kind takes a data register, and a second register when its ref names a table.
    constexpr quint32 kValue = 0xFFFC;
    constexpr quint32 kDescription = 0xFFF9;
    constexpr quint32 kText = 0xFFF8;
    constexpr quint32 kEnum = 0xFFF7;
    constexpr quint32 kValueByRef = 0xFFF2;

    // An item with no ref leaves table null, and build reads that as no reference register.
    struct Reg {
        const char* table = nullptr;
        const char* column = nullptr;
        quint8 first = 0;
        quint8 second = 0;
        quint8 product = 0;
    };

    // Fields are initialised in declaration order, so a table row that stops after ref gets
    // restriction 0.
    struct Item {
        int line; // from 1
        int column; // from 1
        quint32 kind;
        const char* format;
        const char* text; // text items
        Reg data;
        Reg ref;
        quint16 restriction = 0;
    };

    struct Sample {
        const char* produced;
        int lines;
        int columns;
        std::vector<Item> items;
    };

    const std::vector<Sample>& samples()
    {
        static const std::vector<Sample> all = {
            { "report_batch_1.txt", 60, 80,
                {
                    { 1, 30, kText, "", "BATCH DETAIL", {}, {} },
                    { 3, 1, kText, "", "Ticket:", {}, {} },
                    { 3, 10, kValue, "%6u", nullptr, { "batch_data", "batch_ticket_no", 0, 1 }, {} },
                    { 4, 1, kDescription, "%s", nullptr, { "batch_data", "batch_gv", 0, 1 }, {} },
                    { 4, 30, kValue, "%10.1f", nullptr, { "batch_data", "batch_gv", 0, 1 }, {}, 1 },
                    { 5, 1, kDescription, "%s", nullptr, { "batch_product_data", "prd_gv", 0, 1, 1 }, {} },
                    { 5, 30, kValue, "%10.1f", nullptr, { "batch_product_data", "prd_gv", 0, 1, 1 }, {}, 5 },
                    { 6, 1, kEnum, "%s", nullptr, { "batch_data", "batch_status", 0, 1 }, {} },
                    { 6, 80, kText, "", "\f", {}, {} },
                } },
            { "report_trans_1.txt", 60, 80,
                {
                    { 1, 1, kText, "", "TRANSACTION", {}, {} },
                    { 1, 20, kValue, "%6u", nullptr, { "trans_arm_data", "trans_no", 1 }, {} },
                    { 2, 1, kValue, "%-17s", nullptr, { "trans_arm_data", "trans_start", 1 }, {} },
                    { 3, 1, kText, "", "Gross", {}, {} },
                    { 3, 20, kValue, "%10.1f", nullptr, { "trans_arm_data", "trans_gv", 1 }, {} },
                    { 4, 1, kText, "", "Net", {}, {} },
                    { 4, 20, kValue, "%10.1f", nullptr, { "trans_arm_data", "trans_gsv", 1 }, {}, 1 },
                    { 4, 80, kText, "", "\f", {}, {} },
                } },
            { "report_batch_2.txt", 60, 132,
                {
                    { 1, 1, kText, "", "Batch", {}, {} },
                    { 1, 10, kValue, "%2u", nullptr, { "batch_data", "batch_recipe", 0, 2 }, {} },
                    { 1, 20, kValue, "%10.1f", nullptr, { "batch_data", "batch_iv", 0, 2 }, {}, 3 },
                    { 2, 20, kValueByRef, "%10.1f", nullptr, { "batch_data", "batch_gv", 0, 1 },
                        { "batch_data", "batch_recipe", 0, 1 }, 0 },
                } },
            { "report_trans_2.txt", 60, 80,
                {
                    { 1, 1, kText, "", "BAY TOTALS", {}, {} },
                    { 2, 1, kDescription, "%s", nullptr, { "trans_bay_data", "bay_gv", 1 }, {} },
                    { 2, 30, kValue, "%12.1f", nullptr, { "trans_bay_data", "bay_gv", 1 }, {} },
                    { 2, 80, kText, "", "\f", {}, {} },
                } },
            { "report_prove.txt", 60, 80,
                {
                    { 1, 1, kText, "", "PROVE REPORT", {}, {} },
                    { 2, 1, kText, "", "Arm", {}, {} },
                    { 2, 10, kValue, "%1u", nullptr, { "prove", "prove_arm" }, {} },
                    { 3, 1, kText, "", "Meter factor", {}, {} },
                    { 3, 20, kValue, "%7.4f", nullptr, { "prove", "prove_avg_mf" }, {} },
                    { 4, 1, kValue, "%10.3f", nullptr, { "prove_run", "run_meter_vol", 1 }, {}, 1 },
                    { 4, 80, kText, "", "\f", {}, {} },
                } },
        };
        return all;
    }

    void put16(QByteArray& b, int at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); }
    void put32(QByteArray& b, int at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }

    // The buffer starts as 103 NUL bytes and is overwritten in place, so its size stays 103 and
    // every byte not written stays NUL.
    QByteArray reg(const Reg& r)
    {
        QByteArray b(kRegister, '\0');
        const QByteArray table(r.table);
        const QByteArray column(r.column);
        b.replace(0, int(table.size()), table);
        b.replace(50, int(column.size()), column);
        b[100] = char(r.first);
        b[101] = char(r.second);
        b[102] = char(r.product);
        return b;
    }

    // Trace for report_batch_2.txt: the text item gets text index 0 and the two value items
    // registers 0 and 1; the by-reference item gets register 2 at offset 48 and register 3 at
    // offset 52. That makes a 412-byte register pool.
    QByteArray build(const Sample& s)
    {
        QByteArray head(kRecord, '\0');
        // The header holds a 16-bit 1 at offset 0, then the line count and column count as one
        // byte each at 9 and 10. 132 columns still fits the byte.
        put16(head, 0, 1);
        head[9] = char(s.lines);
        head[10] = char(s.columns);
        QByteArray records = head;
        QByteArray texts;
        QByteArray registers;
        quint32 textCount = 0;
        quint32 regCount = 0;
        for (const Item& item : s.items) {
            QByteArray rec(kRecord, '\0');
            put16(rec, 0, quint16(item.line));
            put16(rec, 4, quint16(item.column));
            rec[9] = 3;
            const QByteArray format(item.format);
            // At most 14 bytes of the format go in from offset 10, so a longer format is cut
            // short.
            rec.replace(10, int(qMin<qsizetype>(format.size(), 14)), format.left(14));
            put32(rec, 44, item.kind);
            if (item.kind == kText) {
                texts += QByteArray(item.text) + '\0';
                put32(rec, 48, textCount++);
            } else {
                registers += reg(item.data);
                put32(rec, 48, regCount++);
                if (item.ref.table) {
                    registers += reg(item.ref);
                    put32(rec, 52, regCount++);
                }
            }
            put16(rec, 56, item.restriction);
            records += rec;
        }
        // The empty record ends the item list, and the extra NUL ends the text pool. A sample
        // without texts still gets that one NUL between the records and the registers.
        records += QByteArray(kRecord, '\0');
        texts += '\0';
        return records + texts + registers;
    }

} // namespace

// An unknown name gives an empty array.
QByteArray make(const QString& produced)
{
    for (const Sample& s : samples())
        if (produced == QLatin1String(s.produced))
            return build(s);
    return QByteArray();
}

} // namespace SimReportFiles
