/*
 * Turns text into flag entries. parseFlag checks the shared "[ARM:]XX" and state part:
 * parseSetting feeds it one start-up setting, and parse feeds it each line of a schedule before
 * sorting the entries by time. load reads a file and hands its text to parse. Every function
 * reports the first problem in error and returns false.
 */
#include "sim/SimFlagSchedule.h"

#include <QFile>

#include <algorithm>

namespace SimFlagSchedule {

namespace {

    // "[ARM:]XX" and the state.
    bool parseFlag(const QString& flag, const QString& state, Entry& out, QString& error)
    {
        QString name = flag;
        // Without a colon the address stays 0, which an entry treats as every arm.
        out.address = 0;
        const qsizetype colon = flag.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            bool ok = false;
            out.address = flag.left(colon).toInt(&ok);
            if (!ok || out.address < 1 || out.address > 99) {
                error = QStringLiteral("\"%1\" is not an arm address from 1 to 99").arg(flag.left(colon));
                return false;
            }
            name = flag.mid(colon + 1);
        }
        // The name is uppercased before the lookup, so "3:xx" and "3:XX" give the same flag; the
        // size check turns away names of any other length, whatever find returns for them.
        out.flag = SimStatusFlags::find(name.toUpper().toLatin1());
        if (name.size() != 2 || !out.flag.isValid()) {
            error = QStringLiteral("\"%1\" is not a status flag").arg(name);
            return false;
        }
        // Only the exact texts "0" and "1" pass; "01" or "true" do not.
        if (state != QLatin1String("0") && state != QLatin1String("1")) {
            error = QStringLiteral("the state of %1 must be 0 or 1, not \"%2\"").arg(name, state);
            return false;
        }
        out.on = state == QLatin1String("1");
        return true;
    }

} // namespace

bool parseSetting(const QString& text, Entry& out, QString& error)
{
    // The text is split at the first '=': "4:XX=1" gives the flag part "4:XX" and the state "1",
    // and a second '=' ends up in the state, where it fails the check.
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0) {
        error = QStringLiteral("\"%1\" is not [ARM:]FLAG=0|1").arg(text);
        return false;
    }
    out.atMs = 0;
    return parseFlag(text.left(eq), text.mid(eq + 1), out, error);
}

bool parse(const QByteArray& text, QList<Entry>& out, QString& error)
{
    QList<Entry> entries;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // simplified collapses tabs and runs of blanks, so "250   XX\t1" still gives three words.
        const QList<QByteArray> words = line.simplified().split(' ');
        Entry e;
        bool ok = false;
        e.atMs = words.at(0).toLongLong(&ok);
        QString why;
        if (words.size() != 3)
            why = QStringLiteral("expected \"MS [ARM:]FLAG 0|1\"");
        else if (!ok || e.atMs < 0)
            why = QStringLiteral("\"%1\" is not a time in milliseconds").arg(QString::fromLatin1(words.at(0)));
        if (why.isEmpty() && parseFlag(QString::fromLatin1(words.at(1)), QString::fromLatin1(words.at(2)), e, why)) {
            entries << e;
            continue;
        }
        // Line numbers count from 1 and include blank and comment lines, so they match the file;
        // out is only assigned after every line has passed, so an error leaves it as it was.
        error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
        return false;
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.atMs < b.atMs; });
    out = entries;
    return true;
}

bool load(const QString& path, QList<Entry>& out, QString& error)
{
    QFile file(path);
    // A schedule is a few lines; a file far bigger is no schedule.
    constexpr qint64 kMaxBytes = 4 * 1024 * 1024;
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > kMaxBytes) {
        error = QStringLiteral("%1 is too big for a flag schedule").arg(path);
        return false;
    }
    // At most kMaxBytes is read even if the file grew after the size check, and an error comes
    // back as "path, line N: …".
    if (!parse(file.read(kMaxBytes), out, error)) {
        error = QStringLiteral("%1, %2").arg(path, error);
        return false;
    }
    return true;
}

} // namespace SimFlagSchedule
