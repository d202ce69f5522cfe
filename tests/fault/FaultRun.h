#pragma once

// A Pull All or Push All by brivane-cli against brivane-sim through a FaultProxy,
// and the checks every such run must pass: the program ends with a clear word, no
// value lands on a parameter it does not belong to, and a file on disk is either
// as it was or complete.

#include "core/db/CDbSQLite.h"
#include "core/db/CSqlStatement.h"

#include "CliRunner.h"
#include "FaultProxy.h"
#include "MiniDb.h"
#include "SimProcess.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace FaultRun {

// A configuration cut down to a few tables, so that a pass over it is a few hundred
// exchanges rather than thousands, and faults at a low rate stay affordable.
inline const char* const kSmallerSql = R"(
CREATE TEMP TABLE keep(name TEXT);
INSERT INTO keep VALUES ('load_arm_layout'),('system_config'),('security_config'),('arm_config'),('bay_config');
DELETE FROM var_columns WHERE table_id NOT IN
    (SELECT core_tables_id FROM core_tables WHERE table_name IN (SELECT name FROM keep));
DELETE FROM var_columns WHERE var_columns_id % 2 != 0;
)";

struct Param {
    QString table;
    QString column;
    QString kind;
    int rows = 0;
};

// The parameters the configuration's model shows, as the program's own dump gives them.
inline QList<Param> paramsOf(const CliRunner& cli, const QString& file)
{
    QList<Param> out;
    QSet<QString> seen;
    const CliRunner::Result r = cli.run({ "dump", file, "--json" });
    const QJsonArray dirs = QJsonDocument::fromJson(r.out.toUtf8()).object().value("directories").toArray();
    for (const QJsonValue& d : dirs)
        for (const QJsonValue& s : d.toObject().value("subdirectories").toArray())
            for (const QJsonValue& p : s.toObject().value("parameters").toArray()) {
                const QJsonObject o = p.toObject();
                const QString key = o.value("table").toString() + '.' + o.value("column").toString();
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                out << Param { o.value("table").toString(), o.value("column").toString(), o.value("kind").toString(),
                    int(o.value("values").toArray().size()) };
            }
    return out;
}

// Every row of one column, as text, in the order of the table's key.
inline QStringList columnValues(const QString& file, const QString& table, const QString& column)
{
    CDbSQLite db;
    QStringList out;
    if (!db.openExisting(file, true) || !db.hasColumn(table, column))
        return out;
    auto stmt = db.newStatement(QStringLiteral("SELECT CAST(%1 AS TEXT) FROM %2 ORDER BY %3")
                                    .arg(CDbSQLite::quoteIdentifier(column), CDbSQLite::quoteIdentifier(table),
                                        CDbSQLite::quoteIdentifier(table + "_id")));
    while (stmt->nextRow())
        out << stmt->columnText(0);
    return out;
}

// Gives every text and integer parameter a value of its own in every row, so that
// a value that lands on the wrong parameter or row shows.
inline bool markValues(const QString& file, const QList<Param>& params, const QString& prefix)
{
    QString sql;
    for (const Param& p : params) {
        const QString table = CDbSQLite::quoteIdentifier(p.table);
        const QString column = CDbSQLite::quoteIdentifier(p.column);
        const QString key = CDbSQLite::quoteIdentifier(p.table + "_id");
        if (p.kind == "text")
            sql += QStringLiteral("UPDATE %1 SET %2 = '%3' || substr('%4', 1, 6) || %5;\n")
                       .arg(table, column, prefix, p.column, key);
        else if (p.kind == "integer")
            sql += QStringLiteral("UPDATE %1 SET %2 = %3 + %4;\n")
                       .arg(table, column)
                       .arg(prefix == "P" ? 20 : 10)
                       .arg(key);
    }
    // A column kept in another home table has no such column here: that statement
    // fails alone and the rest go on.
    int done = 0;
    for (const QString& one : sql.split('\n', Qt::SkipEmptyParts))
        done += MiniDb::exec(file, one) ? 1 : 0;
    return done > 0;
}

inline QByteArray hashOf(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A program that ended by a signal, or a sanitizer's report, is no clear ending.
inline bool endedClearly(const CliRunner::Result& r)
{
    return (r.code == 0 || r.code == 1) && !r.out.contains("AddressSanitizer") && !r.out.contains("runtime error")
        && !r.out.trimmed().isEmpty();
}

} // namespace FaultRun
