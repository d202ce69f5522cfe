#pragma once

#include "core/config/CConfigModel.h"
#include "core/link/CLinkHost.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CConnection;
class ComProtocol;

// One controller configuration in memory: the directory model built from a .tk4
// file, the document's communication settings and its connection state. While
// the document is open no database is held.
class CBrivaneDoc : public QObject, public CLinkHost {
    Q_OBJECT

public:
    // What a file was when the document read it, to notice a change made by someone else.
    struct FileIdentity {
        bool known = false;
        qint64 size = -1;
        qint64 modified = 0; // milliseconds since the epoch
        QByteArray hash;
        static FileIdentity of(const QString& path);
        bool operator==(const FileIdentity& o) const
        {
            return known == o.known && size == o.size && modified == o.modified && hash == o.hash;
        }
    };

    enum SaveOutcome { SaveDone, SaveFailed, SaveFileChanged };

    explicit CBrivaneDoc(QObject* parent = nullptr);
    ~CBrivaneDoc() override;

    // New: the default configuration, modified and untitled.
    bool newDocument();
    // A previous-generation file is imported (an unsaved, modified document named
    // after the file); any other file is read as a configuration.
    bool openDocument(const QString& path);
    // ".t3x" at the end of the name, in any case.
    static bool isImportPath(const QString& path);
    // How previous-generation files are read: set by the layer that knows them.
    // Without one such a file cannot be opened.
    using ImportHandler = std::function<bool(CBrivaneDoc&, const QString& path)>;
    static void setImportHandler(ImportHandler handler);
    // An import's first step, once the file passed its checks: the default
    // configuration under the title "T3XConfigFile".
    bool beginImport();
    // Saving over a file this document read or wrote, when another program has
    // changed it since, asks first (Yes overwrites); any other answer leaves the
    // file and the save ends with SaveFileChanged.
    bool saveDocument(const QString& path);
    // A configuration file's name ends in ".tk4" (in any case).
    static bool hasConfigExtension(const QString& path);
    SaveOutcome lastSaveOutcome() const { return m_lastSave; }
    // True when the document's file is no longer what the document read or saved.
    bool fileChangedOnDisk() const;
    // Asks whether to save a modified document; false keeps it open.
    bool saveModified();

    bool isModified() const { return m_modified; }
    void setModifiedFlag(bool modified = true);
    const QString& pathName() const { return m_path; }
    void setPathName(const QString& path) { m_path = path; }
    QString title() const;
    void setTitle(const QString& title) { m_title = title; }

    // The model.
    const std::vector<std::unique_ptr<CDirectory>>& directories() const { return m_model.dirs; }
    CDirectory* root() const { return m_model.root; }
    CDirectory* commDirectory() const { return m_model.comm; }
    CDirectory* systemDirectory() const { return m_model.system; }
    CDirectory* armDirectory(int arm) const { return arm >= 0 && arm < 6 ? m_model.arms[size_t(arm)] : nullptr; }
    CDirectory* bayDirectory(int bay) const { return bay >= 0 && bay < 2 ? m_model.bays[size_t(bay)] : nullptr; }
    // The remembered directory of a table (load_arm_layout, recipe_config, ...).
    CDirectory* specialDirectory(const QString& table) const { return m_model.special.value(table); }
    const QString& securityScreenName() const { return m_model.securityScreenName; }
    int securityScreenNumber() const { return m_model.securityScreenNumber; }
    int parameterTotal() const { return m_model.paramTotal; }
    // The directory that holds a table's column, and the parameter itself.
    CParam* findParam(const QString& table, const QString& column, CDirectory** dir = nullptr, int instance = -1) const;

    // Settings and link.
    CLinkSettings& settings() { return m_settings; }
    const CLinkSettings& settings() const { return m_settings; }
    QString hostText() const { return m_settings.hostText(); }
    ConnectionState connectionState() const override { return m_state; }
    void setConnectionState(ConnectionState state) override;

    // The link to the controller: connect, check, log out, go offline.
    CConnection& link();
    CLinkSettings linkSettings() const override { return m_settings; }
    void setLinkSettings(const CLinkSettings& settings) override { m_settings = settings; }
    int physicalArmCount() const override;
    void showLinkText(const QString& text) override;
    const QString& linkText() const { return m_linkText; }
    QString fontText() const { return m_fontText; }
    void setFontText(const QString& text) { m_fontText = text; }

    // Whether opening a file may connect when the user setting asks for it (the
    // command-line tools never do).
    static void setAutoConnectAllowed(bool allowed);
    // How a migrated copy is opened: the program's document manager in the
    // windowed program. Without a handler the copy is left for the caller.
    static void setOpenDocumentHandler(std::function<void(const QString&)> handler);
    // Hands "save" (false) or "save as" (true) to whoever owns the file commands.
    void setSaveRequestHandler(std::function<bool(CBrivaneDoc&, bool saveAs)> handler)
    {
        m_saveRequest = std::move(handler);
    }
    // The path of the migrated copy made by the last Open, if any.
    const QString& migratedPath() const { return m_migratedPath; }

signals:
    void modifiedChanged(bool modified);
    void updateAllViews();
    void connectionStateChanged(ConnectionState state);
    void linkTextChanged(const QString& text);

private:
    bool openDatabase(const QString& path);
    bool importDocument(const QString& path);

    QString m_path;
    QString m_title;
    bool m_modified = false;
    CLinkSettings m_settings;
    QString m_fontText;
    ConnectionState m_state = ConnectionState::Unknown;
    QString m_migratedPath;
    // While an import runs, the link waits for the settings the file brings.
    bool m_linkDeferred = false;
    // What each file this document read or wrote was then, by canonical path.
    QHash<QString, FileIdentity> m_known;
    void remember(const QString& path, const FileIdentity& identity);
    bool changedSince(const QString& path) const;
    SaveOutcome m_lastSave = SaveDone;

    CConfigModel m_model;

    std::function<bool(CBrivaneDoc&, bool)> m_saveRequest;
    std::unique_ptr<CConnection> m_link;
    QString m_linkText;
};
