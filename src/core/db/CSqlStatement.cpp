/*
 * Owns one prepared SQLite statement, finalizing it on destruction. execute() and nextRow() step
 * it and keep the step's result in m_lastResult; a failed step throws CSqlStepError on a strict
 * statement, and otherwise resets the statement and keeps the detailed code for failed() and
 * lastResult(). The column readers read the current row, so they are meaningful only after
 * nextRow() has answered true. bind() maps a QVariant onto SQLite's integer, real, blob, text or
 * NULL storage.
 */
#include "core/db/CSqlStatement.h"

#include "core/db/CDbSQLite.h"

#include <sqlite3.h>

CSqlStatement::CSqlStatement(sqlite3_stmt* stmt, bool strict)
    : m_stmt(stmt)
    , m_strict(strict)
{
}

void CSqlStatement::throwStepError() const
{
    // The connection handle is fetched before the reset, so its error message can be read once the
    // reset has filled it in.
    sqlite3* db = sqlite3_db_handle(m_stmt);
    // Statements of the legacy interface tell the real error only once reset.
    const int reset = sqlite3_reset(m_stmt);
    // The reset's code is the detailed one; when the reset succeeds, the step's own code is used.
    const int code = reset != SQLITE_OK ? reset : m_lastResult;
    // If the connection holds no message, the generic text for the step's code is used.
    QString text = db ? QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(db))) : QString();
    if (text.isEmpty())
        text = QString::fromUtf8(sqlite3_errstr(m_lastResult));
    // Masking with 0xFF keeps the primary code: an extended code such as 778 (10 | 3<<8) is
    // reported as 10.
    throw CSqlStepError(code & 0xFF, text, db ? sqlite3_system_errno(db) : 0);
}

CSqlStatement::~CSqlStatement()
{
    // A null statement is allowed and is simply not finalized.
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

bool CSqlStatement::execute()
{
    m_lastResult = sqlite3_step(m_stmt);
    if (m_lastResult == SQLITE_DONE) {
        // The reset after the end lets the statement run again; its bindings survive the reset.
        sqlite3_reset(m_stmt);
        return true;
    }
    if (m_lastResult == SQLITE_ROW) {
        // A statement that yields rows did not run to its end: not an error.
        sqlite3_reset(m_stmt);
        return false;
    }
    if (m_strict)
        throwStepError();
    keepStepError();
    return false;
}

bool CSqlStatement::nextRow()
{
    m_lastResult = sqlite3_step(m_stmt);
    // No reset on a row, so the column readers still see that row.
    if (m_lastResult == SQLITE_ROW)
        return true;
    if (m_lastResult == SQLITE_DONE) {
        sqlite3_reset(m_stmt);
        return false;
    }
    if (m_strict)
        throwStepError();
    keepStepError();
    return false;
}

void CSqlStatement::keepStepError()
{
    // Statements of the legacy interface tell the real error only once reset; the
    // connection then holds its text for the caller to read.
    const int reset = sqlite3_reset(m_stmt);
    // The step's code is replaced only when the reset reports an error.
    if (reset != SQLITE_OK)
        m_lastResult = reset;
}

// Column indexes count from 0, unlike bind() indexes, which count from 1.
int CSqlStatement::columnInt(int index) const { return sqlite3_column_int(m_stmt, index); }

qint64 CSqlStatement::columnInt64(int index) const { return sqlite3_column_int64(m_stmt, index); }

double CSqlStatement::columnReal(int index) const { return sqlite3_column_double(m_stmt, index); }

QString CSqlStatement::columnText(int index) const
{
    const void* text = sqlite3_column_text16(m_stmt, index);
    if (!text)
        return QStringLiteral("(null)");
    // The byte count is read after the UTF-16 text, so it measures that conversion; it is halved
    // to count UTF-16 units.
    const int bytes = sqlite3_column_bytes16(m_stmt, index);
    return QString::fromUtf16(static_cast<const char16_t*>(text), bytes / 2);
}

QString CSqlStatement::columnTextForSql(int index) const
{
    QString text = columnText(index);
    // "O'Neil" becomes "O''Neil"; a NULL column gives the literal text "(null)".
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return text;
}

bool CSqlStatement::columnIsNull(int index) const { return sqlite3_column_type(m_stmt, index) == SQLITE_NULL; }

// The enum's values 1 to 5 match SQLite's own type codes, so the cast needs no mapping.
CSqlStatement::Type CSqlStatement::columnType(int index) const { return Type(sqlite3_column_type(m_stmt, index)); }

int CSqlStatement::columnCount() const { return sqlite3_column_count(m_stmt); }

QString CSqlStatement::columnName(int index) const
{
    const void* name = sqlite3_column_name16(m_stmt, index);
    return name ? QString::fromUtf16(static_cast<const char16_t*>(name)) : QString();
}

void CSqlStatement::bind(int index, const QVariant& value)
{
    // Both an invalid variant and a null one bind SQL NULL.
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(m_stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        // Integral types and Bool are stored as 64-bit integers; true binds 1.
        sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the local array may go out of scope at
        // once.
        sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QString text = value.toString();
        // An empty text is stored as empty text, never as NULL.
        static const char16_t empty[] = u"";
        const void* data = text.isEmpty() ? static_cast<const void*>(empty) : static_cast<const void*>(text.utf16());
        // The length is in bytes, two per UTF-16 unit; the text is copied as well.
        sqlite3_bind_text16(m_stmt, index, data, int(text.size() * 2), SQLITE_TRANSIENT);
        break;
    }
    }
}

void CSqlStatement::bindAll(const QVariantList& values)
{
    // Position 0 of the list binds ?1, and so on.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

// Only rewinds; the bound values stay for the next run.
void CSqlStatement::reset() { sqlite3_reset(m_stmt); }

bool CSqlStatement::failed() const
{
    // 0, the value before any step, counts as no failure.
    return m_lastResult != 0 && m_lastResult != SQLITE_ROW && m_lastResult != SQLITE_DONE;
}
