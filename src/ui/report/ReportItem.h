#pragma once

#include <QString>
#include <QtGlobal>

// One item of a report as the editor handles it: where it sits on the character
// grid, what it prints and under which condition.
struct ReportItem {
    enum Type { DataValue = 0, DataDescription = 1, UserText = 2, EnumValue = 3 };

    int line = 0; // 0-based, counted over all pages
    int column = 0;
    int type = UserText;
    quint32 dataRegister = 0;
    QString format;
    QString text;
    quint32 referenceRegister = 0;
    int restriction = 0;
    bool useReferenceOffset = false;

    int width() const { return int(text.size()); }
    bool isData() const { return type != UserText; }
    // Sorted by line, then column.
    bool before(const ReportItem& other) const
    {
        return line < other.line || (line == other.line && column < other.column);
    }
    bool operator==(const ReportItem&) const = default;

    static QString newItemText() { return QStringLiteral("New Item"); }
    static QString noneText() { return QStringLiteral("<none>"); }
};
