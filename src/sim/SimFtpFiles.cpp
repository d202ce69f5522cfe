/*
 * Keeps the controller's folder in memory as name to bytes plus a stamp in seconds, and stores,
 * lists, renames and removes entries for the file-transfer side. Storing ".command" keeps no file
 * but starts a request. A "get …" request runs a timer chain that shows a hidden ".name" work file
 * changing several times, then puts the produced file in its place. A serial number lets only the
 * latest get finish. Stored and renamed files are also offered to SimEquationFiles and, under a
 * plain name, copied into the upload folder when one is set.
 */
#include "sim/SimFtpFiles.h"

#include "sim/SimDeviceFiles.h"
#include "sim/SimEquationFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTimer>

#include <functional>

namespace {

const QString kCommandFile = QStringLiteral(".command");
const QString kImage = QStringLiteral("update.img");

qint64 now() { return QDateTime::currentSecsSinceEpoch(); }

// Lines until the text reaches bytes (at least one full round of them).
QByteArray repeatLines(
    const QList<QByteArray>& lines, qint64 bytes, const std::function<QByteArray(int, const QByteArray&)>& number)
{
    // The loop always makes one line per entry and then keeps going while the text is short of
    // bytes; i keeps counting, so number sees a running index. For example, with four 100-byte
    // lines and bytes 250 it makes 400 bytes, and the cut back to the line end at index 199 leaves
    // two lines.
    QByteArray out;
    for (int i = 0; i < lines.size() || out.size() < bytes; ++i)
        out += number(i, lines.at(i % lines.size()));
    if (bytes > 0 && out.size() > bytes) {
        // Whole lines only: cut after the last line end within the size.
        const qsizetype end = out.lastIndexOf('\n', bytes - 1);
        // Only when no usable line end lies within range is the text cut at exactly bytes,
        // mid-line.
        out.truncate(end > 0 ? end + 1 : bytes);
    }
    return out;
}

QByteArray stampOf(int i)
{
    // A fixed base makes the logs the same on every run, and line i is stamped 437·i seconds after
    // it.
    const QDateTime base(QDate(2026, 12, 1), QTime(6, 0));
    return base.addSecs(qint64(i) * 437).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
}

} // namespace

SimFtpFiles::SimFtpFiles(Behaviour behaviour, QObject* parent)
    : QObject(parent)
    , m_b(behaviour)
{
}

QByteArray SimFtpFiles::listing() const
{
    QByteArray out;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        // UTC and the C locale keep the month names and times independent of the host settings; a
        // 352-byte file shows nine blanks before its size.
        const QDateTime when = QDateTime::fromSecsSinceEpoch(it->stamp, Qt::UTC);
        const QByteArray date = QLocale::c().toString(when, QStringLiteral("MMM dd HH:mm")).toLatin1();
        // The size takes the 12 characters that end 14 before the name.
        out += "-rw-r--r--    1 root     root     " + QByteArray::number(it->bytes.size()).rightJustified(12, ' ') + ' '
            + date + ' ' + it.key().toLatin1() + "\r\n";
    }
    return out;
}

QByteArray SimFtpFiles::names() const
{
    QByteArray out;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
        out += it.key().toLatin1() + "\r\n";
    return out;
}

namespace {
// Only a plain name is written out: the folder is the controller's, not ours.
bool plainName(const QString& name)
{
    // Rejects empty names, either kind of slash, "." and "..", while a name such as "a..b" still
    // passes.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String("..") && name != QLatin1String(".");
}
} // namespace

void SimFtpFiles::store(const QString& name, const QByteArray& bytes)
{
    if (name == kCommandFile) {
        request(QString::fromLatin1(bytes).trimmed());
        return;
    }
    // Every other name is kept in memory, even one that is not plain, replacing any entry of that
    // name; only the disk copy depends on plainName.
    m_files.insert(name, Entry { bytes, now() });
    SimEquationFiles::received(name, bytes);
    if (plainName(name) && !m_b.uploadDir.isEmpty()) {
        QFile out(QDir(m_b.uploadDir).filePath(name));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(bytes);
    }
}

bool SimFtpFiles::remove(const QString& name) { return m_files.remove(name) > 0; }

bool SimFtpFiles::rename(const QString& from, const QString& to)
{
    // A missing name fails, and renaming a name to itself succeeds with no change and no note.
    if (!m_files.contains(from) || from == to)
        return m_files.contains(from);
    m_files.insert(to, m_files.take(from));
    // The file is offered again under its new name, so renaming a file to "equation.cfg" replaces
    // the equation set.
    SimEquationFiles::received(to, m_files.value(to).bytes);
    // The copy follows, so the folder shows the name the client gave in the end.
    if (plainName(from) && plainName(to) && !m_b.uploadDir.isEmpty()) {
        const QDir dir(m_b.uploadDir);
        if (QFile::exists(dir.filePath(from))) {
            // QFile::rename does not overwrite, so any file already under the new name is deleted
            // first.
            QFile::remove(dir.filePath(to));
            QFile::rename(dir.filePath(from), dir.filePath(to));
        }
    }
    emit note(QStringLiteral("renamed %1 to %2").arg(from, to));
    return true;
}

bool SimFtpFiles::takeDrop(const QString& name)
{
    // Each true spends one drop, so with 2 drops the first two produced files asked for give true
    // and later ones false. Dot names, such as work files, never count.
    if (m_b.drops <= 0 || name.startsWith(QLatin1Char('.')))
        return false;
    // Only the files the controller produces break off.
    static const QStringList requests = {
        QStringLiteral("card"),
        QStringLiteral("equation"),
        QStringLiteral("translation"),
        QStringLiteral("trans log"),
        QStringLiteral("event log"),
        QStringLiteral("audit log"),
        QStringLiteral("report batch 1"),
        QStringLiteral("report trans 1"),
        QStringLiteral("report batch 2"),
        QStringLiteral("report trans 2"),
        QStringLiteral("report prove"),
    };
    for (const QString& r : requests) {
        if (producedName(r) == name) {
            --m_b.drops;
            return true;
        }
    }
    return false;
}

bool SimFtpFiles::startUpdate()
{
    if (!m_files.contains(kImage))
        return false;
    // m_updating stays true for the three seconds the timer waits, and then the image is dropped.
    m_updating = true;
    emit note(QStringLiteral("firmware update started with %1 bytes").arg(m_files.value(kImage).bytes.size()));
    // The image is taken in; the unit is itself again a little later.
    QTimer::singleShot(3000, this, [this] {
        m_files.remove(kImage);
        m_updating = false;
        emit note(QStringLiteral("firmware update finished"));
    });
    return true;
}

QString SimFtpFiles::producedName(const QString& request)
{
    static const QMap<QString, QString> fixed = {
        { QStringLiteral("card"), QStringLiteral("driver.txt") },
        { QStringLiteral("equation"), QStringLiteral("equation_set.txt") },
        { QStringLiteral("translation"), QStringLiteral("translation_file.txt") },
        { QStringLiteral("trans log"), QStringLiteral("transaction_log.txt") },
        { QStringLiteral("event log"), QStringLiteral("event_log.txt") },
        { QStringLiteral("audit log"), QStringLiteral("audit_log.txt") },
    };
    if (fixed.contains(request))
        return fixed.value(request);
    static const QStringList reports = { QStringLiteral("report batch 1"), QStringLiteral("report trans 1"),
        QStringLiteral("report batch 2"), QStringLiteral("report trans 2"), QStringLiteral("report prove") };
    // Report requests become names with underscores, so "report trans 2" gives
    // "report_trans_2.txt"; an unknown request gives an empty string.
    if (reports.contains(request))
        return QString(request).replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral(".txt");
    return QString();
}

void SimFtpFiles::request(const QString& text)
{
    emit note(QStringLiteral("request ") + text);
    if (text == QLatin1String("clear directory")) {
        QTimer::singleShot(m_b.workStepMs, this, &SimFtpFiles::clear);
        return;
    }
    if (!text.startsWith(QLatin1String("get ")))
        return;
    const QString produced = producedName(text.mid(4));
    // With neverWork set, the request stops here before the old produced file is removed, so that
    // file stays and no new one appears.
    if (produced.isEmpty() || m_b.neverWork)
        return;
    // A new request replaces what an earlier one left.
    m_files.remove(produced);
    // Each get raises m_serial, so the timers of an earlier get see another value and stop; only
    // the latest get completes.
    const int serial = ++m_serial;
    QTimer::singleShot(m_b.workStepMs, this, [this, produced, serial] {
        if (serial == m_serial)
            produce(produced, 0);
    });
}

void SimFtpFiles::produce(const QString& produced, int step)
{
    const QString work = QLatin1Char('.') + produced;
    const int serial = m_serial;
    // With workChanges 3, steps 0 to 2 show "1 of 3" to "3 of 3", and step 2 waits three work
    // steps. Step 3 then shows "3 of 3" again with a new stamp, and step 4 writes the produced
    // file.
    if (step <= m_b.workChanges) {
        // The work file says how far the controller got; it changes while it works
        // and keeps its last text for a while once it has settled.
        const int shown = qMin(step, m_b.workChanges - 1);
        m_files.insert(work,
            Entry { QStringLiteral("collecting %1: %2 of %3\n")
                        .arg(produced)
                        .arg(shown + 1)
                        .arg(m_b.workChanges)
                        .toLatin1(),
                now() });
        QTimer::singleShot(
            step + 1 == m_b.workChanges ? 3 * m_b.workStepMs : m_b.workStepMs, this, [this, produced, step, serial] {
                if (serial == m_serial)
                    produce(produced, step + 1);
            });
        return;
    }
    m_files.insert(produced, Entry { m_b.oneByte ? QByteArray("\n") : content(produced), now() });
    m_files.remove(work);
    emit note(QStringLiteral("produced ") + produced);
}

void SimFtpFiles::clear()
{
    // Work files and uploads go too; m_serial is unchanged, so a get already under way still adds
    // its file afterwards.
    m_files.clear();
    emit note(QStringLiteral("cleared"));
}

// Only the transaction log grows to logBytes, while the event and audit logs are one round of
// their lines. When SimDeviceFiles::make returns null, a short report template is returned
// instead.
QByteArray SimFtpFiles::content(const QString& produced) const
{
    if (produced == QLatin1String("transaction_log.txt")) {
        const QList<QByteArray> lines = { "Arm 1  Recipe 1  Preset    200  Gross    200.3  Net    199.1  Temp 15.2 C",
            "Arm 2  Recipe 3  Preset   1500  Gross   1500.8  Net   1492.6  Temp 16.0 C",
            "Arm 1  Recipe 2  Preset    800  Gross    800.1  Net    797.4  Temp 15.4 C",
            "Arm 4  Recipe 1  Preset   3000  Gross   2999.6  Net   2987.9  Temp 14.8 C" };
        return "Transaction Log\r\n" + repeatLines(lines, m_b.logBytes, [](int i, const QByteArray& line) {
            return "TN " + QByteArray::number(1001 + i).rightJustified(6, '0') + "  " + stampOf(i) + "  " + line
                + "\r\n";
        });
    }
    if (produced == QLatin1String("event_log.txt")) {
        const QList<QByteArray> lines = { "Power up", "Arm 2  Alarm: low flow", "Arm 2  Alarm cleared",
            "Program mode entered over the link", "Program mode left", "Arm 1  Permissive lost" };
        return "Event Log\r\n"
            + repeatLines(lines, 0, [](int i, const QByteArray& line) { return stampOf(i) + "  " + line + "\r\n"; });
    }
    if (produced == QLatin1String("audit_log.txt")) {
        const QList<QByteArray> lines = { "Level 5  comm_config com_lnk_prog  2 -> 5",
            "Level 3  recipe_config recipe_name 3  \"Diesel\" -> \"Diesel B7\"",
            "Level 5  system_config flow_rate_units  0 -> 1" };
        return "Audit Trail Log\r\n"
            + repeatLines(lines, 0, [](int i, const QByteArray& line) { return stampOf(i) + "  " + line + "\r\n"; });
    }
    // Files in the controller's own formats come from the parts that know them.
    if (const QByteArray made = SimDeviceFiles::make(produced); !made.isNull())
        return made;
    // A kind whose maker could not build its file.
    return "report " + produced.toLatin1() + "\r\nline 1,Transaction,%TN\r\nline 2,Net volume,%NV\r\n";
}
