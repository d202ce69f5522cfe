#pragma once

#include "core/config/CConfigModel.h"
#include "core/link/CLinkSettings.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CDbSQLite;
class CSqlStatement;

// Writes a configuration model into a database made from the default
// configuration: the values, the security levels and the document's settings,
// in one transaction. Nothing is shown; a failure leaves errorString().
class CConfigWriter {
public:
    // The database must be strict: the first statement that fails ends the write.
    explicit CConfigWriter(CDbSQLite& db);
    ~CConfigWriter();

    bool write(const CConfigModel& model, const CLinkSettings& settings);

    const QString& errorString() const { return m_error; }
    // The last failure was the disk running out of space.
    bool diskFull() const { return m_diskFull; }
    // "table.column" of each parameter the database has no column for; they are not written.
    const QStringList& unsaved() const { return m_unsaved; }

private:
    void writeValues(const CConfigModel& model);
    void writeParam(const CDirectory& dir, const CParam& p);
    void update(const QString& table, const QString& column, const QString& value, int row);
    const QStringList& columnsOf(const QString& table);
    void writeLevels();
    void writeSettings(const CLinkSettings& settings);

    CDbSQLite& m_db;
    QString m_error;
    bool m_diskFull = false;
    QStringList m_unsaved;

    // Only while the values are written.
    int m_promptFirst = -1;
    int m_promptLast = -1;
    QHash<QString, QStringList> m_schema;
    QHash<QString, CSqlStatement*> m_prepared;
    std::vector<std::unique_ptr<CSqlStatement>> m_owned;
    QMap<int, int> m_levels; // column id -> security level
};
