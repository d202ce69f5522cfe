/*
 * Wraps one sqlite3 handle and turns its failures into error texts and exception classes that
 * carry SQLite's codes. Every open first closes the previous connection. A failed open keeps
 * SQLite's text after its handle is closed, and close() clears that text again. Statements are
 * prepared into CSqlStatement objects that are given the connection's strict flag.
 */
#include "core/db/CDbSQLite.h"

#include "core/db/CSqlStatement.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <sqlite3.h>

CSqlError::CSqlError(int code, QString message, QString detail)
    : m_code(code)
    , m_message(std::move(message))
    , m_detail(std::move(detail))
{
}

CSqlPrepareError::CSqlPrepareError(int code, QString detail)
    : CSqlError(code,
        QStringLiteral("Failed to create statement object - error %1 returned from sqlite3_prepare().").arg(code),
        std::move(detail))
{
}

// The message shown and the detail are both SQLite's own text.
CSqlStepError::CSqlStepError(int code, QString detail, int systemError)
    : CSqlError(code, detail, detail)
    , m_systemError(systemError)
{
}

bool CSqlStepError::noSpace() const
{
    // Out of room when SQLite reports SQLITE_FULL, or when the system error is no space, quota
    // exceeded or file too large.
    return code() == SQLITE_FULL || m_systemError == ENOSPC || m_systemError == EDQUOT || m_systemError == EFBIG;
}

CDbSQLite::~CDbSQLite() { close(); }

bool CDbSQLite::open(const QString& path)
{
    close();
    m_path = path;
    // sqlite3_open16 creates the file when it is missing.
    return opened(sqlite3_open16(path.utf16(), &m_db));
}

bool CDbSQLite::opened(int rc)
{
    if (rc == SQLITE_OK)
        return true;
    // SQLite hands back a handle even on failure; its text is kept before it is closed.
    m_openErrorCode = rc;
    m_openError = m_db ? QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(m_db))) : QString();
    // When the handle gives no text, or there is no handle, SQLite's generic text for the result
    // code is used.
    if (m_openError.isEmpty())
        m_openError = QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close(m_db);
    m_db = nullptr;
    return false;
}

namespace {

// True when the file's header marks it as written with a write-ahead log.
bool isWalFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    // Bytes 18 and 19 of the SQLite header are the write and read format versions, and 2 in both
    // marks write-ahead-log mode. A file shorter than 20 bytes answers false.
    return header.size() == 20 && header.startsWith("SQLite format 3") && header.at(18) == 2 && header.at(19) == 2;
}

} // namespace

bool CDbSQLite::openExisting(const QString& path, bool readOnly)
{
    close();
    m_path = path;
    QByteArray name = path.toUtf8();
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // A reader of a log-mode file would leave its -wal and -shm files behind. With no
    // log beside it the whole content is in the file itself, which is then read as
    // it stands, without any file of SQLite's own.
    if (readOnly && isWalFile(path) && !QFileInfo::exists(path + QStringLiteral("-wal"))) {
        // The path is made absolute and percent-encoded with slashes kept, so spaces or "?" cannot
        // break the URI. immutable=1 makes SQLite read the file without locks or side files.
        name = "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/") + "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    return opened(sqlite3_open_v2(name.constData(), &m_db, flags, nullptr));
}

void CDbSQLite::close()
{
    m_openError.clear();
    m_openErrorCode = SQLITE_OK;
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

std::unique_ptr<CSqlStatement> CDbSQLite::newStatement(const QString& sql)
{
    if (!m_db)
        throw CSqlPrepareError(SQLITE_MISUSE, QStringLiteral("database not open"));
    sqlite3_stmt* stmt = nullptr;
    // The legacy interface: a statement is prepared right before it is used.
    const int rc = sqlite3_prepare16(m_db, sql.utf16(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        // A failed prepare may still leave a statement or a null pointer; finalizing handles both
        // before the throw.
        sqlite3_finalize(stmt);
        throw CSqlPrepareError(rc, lastErrorMessage());
    }
    if (!stmt) // empty text or only a comment
        throw CSqlPrepareError(SQLITE_MISUSE, QStringLiteral("empty statement"));
    // The new statement receives the connection's strict setting as it is at this moment.
    return std::make_unique<CSqlStatement>(stmt, m_strict);
}

bool CDbSQLite::directStatement(const QString& sql, const QVariantList& values)
{
    auto stmt = newStatement(sql);
    stmt->bindAll(values);
    return stmt->execute();
}

bool CDbSQLite::beginTransaction()
{
    // The command text is recorded before it runs, so lastCommand() names it even when it fails.
    m_lastCommand = QStringLiteral("begin");
    return directStatement(m_lastCommand);
}

bool CDbSQLite::commitTransaction()
{
    m_lastCommand = QStringLiteral("commit");
    return directStatement(m_lastCommand);
}

bool CDbSQLite::rollbackTransaction()
{
    m_lastCommand = QStringLiteral("rollback");
    return directStatement(m_lastCommand);
}

QString CDbSQLite::lastErrorMessage() const
{
    // Without a connection, the text saved by the last failed open is returned; after close() it
    // is empty.
    if (!m_db)
        return m_openError;
    return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(m_db)));
}

// Masking with 0xFF turns SQLite's extended result code into its primary code.
int CDbSQLite::lastErrorCode() const { return m_db ? sqlite3_extended_errcode(m_db) & 0xFF : m_openErrorCode; }

qint64 CDbSQLite::lastInsertRowId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

QString CDbSQLite::quoteIdentifier(const QString& name)
{
    QString quoted = name;
    // Embedded double quotes are doubled, so a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool CDbSQLite::hasTable(const QString& table)
{
    // The name is bound as a parameter, so any table name can be checked without quoting it.
    auto stmt = newStatement(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1"));
    stmt->bind(1, table);
    return stmt->nextRow() && stmt->columnInt(0) > 0;
}

bool CDbSQLite::hasColumn(const QString& table, const QString& column)
{
    auto stmt = newStatement(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = ?2"));
    stmt->bind(1, table);
    stmt->bind(2, column);
    return stmt->nextRow() && stmt->columnInt(0) > 0;
}
