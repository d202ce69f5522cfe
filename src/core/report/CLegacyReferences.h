#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>

// The previous generation's register references and their conversion to register
// codes of the current database. The reference table maps (kind, group, entry) onto
// a table, a column, a row and a unit flag; it is the data file
// "report_reference_table.txt" of the data folder.
class CLegacyReferences {
public:
    struct Entry {
        QByteArray table;
        QByteArray column;
        int row = 1;
        int unitFlag = 0;
    };

    static CLegacyReferences& instance();
    static QString fileName() { return QStringLiteral("report_reference_table.txt"); }

    // Reads the table from a file; when path is empty the data folder's file, or
    // without one there the installed copy.
    bool load(const QString& path = QString(), QString* error = nullptr);
    // The process-wide table, loaded from the data folder on first use.
    bool ensureLoaded(QString* error = nullptr);
    bool parse(const QByteArray& text, QString* error = nullptr);
    int entryCount() const { return int(m_entries.size()); }
    const Entry* entry(int kind, int group, int index) const;

    // A previous-generation reference to a register code; 0 when it names nothing
    // (or is 0). unitDefault: equations convert with it on, reports with it off.
    uint32_t convert(uint32_t reference, bool unitDefault) const;

private:
    static quint32 keyOf(int kind, int group, int index)
    {
        return quint32(kind) << 16 | quint32(group) << 8 | quint32(index);
    }
    QHash<quint32, Entry> m_entries;
    bool m_loaded = false;
};
