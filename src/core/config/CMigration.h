#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CDbSQLite;

// Carries a configuration of an older revision over into a fresh copy of the
// default configuration, saved beside the old file as "<name>-1_4.TK4". The old
// file is only read.
class CMigration {
public:
    enum Outcome { Done, Cancelled, Failed, OpenUnmigrated };

    Outcome migrate(const QString& oldPath, CDbSQLite& oldDb);
    const QString& newPath() const { return m_newPath; }
    // Columns of the old file that the current default configuration no longer has.
    const QStringList& skipped() const { return m_skipped; }

    static QString newPathFor(const QString& oldPath);

    struct Column {
        QString name;
        QString type;
        QString security;
        QString id;
    };

private:
    Outcome run(CDbSQLite& oldDb, CDbSQLite& newDb);
    static void logValue(
        const QString& table, int row, const QString& column, const QString& value, const QString& why);
    static void logLost(CDbSQLite& oldDb, const QString& table, const QString& key, const QList<Column>& lost,
        int rowCount, const QString& why);

    QString m_newPath;
    QStringList m_skipped;
};
