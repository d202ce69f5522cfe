#pragma once

// A Pull All or Push All by brivane-cli against brivane-sim through a FaultProxy,
// and the checks every such run must pass: the program ends with a clear word, no
// value lands on a parameter it does not belong to, and a file on disk is either
// as it was or complete.

#include "core/db/CDbSQLite.h"
#include "core/db/CSqlStatement.h"

#include "CliRunner.h"
#include "FaultProxy.h"
#include "MiniDb.h"
#include "SimProcess.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace FaultRun {

// A configuration cut down to a few tables, so that a pass over it is a few hundred
// exchanges rather than thousands, and faults at a low rate stay affordable.
inline const char* const kSmallerSql = R"(
CREATE TEMP TABLE keep(name TEXT);
INSERT INTO keep VALUES ('load_arm_layout'),('system_config'),('security_config'),('arm_config'),('bay_config');
DELETE FROM var_columns WHERE table_id NOT IN
    (SELECT core_tables_id FROM core_tables WHERE table_name IN (SELECT name FROM keep));
DELETE FROM var_columns WHERE var_columns_id % 2 != 0;
)";

struct Param {
    QString table;
    QString column;
    QString kind;
    int rows = 0;
};

// The parameters the configuration's model shows, as the program's own dump gives them.
inline QList<Param> paramsOf(const CliRunner& cli, const QString& file)
{
    QList<Param> out;
    QSet<QString> seen;
    const CliRunner::Result r = cli.run({ "dump", file, "--json" });
    const QJsonArray dirs = QJsonDocument::fromJson(r.out.toUtf8()).object().value("directories").toArray();
    for (const QJsonValue& d : dirs)
        for (const QJsonValue& s : d.toObject().value("subdirectories").toArray())
            for (const QJsonValue& p : s.toObject().value("parameters").toArray()) {
                const QJsonObject o = p.toObject();
                const QString key = o.value("table").toString() + '.' + o.value("column").toString();
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                out << Param { o.value("table").toString(), o.value("column").toString(), o.value("kind").toString(),
                    int(o.value("values").toArray().size()) };
            }
    return out;
}

// Every row of one column, as text, in the order of the table's key.
inline QStringList columnValues(const QString& file, const QString& table, const QString& column)
{
    CDbSQLite db;
    QStringList out;
    if (!db.openExisting(file, true) || !db.hasColumn(table, column))
        return out;
    auto stmt = db.newStatement(QStringLiteral("SELECT CAST(%1 AS TEXT) FROM %2 ORDER BY %3")
                                    .arg(CDbSQLite::quoteIdentifier(column), CDbSQLite::quoteIdentifier(table),
                                        CDbSQLite::quoteIdentifier(table + "_id")));
    while (stmt->nextRow())
        out << stmt->columnText(0);
    return out;
}

// Gives every text and integer parameter a value of its own in every row, so that
// a value that lands on the wrong parameter or row shows.
inline bool markValues(const QString& file, const QList<Param>& params, const QString& prefix)
{
    QString sql;
    for (const Param& p : params) {
        const QString table = CDbSQLite::quoteIdentifier(p.table);
        const QString column = CDbSQLite::quoteIdentifier(p.column);
        const QString key = CDbSQLite::quoteIdentifier(p.table + "_id");
        if (p.kind == "text")
            sql += QStringLiteral("UPDATE %1 SET %2 = '%3' || substr('%4', 1, 6) || %5;\n")
                       .arg(table, column, prefix, p.column, key);
        else if (p.kind == "integer")
            sql += QStringLiteral("UPDATE %1 SET %2 = %3 + %4;\n")
                       .arg(table, column)
                       .arg(prefix == "P" ? 20 : 10)
                       .arg(key);
    }
    // A column kept in another home table has no such column here: that statement
    // fails alone and the rest go on.
    int done = 0;
    for (const QString& one : sql.split('\n', Qt::SkipEmptyParts))
        done += MiniDb::exec(file, one) ? 1 : 0;
    return done > 0;
}

inline QByteArray hashOf(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A program that ended by a signal, or a sanitizer's report, is no clear ending.
inline bool endedClearly(const CliRunner::Result& r)
{
    return (r.code == 0 || r.code == 1) && !r.out.contains("AddressSanitizer") && !r.out.contains("runtime error")
        && !r.out.trimmed().isEmpty();
}

// The runs themselves, for the test programs of pull and push: a simulator, the
// proxy before it, and brivane-cli in a folder of its own.
class FaultBench {
public:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_small = m_dir.filePath("small.tk4");
        QVERIFY(QFile::copy(TestSupport::defaultConfigPath(), m_small));
        QFile::setPermissions(m_small, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(MiniDb::exec(m_small, kSmallerSql));
        m_params = paramsOf(m_cli, m_small);
        QVERIFY2(m_params.size() > 20, qPrintable(QString::number(m_params.size())));
        const QString conf = m_dir.filePath("config/Veltrane/Brivane.conf");
        QVERIFY(
            TestSupport::writeFile(conf, QStringLiteral("[COM7]\nDevice=%1\n").arg(m_dir.filePath("com7")).toUtf8()));
    }

    void stop()
    {
        m_proxy.stop();
        m_sim.stop();
    }

    static void addRows()
    {
        QTest::addColumn<bool>("serial");
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<bool>("drop"); // the link is lost at one frame, rather than a few faults on the way
        QTest::newRow("faults, TCP") << false << 7u << false;
        QTest::newRow("faults, serial line") << true << 11u << false;
        QTest::newRow("lost link, TCP") << false << 13u << true;
        QTest::newRow("lost link, serial line") << true << 17u << true;
    }

    // The controller's values are marked; every value in the pulled file is the
    // controller's or, for one not read, the old one. Without --partial an incomplete
    // pull writes nothing.
    void pull(bool serial, unsigned seed, bool drop)
    {
        const QString store = m_dir.filePath("controller.tk4");
        QFile::remove(store);
        QVERIFY(QFile::copy(TestSupport::defaultConfigPath(), store));
        QFile::setPermissions(store, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(markValues(store, m_params, "S"));

        const QString out = m_dir.filePath("pulled.tk4");
        QFile::remove(out);
        QVERIFY(QFile::copy(m_small, out));
        QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray old = hashOf(out);

        QVERIFY(start(serial, planFor(serial, seed, drop), store));
        QStringList args = QStringList { "pull" } + link(serial) + QStringList { m_small, "-o", out };
        if (!drop)
            args << "--partial";
        const CliRunner::Result r = m_cli.run(args);
        const QString faults = m_proxy.summary();
        const int frames = m_proxy.frames();
        stop();
        qInfo("%s", qPrintable(faults));
        QVERIFY2(frames > 30, qPrintable(faults + '\n' + r.out.right(2000)));
        QVERIFY2(endedClearly(r), qPrintable(QString::number(r.code) + ": " + r.out.right(2000) + r.err));

        if (hashOf(out) == old) {
            // Nothing written: only a pull that did not complete may leave the file alone.
            QVERIFY2(r.code == 1, qPrintable(r.out.right(2000)));
            return;
        }
        QVERIFY2(!drop || r.code == 0, qPrintable(r.out.right(2000)));
        int pulled = 0;
        for (const Param& p : std::as_const(m_params)) {
            const QStringList got = columnValues(out, p.table, p.column);
            const QStringList controller = columnValues(store, p.table, p.column);
            const QStringList before = columnValues(m_small, p.table, p.column);
            for (int row = 0; row < got.size() && row < controller.size(); ++row) {
                if (got[row] == controller[row] && got[row] != before.value(row))
                    ++pulled;
                // A value not read keeps the old one; any other is a value misplaced.
                QVERIFY2(got[row] == controller[row] || got[row] == before.value(row),
                    qPrintable(
                        QStringLiteral("%1.%2 row %3: \"%4\", the controller has \"%5\", the file had \"%6\" (%7)")
                            .arg(p.table, p.column)
                            .arg(row + 1)
                            .arg(got[row], controller[row], before.value(row), faults)));
            }
        }
        // A busy machine may add time-outs of its own, and three in a row end a pass.
        QVERIFY2(pulled > 20 || r.out.contains("stopped answering"), qPrintable(QString::number(pulled)));
    }

    // The file's values are marked; afterwards the controller holds, for each parameter,
    // the file's value or its own old one, never another's. The file pushed is not touched.
    void push(bool serial, unsigned seed, bool drop)
    {
        const QString store = m_dir.filePath("controller.tk4");
        const QString before = m_dir.filePath("controller-before.tk4");
        QFile::remove(store);
        QFile::remove(before);
        QVERIFY(QFile::copy(TestSupport::defaultConfigPath(), store));
        QFile::setPermissions(store, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(QFile::copy(store, before));

        const QString file = m_dir.filePath("site.tk4");
        QFile::remove(file);
        QVERIFY(QFile::copy(m_small, file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(markValues(file, m_params, "P"));
        const QByteArray old = hashOf(file);

        QVERIFY(start(serial, planFor(serial, seed, drop), store));
        const CliRunner::Result r = m_cli.run(QStringList { "push" } + link(serial) + QStringList { file });
        const QString faults = m_proxy.summary();
        const int frames = m_proxy.frames();
        stop();
        qInfo("%s", qPrintable(faults));
        QVERIFY2(frames > 30, qPrintable(faults + '\n' + r.out.right(2000)));
        QVERIFY2(endedClearly(r), qPrintable(QString::number(r.code) + ": " + r.out.right(2000) + r.err));
        QCOMPARE(hashOf(file), old);

        int taken = 0;
        for (const Param& p : std::as_const(m_params)) {
            const QStringList sent = columnValues(file, p.table, p.column);
            const QStringList now = columnValues(store, p.table, p.column);
            const QStringList was = columnValues(before, p.table, p.column);
            for (int row = 0; row < now.size() && row < sent.size(); ++row) {
                if (now[row] == sent[row] && now[row] != was.value(row))
                    ++taken;
                QVERIFY2(now[row] == sent[row] || now[row] == was.value(row),
                    qPrintable(QStringLiteral("%1.%2 row %3: the controller has \"%4\", sent \"%5\", had \"%6\" (%7)")
                                   .arg(p.table, p.column)
                                   .arg(row + 1)
                                   .arg(now[row], sent[row], was.value(row), faults)));
            }
        }
        QVERIFY2(taken > 20 || drop || r.out.contains("stopped answering"), qPrintable(QString::number(taken)));
    }

private:
    static FaultProxy::Plan planFor(bool serial, unsigned seed, bool drop)
    {
        FaultProxy::Plan plan;
        plan.seed = seed;
        // About one frame in twenty is spoilt; late answers come after the program has
        // given up waiting (three seconds on TCP; the first byte and the longest answer
        // at the line's speed on a serial line).
        plan.percent = drop ? 0 : 5;
        plan.lateMs = serial ? 10000 : 4500;
        if (drop)
            plan.dropAtFrame = 40 + int(seed * 7 % 100);
        return plan;
    }

    bool start(bool serial, const FaultProxy::Plan& plan, const QString& store)
    {
        const QString simDevice = m_dir.filePath("sim-line");
        QStringList options { "--db", store };
        if (serial)
            options << "--pty-link" << simDevice;
        if (!m_sim.start(options))
            return false;
        return serial ? m_proxy.startPty(simDevice, m_dir.filePath("com7"), plan)
                      : m_proxy.startTcp(m_sim.port(), plan);
    }

    QStringList link(bool serial) const
    {
        if (serial)
            return { "--com", "7", "--protocol", "mini" };
        return { "--ip", "127.0.0.1", "--port", QString::number(m_proxy.port()), "--protocol", "mini" };
    }

    QTemporaryDir m_dir;
    CliRunner m_cli { m_dir.path() };
    SimProcess m_sim;
    FaultProxy m_proxy;
    QString m_small; // the cut-down configuration
    QList<Param> m_params;
};

} // namespace FaultRun
