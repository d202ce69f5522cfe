#pragma once

#include <QString>

// Brings a translation file of an older revision up to date in place: a fresh copy
// of the default database takes over the old file's translations by literal id,
// the old file is kept beside it as "<name>-<major>_<minor>.tk4lang", and the copy
// takes the old file's name. Every step is told to the user.
class CTranslationMigration {
public:
    enum Outcome { Done, Cancelled, Failed };

    // revision: the old file's, as read from it (major << 16 | minor << 8).
    Outcome migrate(const QString& path, int revision);

    // Empty when the path holds no ".tk4".
    static QString tempPathFor(const QString& path);
    static QString backupPathFor(const QString& path, int revision);
    const QString& backupPath() const { return m_backup; }

private:
    QString m_backup;
};
