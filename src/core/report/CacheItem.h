#pragma once

#include <QString>

#include <cstdint>

struct CReportColumn;

// One item of a report definition: a fixed text, or a data item that prints one
// register's value or description in a printf-like format. The editor draws one
// cell per item; this is the item's data only.
class CacheItem {
public:
    enum Type : int {
        DataValue = 0,
        DataDescription = 1,
        UserText = 2,
        // A value printed as the text of its enumeration; never offered for choice.
        EnumValue = 3,
    };

    static QString typeText(int type);
    static constexpr int kMaxFormatLength = 14;
    static QString newItemText() { return QStringLiteral("New Item"); }
    static QString noneText() { return QStringLiteral("<none>"); }
    static QString invalidRegisterText() { return QStringLiteral("##INVALID REGISTER##"); }

    int line = 0; // 0-based
    int column = 0; // 0-based
    int width = 0; // characters on the grid: the display text's length
    QString text; // fixed text, or the sample / description shown for a data item
    QString format;
    int type = UserText;
    uint32_t dataRegister = 0;
    uint32_t refRegister = 0; // 0: none
    int restriction = 0;
    int useRefAsOffset = 0;

    bool isData() const { return type != UserText; }
    // The catalogue entries of the two registers, looked up in the process-wide
    // catalogue; nullptr when the code names nothing there.
    const CReportColumn* dataEntry() const;
    const CReportColumn* refEntry() const;

    void setText(const QString& t)
    {
        text = t;
        width = int(t.size());
    }
    // Sorting order of the report's list: by line, then column.
    bool before(const CacheItem& other) const { return line != other.line ? line < other.line : column < other.column; }
    bool operator==(const CacheItem& o) const
    {
        return line == o.line && column == o.column && width == o.width && text == o.text && format == o.format
            && type == o.type && dataRegister == o.dataRegister && refRegister == o.refRegister
            && restriction == o.restriction && useRefAsOffset == o.useRefAsOffset;
    }
};
