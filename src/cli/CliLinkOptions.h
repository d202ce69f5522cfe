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
