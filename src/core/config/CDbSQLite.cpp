/*
 * Wraps one sqlite3 connection: Open and OpenExisting close any earlier handle before opening.
 * NewStatement prepares SQL into a CSqlStatement and throws CSqlPrepareError when the database is
 * closed, when the SQL fails to prepare, or when the SQL holds no statement. DirectStatement, the
 * transaction calls and the table and column checks are built on NewStatement, so they throw the
 * same way.
 */
#include "CDbSQLite.h"

#include "CSqlStatement.h"

#include <sqlite3.h>

CSqlPrepareError::CSqlPrepareError(int code, QString detail)
    : m_code(code)
    , m_message(QStringLiteral("Failed to create statement object - error %1 returned from sqlite3_prepare().").arg(code))
    , m_detail(std::move(detail))
{
}

CDbSQLite::~CDbSQLite()
{
    Close();
}

bool CDbSQLite::Open(const QString& path)
{
    Close();
    m_path = path;
    // sqlite3_open16 opens the file for reading and writing and creates it if it does not exist.
    const int rc = sqlite3_open16(path.utf16(), &m_db);
    if (rc != SQLITE_OK) {
        // SQLite hands back a handle even on failure; it must still be closed.
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    return true;
}

bool CDbSQLite::OpenExisting(const QString& path, bool readOnly)
{
    Close();
    m_path = path;
    const QByteArray name = path.toUtf8();
    // Without SQLITE_OPEN_CREATE, a missing file fails to open instead of being created.
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(name.constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    return true;
}

void CDbSQLite::Close()
{
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

std::unique_ptr<CSqlStatement> CDbSQLite::NewStatement(const QString& sql)
{
    if (!m_db)
        throw CSqlPrepareError(SQLITE_MISUSE, QStringLiteral("database not open"));
    sqlite3_stmt* stmt = nullptr;
    // The legacy interface: a statement is prepared right before it is used.
    const int rc = sqlite3_prepare16(m_db, sql.utf16(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw CSqlPrepareError(rc, lastErrorMessage());
    }
    if (!stmt) // empty text or only a comment
        throw CSqlPrepareError(SQLITE_MISUSE, QStringLiteral("empty statement"));
    return std::make_unique<CSqlStatement>(stmt);
}

bool CDbSQLite::DirectStatement(const QString& sql, const QVariantList& values)
{
    auto stmt = NewStatement(sql);
    stmt->BindAll(values);
    return stmt->Execute();
}

bool CDbSQLite::BeginTransaction()
{
    m_lastCommand = QStringLiteral("begin");
    return DirectStatement(m_lastCommand);
}

bool CDbSQLite::CommitTransaction()
{
    m_lastCommand = QStringLiteral("commit");
    return DirectStatement(m_lastCommand);
}

bool CDbSQLite::RollbackTransaction()
{
    m_lastCommand = QStringLiteral("rollback");
    return DirectStatement(m_lastCommand);
}

QString CDbSQLite::lastErrorMessage() const
{
    if (!m_db)
        return QString();
    return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(m_db)));
}

qint64 CDbSQLite::lastInsertRowId() const
{
    // Gives 0 when no database is open.
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

QString CDbSQLite::quoteIdentifier(const QString& name)
{
    QString quoted = name;
    // Doubling each quote keeps a name with a quote inside as one identifier: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool CDbSQLite::hasTable(const QString& table)
{
    auto stmt = NewStatement(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1"));
    stmt->Bind(1, table);
    return stmt->NextRow() && stmt->ColumnInt(0) > 0;
}

bool CDbSQLite::hasColumn(const QString& table, const QString& column)
{
    auto stmt = NewStatement(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = ?2"));
    stmt->Bind(1, table);
    stmt->Bind(2, column);
    return stmt->NextRow() && stmt->ColumnInt(0) > 0;
}
