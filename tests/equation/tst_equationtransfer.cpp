/*
 * Runs an equation set through CFileTransfer against a simulator process that serves FTP on a free
 * local port and stores uploads in its own folder. A fetch reads the controller's set into a saved
 * set file, whose lines are checked as display text. The same file is then sent back, and the
 * uploaded device file is read with EquationDeviceFile to check its size and lines. fetchAndSend
 * depends on initTestCase having loaded metadata and started the simulator.
 */
#include "core/equation/CEquationDoc.h"
#include "core/equation/EquationDeviceFile.h"
#include "core/equation/EquationSyntax.h"
#include "core/equation/EquationTransfer.h"
#include "core/filetransfer/CFileTransfer.h"

#include "CScriptedUserInterface.h"
#include "EquationTestUtil.h"
#include "SimProcess.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace EquationSyntax;

// Equation sets through the file transfer, with the simulator as the controller.
class TestEquationTransfer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fetchAndSend();

private:
    CTransferRequest request(bool fetch) const;

    std::unique_ptr<CDbSQLite> m_db;
    QTemporaryDir m_dir;
    SimProcess m_sim;
    int m_ftpPort = 0;
};

void TestEquationTransfer::initTestCase()
{
    QVERIFY(loadDefaultMetadata(m_db));
    {
        // A listener on port 0 gets a free port from the system and is closed at the end of this
        // block, leaving the port for the simulator.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        m_ftpPort = probe.serverPort();
    }
    // data is the program's data folder; sent receives what the simulator is sent.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("data")) && QDir(m_dir.path()).mkpath(QStringLiteral("sent")));
    QVERIFY(m_sim.start({ QStringLiteral("--ftp-port"), QString::number(m_ftpPort), QStringLiteral("--ftp-work-ms"),
        QStringLiteral("20"), QStringLiteral("--upload-dir"), m_dir.filePath(QStringLiteral("sent")) }));
}

CTransferRequest TestEquationTransfer::request(bool fetch) const
{
    CTransferRequest r;
    r.kind = TransferKinds::Equation;
    r.fetch = fetch;
    r.host = QStringLiteral("127.0.0.1");
    r.port = m_ftpPort;
    r.user = QStringLiteral("ftpuser");
    r.password = QStringLiteral("4837Tolvin");
    // The data folder is passed with a trailing slash.
    r.dataFolder = m_dir.filePath(QStringLiteral("data")) + QLatin1Char('/');
    EquationTransfer::install(r);
    return r;
}

void TestEquationTransfer::fetchAndSend()
{
    // Collects the texts the transfer shows, printed when a run fails; it is cleared before the
    // send so that only the send's texts show.
    CScriptedUserInterface ui;
    // The controller's own set, read back into a saved set.
    const QString fetched = m_dir.filePath(QStringLiteral("fetched.tk4equ"));
    CFileTransfer fetch(request(true));
    const auto got = fetch.run(fetched);
    QVERIFY2(got.ok(), qPrintable(ui.texts().join(QLatin1Char('\n'))));
    CEquationDoc doc;
    QVERIFY(doc.openDocument(fetched));
    QStringList texts;
    for (const auto& l : doc.lines())
        texts << l->displayText;
    const uint32_t ref = referenceOf(QStringLiteral("arm_config"), QStringLiteral("permissive_1_start"), 1);
    // The fetched reference carries 3 shifted to bit 28 on top of the looked-up reference, written
    // as @ with eight zero-padded digits.
    const QString refText = QString::asprintf("@%08u", ref | (3u << 28));
    QCOMPARE(texts,
        QStringList({ QStringLiteral("TEMPFLOAT1 = %1 * 2.5 ").arg(refText),
            QStringLiteral("TEMPBOOL1 = TEMPFLOAT1 > 100 "), QStringLiteral("USERBOOL5 = TEMPBOOL1 AND NOT 1 "),
            QStringLiteral("Set User Alarm = IF TEMPBOOL1 "), QStringLiteral("DIGOUT4 = USERBOOL5") }));
    // The fifth line, the digital output, comes back disabled.
    QVERIFY(!doc.line(4)->isEnabled());
    // A fetch leaves no equation.cfg in the data folder, only the saved set.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("data/equation.cfg"))));

    // Sent back, the controller receives the set compiled.
    CFileTransfer send(request(false));
    ui.clear();
    const auto sent = send.run(fetched);
    QVERIFY2(sent.ok(), qPrintable(ui.texts().join(QLatin1Char('\n'))));
    // The upload is read under both its temporary and final names and the two are joined, so the
    // check holds whichever name holds the bytes at this point.
    const QByteArray received = TestSupport::readFile(m_dir.filePath(QStringLiteral("sent/equation.cfg.tmp")))
        + TestSupport::readFile(m_dir.filePath(QStringLiteral("sent/equation.cfg")));
    QCOMPARE(received.size(), 30 + 6 * 50 + 22 + 103);
    const auto back = EquationDeviceFile::read(received);
    QVERIFY2(back.ok, qPrintable(back.error));
    QCOMPARE(int(back.lines.size()), 5);
    // The fourth line, shown as Set User Alarm after the fetch, keeps the user alarm result type
    // in the device file.
    QCOMPARE(back.lines.at(3)->resultType, uint32_t(TypeUserAlarm));
}

QTEST_GUILESS_MAIN(TestEquationTransfer)
#include "tst_equationtransfer.moc"
