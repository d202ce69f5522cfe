#pragma once

#include "sim/SimStatusFlags.h"

#include <QList>
#include <QString>

// Status flags set from outside the load cycle: once at start ("[ARM:]XX=0|1") or on a
// schedule read from a file of "MS [ARM:]XX 0|1" lines.
namespace SimFlagSchedule {

struct Entry {
    qint64 atMs = 0;
    int address = 0; // 0: every arm
    SimStatusFlags::Flag flag;
    bool on = false;
};

// "[ARM:]XX=0|1"; false with a message for anything else.
bool parseSetting(const QString& text, Entry& out, QString& error);
// Lines of "MS [ARM:]XX 0|1", in any order; blank lines and lines starting with "#"
// are skipped. The entries come back sorted by time, entries of one time in file order.
bool parse(const QByteArray& text, QList<Entry>& out, QString& error);
bool load(const QString& path, QList<Entry>& out, QString& error);

} // namespace SimFlagSchedule
