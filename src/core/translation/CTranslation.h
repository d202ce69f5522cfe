#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CDbSQLite;

// One translation in memory: the controller's literal texts with a translated
// text beside each. Its file (".tk4lang") is a copy of the default configuration
// database whose core_literals.user column holds the translations; the name and
// the character set live only in the open document. No database stays open.
class CTranslation : public QObject {
    Q_OBJECT

public:
    struct Literal {
        int id = 0;
        QString context; // read but not used
        QString original;
        QString translation;
    };

    // What an import of a previous-generation file found, entry by entry.
    struct ImportCounts {
        int matched = 0; // the English text named literals, and they agreed with it
        int empty = 0; // nothing translated
        int missing = 0; // no literal has that English text
        int mismatched = 0; // a literal was found whose text differs from the old list's
    };

    // Revisions are major << 16 | minor << 8 | patch; the patch is never compared.
    static constexpr int kOldestRevision = 0x000300;
    static constexpr int kCurrentRevision = 0x010400;
    static QString defaultName() { return QStringLiteral("New Translation"); }

    explicit CTranslation(QObject* parent = nullptr);

    // New: the default database's literals, modified.
    bool newDocument();
    // A ".tk4lang" file, or a ".lgx" file imported into a new translation. An older
    // file is migrated in place (the original kept under a backup name) and then
    // opened as a document of its own through the open handler; this open fails.
    bool openDocument(const QString& path);
    // Writes a fresh copy of the default database with this translation to path,
    // replacing the file only once the copy is complete.
    bool saveDocument(const QString& path);
    // Fills this translation (already read) from a previous-generation file, looking
    // the old list's texts up in lookup.
    bool importLgx(const QString& path, CDbSQLite& lookup, const QStringList& literalList);

    // The name ends in ".lgx" (any case).
    static bool isLgxPath(const QString& path);

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    int characterSet() const { return m_characterSet; }
    void setCharacterSet(int set) { m_characterSet = set; }

    const std::vector<Literal>& literals() const { return m_literals; }
    int count() const { return int(m_literals.size()); }
    void setTranslation(int index, const QString& text);
    // Every original and translation in capitals (a service function of the search).
    void upperCaseAll();
    // The record of a literal id, or -1.
    int indexOfId(int id) const { return m_byId.value(id, -1); }

    bool isModified() const { return m_modified; }
    void setModifiedFlag(bool modified = true);

    const ImportCounts& lastImport() const { return m_lastImport; }
    // The file the last open migrated (and reopened through the handler), if any.
    const QString& migratedPath() const { return m_migratedPath; }
    // How a migrated file is opened again: the program's document manager in the
    // windowed program. Without a handler the caller opens migratedPath() itself.
    static void setOpenDocumentHandler(std::function<void(const QString&)> handler);

signals:
    void modifiedChanged(bool modified);

private:
    bool openFile(const QString& path);
    bool importFile(const QString& path);
    void takeLiterals(std::vector<Literal> literals);

    QString m_name = defaultName();
    int m_characterSet = 0;
    std::vector<Literal> m_literals;
    QHash<int, int> m_byId;
    bool m_modified = false;
    ImportCounts m_lastImport;
    QString m_migratedPath;
};
