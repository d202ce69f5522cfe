#pragma once

#include <QString>

#include <vector>

// One entry of the device's parameter numbering: the code of one column (or of a
// whole table when the column is empty) in one of the device's directories.
struct s_tarn_static_data_rec {
    int code = 0;
    int tableNumber = 0;
    QString tableName;
    QString columnName;
    int varColumnsId = 0;
    int instance = 0;
    int subdirectory = 0;
};

// The seven code tables: layout and global numbers, system, arm, meter, product,
// recipe, bay. Each ends in an all-empty terminator. They are read from the files
// compiled in under :/device_codes/ on first use; the metadata loader then sets each
// record's table number and var_columns_id from the default database.
class CDeviceCodes {
public:
    enum Table { Config = 0, System, Arm, Meter, Product, Recipe, Bay, TableCount };

    static CDeviceCodes& instance();
    std::vector<s_tarn_static_data_rec>& table(Table t) { return m_tables[t]; }
    const std::vector<s_tarn_static_data_rec>& table(Table t) const { return m_tables[t]; }

    // The table a section of a previous-generation file uses: 0 configuration, 1 system,
    // 2 arm, 3 meter, 4 product, 5 recipe, 6 and 7 bays; TableCount for any other
    // section, which has no codes.
    static Table tableOfSection(int section);
    // The directory that numbers a column on the device (the table whose codes a PV or PC
    // command uses); TableCount for a table the device does not number.
    static Table directoryOf(const QString& tableName, const QString& columnName);
    // The table that numbers a column on the old device: prompt_mode, sec_input_1 and
    // max_arms are numbered in prompt_config, security_config and feature_config
    // whatever directory shows them. (The list and the printout show the database's
    // own codes instead, through ParamEditing::codeOf.)
    static QString printTableOf(const QString& tableName, const QString& columnName);

    // The instance that numbers a row of a table: the injector within its recipe for
    // recipe_inj_config (24 rows a recipe), the row itself otherwise. Columns numbered
    // once for all rows (arms, meters, products, bays) answer for any instance.
    static int instanceOfRow(const QString& tableName, int row);

    // The first record before the terminator with this code, or nullptr.
    const s_tarn_static_data_rec* findCode(Table t, int code) const;
    // The record of a column for one instance (0 for the first row, arm, port ...). A
    // column numbered once for all instances answers for every instance; a column
    // numbered per instance answers only for the instances it lists. nullptr when none.
    const s_tarn_static_data_rec* find(
        Table t, const QString& tableName, const QString& columnName, int instance = 0) const;
    // The same in the column's own directory (directoryOf), then in the other tables.
    const s_tarn_static_data_rec* find(const QString& tableName, const QString& columnName, int instance = 0) const;

    // The old device's code of a column of a table, three digits at least as the device
    // shows it ("001"), or an empty text when none is known.
    QString codeText(const QString& tableName, const QString& columnName) const;
    QString codeText(const QString& tableName, const QString& columnName, int instance) const;
    static QString formatCode(int code);

    // What went wrong reading the compiled-in files; empty when every table loaded.
    const QString& loadProblem() const { return m_problem; }

    // The records of one file, without a terminator: one record a line,
    // code,table,column,instance,subdirectory[,note]; '#' starts a comment line and a
    // line that starts with "code," names the fields. Bad lines are left out and
    // reported in problem as "<source>:<line>: ...".
    static std::vector<s_tarn_static_data_rec> parse(const QByteArray& text, const QString& source, QString* problem);

private:
    CDeviceCodes();
    void load(Table t, const QString& path);

    std::vector<s_tarn_static_data_rec> m_tables[TableCount];
    QString m_problem;
};
