/*
 * Checks the communication options helpers: address validation, parsing dotted IPv4 text into a
 * 32-bit value and back, the list of selectable ports and its index lookup, which configured
 * serial devices count as available, and which setting changes count as a link change. Each slot
 * builds its input directly and compares against fixed results. Only configuredDevicesListed
 * touches disk, through a temporary settings store that it redirects to at the start and clears at
 * the end.
 */
#include "core/app/CAppSettings.h"
#include "core/link/CCommOptions.h"
#include "core/link/CLinkSettings.h"

#include "TestSupport.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestCommOptions : public QObject {
    Q_OBJECT

private slots:
    void validate_data();
    void validate();
    void ipAddress_data();
    void ipAddress();
    void portEntries();
    void configuredDevicesListed();
    void linkChanged();
};

// An empty problem string means the settings are valid. The base address must lie in 1 to 99,
// while an arm address of 0 is accepted, so the two ranges differ at zero.
void TestCommOptions::validate_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("arm4");
    QTest::addColumn<QString>("problem");
    QTest::newRow("fine") << 1 << 4 << "";
    QTest::newRow("arm without address") << 7 << 0 << "";
    QTest::newRow("base 0") << 0 << 4 << "Communications address cannot be 0";
    QTest::newRow("base 100") << 100 << 4 << "Communications address must lie between 1 and 99";
    QTest::newRow("arm 120") << 1 << 120 << "The address of Arm 4 must lie between 0 and 99";
}

void TestCommOptions::validate()
{
    QFETCH(int, base);
    QFETCH(int, arm4);
    QFETCH(QString, problem);
    CLinkSettings s = CLinkSettings::defaults();
    s.comAddress = base;
    // armAddress is indexed from zero, so index 3 is the arm the expected message calls Arm 4.
    s.armAddress[3] = arm4;
    QCOMPARE(CCommOptions::validate(s), problem);
}

void TestCommOptions::ipAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<quint32>("ip");
    QTest::newRow("default") << "192.168.0.1" << true << quint32(0xC0A80001);
    QTest::newRow("loopback") << "127.0.0.1" << true << quint32(0x7F000001);
    QTest::newRow("octet too big") << "10.0.0.256" << false << quint32(0);
    QTest::newRow("three parts") << "10.0.1" << false << quint32(0);
    QTest::newRow("words") << "a.b.c.d" << false << quint32(0);
}

void TestCommOptions::ipAddress()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(quint32, ip);
    quint32 got = 0;
    QCOMPARE(CCommOptions::parseIp(text, got), ok);
    if (ok) {
        QCOMPARE(got, ip);
        // ipText must give back the exact input text. For the signed check below, 0xC0A80001 is
        // 3232235521, and 3232235521 - 4294967296 gives -1062731775.
        QCOMPARE(CLinkSettings::ipText(got), text);
        // Stored as a signed number with the same bits.
        if (text == QLatin1String("192.168.0.1"))
            QCOMPARE(qint32(got), -1062731775);
    }
}

void TestCommOptions::portEntries()
{
    // Ports 3 and 10 were found and the document uses port 7. The expected list puts TCP/IP first
    // and the ports in ascending order, so COM7 sits between COM3 and COM10. entryIndex then maps
    // port 0 to TCP/IP at index 0 and port 10 to index 3.
    const auto entries = CCommOptions::portEntries({ 3, 10 }, 7);
    QStringList texts;
    for (const auto& e : entries)
        texts << e.text;
    // The document's own port stays selectable although it was not found.
    QCOMPARE(texts, (QStringList { "TCP/IP", "COM3", "COM7", "COM10" }));
    QCOMPARE(CCommOptions::entryIndex(entries, 0), 0);
    QCOMPARE(CCommOptions::entryIndex(entries, 10), 3);
    // With no ports found and port -1, the lookup still gives index 0.
    QCOMPARE(CCommOptions::entryIndex(CCommOptions::portEntries({}, -1), -1), 0);
    // The leading blank in the second protocol text is part of the expected string.
    QCOMPARE(CCommOptions::protocolTexts(), (QStringList { "Terminal (CR/LF)", " Minicomputer (ETX/LRC)" }));
}

void TestCommOptions::configuredDevicesListed()
{
    QTemporaryDir dir;
    CAppSettings::setStoreFileForTesting(dir.filePath("settings.ini"));
    QVERIFY(TestSupport::writeFile(dir.filePath("dev-a"), "x"));
    {
        // The scope ends with this QSettings object, whose destructor writes the values to the
        // file before availableComPorts reads it.
        QSettings s(dir.filePath("settings.ini"), QSettings::IniFormat);
        s.setValue("COM42/Device", dir.filePath("dev-a"));
        s.setValue("COM43/Device", dir.filePath("missing"));
        s.setValue("COM44/Settings", "9600,N,8,1");
    }
    const QList<int> ports = CCommOptions::availableComPorts();
    // A port is listed only when its Device entry names an existing file. COM42 points at dev-a
    // written above, COM43 points at a path that was never created, and COM44 has Settings but no
    // Device.
    QVERIFY(ports.contains(42));
    QVERIFY(!ports.contains(43));
    QVERIFY(!ports.contains(44));
    // The empty name clears the redirection, so later tests do not read this temporary store.
    CAppSettings::setStoreFileForTesting(QString());
}

void TestCommOptions::linkChanged()
{
    CLinkSettings before = CLinkSettings::defaults();
    before.comPort = 3;
    CLinkSettings after = before;
    after.armAddress[2] = 9;
    after.ipAddress = 1;
    // On serial port 3, changing an arm address and the IP address is not a link change, but
    // changing the protocol is.
    QVERIFY(!CCommOptions::linkChanged(before, after));
    after.protocol = 0;
    QVERIFY(CCommOptions::linkChanged(before, after));
}

QTEST_GUILESS_MAIN(TestCommOptions)
#include "tst_commoptions.moc"
