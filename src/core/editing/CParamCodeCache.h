#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class CDbSQLite;

// The device's three-digit parameter codes by column name, read from the default
// database's var_param_codes for a list of tables and one instance. Process-wide:
// the list asks for the same few sets again and again.
class CParamCodeCache {
public:
    static CParamCodeCache& instance();

    // The session that owns the default database hands it in this way, from above.
    using DbSource = CDbSQLite* (*)();
    void setDbSource(DbSource source) { m_dbSource = source; }

    // Makes the codes of these tables and instance current; reads them on first use.
    void load(const QStringList& tables, int instanceNumber);
    // The current code of a column, empty when it has none.
    QString code(const QString& column) const { return m_current.value(column); }
    void clear();

private:
    DbSource m_dbSource = nullptr;
    QHash<QString, QHash<QString, QString>> m_sets;
    QHash<QString, QString> m_current; // shared with its entry in m_sets
    bool m_currentValid = false;
    QStringList m_currentTables;
    int m_currentInstance = 0;
};
