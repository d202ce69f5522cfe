#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

class CDbSQLite;

// One printable data item of the catalogue: a column of a data table.
struct CReportColumn {
    int tableId = 0;
    QString tableName;
    int position = 0; // among the table's catalogue columns, from 0
    QString columnName;
    QString dataType; // INTEGER, FLOAT, TEXT, IPv4 ...
    int columnId = 0; // core_columns_id
    QString description;
    int maxRows = 0;
    double minValue = 0;
    double maxValue = 0;
    int significantDigits = 0;
    int radixLocation = 0;
    int enumGroup = 0;
    int editorMask = 0;
    // Register code with offsets 0; width, decimals and format as the catalogue derives them.
    uint32_t code = 0;
    int width = 0;
    int decimals = 0;
    QString defaultFormat;
    QList<QPair<int, QString>> enumerations;

    bool hasEnumeration() const { return enumGroup != 0 && !enumerations.isEmpty(); }
    // The text of an enumerated value; empty when the value is not listed.
    QString enumText(int value) const;
    // The data-type code of bits 28-31: 4 FLOAT, 2 INTEGER without enumeration, 13 IPv4, 0 else.
    int typeCode() const;
};

struct CReportTable {
    int id = 0;
    QString name;
    QString type;
    int maxRows = 0;
    QString englishName;
    QList<CReportColumn> columns;
};

// The tables and columns a report may print, read once from the default
// configuration database. Read-only afterwards.
class CReportCatalogue {
public:
    static CReportCatalogue& instance();

    // Builds from the database (the language column is the first that
    // core_languages names, else "english"). False with a reason when a query fails.
    bool build(CDbSQLite& db, QString* problem = nullptr);
    // Builds from the data folder's default database on first use (and loads the
    // parameter metadata from it when nobody has yet).
    bool ensureBuilt(QString* problem = nullptr);
    void clear();
    bool isBuilt() const { return m_built; }

    const QList<CReportTable>& tables() const { return m_tables; }
    const CReportTable* table(int tableId) const;
    const CReportTable* table(const QString& name) const;
    // The entry a register code names (by table id and column position); nullptr when none.
    const CReportColumn* find(uint32_t code) const;
    const CReportColumn* find(const QString& tableName, const QString& columnName) const;

    // Register code fields.
    static int tableIdOf(uint32_t code) { return int((code >> 20) & 0xFF); }
    static int positionOf(uint32_t code) { return int((code >> 12) & 0xFF); }
    static int offsetsOf(uint32_t code) { return int(code & 0xFFF); }
    static int typeOf(uint32_t code) { return int(code >> 28); }
    static uint32_t withOffsets(uint32_t code, int offsets) { return (code & ~0xFFFu) | (uint32_t(offsets) & 0xFFF); }

    // Description of a code: the entry's description, or empty.
    QString description(uint32_t code) const;

private:
    bool m_built = false;
    QList<CReportTable> m_tables;
    QHash<int, int> m_tableIndex; // table id -> index in m_tables
};
