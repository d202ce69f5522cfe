#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

class CBrivaneDoc;

// The link options of the commands that work on a configuration and its
// controller: --ip, --com, --port, --protocol, --address (and --partial for pull).
struct LinkOptions {
    QString ip;
    int com = -1;
    int port = 0;
    int protocol = -1;
    int address = 0;
    bool partial = false;
    QStringList rest; // the arguments that are not options
};

// False, with the reason written to out, for an option that is unknown or invalid.
bool parseLinkOptions(const QStringList& args, LinkOptions& o, QTextStream& out);
// Without options the file's own settings are used.
void applyLinkOptions(CBrivaneDoc& doc, const LinkOptions& o);

// A whole number from min to max, or false.
bool parseNumber(const QString& text, int min, int max, int& out);

// Where one link is reached: what --ip, --port, --protocol and --address say.
struct LinkTarget {
    QString& ip;
    int& port;
    bool& mini;
    int& address;
};
enum class LinkValue { Taken, NotLink, Bad };
// One of those four options and its value; Bad with the reason in error.
LinkValue parseLinkValue(const QString& name, const QString& value, LinkTarget& t, QString& error);
