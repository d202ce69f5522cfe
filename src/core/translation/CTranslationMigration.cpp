/*
 * Updates a translation file from an older revision in place. The temp and backup names are built
 * from the position of ".tk4" in the path. migrate copies the default database to the temp name,
 * attaches the old file and copies its user texts across by literal id. It then renames the old
 * file to the backup name and the temp file to the original name. Every failure removes the temp
 * file and leaves the old file in place.
 */
#include "core/translation/CTranslationMigration.h"

#include "core/app/CDataFolder.h"
#include "core/app/CUserInterface.h"
#include "core/db/CDbSQLite.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Where the name's ".tk4" starts; -1 without one.
qsizetype stemLength(const QString& path) { return path.toLower().lastIndexOf(QLatin1String(".tk4")); }

bool moveOver(const QString& from, const QString& to, QString& error)
{
    // Success means std::rename returned 0. Otherwise the message carries the strerror text for
    // errno.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    error = QStringLiteral("%1 could not be renamed to %2: %3")
                .arg(from, to, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

} // namespace

QString CTranslationMigration::tempPathFor(const QString& path)
{
    const qsizetype at = stemLength(path);
    // "/d/French.TK4LANG" gives "/d/French-tmp.tk4lang". Anything after ".tk4" is dropped, so
    // "/d/a.tk4" gives "/d/a-tmp.tk4lang".
    return at < 0 ? QString() : path.left(at) + QStringLiteral("-tmp.tk4lang");
}

QString CTranslationMigration::backupPathFor(const QString& path, int revision)
{
    const qsizetype at = stemLength(path);
    if (at < 0)
        return QString();
    // Revision 0x010200 gives "/d/French-1_2.tk4lang"; the patch byte is not part of the name.
    return path.left(at) + QStringLiteral("-%1_%2.tk4lang").arg((revision >> 16) & 0xFF).arg((revision >> 8) & 0xFF);
}

CTranslationMigration::Outcome CTranslationMigration::migrate(const QString& path, int revision)
{
    const QString temp = tempPathFor(path);
    // Set before any check, so backupPath() describes this call even when it fails.
    m_backup = backupPathFor(path, revision);
    if (temp.isEmpty()) {
        reportMessage(QStringLiteral("%1 cannot be updated: only a file whose name holds \".tk4\" can be. Rename it "
                                     "to end in \".tk4lang\" and open it again.")
                          .arg(path));
        return Failed;
    }
    // An earlier backup is never replaced.
    if (QFileInfo::exists(m_backup)) {
        reportMessage(QStringLiteral("%1 cannot be updated: its backup name %2 is taken. Move that file away and "
                                     "open this one again.")
                          .arg(path, QFileInfo(m_backup).fileName()));
        return Failed;
    }

    auto progress = CUserInterface::current().beginProgress(QStringLiteral("Migrating Brivane Translations..."));
    progress->setText(QStringLiteral("Starting translation migration."));
    // The progress has two steps: the copy of the default database, then the transfer of the
    // texts.
    progress->setRange(0, 2);
    // Removes the temp file and closes the progress before showing the message, then yields
    // Failed.
    const auto unexpected = [&](const QString& message) {
        QFile::remove(temp);
        progress.reset();
        reportMessage(QStringLiteral("An unexpected error occured.  The Brivane IV translation file was not "
                                     "updated.\n\nMessage:\n%1")
                          .arg(message));
        return Failed;
    };

    // QFile::copy fails when the target exists, so a temp file left by an earlier run is removed
    // first.
    QFile::remove(temp);
    if (!QFile::copy(CDataFolder::pathOf(CDataFolder::defaultConfigName()), temp))
        return unexpected(QStringLiteral("The default database could not be copied to %1.").arg(temp));
    // The copy may keep read-only permissions from the installed default; owner write lets SQLite
    // update it.
    QFile::setPermissions(temp, QFile::permissions(temp) | QFile::ReadOwner | QFile::WriteOwner);
    progress->setPos(1);
    try {
        CDbSQLite db;
        if (!db.openExisting(temp))
            return unexpected(db.lastErrorMessage());
        db.setStrict(true);
        progress->pump();
        // The old file's name is bound, never written into the statement.
        db.directStatement(QStringLiteral("ATTACH DATABASE ?1 AS OldDB"), { path });
        // Only rows whose id also exists in the old file get its user text; the others keep the
        // default's text. Rows that exist only in the old file are dropped.
        db.directStatement(QStringLiteral(
            "UPDATE main.core_literals SET user = (SELECT user FROM OldDB.core_literals WHERE core_literals_id = "
            "main.core_literals.core_literals_id) WHERE EXISTS (SELECT user FROM OldDB.core_literals WHERE "
            "core_literals_id = main.core_literals.core_literals_id);"));
        db.directStatement(QStringLiteral("DETACH DATABASE OldDB"));
        db.close();
        progress->setPos(2);
    } catch (const CSqlError& e) {
        const QString detail = e.detail().isEmpty() || e.detail() == e.message()
            ? e.message()
            : e.message() + QStringLiteral("\n") + e.detail();
        return unexpected(detail);
    }

    // Until the files are moved nothing has changed; a cancel up to here leaves the old file alone.
    progress->pump();
    if (progress->cancelled()) {
        QFile::remove(temp);
        progress.reset();
        reportMessage(QStringLiteral("The translation file update has been canceled."));
        return Cancelled;
    }
    QString error;
    if (!moveOver(path, m_backup, error))
        return unexpected(error);
    // When the copy cannot take the original name, the backup is renamed back; a failure of that
    // rename is ignored.
    if (!moveOver(temp, path, error)) {
        QString ignored;
        moveOver(m_backup, path, ignored);
        return unexpected(error);
    }
    reportMessage(QStringLiteral("The Brivane IV translation file was successfully updated.\n\nThe original "
                                 "translation file has been backed up and renamed to '%1'.")
                      .arg(QFileInfo(m_backup).fileName()));
    progress.reset();
    return Done;
}
