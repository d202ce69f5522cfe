#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// One configuration parameter: its metadata and one value text per row of its table.
class CParam {
public:
    enum Kind : uint8_t { KindText = 0, KindInteger = 3, KindReal4 = 4, KindReal = 5, KindIPv4 = 13 };
    enum Flags : uint16_t { FlagReadOnly = 2 };

    uint16_t id = 0; // var_columns_id
    uint16_t flags = 0;
    uint8_t kind = KindText;
    uint8_t tableNumber = 0; // key = tableNumber * 256 + position
    uint16_t position = 0;
    float minimum = 0;
    float maximum = 0;
    uint8_t width = 0;
    uint8_t decimals = 0;
    QString description;
    QString comment;
    QStringList choices;
    QString columnName;
    QString tableName; // the table the parameter was loaded from
    QString printFormat;
    QStringList values; // "(null)" stands for a missing value
    // Rows below rowCount() that the file did not hold (a deleted row between two
    // others): they read empty and a save leaves them as the default has them.
    QList<int> missingRows;
    int8_t securityLevelIndex = -1; // -1 none, 0..4 for levels 1..5, 5 for no level
    int descriptionLiteralId = 0;
    int code = 0;
    QString helpText;
    int editRow = 0;

    int key() const { return tableNumber * 256 + position; }
    int rowCount() const { return int(values.size()); }
    bool isReadOnly() const { return flags & FlagReadOnly; }
    bool hasChoices() const { return !choices.isEmpty(); }
    // The table's own key column: it numbers the rows and is never edited.
    bool rowInFile(int row) const { return row >= 0 && row < values.size() && !missingRows.contains(row); }
    bool isNumeric() const { return kind != KindText && kind != KindIPv4; }
    bool isReal() const { return kind == KindReal4 || kind == KindReal; }

    QString value(int row) const { return row >= 0 && row < values.size() ? values.at(row) : QString(); }
    // Refused (false, nothing stored) for a row outside the table.
    bool setValue(const QString& text, int row);

    // The level index as the rest of the program reads it: 0 for anything outside 0 to 5.
    int securityLevel() const { return securityLevelIndex >= 0 && securityLevelIndex <= 5 ? securityLevelIndex : 0; }
    void setSecurityLevel(int index) { securityLevelIndex = int8_t(index); }

    QString commentText() const;
    QString rangeText() const;
    // The choice name of a value, or the names of its set bits when the value is a bit mask.
    QString choiceText(int value) const;
    // The value of a row as the list and the print show it.
    QString displayFormat(int row) const;
    QString formatValue(const QString& raw) const;

    // Reads the leading decimal integer of a text as a 32-bit number would hold it.
    static int32_t leadingInt(const QString& text);
    static double leadingReal(const QString& text);
};
