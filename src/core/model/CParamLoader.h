#pragma once

#include "core/db/CSqlStatement.h"
#include "core/model/CParam.h"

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
class CParamLoader {
public:
    // The select list every parameter query shares.
    static QString selectList();
    // "Parameters of a table" with the optional key-column and screen clauses.
    static QString tableQuery(int tableNumber, bool excludeKey, bool excludeScreenless);
    static QString screenQuery(int screenId, bool withFormatClause, bool withPasscodeClause, int tableNumber = -1);
    static QString commQuery();

    // The most rows a parameter table may have; a file that claims more is refused.
    static constexpr int kMaxRows = 10000;
    // Checks that the metadata the loader relies on is there, is made of real
    // tables and holds values within sane bounds. Empty when it does; otherwise
    // the reason, naming the table, column and value.
    static QString checkMetadata(CDbSQLite& db);

    CParamLoader(CDbSQLite& db, const CMetadata& metadata);
    ~CParamLoader();

    // Runs the query and returns one record per row that is to be shown. In the
    // communications directory a column without a display-name literal is kept.
    std::vector<std::unique_ptr<CParam>> load(const QString& sql, bool communications = false);
    // How many records the query makes, without copying them out.
    int count(const QString& sql, bool communications = false);

private:
    QStringList choicesOf(int group);
    QString helpOf(int literalId);
    struct TableValues {
        QHash<QString, QStringList> columns;
        QList<int> missingRows;
    };
    const TableValues& valuesOf(const QString& table);

    CDbSQLite& m_db;
    const CMetadata& m_metadata;
    QHash<int, QStringList> m_choices;
    QHash<int, QString> m_help;
    QHash<QString, TableValues> m_tables;
    QHash<QString, QList<CParam>> m_records; // query -> the records it made
    std::unique_ptr<CSqlStatement> m_helpStmt;
    std::unique_ptr<CSqlStatement> m_choiceStmt;
    std::unique_ptr<CSqlStatement> m_tableStmt;
    std::unique_ptr<CSqlStatement> m_wantedStmt;
};
