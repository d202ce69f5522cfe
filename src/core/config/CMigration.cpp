/*
 * Copies the values of an older configuration database into a new file that starts as a copy of
 * the default configuration. The new file is built through CSafeSave, so it appears under its new
 * name only when complete. migrate() sets up that file, calls run() and reports the outcome to the
 * user. run() reads the old file's var_columns catalogue, groups it by table and screen, and
 * copies each group's columns row by row with one prepared read and one prepared write. Columns
 * the new file lacks are logged value by value and listed in m_skipped, and doc_config pairs are
 * merged in last.
 */
#include "core/config/CMigration.h"

#include "core/app/BrivaneVersion.h"
#include "core/app/CCommLog.h"
#include "core/app/CDataFolder.h"
#include "core/app/CDownloadLog.h"
#include "core/app/CUserInterface.h"
#include "core/db/CDbSQLite.h"
#include "core/db/CSafeSave.h"
#include "core/db/CSqlStatement.h"

#include <QFileInfo>
#include <QHash>

namespace {

// Labels the progress text by the first matching fragment, checked in this order: "arm_bay_x" gets
// "Bay - " because "bay_" is tested before "arm_". A name matching none of them gets an empty
// prefix.
QString progressPrefix(const QString& table)
{
    if (table.contains(QLatin1String("bay_")))
        return QStringLiteral("Bay - ");
    if (table.contains(QLatin1String("arm_")))
        return QStringLiteral("Arm - ");
    if (table.contains(QLatin1String("meter_")))
        return QStringLiteral("Meter - ");
    if (table.contains(QLatin1String("product_")))
        return QStringLiteral("Product - ");
    if (table.contains(QLatin1String("recipe_")))
        return QStringLiteral("Recipe - ");
    return QString();
}

class SchemaCache {
public:
    explicit SchemaCache(CDbSQLite& db)
        : m_db(db)
    {
    }
    bool has(const QString& table, const QString& column)
    {
        auto it = m_cols.find(table);
        if (it == m_cols.end()) {
            QStringList cols;
            auto stmt = m_db.newStatement(QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
            stmt->bind(1, table);
            while (stmt->nextRow())
                cols << stmt->columnText(0);
            it = m_cols.insert(table, cols);
        }
        return it->contains(column);
    }

private:
    CDbSQLite& m_db;
    QHash<QString, QStringList> m_cols;
};

} // namespace

// One download-log line per value, with the value in parentheses before the reason.
void CMigration::logValue(
    const QString& table, int row, const QString& column, const QString& value, const QString& why)
{
    CDownloadLog::instance().add(
        QStringLiteral("Table %1 - Row %2 - Parameter %3 - Value (%4) %5").arg(table).arg(row).arg(column, value, why));
}

// The key is the first result column, so the lost values start at index 1. Only keys 1 to rowCount
// are read, in key order, and a key missing from that range produces no line.
void CMigration::logLost(CDbSQLite& oldDb, const QString& table, const QString& key, const QList<Column>& lost,
    int rowCount, const QString& why)
{
    QStringList names;
    for (const Column& c : lost)
        names << CDbSQLite::quoteIdentifier(c.name);
    auto read = oldDb.newStatement(
        QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 BETWEEN 1 AND ?1 ORDER BY %1")
            .arg(CDbSQLite::quoteIdentifier(key), names.join(QStringLiteral(", ")), CDbSQLite::quoteIdentifier(table)));
    read->bind(1, rowCount);
    while (read->nextRow()) {
        for (int c = 0; c < lost.size(); ++c)
            logValue(table, read->columnInt(0), lost.at(c).name, read->columnText(c + 1), why);
    }
}

QString CMigration::newPathFor(const QString& oldPath)
{
    // The search ignores case and takes the last occurrence. "C:/cfg/site.tk4" becomes
    // "C:/cfg/site-<major>_<minor>.TK4", while a path without the extension gives an empty string,
    // which migrate() answers with OpenUnmigrated.
    const qsizetype at = oldPath.toLower().lastIndexOf(QLatin1String(".tk4"));
    if (at < 0)
        return QString();
    return oldPath.left(at) + QStringLiteral("-%1_%2.TK4").arg(BRIVANE_VERSION_MAJOR).arg(BRIVANE_VERSION_MINOR);
}

CMigration::Outcome CMigration::migrate(const QString& oldPath, CDbSQLite& oldDb)
{
    reportMessage(QStringLiteral(
        "This configuration was saved with an old version of Brivane and will be updated to the %1.%2.%3 version now.")
                      .arg(BRIVANE_VERSION_MAJOR)
                      .arg(BRIVANE_VERSION_MINOR)
                      .arg(BRIVANE_VERSION_PATCH));
    m_newPath = newPathFor(oldPath);
    if (m_newPath.isEmpty()) {
        reportMessage(QStringLiteral("Unable to find correct file extenetion when migrating database."));
        return OpenUnmigrated;
    }
    CCommLog::writeLine(QStringLiteral("Migrating ") + oldPath + QStringLiteral(" to ") + m_newPath);

    // The copy is built beside the new name and appears there only when complete.
    CSafeSave save(m_newPath);
    Outcome outcome;
    QString error;
    // The temporary file starts as a copy of the default configuration, so it already holds the
    // current schema and default rows before any old value is written into it.
    if (!save.begin(CDataFolder::pathOf(CDataFolder::defaultConfigName()))) {
        error = save.errorString();
        outcome = Failed;
    } else {
        CDbSQLite newDb;
        // openExisting() never creates a file, so a temporary file that vanished fails here
        // instead of being silently recreated empty.
        if (!newDb.openExisting(save.tempPath())) {
            error = newDb.lastErrorMessage();
            outcome = Failed;
        } else {
            // Only CSqlError is caught here; its message becomes the text shown to the user.
            try {
                outcome = run(oldDb, newDb);
            } catch (const CSqlError& e) {
                error = e.message();
                outcome = Failed;
            }
            // The connection is closed before commit() renames the file.
            newDb.close();
        }
    }
    // Only a completed run is committed. A cancelled or failed one is dropped, and the target name
    // is never touched.
    if (outcome == Done && !save.commit()) {
        error = save.errorString();
        outcome = Failed;
    }
    if (outcome == Failed) {
        save.abandon();
        reportMessage(QStringLiteral(
            "An unexpected error occured.  The Brivane IV configuration was not updated.\n\nMessage:\n%1")
                          .arg(error));
    } else if (outcome == Cancelled) {
        save.abandon();
        reportMessage(QStringLiteral("The configuration file update has been canceled."));
    } else {
        reportMessage(
            QStringLiteral("The opened Brivane IV configuration was successfully updated.\n\nA new file named '%1' was "
                           "created in the same directory as the original file.")
                .arg(QFileInfo(m_newPath).fileName()));
    }
    return outcome;
}

CMigration::Outcome CMigration::run(CDbSQLite& oldDb, CDbSQLite& newDb)
{
    // The distinct nonzero screens holding pDB columns set the progress range; each
    // table-and-screen group below advances the bar by one.
    int screenCount = 0;
    {
        auto stmt = oldDb.newStatement(QStringLiteral("SELECT COUNT(screen_id) FROM ( SELECT screen_id FROM "
                                                      "var_columns, core_tables WHERE var_columns.table_id = "
                                                      "core_tables.core_tables_id AND core_tables.database_name = "
                                                      "'pDB' AND screen_id != 0 GROUP BY screen_id )"));
        if (stmt->nextRow())
            screenCount = stmt->columnInt(0);
    }
    std::unique_ptr<CProgress> progress
        = CUserInterface::current().beginProgress(QStringLiteral("Migrating Brivane Configuration..."));
    progress->setText(QStringLiteral("Starting configuration migration."));
    progress->setRange(0, screenCount, 1);

    // One catalogue entry: a column of a pDB table, the number of rows it spans, and the screen it
    // appears on with its English name.
    struct Row {
        QString table;
        Column column;
        int maxRows;
        int screen;
        QString screenName;
    };
    QList<Row> rows;
    {
        // The key-number columns in the NOT IN list are left out. Ordering by screen, then table,
        // puts the entries of one table on one screen next to each other for the grouping below.
        auto stmt = oldDb.newStatement(QStringLiteral(
            "SELECT table_name, column_name, data_type, max_rows, var_security, var_columns_id, screen_id, english "
            "FROM "
            "var_columns, core_tables, core_columns, core_literals JOIN var_screens ON var_screens.var_screens_id = "
            "var_columns.screen_id WHERE var_columns.column_id = core_columns.core_columns_id AND var_columns.table_id "
            "= "
            "core_tables.core_tables_id AND core_literals.core_literals_id = var_screens.screen_lit_id AND "
            "core_tables.database_name = 'pDB' AND column_name NOT IN ('arm_no', 'prd_no', 'recipe_no', 'inj_no', "
            "'mtr_no') "
            "AND screen_id != 0 ORDER BY screen_id, "
            "table_name;"));
        while (stmt->nextRow()) {
            // Result columns 1, 2, 4 and 5 (name, data_type, var_security, var_columns_id) form
            // the Column; max_rows and screen_id go to the Row.
            rows.append(Row { stmt->columnText(0),
                Column { stmt->columnText(1), stmt->columnText(2), stmt->columnText(4), stmt->columnText(5) },
                stmt->columnInt(3), stmt->columnInt(6), stmt->columnText(7) });
        }
    }

    SchemaCache oldSchema(oldDb);
    SchemaCache newSchema(newDb);
    // Prepared once and reused after each group to give every copied column in the new file the
    // old file's var_security.
    auto security
        = newDb.newStatement(QStringLiteral("UPDATE var_columns SET var_security = ?1 WHERE var_columns_id = ?2"));
    if (!rows.isEmpty())
        progress->setText(QStringLiteral("Migrating: %1").arg(rows.first().screenName));

    bool cancelled = false;
    qsizetype start = 0;
    // Each pass handles one run [start, end) of equal table and screen. Entries (t1,s1), (t1,s1),
    // (t2,s1) give a group of two, then a group of one.
    while (start < rows.size() && !cancelled) {
        qsizetype end = start;
        while (end < rows.size() && rows.at(end).table == rows.at(start).table
            && rows.at(end).screen == rows.at(start).screen)
            ++end;
        const QString table = rows.at(start).table;
        // Each table is keyed by a column named after it plus "_id", and its row numbers 1 to
        // max_rows are the key values.
        const QString key = table + QStringLiteral("_id");
        // A name from the old file is used only when both files really have it.
        if (!oldSchema.has(table, key))
            throw CSqlPrepareError(1, QStringLiteral("no table %1").arg(table));
        // A name missing from the old file aborts the whole migration, because migrate() catches
        // the error and reports Failed. A name missing only from the new file is skipped and
        // logged.
        QList<Column> columns;
        QList<Column> lost;
        for (qsizetype i = start; i < end; ++i) {
            const Column& c = rows.at(i).column;
            if (!oldSchema.has(table, c.name))
                throw CSqlPrepareError(1, QStringLiteral("no column %1.%2").arg(table, c.name));
            // A column counts as lost when the new table lacks it or lacks the key. Its name goes
            // into m_skipped as "table.column".
            if (!newSchema.has(table, c.name) || !newSchema.has(table, key)) {
                m_skipped << table + QLatin1Char('.') + c.name;
                lost << c;
                continue;
            }
            columns << c;
        }
        // The group's row count comes from its first entry only.
        const int rowCount = rows.at(start).maxRows;
        // Each value the new configuration has no place for is named in the log.
        if (!lost.isEmpty())
            logLost(oldDb, table, key, lost, rowCount, QStringLiteral("option no longer available"));
        if (!columns.isEmpty()) {
            QStringList names;
            QStringList sets;
            for (int i = 0; i < columns.size(); ++i) {
                names << CDbSQLite::quoteIdentifier(columns.at(i).name);
                // Placeholders ?1 to ?n take the column values and ?n+1 the key: two columns give
                // SET "a" = ?1, "b" = ?2 WHERE key = ?3.
                sets << CDbSQLite::quoteIdentifier(columns.at(i).name) + QStringLiteral(" = ?%1").arg(i + 1);
            }
            auto read = oldDb.newStatement(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1")
                                               .arg(names.join(QStringLiteral(", ")), CDbSQLite::quoteIdentifier(table),
                                                   CDbSQLite::quoteIdentifier(key)));
            auto write = newDb.newStatement(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?%4")
                                                .arg(CDbSQLite::quoteIdentifier(table), sets.join(QStringLiteral(", ")),
                                                    CDbSQLite::quoteIdentifier(key))
                                                .arg(columns.size() + 1));
            // Keys are visited from 1 to rowCount. A key absent from the old table is skipped, and
            // an UPDATE whose key is absent from the new table changes nothing, so the default row
            // stays as it was.
            for (int i = 1; i <= rowCount; ++i) {
                // A cancel stops the current group at once. Rows already written stay only in the
                // temporary file, which migrate() then abandons.
                if (!progress->pump() || progress->cancelled()) {
                    cancelled = true;
                    break;
                }
                read->bind(1, i);
                if (!read->nextRow())
                    continue;
                for (int c = 0; c < columns.size(); ++c) {
                    QVariant value;
                    // NULL stays an invalid QVariant. Other values follow the declared type:
                    // INTEGER is read as 64 bits, FLOAT as a double, and any other type as text.
                    if (!read->columnIsNull(c)) {
                        if (columns.at(c).type == QLatin1String("INTEGER"))
                            value = read->columnInt64(c);
                        else if (columns.at(c).type == QLatin1String("FLOAT"))
                            value = read->columnReal(c);
                        else
                            value = read->columnText(c);
                    }
                    write->bind(c + 1, value);
                }
                write->bind(columns.size() + 1, i);
                if (!write->execute()) {
                    // The row could not be written: its values stay behind, each one logged.
                    for (int c = 0; c < columns.size(); ++c)
                        logValue(
                            table, i, columns.at(c).name, read->columnText(c), QStringLiteral("could not be written"));
                    write->reset();
                }
                // Resetting lets the same prepared read be bound to the next key.
                read->reset();
            }
            // Runs after the row loop for every copied column, including after a cancel breaks out
            // of it.
            for (const Column& c : std::as_const(columns)) {
                security->bind(1, c.security);
                security->bind(2, c.id);
                security->execute();
            }
        }
        // Names the group about to start, with the prefix from progressPrefix().
        if (end < rows.size())
            progress->setText(
                QStringLiteral("Migrating: %1%2").arg(progressPrefix(rows.at(end).table), rows.at(end).screenName));
        progress->offsetPos(1);
        if (progress->cancelled())
            cancelled = true;
        start = end;
    }
    // A cancel returns before the doc_config merge, and migrate() then discards the temporary
    // file.
    if (cancelled)
        return Cancelled;

    // The document's own settings travel with it.
    if (oldDb.hasTable(QStringLiteral("doc_config"))) {
        if (!newDb.hasTable(QStringLiteral("doc_config")))
            newDb.directStatement(
                QStringLiteral("CREATE TABLE doc_config (key TEXT DEFAULT '', value TEXT DEFAULT '');"));
        auto read = oldDb.newStatement(QStringLiteral("SELECT key, value FROM doc_config"));
        // Each key is checked on its own: an existing key has its value replaced and a new key is
        // inserted, so keys only the default file holds are kept.
        auto count = newDb.newStatement(QStringLiteral("SELECT COUNT(key) FROM doc_config WHERE key = ?1"));
        while (read->nextRow()) {
            const QString key = read->columnText(0);
            const QString value = read->columnText(1);
            count->bind(1, key);
            const bool present = count->nextRow() && count->columnInt(0) > 0;
            // Reset before the next key is bound, so the same count statement can run again.
            count->reset();
            if (present)
                newDb.directStatement(
                    QStringLiteral("UPDATE doc_config SET value = ?1 WHERE key = ?2"), { value, key });
            else
                newDb.directStatement(
                    QStringLiteral("INSERT INTO doc_config (value, key) VALUES (?1, ?2)"), { value, key });
        }
    }
    return Done;
}
