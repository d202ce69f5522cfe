/*
 * Runs the built desktop program as a child process with command-line options, as a script would,
 * and checks its exit code, its standard output and the files it writes. init() gives each test a
 * fresh temporary directory holding a copy of the default configuration as A.tk4. run() starts the
 * program in that directory, with HOME and the XDG folders pointed inside it and the offscreen
 * platform, so neither the user's settings nor a display are touched. Saved files are afterwards
 * opened read-only with CDbSQLite to check their tables and stored values.
 */
#include "core/db/CDbSQLite.h"
#include "core/db/CSqlStatement.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The desktop program driven by its own options, as a script would run it.
class TestScriptedRun : public QObject {
    Q_OBJECT

private slots:
    void init();
    void loadSaveClose();
    void failuresStillEndTheRun_data();
    void failuresStillEndTheRun();
    void invalidIpIsReported();
    void modifiedDocumentClosesUnsaved();
    void ipAddressIsKeptInTheSavedFile();

private:
    // Returns the exit code, or -1000 when the program had to be killed after the timeout, or
    // -2000 when it ended abnormally. out is filled only when the process finished by itself.
    int run(const QStringList& args, QByteArray* out = nullptr);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestScriptedRun::init()
{
    // Each test gets a new directory that replaces the previous one, so files saved by one test
    // are never seen by the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QFile::copy(TestSupport::defaultConfigPath(), m_dir->filePath("A.tk4")));
}

int TestScriptedRun::run(const QStringList& args, QByteArray* out)
{
    QProcess p;
    p.setWorkingDirectory(m_dir->path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fresh user: own settings and data folders, the built default files.
    env.insert("HOME", m_dir->path());
    env.insert("XDG_CONFIG_HOME", m_dir->filePath("config"));
    env.insert("XDG_DATA_HOME", m_dir->filePath("data"));
    // The data folder is set from a build-time define, so the program uses the default files that
    // were built alongside it.
    env.insert("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(TestSupport::binPath("brivane"), args);
    // On a two-minute timeout the process is killed and then waited for, so no child outlives the
    // test.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return -1000;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2000;
}

void TestScriptedRun::loadSaveClose()
{
    QByteArray out;
    QCOMPARE(run({ "-silent", "-load", "A.tk4", "-save", "B.tk4", "-close" }, &out), 0);
    const QString saved = m_dir->filePath("B.tk4");
    QVERIFY(QFile::exists(saved));
    CDbSQLite db;
    QVERIFY(db.openExisting(saved, true));
    auto stmt = db.newStatement("SELECT brivane_revision FROM core_revisions");
    QVERIFY(stmt->nextRow());
    // The mask keeps only bits 8 to 23 of the stored revision, so the lowest byte and anything
    // above bit 23 may differ.
    QCOMPARE(stmt->columnInt(0) & 0xFFFF00, 0x010400);
    // The saved copy carries the document's own settings.
    QVERIFY(db.hasTable("doc_config"));
}

// Each row is a run whose request cannot be carried out. The program must still exit, with a
// positive code, after printing the given message.
void TestScriptedRun::failuresStillEndTheRun_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("printed");
    QTest::newRow("missing file") << QStringList { "-silent", "-load", "missing.tk4", "-close" }
                                  << "missing.tk4 not found.";
    QTest::newRow("wrong extension") << QStringList { "-silent", "-load", "A.tk4", "-save", "B.dat", "-close" }
                                     << "File should be saved with .tk4 extension.";
    QTest::newRow("new document never saved")
        << QStringList { "-silent", "-save", "C.txt", "-close" } << "File should be saved with .tk4 extension.";
}

void TestScriptedRun::failuresStillEndTheRun()
{
    QFETCH(QStringList, args);
    QFETCH(QString, printed);
    QByteArray out;
    const int status = run(args, &out);
    // Requiring a status above zero also rules out the -1000 and -2000 values from run(), and the
    // output is shown if the check fails.
    QVERIFY2(status > 0, out.constData());
    QVERIFY2(out.contains(printed.toLocal8Bit()), out.constData());
    // No row may leave behind a file with the refused .dat extension.
    QVERIFY(!QFile::exists(m_dir->filePath("B.dat")));
}

void TestScriptedRun::invalidIpIsReported()
{
    QByteArray out;
    // The bad address is reported on standard output with a CRLF line end, yet the run still exits
    // with 0.
    QCOMPARE(run({ "-silent", "-ip", "0.0.0.0", "-close" }, &out), 0);
    QVERIFY2(out.contains("Invalid IP address of 0.0.0.0, using default 192.168.0.1 instead\r\n"), out.constData());
}

void TestScriptedRun::modifiedDocumentClosesUnsaved()
{
    QByteArray out;
    // The test expects the save question to be printed exactly once, and in silent mode the
    // document is closed without being saved.
    QCOMPARE(run({ "-silent", "-connect", "-close" }, &out), 0);
    QCOMPARE(out.count("Save changes to TK4ConfigFile1?\r\n"), 1);
    // Both letter cases of the extension are listed, so a file saved as .TK4 would also make the
    // list differ from the single copied file.
    QCOMPARE(QDir(m_dir->path()).entryList({ "*.tk4", "*.TK4" }), QStringList { "A.tk4" });
}

void TestScriptedRun::ipAddressIsKeptInTheSavedFile()
{
    // Nothing listens on the loopback host port: the connection fails quietly.
    QVERIFY(TestSupport::writeFile(m_dir->filePath("config/Veltrane/Brivane.conf"), "[General]\nHostPort=9\n"));
    // The address is given in hex on the command line and must come back in doc_config as the same
    // number written in decimal.
    QCOMPARE(run({ "-silent", "-ip", "7F000001", "-save", "X.tk4", "-close" }), 0);
    CDbSQLite db;
    QVERIFY(db.openExisting(m_dir->filePath("X.tk4"), true));
    auto stmt = db.newStatement("SELECT value FROM doc_config WHERE key = 'IPAddress'");
    QVERIFY(stmt->nextRow());
    QCOMPARE(stmt->columnText(0), QString::number(0x7F000001));
}

QTEST_MAIN(TestScriptedRun)
#include "tst_scriptedrun.moc"
