#pragma once

#include "core/model/CParam.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CDbSQLite;

// What the program knows of a data table: its offset columns, its row literal and number.
struct tarn4_table_info {
    int offsetCount = 0;
    QStringList offsetColumns;
    QString rowLiteral;
    unsigned tableNumber = 0;
};

// The process-wide metadata of the default configuration database, read once at
// start-up: the maps between table and column names and the numbers by which
// parameters, reports, equations and the device refer to them.
class CMetadata {
public:
    static CMetadata& instance();

    // Reads the default database. Succeeds whatever the queries return; a query that
    // cannot be prepared leaves its maps empty and is reported in the result text.
    bool load(CDbSQLite& db, QString* problem = nullptr);
    void clear();
    bool isLoaded() const { return m_loaded; }

    // -1 when unknown.
    int tableNumber(const QString& tableName) const { return m_tableNumbers.value(tableName, -1); }
    // The low 16 bits of the column number of "table%%column"; -1 when absent.
    int metadataId(const QString& tableColumnKey) const;
    // "table%%column" of a parameter key; empty when absent.
    QString helpTopic(int key) const { return m_helpTopics.value(key); }
    bool hasHelpTopic(int key) const { return m_helpTopics.contains(key); }
    // The key of "table%%column"; -1 when absent.
    int parameterKey(const QString& tableColumnKey) const { return m_paramKeys.value(tableColumnKey, -1); }

    int offsetCount(const QString& table) const;
    QStringList offsetColumns(const QString& table) const;
    int tableInfoNumber(const QString& table) const;
    QString rowLiteral(const QString& table) const;
    const tarn4_table_info* tableInfo(const QString& table) const;

    // The first parameter of a table's default chain, or nullptr.
    const CParam* firstDefaultParam(const QString& tableName) const;
    const std::vector<std::unique_ptr<CParam>>* defaultChain(const QString& tableName) const;
    // The default parameter of a reference number (table in bits 20-27, position in 12-19).
    const CParam* defaultParam(uint32_t referenceNumber) const;

    const QList<int>& editableTables() const { return m_editableTableNumbers; }
    const QHash<QString, int>& tableNumbers() const { return m_tableNumbers; }
    const QHash<int, QString>& helpTopics() const { return m_helpTopics; }
    const QHash<QString, tarn4_table_info>& tableInfos() const { return m_tableInfo; }
    int editableParameterCount() const;

private:
    const std::vector<std::unique_ptr<CParam>>* chainOfTable(int tableNumber) const;

    bool m_loaded = false;
    QHash<QString, int> m_tableNumbers;
    QHash<QString, uint32_t> m_columnNumbers;
    QHash<int, QString> m_helpTopics;
    QHash<QString, int> m_paramKeys;
    QHash<QString, tarn4_table_info> m_tableInfo;
    QList<int> m_editableTableNumbers;
    std::vector<std::vector<std::unique_ptr<CParam>>> m_editableChains;
};
