#pragma once

#include "transfer/CParam.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CDbSQLite;
class CMetadata;

// Turns rows of the standard parameter query into parameter records. One loader
// serves one pass over one database and remembers what it has read, so that the
// many directories of one table share their choices, help texts and values.
class CParamLoader
{
public:
    // The select list every parameter query shares.
    static QString selectList();
    // "Parameters of a table" with the optional key-column and screen clauses.
    static QString tableQuery(int tableNumber, bool excludeKey, bool excludeScreenless);
    static QString screenQuery(int screenId, bool withFormatClause, bool withPasscodeClause, int tableNumber = -1);
    static QString commQuery();

    CParamLoader(CDbSQLite& db, const CMetadata& metadata);

    // Runs the query and returns one record per row that is to be shown. In the
    // communications directory a column without a display-name literal is kept.
    std::vector<std::unique_ptr<CParam>> load(const QString& sql, bool communications = false);

private:
    QStringList choicesOf(int group);
    QString helpOf(int literalId);
    QStringList valuesOf(const QString& table, const QString& column);
    bool columnExists(const QString& table, const QString& column);

    CDbSQLite& m_db;
    const CMetadata& m_metadata;
    QHash<int, QStringList> m_choices;
    QHash<int, QString> m_help;
    QHash<QString, QStringList> m_values;
    QHash<QString, QStringList> m_columns; // table -> its columns, from the file itself
};
