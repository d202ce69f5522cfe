/*
 * Runs the desktop program as a separate process against a simulator, driving it only through
 * command-line options to connect, play a macro, save and close, and then checks its exit code,
 * its output and the saved file. run walls each child off from the user's setup. It points home,
 * config and data locations at the test's temporary directory and forces the offscreen platform.
 * ticketTextIn reads the saved file back through the database layer, which shows that values
 * pulled from the controller reached the disk.
 */
#include "core/db/CDbSQLite.h"
#include "core/db/CSqlStatement.h"

#include "SimProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The desktop program started with a macro to play, as a script runs it: nobody there
// to answer, the file saved after the macro, the program gone at the end.
class TestPlayOption : public QObject {
    Q_OBJECT

private slots:
    void init();
    void macroPullsThenTheFileIsSaved();
    void missingMacroStillSavesAndCloses();

private:
    int run(const QStringList& args, QByteArray* out = nullptr);
    QString ticketTextIn(const QString& file);
    std::unique_ptr<QTemporaryDir> m_dir;
};

// init runs before each test slot, so every slot gets a fresh temporary directory; replacing the
// unique_ptr deletes the previous one.
void TestPlayOption::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Returns the child's exit code, -1000 if it did not finish within 180000 ms (three minutes) and
// was killed, or -2000 if it ended abnormally; out is filled only when the child finished in time.
int TestPlayOption::run(const QStringList& args, QByteArray* out)
{
    QProcess p;
    p.setWorkingDirectory(m_dir->path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", m_dir->path());
    env.insert("XDG_CONFIG_HOME", m_dir->filePath("config"));
    env.insert("XDG_DATA_HOME", m_dir->filePath("data"));
    env.insert("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(TestSupport::binPath("brivane"), args);
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return -1000;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2000;
}

QString TestPlayOption::ticketTextIn(const QString& file)
{
    CDbSQLite db;
    if (!db.openExisting(file, true))
        return QStringLiteral("(cannot open %1)").arg(file);
    auto stmt = db.newStatement("SELECT arm_ticket_text FROM arm_config WHERE arm_config_id = 1");
    return stmt && stmt->nextRow() ? stmt->columnText(0) : QStringLiteral("(no row)");
}

void TestPlayOption::macroPullsThenTheFileIsSaved()
{
    // The controller holds a ticket text that the default file does not.
    const QString controller = m_dir->filePath("controller.tk4");
    QVERIFY(QFile::copy(TestSupport::defaultConfigPath(), controller));
    // QFile::copy keeps the source's permissions, so owner write is granted before the UPDATE
    // below needs it.
    QFile::setPermissions(controller, QFile::ReadOwner | QFile::WriteOwner);
    {
        // The scope closes this connection before the simulator opens the same file.
        CDbSQLite db;
        QVERIFY(db.openExisting(controller));
        QVERIFY(
            db.directStatement("UPDATE arm_config SET arm_ticket_text = 'PLAYED AND PULLED' WHERE arm_config_id = 1"));
    }
    SimProcess sim;
    QVERIFY(sim.start({ "--db", controller }));
    // Named without its extension, as the macro rule allows.
    QVERIFY(TestSupport::writeFile(m_dir->filePath("pull.MAC"), "// read everything\r\nARM 1\r\nEQ\r\nPULL\r\n"));

    QByteArray out;
    const int status = run({ "-ip", "127.0.0.1", "-port", QString::number(sim.port()), "-connect", "-play", "pull",
                               "-silent", "-save", "out.tk4", "-close" },
        &out);
    // The child's standard output becomes the failure message, so a nonzero status shows what the
    // program printed.
    QVERIFY2(status == 0, out.constData());
    // The default file lacks this text, so it can only have come from the controller through the
    // macro's PULL.
    QCOMPARE(ticketTextIn(m_dir->filePath("out.tk4")), QString("PLAYED AND PULLED"));
}

void TestPlayOption::missingMacroStillSavesAndCloses()
{
    SimProcess sim;
    QVERIFY(sim.start({}));
    QByteArray out;
    const int status = run({ "-ip", "127.0.0.1", "-port", QString::number(sim.port()), "-connect", "-play",
                               "nowhere.MAC", "-silent", "-save", "out.tk4", "-close" },
        &out);
    QVERIFY2(out.contains("Error executing nowhere.MAC... File not found"), out.constData());
    // The script learns that its macro did not play; the file is saved all the same.
    QVERIFY2(status == 1, out.constData());
    QVERIFY(QFile::exists(m_dir->filePath("out.tk4")));
}

QTEST_MAIN(TestPlayOption)
#include "tst_playoption.moc"
