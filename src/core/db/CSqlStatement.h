#pragma once

#include <QString>
#include <QVariant>

struct sqlite3_stmt;

// One prepared statement with a row cursor. Created by CDbSQLite::newStatement
// and destroyed before its connection.
class CSqlStatement {
public:
    enum Type { TypeInteger = 1, TypeFloat = 2, TypeText = 3, TypeBlob = 4, TypeNull = 5 };

    explicit CSqlStatement(sqlite3_stmt* stmt, bool strict = false);
    virtual ~CSqlStatement();
    CSqlStatement(const CSqlStatement&) = delete;
    CSqlStatement& operator=(const CSqlStatement&) = delete;

    // Steps once: true only when the statement ran to its end. A failed step
    // throws on a strict connection; otherwise it answers false, shows nothing and
    // leaves its result in lastResult() and its text in the connection's
    // lastErrorMessage().
    bool execute();
    // Steps once: true while a row is ready; false at the end or on a failed step
    // (lastResult() tells which).
    bool nextRow();

    int columnInt(int index) const;
    qint64 columnInt64(int index) const;
    double columnReal(int index) const;
    // A NULL column reads "(null)"; callers that need a missing value test for it.
    QString columnText(int index) const;
    // The text with single quotes doubled, for a quoted SQL literal.
    QString columnTextForSql(int index) const;
    bool columnIsNull(int index) const;
    Type columnType(int index) const;
    int columnCount() const;
    QString columnName(int index) const;

    // Values are bound, never formatted into the text. Index counts from 1.
    void bind(int index, const QVariant& value);
    void bindAll(const QVariantList& values);
    void reset();

    // SQLite's result of the last step; after a failure, its real error code.
    int lastResult() const { return m_lastResult; }
    // The last step failed (as opposed to giving a row or reaching the end).
    bool failed() const;

private:
    [[noreturn]] void throwStepError() const;
    void keepStepError();

    sqlite3_stmt* m_stmt;
    int m_lastResult = 0;
    bool m_strict = false;
};
