/*
 * Runs the brivane-cli program as a separate process through CliRunner and checks its exit codes,
 * standard output and standard error for creating, reading, changing, comparing, dumping and
 * printing configuration files. Every file lives in one temporary directory owned by the test
 * object, and CliRunner is built on that directory's path, so m_dir must be declared before m_cli.
 * Most tests start from copies of one base file made by fresh(), and failing commands are checked
 * to leave the file's bytes as they were. Some tests also edit files directly with MiniDb SQL,
 * start a simulator, or run the program on a pseudo-terminal or as another user.
 */
#include "CliRunner.h"
#include "MiniDb.h"
#include "SimProcess.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// brivane-cli driven as a script would drive it.
class TestCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void newSetGetDiff();
    void dumpJson();
    void printLayout();
    void meta();
    void failures_data();
    void failures();
    void errorsGoToStandardError();
    void setRefusals_data();
    void setRefusals();
    void setStoresWhatTheDialogStores();
    void setOfAColumnTheDefaultLacksFails();
    void newRefusesToReplace();
    void twoWritersLoseNothing();
    void controlBytesEscapedOnTerminal_data();
    void controlBytesEscapedOnTerminal();
    void readingLogModeFileLeavesNoFiles();
    void getReadsRowsByKey();
    void unreadableFileSaysPermissionDenied();

private:
    using Result = CliRunner::Result;
    // Runs one command to completion; the tests compare the result's code, out and err fields.
    Result run(const QStringList& args) const { return m_cli.run(args); }
    // Starts one run without waiting for it; a prefix runs it through another program.
    QProcess* start(const QStringList& args, QObject* parent, const QStringList& prefix = {}) const
    {
        return m_cli.start(args, parent, prefix);
    }
    QString fresh(const QString& name);
    // Holds every file the tests write; it must come before m_cli, whose initializer reads its
    // path.
    QTemporaryDir m_dir;
    CliRunner m_cli { m_dir.path() };
};

// Every later test writes into m_dir, so a temporary directory that could not be made stops the
// run here.
void TestCli::initTestCase() { QVERIFY(m_dir.isValid()); }

// A new configuration under this name, made once and copied afterwards.
QString TestCli::fresh(const QString& name)
{
    // The base file is created by the program itself on the first call and reused by every later
    // one.
    const QString base = m_dir.filePath("fresh-base.tk4");
    // An empty path tells the caller the base could not be made; callers check for it with
    // isEmpty.
    if (!QFile::exists(base) && run({ "new", base }).code != 0)
        return QString();
    const QString path = m_dir.filePath(name);
    // QFile::copy does not overwrite an existing file, so an earlier copy of the same name is
    // removed first.
    QFile::remove(path);
    return QFile::copy(base, path) ? path : QString();
}

void TestCli::newSetGetDiff()
{
    const QString a = m_dir.filePath("a.tk4");
    const QString b = m_dir.filePath("b.tk4");
    QCOMPARE(run({ "new", a }).code, 0);
    QCOMPARE(run({ "new", b }).code, 0);
    // Two files just made by new compare equal: exit code 0 and the no-differences line.
    Result same = run({ "diff", a, b });
    QCOMPARE(same.code, 0);
    QVERIFY(same.out.contains("No differences."));

    // The value mixes a single quote, double quotes and a non-ASCII letter, so quoting and text
    // encoding are exercised on the way into the file and back out.
    const QString value = "O'Neil \"ULSD\" Öl";
    QCOMPARE(run({ "set", b, "recipe_config", "recipe_name", "4", value }).code, 0);
    // Sets row 8 of the valve type to 1 and its security level to 5 in one call; the diff below
    // must then report both changes.
    QCOMPARE(run({ "set", b, "meter_config", "valve_type", "8", "1", "--level", "5" }).code, 0);
    Result got = run({ "get", b, "recipe_config", "recipe_name", "4" });
    QCOMPARE(got.code, 0);
    QCOMPARE(got.out, value + "\n");
    QCOMPARE(run({ "get", b, "meter_config", "valve_type", "8" }).out, QStringLiteral("1\n"));

    // diff exits with 1 when the files differ, and names the row, the new value, the changed
    // security level and the table.column with its row.
    Result diff = run({ "diff", a, b });
    QCOMPARE(diff.code, 1);
    QVERIFY2(diff.out.contains("row 4:") && diff.out.contains(value), qPrintable(diff.out));
    QVERIFY2(diff.out.contains("security level:"), qPrintable(diff.out));
    QVERIFY(diff.out.contains("(meter_config.valve_type) row 8"));
}

void TestCli::dumpJson()
{
    const QString a = m_dir.filePath("json.tk4");
    QCOMPARE(run({ "new", a }).code, 0);
    Result r = run({ "dump", a, "--json" });
    QCOMPARE(r.code, 0);
    // The whole of standard output is parsed as one JSON object, so any other text on stdout makes
    // the checks below fail.
    const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
    const QJsonArray dirs = root["directories"].toArray();
    QVERIFY(dirs.size() > 80);
    QCOMPARE(dirs.first().toObject()["name"].toString(), QStringLiteral("Config Directory"));
    QCOMPARE(dirs.last().toObject()["name"].toString(), QStringLiteral("Communications"));
    // The third directory must be the one backed by system_config, with six subdirectories.
    const QJsonObject system = dirs.at(2).toObject();
    QCOMPARE(system["table"].toString(), QStringLiteral("system_config"));
    QCOMPARE(system["subdirectories"].toArray().size(), 6);
    // Only the first parameter of the first subdirectory is checked for the six keys.
    const QJsonObject first
        = system["subdirectories"].toArray().at(0).toObject()["parameters"].toArray().at(0).toObject();
    for (const char* key : { "id", "column", "description", "kind", "security_level", "values" })
        QVERIFY2(first.contains(key), key);
}

void TestCli::printLayout()
{
    const QString a = m_dir.filePath("print.tk4");
    QCOMPARE(run({ "new", a }).code, 0);
    Result r = run({ "print", a });
    QCOMPARE(r.code, 0);
    // Pages are separated by form feeds; the piece after the last form feed is not a full page and
    // is left out of the line count.
    const QStringList pages = r.out.split('\f');
    QVERIFY(pages.size() > 5);
    // A page of 84 lines ends with its 84th line break, so splitting it on line breaks gives 85
    // pieces, the last one empty, and 85 - 1 = 84.
    for (const QString& page : pages.mid(0, pages.size() - 1))
        QCOMPARE(page.split('\n').size() - 1, 84); // each page ends with its line break
    QVERIFY(r.out.contains("***** System Directory *****"));
    QVERIFY(r.out.contains("***** Recipe Directory *****"));
}

void TestCli::meta()
{
    // meta needs no file; its counts are checked only against lower bounds, so metadata that grows
    // does not break the test.
    Result r = run({ "meta", "--json" });
    QCOMPARE(r.code, 0);
    const QJsonObject counts = QJsonDocument::fromJson(r.out.toUtf8()).object()["counts"].toObject();
    QVERIFY(counts["editable_parameters"].toInt() >= 600);
    QVERIFY(counts["enumeration_groups"].toInt() >= 24);
    QVERIFY(counts["screens"].toInt() > 20);
    QVERIFY(counts["literals"].toInt() > 600);
    // The text form names parameters as table and column joined by a dash.
    Result text = run({ "meta" });
    QVERIFY(text.out.contains("arm_config-permissive_1_type"));
}

void TestCli::failures_data()
{
    // Each row gives the arguments, the expected exit code and a piece of text standard error must
    // contain; in these rows 2 goes with a bad row number or unknown command and 1 with a failure
    // on the file. The names are relative and resolve to m_dir's files, such as good.tk4.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QStringList { "dump", "nothere.tk4" } << 1 << "nothere.tk4 not found.";
    QTest::newRow("text file") << QStringList { "dump", "text.tk4" } << 1 << "older than 0.3.0 and cannot be opened.";
    QTest::newRow("unknown parameter") << QStringList { "get", "good.tk4", "recipe_config", "nope" } << 1
                                       << "No parameter recipe_config.nope";
    // recipe_config has 50 rows, so row 51 is one past the end.
    QTest::newRow("row beyond table") << QStringList { "set", "good.tk4", "recipe_config", "recipe_name", "51", "x" }
                                      << 1 << "has 50 rows";
    QTest::newRow("read only") << QStringList { "set", "good.tk4", "system_config", "date_entry", "1", "x" } << 1
                               << "is read only";
    // Rows count from 1, so 0 is refused with the usage exit code.
    QTest::newRow("bad row") << QStringList { "get", "good.tk4", "recipe_config", "recipe_name", "0" } << 2
                             << "ROW must be a number from 1";
    QTest::newRow("save without extension")
        << QStringList { "new", "out.txt" } << 1 << " File should be saved with .tk4 extension.";
    QTest::newRow("unknown command") << QStringList { "frobnicate" } << 2 << "unknown command";
    // .tk4 appears only in a folder part and the name ends in .txt, so it is refused just as
    // out.txt is.
    QTest::newRow("name ends otherwise") << QStringList { "new", "adir.tk4/x.txt" } << 1
                                         << " File should be saved with .tk4 extension.";
}

void TestCli::failures()
{
    QFETCH(QStringList, args);
    // text.tk4 is rewritten before every row, so it holds plain text whatever an earlier row did.
    QVERIFY(TestSupport::writeFile(m_dir.filePath("text.tk4"), "just text\n"));
    // good.tk4 is made on the first row only; its bytes before each command are compared with its
    // bytes after.
    if (!QFile::exists(m_dir.filePath("good.tk4")))
        QCOMPARE(run({ "new", m_dir.filePath("good.tk4") }).code, 0);
    const QByteArray before = TestSupport::readFile(m_dir.filePath("good.tk4"));
    Result r = run(args);
    QTEST(r.code, "code");
    QFETCH(QString, message);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // A failing command writes nothing to standard output.
    QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    QCOMPARE(TestSupport::readFile(m_dir.filePath("good.tk4")), before);
    // The refused save to out.txt must not create that file.
    QVERIFY(!QFile::exists(m_dir.filePath("out.txt")));
}

void TestCli::errorsGoToStandardError()
{
    // A reader of the JSON gets nothing but JSON; the message ends in a plain line feed.
    Result r = run({ "dump", "missing.tk4", "--json" });
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    // The exact comparison also proves nothing else, such as a carriage return, is added to the
    // message.
    QCOMPARE(r.err, QStringLiteral("missing.tk4 not found.\n"));
}

void TestCli::setRefusals_data()
{
    QTest::addColumn<QStringList>("change"); // table, column, row, value
    QTest::addColumn<QString>("message");
    // Both the id column and inj_no are refused as key columns.
    QTest::newRow("key column") << QStringList { "user_alarm_config", "user_alarm_config_id", "1", "99" }
                                << "is a key column and cannot be changed";
    QTest::newRow("offset column") << QStringList { "recipe_inj_config", "inj_no", "1", "7" }
                                   << "is a key column and cannot be changed";
    QTest::newRow("hour above range") << QStringList { "system_config", "contract_hour", "1", "25" }
                                      << "Enter a number between 0 and 23.";
    QTest::newRow("hour below range") << QStringList { "system_config", "contract_hour", "1", "-1" }
                                      << "Enter a number between 0 and 23.";
    // Words, hexadecimal and a decimal comma are each refused as not a whole number for this
    // integer column.
    QTest::newRow("hour not a number") << QStringList { "system_config", "contract_hour", "1", "abc" }
                                       << "Enter a whole number";
    // For 1e20 only the row prefix is fixed, not the rest of the wording; the same holds for the
    // real overflow and nan rows.
    QTest::newRow("hour huge") << QStringList { "system_config", "contract_hour", "1", "1e20" } << "row 1: ";
    QTest::newRow("arms above range") << QStringList { "load_arm_layout", "num_physical_arms", "1", "99" }
                                      << "Enter a choice number from 0 to";
    QTest::newRow("arms in words") << QStringList { "load_arm_layout", "num_physical_arms", "1", "two" }
                                   << "Enter a whole number";
    QTest::newRow("hour in hex") << QStringList { "system_config", "contract_hour", "1", "0x10" }
                                 << "Enter a whole number";
    QTest::newRow("hour with a fraction")
        << QStringList { "system_config", "contract_hour", "1", "5,5" } << "Enter a whole number";
    // 999 cannot be one part of an address.
    QTest::newRow("address octet") << QStringList { "comm_config", "ip_addr", "1", "999.1.1.1" } << "Enter an address";
    QTest::newRow("real overflow") << QStringList { "system_config", "ref_temperature", "1", "1e400" } << "row 1: ";
    QTest::newRow("real nan") << QStringList { "system_config", "ref_temperature", "1", "nan" } << "row 1: ";
    // 25 characters is one more than the 24 allowed.
    QTest::newRow("text too long") << QStringList { "system_config", "terminal_name", "1", QString(25, 'x') }
                                   << "Enter no more than 24 characters.";
}

void TestCli::setRefusals()
{
    QFETCH(QStringList, change);
    QFETCH(QString, message);
    const QString path = m_dir.filePath("refuse.tk4");
    // refuse.tk4 is made once; each row must leave its bytes unchanged, which the comparison below
    // checks, so every row starts from the same content.
    if (!QFile::exists(path))
        QVERIFY(!fresh("refuse.tk4").isEmpty());
    const QByteArray before = TestSupport::readFile(path);
    Result r = run(QStringList { "set", path } + change);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(TestSupport::readFile(path), before);
}

void TestCli::setStoresWhatTheDialogStores()
{
    // A decimal comma is taken as the dialogs take it, and stored with a point.
    const QString path = fresh("comma.tk4");
    QVERIFY(!path.isEmpty());
    const Result r = run({ "set", path, "system_config", "ref_temperature", "1", "15,5" });
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The read value is trimmed of its line feed and parsed, so 15.5 must come back exactly.
    QCOMPARE(run({ "get", path, "system_config", "ref_temperature", "1" }).out.trimmed().toDouble(), 15.5);
}

void TestCli::setOfAColumnTheDefaultLacksFails()
{
    // A file whose metadata knows one more recipe column than the default does: the
    // value cannot be saved, so the change is reported as failed.
    const QString path = fresh("extra.tk4");
    QVERIFY(!path.isEmpty());
    // Adds recipe_extra with default 'old' to the table, and copies recipe_name's rows in
    // core_columns and var_columns under id 99001, so the metadata describes the new column as it
    // describes recipe_name.
    QVERIFY(MiniDb::exec(path,
        "ALTER TABLE recipe_config ADD COLUMN recipe_extra TEXT DEFAULT 'old';"
        "INSERT INTO core_columns (core_columns_id, table_id, column_name, data_type) SELECT 99001, table_id, "
        "'recipe_extra', data_type "
        "  FROM core_columns WHERE column_name = 'recipe_name';"
        "INSERT INTO var_columns (var_columns_id, column_id, table_id, description_literal_id, help_literal_id, "
        "units_of_measure_id, "
        "  enumeration_group_id, significant_digits, radix_location, max_value, min_value, var_security, code, "
        "comment, screen_id, "
        "  screen_index, editor_mask) SELECT 99001, 99001, table_id, description_literal_id, help_literal_id, "
        "units_of_measure_id, "
        "  enumeration_group_id, significant_digits, radix_location, max_value, min_value, var_security, code, "
        "comment, screen_id, 0, "
        "  editor_mask FROM var_columns WHERE column_id = (SELECT core_columns_id FROM core_columns WHERE column_name "
        "= 'recipe_name');"));
    // The value can be read, so the failure of set below comes from saving, not from finding the
    // column.
    QCOMPARE(run({ "get", path, "recipe_config", "recipe_extra", "2" }).out, QStringLiteral("old\n"));
    Result r = run({ "set", path, "recipe_config", "recipe_extra", "2", "new" });
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("recipe_config.recipe_extra row 2 was not saved"), qPrintable(r.err));
}

void TestCli::newRefusesToReplace()
{
    const QString path = m_dir.filePath("kept.tk4");
    // The existing content is not a configuration at all; new must still refuse to replace it.
    QVERIFY(TestSupport::writeFile(path, "someone's work"));
    Result r = run({ "new", path });
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("already exists"), qPrintable(r.err));
    QCOMPARE(TestSupport::readFile(path), QByteArray("someone's work"));
    // With --force the file is replaced by a new database, whose first bytes are the SQLite header
    // text.
    QCOMPARE(run({ "new", path, "--force" }).code, 0);
    QVERIFY(TestSupport::readFile(path).startsWith("SQLite format 3"));
}

void TestCli::twoWritersLoseNothing()
{
    // Two scripts change one file at the same time, each its own rows: every change stays.
    const QString path = fresh("shared.tk4");
    QVERIFY(!path.isEmpty());
    // Each step starts one writer on recipe rows 1 to 3 and one on rows 11 to 13; three steps give
    // six processes, each expected to exit with 0.
    const int perWriter = 3;
    QObject owner;
    QList<int> codes;
    for (int step = 0; step < perWriter; ++step) {
        QProcess* a = start(
            { "set", path, "recipe_config", "recipe_name", QString::number(1 + step), QStringLiteral("A%1").arg(step) },
            &owner);
        QProcess* b = start({ "set", path, "recipe_config", "recipe_name", QString::number(11 + step),
                                QStringLiteral("B%1").arg(step) },
            &owner);
        // Both of a step's processes are waited for before the next step starts, so at most two
        // run at once; each may take up to two minutes.
        for (QProcess* p : { a, b }) {
            QVERIFY(p->waitForFinished(120000));
            codes << p->exitCode();
        }
    }
    QCOMPARE(codes, QList<int>(2 * perWriter, 0));
    // get without a row lists every row as number, tab, value and line feed, for example 2\tA1\n
    // for step 1 of writer A.
    const QString all = run({ "get", path, "recipe_config", "recipe_name" }).out;
    for (int step = 0; step < perWriter; ++step) {
        QVERIFY2(all.contains(QStringLiteral("%1\tA%2\n").arg(1 + step).arg(step)), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("%1\tB%2\n").arg(11 + step).arg(step)), qPrintable(all));
    }
}

void TestCli::controlBytesEscapedOnTerminal_data()
{
    QTest::addColumn<QStringList>("args"); // "@" stands for the file, "#" for the simulator's port
    QTest::newRow("get") << QStringList { "get", "@", "recipe_config", "recipe_name", "5" };
    QTest::newRow("dump") << QStringList { "dump", "@" };
    // send passes this text to the simulator serving the file; its reply must hold the same recipe
    // name.
    QTest::newRow("send") << QStringList { "send", "--ip", "127.0.0.1", "--port", "#",
        "DV recipe_config recipe_name 5" };
}

void TestCli::controlBytesEscapedOnTerminal()
{
    QFETCH(QStringList, args);
    // The check needs a terminal, which only the script program provides here; without it the test
    // is skipped, not failed.
    if (QStandardPaths::findExecutable("script").isEmpty())
        QSKIP("no 'script' program to run a command on a terminal");
    const QString path = fresh("escape.tk4");
    QVERIFY(!path.isEmpty());
    // A screen-clearing sequence, a title-setting one and a NUL in a recipe name.
    QVERIFY(MiniDb::exec(path,
        "UPDATE recipe_config SET recipe_name = CAST('A' || char(27) || '[2J' || char(27) || ']0;T' || char(7) "
        "|| 'B' || x'00' || 'C' AS TEXT) WHERE recipe_config_id = 5"));
    SimProcess sim;
    // Only the send row needs the simulator, and its port is known only once it has started.
    if (args.contains("#")) {
        QVERIFY(sim.start({ "--db", path }));
        args.replaceInStrings("#", QString::number(sim.port()));
    }
    QObject owner;
    // Only an argument that is exactly "@" is replaced, so an @ inside another argument stays.
    args.replaceInStrings(QRegularExpression("^@$"), path);
    // The command becomes one shell line for script, with each argument in single quotes; none of
    // these arguments holds a single quote.
    QStringList quoted { TestSupport::binPath("brivane-cli") };
    for (const QString& a : std::as_const(args))
        quoted << "'" + a + "'";
    // "script" runs the command line on a pseudo-terminal of its own.
    QProcess* p = start({}, &owner, { "script", "-qec", quoted.join(' '), "/dev/null" });
    QVERIFY(p->waitForFinished(120000));
    // script passes on what the terminal showed, so whatever brivane-cli wrote to it appears here.
    const QByteArray shown = p->readAllStandardOutput();
    // Each control byte must appear as a backslash-x escape, for example ESC as \x1b and BEL as
    // \x07, while the raw ESC, BEL and NUL bytes appear nowhere.
    QVERIFY2(shown.contains("A\\x1b[2J\\x1b]0;T\\x07B"), shown.constData());
    QVERIFY(!shown.contains('\x1b'));
    QVERIFY(!shown.contains('\x07'));
    QVERIFY(!shown.contains('\0'));
}

void TestCli::readingLogModeFileLeavesNoFiles()
{
    const QString path = fresh("wal.tk4");
    QVERIFY(!path.isEmpty());
    // The update is made in WAL mode; the first check confirms no -wal file is left by it before
    // the program runs.
    QVERIFY(MiniDb::exec(
        path, "PRAGMA journal_mode = WAL; UPDATE recipe_config SET recipe_name = 'logged' WHERE recipe_config_id = 1"));
    QVERIFY(!QFile::exists(path + "-wal"));
    // Reading and dumping must not create the -wal or -shm side files next to the file.
    QCOMPARE(run({ "get", path, "recipe_config", "recipe_name", "1" }).out, QStringLiteral("logged\n"));
    QCOMPARE(run({ "dump", path }).code, 0);
    QVERIFY(!QFile::exists(path + "-wal"));
    QVERIFY(!QFile::exists(path + "-shm"));
}

void TestCli::getReadsRowsByKey()
{
    const QString path = fresh("gap.tk4");
    QVERIFY(!path.isEmpty());
    // Every recipe is named R followed by its key, then key 2 is deleted, leaving a gap.
    QVERIFY(MiniDb::exec(path,
        "UPDATE recipe_config SET recipe_name = 'R' || recipe_config_id; DELETE FROM recipe_config WHERE "
        "recipe_config_id = 2"));
    // Row 3 is found by its key, though it is now the second row stored.
    QCOMPARE(run({ "get", path, "recipe_config", "recipe_name", "3" }).out, QStringLiteral("R3\n"));
    Result gap = run({ "get", path, "recipe_config", "recipe_name", "2" });
    QCOMPARE(gap.code, 1);
    QCOMPARE(gap.err, path + " has no row 2 in recipe_config\n");
    // The full listing skips the missing row: 1 is followed directly by 3.
    QVERIFY(run({ "get", path, "recipe_config", "recipe_name" }).out.startsWith("1\tR1\n3\tR3\n"));
}

void TestCli::unreadableFileSaysPermissionDenied()
{
    // The superuser reads every file: the command runs as an ordinary user then.
    QStringList prefix;
    if (::geteuid() == 0) {
        if (QStandardPaths::findExecutable("setpriv").isEmpty())
            QSKIP("no setpriv to run as an ordinary user");
        // setpriv switches the real and effective user and group ids to 65534 and drops extra
        // groups before running the program.
        prefix = QStringList { "setpriv", "--reuid", "65534", "--regid", "65534", "--clear-groups" };
    }
    QTemporaryDir open;
    // The directory is opened to group and others for reading and entering, so the other user
    // reaches the file and only the file's own rights refuse it.
    QVERIFY(QFile::setPermissions(open.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther));
    const QString path = open.filePath("locked.tk4");
    QVERIFY(QFile::copy(fresh("unlocked.tk4"), path));
    // An empty permission set takes every right from the file.
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    QObject owner;
    QProcess* p = start({ "get", path, "recipe_config", "recipe_name", "1" }, &owner, prefix);
    QVERIFY(p->waitForFinished(120000));
    // The result is built from the finished process as run() builds it.
    const Result r = CliRunner::resultOf(*p);
    // Rights are given back before the checks, since a failing QCOMPARE returns from the test at
    // once.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, "Cannot open " + path + ": permission denied.\n");
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
