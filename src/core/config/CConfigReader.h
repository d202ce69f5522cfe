#pragma once

#include "core/config/CConfigModel.h"
#include "core/link/CLinkSettings.h"

#include <QHash>
#include <QList>
#include <QString>

class CDbSQLite;
class CParamLoader;

// Reads a configuration file opened as a database: first its revision, then its
// directory model and the document's settings. Each step returns false with the
// message to show in errorString(); the reader itself shows nothing.
class CConfigReader {
public:
    // The path is only named in messages.
    CConfigReader(CDbSQLite& db, const QString& path);
    ~CConfigReader();

    // Reads the revision and checks the metadata the model is built from.
    bool readRevision();
    // The file is of an older revision that is carried over into a new copy.
    bool needsMigration() const;
    // Builds the model and reads the settings, filling in defaults for those the
    // file lacks. On failure the model is left empty.
    bool readModel(CConfigModel& model, CLinkSettings& settings);

    const QString& errorString() const { return m_error; }
    // The last failure was an error reading the file, not a refusal of what it holds.
    bool readFailed() const { return m_readFailed; }

private:
    struct TableRow {
        int id;
        QString name;
        int maxRows;
    };
    struct Screen {
        QString name;
        int id;
        int number;
    };

    bool fail(const QString& message, bool readFailed);

    // The steps of building the model, in this order.
    void addDirectories();
    void fillOwnTables();
    void nameBays();
    void fillSystemScreens();
    void fillInstanceScreens();
    void nameOtherSubdirectories();
    void addCommunications();

    // Only what the file holds; returns whether it gave the IP address.
    bool readSettings(CLinkSettings& settings);

    CDirectory* addDirectory(int number, const QString& table, int subdirs, int rows, int instance);
    void countLoad(CDirectory* dir, size_t loaded);
    void fillScreen(CSubdirectory* sub, const QString& name, const QString& sql);
    QString rowDescription(int table);
    QList<Screen> screens(int table);
    QList<Screen> screensOfTable(int tableNumber, bool withSecurityScreen = false);
    QString lastRowDescription(int tableNumber);

    CDbSQLite& m_db;
    QString m_path;
    QString m_error;
    bool m_readFailed = false;
    int m_maskedRevision = 0;

    // Only while a model is built.
    CConfigModel* m_model = nullptr;
    CParamLoader* m_loader = nullptr;
    QHash<int, QString> m_rowDescriptions;
    QHash<int, QList<Screen>> m_screens;
};
