#pragma once

#include <QString>

#include <vector>

// One entry of the device's parameter numbering: the code of one column (or of a
// whole table when the column is empty) in one of the device's directories.
struct s_tarn_static_data_rec
{
    int code = 0;
    int tableNumber = 0;
    QString tableName;
    QString columnName;
    int varColumnsId = 0;
    int instance = 0;
    int subdirectory = 0;
};

// The seven code tables: layout and global numbers, system, arm, meter, product,
// recipe, bay. Each ends in an all-empty terminator.
class CDeviceCodes
{
public:
    enum Table { Config = 0, System, Arm, Meter, Product, Recipe, Bay, TableCount };

    static CDeviceCodes& instance();
    std::vector<s_tarn_static_data_rec>& table(Table t) { return m_tables[t]; }
    const std::vector<s_tarn_static_data_rec>& table(Table t) const { return m_tables[t]; }

    // The code printed for a column of a table, or an empty text when none is known.
    QString codeText(const QString& tableName, const QString& columnName) const;

private:
    CDeviceCodes();
    std::vector<s_tarn_static_data_rec> m_tables[TableCount];
};
