#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

class QTimer;

// The controller's FTP folder, shared by every FTP session and the host link: the
// files it holds, the ".command" requests that make it produce a file, and the
// firmware image that "UF" installs. Everything lives in memory.
class SimFtpFiles : public QObject {
    Q_OBJECT

public:
    struct Behaviour {
        int workStepMs = 300; // time between changes of a work file
        int workChanges = 4; // changes before it settles
        qint64 logBytes = 0; // size of a produced transaction log; 0: a few lines
        bool neverWork = false; // a request is never worked on
        bool oneByte = false; // a produced file stays at one byte
        int drops = 0; // downloads of a produced file that break off halfway
        QString uploadDir; // every stored file is also written here; empty: nowhere
    };

    explicit SimFtpFiles(Behaviour behaviour, QObject* parent = nullptr);

    // "-rw-r--r--    1 root     root             1234 Dec 13 08:15 name" lines, CR LF each.
    QByteArray listing() const;
    QByteArray names() const;
    bool contains(const QString& name) const { return m_files.contains(name); }
    QByteArray file(const QString& name) const { return m_files.value(name).bytes; }
    // Stores a file; ".command" is taken as a request at once and does not stay.
    void store(const QString& name, const QByteArray& bytes);
    bool remove(const QString& name);
    bool rename(const QString& from, const QString& to);

    // True when this download of name is to break off (a fault, used up as it is taken).
    bool takeDrop(const QString& name);

    // "UF": starts installing the image sent before; false without one.
    bool startUpdate();
    bool updating() const { return m_updating; }

    // The file a request text makes ("trans log" -> "transaction_log.txt"), or empty.
    static QString producedName(const QString& request);
    // The produced file's content, as the controller writes it.
    QByteArray content(const QString& produced) const;

signals:
    // What the controller does, for the trace ("request get trans log", "cleared").
    void note(const QString& text);

private:
    void request(const QString& text);
    void produce(const QString& produced, int step);
    void clear();

    struct Entry {
        QByteArray bytes;
        qint64 stamp = 0; // seconds since the epoch
    };
    Behaviour m_b;
    QMap<QString, Entry> m_files;
    bool m_updating = false;
    int m_serial = 0; // makes every request's work file its own
};
