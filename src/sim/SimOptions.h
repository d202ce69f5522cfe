#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

// What the simulator was asked to be: where it listens, which addresses answer,
// and which faults it shows.
struct SimOptions {
    int port = -1;
    QString ptyLink;
    QSet<int> addresses;

    bool echo = false;
    bool silent = false;
    int noiseBytes = 0;
    bool badLrc = false;
    int dropAfter = -1; // frames answered before the connection is dropped
    int delayMs = 0;
    bool trace = false;
    QList<QPair<QByteArray, int>> delayedCommands; // command prefix -> delay
    int duplicate = -1;
    int dripMs = 0;
    int silentAfter = -1;
    int maxConnections = 64;

    QMap<QByteArray, int> rejections; // command code -> rejection code
    QMap<QByteArray, int> longAnswers; // command code -> answer size
    int verifyPolls = 2;
    QByteArray linkProgramming = "2";
    QString dbPath; // a configuration file that holds the parameters
    QMap<QString, int> paramRejections; // column -> rejection code

    // The load cycle.
    int flowRate = 1200; // volume a minute while the product flows
    int defaultPreset = 200;
    QStringList flags; // "[ARM:]XX=0|1", checked as they are parsed
    QString flagSchedule; // a file of "MS [ARM:]XX 0|1" lines

    // The totals.
    QString totalsPath; // a JSON file that fixes them
    QStringList totalsRefusals; // "[ADDRESS:]VT ...=CODE", checked as they are parsed
    // The FTP server.
    int ftpPort = -1; // -1: 21 when run as root (or any free port)
    int ftpWorkMs = 300; // time between changes of a work file
    qint64 ftpLogBytes = 0; // size of a produced transaction log; 0: a few lines
    QString uploadDir; // where sent files are copied for inspection; empty: nowhere
    bool ftpNeverWork = false;
    bool ftpOneByte = false;
    int ftpDrops = 0;

    // False with a message in error for options that make no sense.
    static bool parse(const QStringList& args, SimOptions& out, QString& error);
    static QString helpText();
    // "1-6", "1,3,5" or both mixed.
    static bool parseAddresses(const QString& text, QSet<int>& out);
};
