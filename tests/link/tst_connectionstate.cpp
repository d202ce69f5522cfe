/*
 * Checks connectionStateText for each ConnectionState made from a plain int, from -1 up to 4.
 */
#include "core/link/ConnectionState.h"

#include <QtTest>

class TestConnectionState : public QObject {
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
};

void TestConnectionState::texts_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::newRow("released") << -1 << " ??? ";
    QTest::newRow("unknown") << 0 << " ??? ";
    QTest::newRow("offline") << 1 << "Offline";
    QTest::newRow("read only") << 2 << "Read Only";
    QTest::newRow("limited access") << 3 << "Limited Access";
    QTest::newRow("online") << 4 << "ONLINE";
}

// By number: each state keeps its documented value as well as its text.
void TestConnectionState::texts()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    QCOMPARE(connectionStateText(ConnectionState(state)), text);
}

QTEST_GUILESS_MAIN(TestConnectionState)
#include "tst_connectionstate.moc"
