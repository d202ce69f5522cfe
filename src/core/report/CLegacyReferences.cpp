/*
 * Loads a tab-separated table mapping old references, by kind, group and entry, to a table, column
 * and row. It converts a packed 32-bit old reference into a new packed form built from the
 * metadata's parameter key. One instance serves the program, and ensureLoaded reads the file on
 * first use. parse replaces the entries only when every line is valid, so a bad file leaves the
 * earlier entries in place.
 */
#include "core/report/CLegacyReferences.h"

#include "core/app/CDataFolder.h"
#include "core/model/CMetadata.h"
#include "core/report/ReportOffsets.h"

#include <QDir>
#include <QFile>
#include <QList>

CLegacyReferences& CLegacyReferences::instance()
{
    static CLegacyReferences table;
    return table;
}

bool CLegacyReferences::load(const QString& path, QString* error)
{
    QString file = path;
    // An empty path means the data folder copy, falling back to the installed share folder when
    // that copy is absent.
    if (file.isEmpty()) {
        // The user's data folder receives only the default databases on a first
        // start; the table otherwise stays where the program was installed.
        file = CDataFolder::pathOf(fileName());
        if (!QFile::exists(file))
            file = QDir(CDataFolder::installedShareFolder()).filePath(fileName());
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Unable to read the reference table %1: %2").arg(file, in.errorString());
        return false;
    }
    return parse(in.readAll(), error);
}

// After one successful load the file is not read again; a failed load returns false and is tried
// again on the next call.
bool CLegacyReferences::ensureLoaded(QString* error) { return m_loaded || load(QString(), error); }

// One entry a line: kind, group, entry, table, column, row, unit flag, separated
// by tabs; "#" starts a comment line.
bool CLegacyReferences::parse(const QByteArray& text, QString* error)
{
    QHash<quint32, Entry> entries;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> f = line.split('\t');
        bool ok[6] = {};
        // Fields are read only when a line has exactly seven; kind must fit 4 bits and group and
        // entry 8 bits each, the widths they have in a packed reference.
        const int kind = f.size() == 7 ? f[0].toInt(&ok[0]) : -1;
        const int group = f.size() == 7 ? f[1].toInt(&ok[1]) : -1;
        const int index = f.size() == 7 ? f[2].toInt(&ok[2]) : -1;
        Entry e;
        if (f.size() == 7) {
            e.table = f[3];
            e.column = f[4];
            e.row = f[5].toInt(&ok[3]);
            e.unitFlag = f[6].toInt(&ok[4]);
        }
        if (f.size() != 7 || !ok[0] || !ok[1] || !ok[2] || !ok[3] || !ok[4] || kind < 0 || kind > 15 || group < 0
            || group > 255 || index < 0 || index > 255 || e.row < 1 || (e.unitFlag != 0 && e.unitFlag != 1)) {
            if (error)
                *error = QStringLiteral("Line %1 of the reference table is not valid.").arg(i + 1);
            return false;
        }
        // A repeated kind, group and entry replaces the earlier line's entry.
        entries.insert(keyOf(kind, group, index), e);
    }
    m_entries = entries;
    m_loaded = true;
    return true;
}

const CLegacyReferences::Entry* CLegacyReferences::entry(int kind, int group, int index) const
{
    const auto it = m_entries.constFind(keyOf(kind, group, index));
    return it == m_entries.cend() ? nullptr : &*it;
}

uint32_t CLegacyReferences::convert(uint32_t reference, bool unitDefault) const
{
    // Layout: bits 28–31 a signed unit (8..15 read as −8..−1), 24–27 kind, 16–23 group, 8–15
    // entry, 0–7 offset. For example 0xF1050300 gives unit −1, kind 1, group 5, entry 3, offset 0.
    if (reference == 0)
        return 0;
    int unit = int(reference >> 28);
    if (unit >= 8)
        unit -= 16;
    const int kind = int((reference >> 24) & 0xF);
    const int group = int((reference >> 16) & 0xFF);
    const int index = int((reference >> 8) & 0xFF);
    int o = int(reference & 0xFF);

    const Entry* e = entry(kind, group, index);
    // An unknown reference, or an entry with no table or column, converts to 0.
    if (!e || e->table.isEmpty() || e->column.isEmpty())
        return 0;
    QString table = QString::fromLatin1(e->table);
    QString column = QString::fromLatin1(e->column);
    // Two registers share one entry: offsets up to 43 name the first, the rest the second.
    if (column.contains(QChar('/'))) {
        // Offset 44 names the second register and becomes offset 1.
        const bool second = o > 43;
        table = table.section(QChar('/'), second ? 1 : 0, second ? 1 : 0);
        column = column.section(QChar('/'), second ? 1 : 0, second ? 1 : 0);
        if (second)
            o -= 43;
    }
    const int key = CMetadata::instance().parameterKey(table + QStringLiteral("%%") + column);
    if (key < 0)
        return 0;

    // Without the unit flag, the new offset is simply the entry's row.
    int offset = e->row;
    if (e->unitFlag) {
        int a = 0;
        int b = 0;
        // batch_product_data and recipe_inj_config levels come from the unit or offset and the
        // row; a row-1 entry in a table with offset levels (or when the unit default applies) uses
        // the unit, and any other row becomes the offset.
        const bool bpd = table == QLatin1String("batch_product_data");
        if (table == QLatin1String("recipe_inj_config")) {
            a = o;
            b = e->row;
        }
        if (bpd) {
            a = unit + 1;
            b = e->row;
        } else if (e->row == 1) {
            const int levels = CMetadata::instance().offsetCount(table);
            if (levels > 0 || unitDefault) {
                if (levels > 1) {
                    a = unit + 1;
                    b = o;
                } else if (o == 0) {
                    o = unit + 1;
                }
            }
        } else {
            o = e->row;
        }
        if (b != 0) {
            const int level = ReportOffsets::levelOffset(table, a, b);
            // For batch_product_data the level is added in steps of 16 to the old offset;
            // otherwise the level itself is the offset.
            o = bpd ? o + 16 * level : level;
        }
        offset = o;
    }
    // Packs the kind in the top 4 bits, the parameter key from bit 12 and the offset in the low 12
    // bits.
    return (uint32_t(kind) << 28) + (uint32_t(key) << 12) + (uint32_t(offset) & 0xFFF);
}
