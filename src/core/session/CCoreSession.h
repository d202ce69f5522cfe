#pragma once

#include <QString>

#include <memory>

class CDbSQLite;

// What every program needs before it can work on configurations: the data folder,
// the default database kept open for the program's lifetime, and the metadata
// read from it.
class CCoreSession {
public:
    CCoreSession();
    ~CCoreSession();

    // Finds the data folder and loads the default database's metadata. On failure
    // the user has been told.
    bool start();
    // The two halves of start(), for a program that finds the data folder itself.
    // Up to five attempts; on failure "Brivane is unable to communicate with its
    // default files and will shutdown now." has been shown.
    bool openDefaultDatabase();
    bool loadMetadata();
    CDbSQLite* defaultDb() const { return m_db.get(); }
    static CCoreSession* instance();

private:
    std::unique_ptr<CDbSQLite> m_db;
};
