#pragma once

#include <QString>
#include <QVariant>

#include <memory>

struct sqlite3;
class CSqlStatement;

// A failed database operation: SQLite's result code, the text for the user and
// SQLite's own explanation.
class CSqlError {
public:
    CSqlError(int code, QString message, QString detail);
    virtual ~CSqlError() = default;
    const QString& message() const { return m_message; }
    int code() const { return m_code; }
    // SQLite's own explanation, for logs and diagnostics.
    const QString& detail() const { return m_detail; }

private:
    int m_code;
    QString m_message;
    QString m_detail;
};

// Thrown when a statement cannot be prepared; the text names SQLite's result code.
class CSqlPrepareError : public CSqlError {
public:
    CSqlPrepareError(int code, QString detail);
};

// Thrown by a strict connection when stepping a statement fails; the text is SQLite's.
class CSqlStepError : public CSqlError {
public:
    CSqlStepError(int code, QString detail, int systemError = 0);
    // The operating system's error number behind it, when there was one.
    int systemError() const { return m_systemError; }
    // The disk (or the quota, or the file-size limit) had no room.
    bool noSpace() const;

private:
    int m_systemError;
};

// One open SQLite connection. All text crosses the boundary as UTF-16. It shows
// nothing to the user: a failing call answers false and leaves SQLite's code and
// text in lastErrorCode() and lastErrorMessage(), and the caller decides what to say.
class CDbSQLite {
public:
    CDbSQLite() = default;
    virtual ~CDbSQLite();
    CDbSQLite(const CDbSQLite&) = delete;
    CDbSQLite& operator=(const CDbSQLite&) = delete;

    // Opens (or creates) the file read-write. False when SQLite refuses; the reason
    // stays readable in lastErrorMessage() although no connection is open.
    bool open(const QString& path);
    // Opens an existing file only, never creating one; readOnly opens it for reading.
    bool openExisting(const QString& path, bool readOnly = false);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    const QString& path() const { return m_path; }

    // Prepares the whole text; throws CSqlPrepareError on failure.
    std::unique_ptr<CSqlStatement> newStatement(const QString& sql);
    // Prepares, binds the values in order (?1, ?2 ...) and runs once.
    bool directStatement(const QString& sql, const QVariantList& values = {});

    // A strict connection throws CSqlStepError for any failed step instead of
    // reporting it and answering false, so that no caller mistakes an error for
    // the end of the rows.
    void setStrict(bool strict) { m_strict = strict; }
    bool isStrict() const { return m_strict; }

    bool beginTransaction();
    bool commitTransaction();
    bool rollbackTransaction();
    const QString& lastCommand() const { return m_lastCommand; }

    QString lastErrorMessage() const;
    // SQLite's primary result code of the last failure (SQLITE_OK when none).
    int lastErrorCode() const;
    qint64 lastInsertRowId() const;
    sqlite3* handle() const { return m_db; }

    // An identifier ready to stand in SQL text, whatever characters it holds.
    static QString quoteIdentifier(const QString& name);
    // True when the file's schema has a table of that exact name.
    bool hasTable(const QString& table);
    // True when the table has a column of that exact name.
    bool hasColumn(const QString& table, const QString& column);

private:
    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_lastCommand;
    bool m_strict = false;
    QString m_openError;
    int m_openErrorCode = 0;

    bool opened(int rc);
};
