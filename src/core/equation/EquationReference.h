#pragma once

#include <QString>

#include <cstdint>

// Parameter reference numbers as equations use them: the parameter key in bits 12 to
// 27, the row (for batch_product_data batch and product) in bits 0 to 11.
namespace EquationReference {

constexpr uint32_t key(uint32_t ref) { return (ref >> 12) & 0xFFFF; }
constexpr uint32_t rowBits(uint32_t ref) { return ref & 0xFFF; }

// One offset level of a table's rows: its label and how many entries it has.
struct OffsetLevel {
    QString label;
    int entries = 0;
};
OffsetLevel offsetLevel(const QString& table, int level);

// The table a reference's key belongs to; empty when the key is unknown.
QString tableOf(uint32_t ref);
// "Arm 2 Product 3": which instance of its table a row is.
QString instanceText(const QString& table, uint32_t row);
// Row literal, parameter description and instance; "???" when no parameter has it.
QString describe(uint32_t ref);

// How the controller's file names a reference: table, column and up to three offsets.
struct Record {
    QString table;
    QString column;
    uint8_t first = 0;
    uint8_t second = 0;
    uint8_t sub = 0;
    bool operator==(const Record&) const = default;
};
Record recordOf(uint32_t ref);
// The reference of a record, 0 when its table and column name no parameter key. The
// top four bits carry the value kind of the parameter.
uint32_t referenceOf(const Record& record);

} // namespace EquationReference
