// Reports between the program and the simulated controller: the five fetches
// read back into definitions, and a definition sent as the controller's file.
#include "core/app/CDataFolder.h"
#include "core/filetransfer/CFileTransfer.h"
#include "core/filetransfer/CTransferClock.h"
#include "core/filetransfer/TransferKinds.h"
#include "core/report/CReport.h"
#include "core/report/ReportDeviceFile.h"

#include "CScriptedUserInterface.h"
#include "ReportFixture.h"
#include "SimProcess.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

// All test functions share one simulator process, started once in initTestCase, and one temporary
// folder; each builds its own transfer request against the simulator's FTP port.
class tst_reporttransfer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fetchedReportsReadBack_data();
    void fetchedReportsReadBack();
    void sentReportIsTheCompiledFile();

private:
    CTransferRequest request(int kind, bool fetch) const;

    QTemporaryDir m_dir;
    QString m_data;
    QString m_uploads;
    SimProcess m_sim;
    int m_ftpPort = 0;
};

void tst_reporttransfer::initTestCase()
{
    QVERIFY(loadReportMetadata());
    // QTemporaryDir::filePath keeps the trailing slash of "data/", so m_data ends in a separator
    // and a file name can be appended to it directly, as the last check of fetchedReportsReadBack
    // does.
    m_data = m_dir.filePath("data/");
    m_uploads = m_dir.filePath("uploads");
    QVERIFY(QDir().mkpath(m_data) && QDir().mkpath(m_uploads));
    CDataFolder::setCurrent(m_data);
    {
        // Listening on port 0 makes the system pick a free port; the probe is destroyed at the end
        // of this block, so the port is free again before the simulator is told to use it.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        m_ftpPort = probe.serverPort();
    }
    // The FTP server gets the probed port, a work time of 60 ms and the uploads folder, which is
    // where sentReportIsTheCompiledFile looks for what was sent.
    QVERIFY(
        m_sim.start({ "--ftp-port", QString::number(m_ftpPort), "--ftp-work-ms", "60", "--upload-dir", m_uploads }));
}

// Both directions use the same host, account and data folder; fetch picks the direction, and the
// two ReportDeviceFile functions are handed to the transfer as its compileReport and
// convertFetched steps.
CTransferRequest tst_reporttransfer::request(int kind, bool fetch) const
{
    CTransferRequest r;
    r.kind = kind;
    r.fetch = fetch;
    r.host = QStringLiteral("127.0.0.1");
    r.port = m_ftpPort;
    r.user = QStringLiteral("ftpuser");
    r.password = QStringLiteral("4837Tolvin");
    r.dataFolder = m_data;
    r.compileReport = ReportDeviceFile::compileReportFile;
    r.convertFetched = ReportDeviceFile::convertFetchedFile;
    return r;
}

// One row per report kind gives the item count, columns per page and form-feed setting expected
// from the simulator's sample; only the second batch report has 132 columns and no form feed.
void tst_reporttransfer::fetchedReportsReadBack_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("formFeed");
    QTest::newRow("batch 1") << int(TransferKinds::ReportBatch1) << 8 << 80 << true;
    QTest::newRow("trans 1") << int(TransferKinds::ReportTrans1) << 7 << 80 << true;
    QTest::newRow("batch 2") << int(TransferKinds::ReportBatch2) << 4 << 132 << false;
    QTest::newRow("trans 2") << int(TransferKinds::ReportTrans2) << 3 << 80 << true;
    QTest::newRow("prove") << int(TransferKinds::ReportProve) << 6 << 80 << true;
}

// Every register of the controller's samples names a printable parameter.
void tst_reporttransfer::fetchedReportsReadBack()
{
    QFETCH(int, kind);
    QFETCH(int, items);
    QFETCH(int, columns);
    QFETCH(bool, formFeed);
    CScriptedUserInterface ui;
    // The target lies outside the data folder and is named after the kind, so rows never reuse a
    // file; the loaded title must equal its base name, "fetched" followed by the kind number.
    const QString chosen = m_dir.filePath(QStringLiteral("fetched%1.tk4rep").arg(kind));
    CFileTransfer transfer(request(kind, true), &CTransferClock::system());
    const CFileTransfer::Result r = transfer.run(chosen);
    QVERIFY2(r.ok(), qPrintable(ui.texts().join('|')));

    CReport report;
    QString error;
    QVERIFY2(report.load(chosen, &error), qPrintable(error));
    QCOMPARE(report.title, QStringLiteral("fetched%1").arg(kind));
    QCOMPARE(report.itemCount(), items);
    QCOMPARE(report.columnsPerPage, columns);
    QCOMPARE(report.formFeed, formFeed ? 1 : 0);
    for (const auto& item : report.items()) {
        // On failure the item's format is printed, to show which item came back as an invalid
        // register; data items must also carry a data entry.
        QVERIFY2(item->text != CacheItem::invalidRegisterText(), qPrintable(item->format));
        if (item->isData())
            QVERIFY(item->dataEntry());
    }
    // The controller's file does not stay in the data folder.
    QVERIFY(!QFile::exists(m_data + ReportDeviceFile::fileName(ReportDeviceFile::choiceOfTransferKind(kind))));
}

void tst_reporttransfer::sentReportIsTheCompiledFile()
{
    CReport report;
    report.reset("Sent");
    CacheItem item;
    item.setText("Sent by the test");
    report.insertItem(item);
    CacheItem value;
    value.type = CacheItem::DataValue;
    value.line = 1;
    value.dataRegister = 0x41E06000 | 2; // batch_data.batch_iv
    value.format = "%9.2f";
    CReport::refreshDisplay(value);
    report.insertItem(value);
    const QString path = m_dir.filePath("sent.tk4rep");
    QVERIFY(report.save(path));

    CScriptedUserInterface ui;
    CFileTransfer transfer(request(TransferKinds::ReportTrans2, false), &CTransferClock::system());
    const CFileTransfer::Result r = transfer.run(path);
    QVERIFY2(r.ok(), qPrintable(ui.texts().join('|')));
    // The simulator writes what it is sent as it arrives, under ".tmp"; the rename
    // that follows happens in its folder only.
    QString sent = QDir(m_uploads).filePath("TRANRPT2.CFG");
    if (!QFile::exists(sent))
        sent += ".tmp";
    const QByteArray uploaded = TestSupport::readFile(sent);
    // Comparing hex strings makes a mismatch print readable bytes.
    QCOMPARE(uploaded.toHex(), ReportDeviceFile::compile(report).bytes.toHex());
    // As with a fetch, the controller's file is not left in the data folder.
    QVERIFY(!QFile::exists(m_data + "TRANRPT2.CFG"));
}

QTEST_GUILESS_MAIN(tst_reporttransfer)
#include "tst_reporttransfer.moc"
