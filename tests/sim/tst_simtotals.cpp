/*
 * Checks the simulator's totals handler on its own and linked to a load cycle. It covers the
 * answers to PV and VT questions from a JSON file, totals that grow as product flows, and the
 * files and refusal settings it rejects. A handler returns false for a command it does not own and
 * true, with its answer, for one it owns; a NO code counts as an answer. The linked load handler
 * reads its time from a local variable, so each step sets the clock instead of waiting.
 */
#include "sim/SimLoadCommands.h"
#include "sim/SimTotals.h"

#include <QtTest>

class TestSimTotals : public QObject {
    Q_OBJECT

private slots:
    void answers();
    void totalsGrowWithTheFlow();
    void badFiles_data();
    void badFiles();
    void refusals_data();
    void refusals();
};

void TestSimTotals::answers()
{
    // No load handler is linked here, and the answers below are the values the file gives.
    SimTotals totals({ 1, 2 }, nullptr);
    QString error;
    // Arm 1 gets two products, the second with only a name, and arm 2 gets one at the top of the
    // range. The additive and recipe 4 sit on arm 2. An IV of 12.9 comes back as 0000012: seven
    // digits, with the fraction dropped.
    QVERIFY2(totals.loadJson(R"({"arms": [
        {"products": [{"name": "ULP", "IV": 12.9, "GV": 11}, {"name": "Diesel"}]},
        {"products": [{"name": "Jet", "IV": 9999999}]}],
      "additives": [{"arm": 2, "volume": 7}],
      "recipes": [{"number": 4, "arm": 2, "name": "Blend B", "Mass": 3}]})",
                 error),
        qPrintable(error));
    // From here on, arm 2 answers NO26 to VT G P1 instead of giving its total, while arm 1 still
    // answers it.
    totals.addRefusal({ 2, "VT G P1", 26 });
    const struct {
        int address;
        const char* command;
        const char* answer; // nullptr: not this handler's
    } cases[] = {
        { 1, "PV CF 001", "PV CF 001 2" },
        { 1, "PV CF 002", "PV CF 002 1" }, // two products: their count is asked
        { 1, "PV CF 003", "PV CF 003 2" },
        { 2, "PV CF 004", "PV CF 004 0" }, // one product
        { 1, "PV CF 006", "PV CF 006 0" }, // no third arm
        { 1, "PV CF 020", "PV CF 020 1" },
        { 1, "PV CF 021", nullptr },
        { 1, "PV P2 101", "PV P2 101 Diesel" },
        { 2, "PV P2 101", "NO03" },
        { 1, "PV 04 001", "PV 04 001 2" },
        { 1, "PV 04 002", "PV 04 002 Blend B" },
        { 1, "PV 05 001", "PV 05 001 0" },
        { 1, "PV 04 003", nullptr },
        { 1, "VT R P1", "VT R P1 0000012" },
        { 1, "VT G P1", "VT G P1 0000011" },
        { 2, "VT G P1", "NO26" },
        { 2, "VT R P1", "VT R P1 9999999" },
        { 1, "VT M P2", "VT M P2 0000000" },
        { 1, "VT R P3", "NO03" },
        { 1, "VT A01", "NO19" }, // on arm 2
        { 2, "VT A01", "VT A01 0000007" },
        { 2, "VT A02", "NO03" },
        { 1, "VT M 04", "VT M 04 0000003" },
        { 1, "VT M 05", "NO03" },
        { 1, "VT X P1", nullptr },
        { 1, "DV system_config x", nullptr },
    };
    for (const auto& c : cases) {
        QByteArray answer;
        const bool handled = totals.handle(c.address, c.command, answer);
        const QByteArray expected = c.answer ? QByteArray(c.answer) : QByteArray();
        // A case passes only if the handler claims exactly the commands that have an expected
        // answer and then gives that answer. The answer to an unclaimed command is never looked
        // at.
        QVERIFY2(handled == (c.answer != nullptr) && (!handled || answer == expected),
            qPrintable(QStringLiteral("%1: %2 -> %3").arg(c.address).arg(c.command, answer)));
    }
}

void TestSimTotals::totalsGrowWithTheFlow()
{
    qint64 now = 0;
    // 1200 a minute is 20 a second, and 200 is the batch preset.
    SimLoadCommands load({ 1 }, 1200, 200, [&] { return now; });
    SimTotals totals({ 1 }, &load);
    auto ask = [&](const char* command) {
        QByteArray answer;
        totals.handle(1, command, answer);
        return answer;
    };
    // Only differences from this first reading are checked, so the test does not depend on the
    // starting totals.
    const QByteArray before = ask("VT R P1");
    QByteArray answer;
    for (const char* command : { "AU", "SA" })
        QVERIFY(load.handle(1, command, answer));
    now = 5000; // 100 of the preset's 200 at 1200 a minute
    // The last seven characters are the digits of the total.
    const qint64 atHalf = ask("VT R P1").right(7).toLongLong();
    QCOMPARE(atHalf - before.right(7).toLongLong(), 100);
    // At 20 a second the preset of 200 is reached at 10 s, so the 60 s reading adds only the 100
    // that were left.
    now = 60000; // the batch ends at its preset
    QCOMPARE(ask("VT R P1").right(7).toLongLong() - atHalf, 100);
    QCOMPARE(ask("VT R P2"), QByteArray("VT R P2 0120000")); // the second product did not flow
    // A new transaction counts from nothing again.
    for (const char* command : { "ET", "RE", "AU", "SA" })
        QVERIFY(load.handle(1, command, answer));
    // The new batch started at 60 s, so 3 s more give 60, and 100 + 60 = 160 since the half-way
    // reading.
    now = 63000;
    QCOMPARE(ask("VT R P1").right(7).toLongLong() - atHalf, 160);
    // The 01 total took both batches: 200 + 60 = 260.
    QCOMPARE(ask("VT R 01").right(7).toLongLong() - before.right(7).toLongLong(), 260);
}

void TestSimTotals::badFiles_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("not JSON") << QByteArray("{") << "unterminated object";
    QTest::newRow("an array") << QByteArray("[]") << "not a JSON object";
    // Six arms is the limit.
    QTest::newRow("seven arms") << QByteArray(R"({"arms": [{},{},{},{},{},{},{}]})") << "more than 6 arms";
    QTest::newRow("negative total") << QByteArray(R"({"arms": [{"products": [{"GV": -1}]}]})")
                                    << "arm 1 product 1: GV is not a number from 0 to 9999999";
    QTest::newRow("total as text") << QByteArray(R"({"arms": [{"products": [{"IV": "12"}]}]})")
                                   << "arm 1 product 1: IV is not a number from 0 to 9999999";
    QTest::newRow("additive on arm 7") << QByteArray(R"({"additives": [{"arm": 7}]})")
                                       << "additive 1: arm from 1 to 6 and volume from 0 to 9999999";
    QTest::newRow("recipe 51") << QByteArray(R"({"recipes": [{"number": 51, "arm": 1}]})")
                               << "recipe 51: number from 1 to 50 and arm from 0 to 9";
}

void TestSimTotals::badFiles()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    SimTotals totals({ 1 }, nullptr);
    QString why;
    // The message must match exactly, not just begin the same way.
    QVERIFY(!totals.loadJson(json, why));
    QCOMPARE(why, error);
    // Nothing of a refused file is taken.
    QCOMPARE(totals.arms().first().products.size(), 6);
}

void TestSimTotals::refusals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("code");
    // Without an address the refusal holds at every address and is stored as 0, yet an explicit 0
    // is refused below.
    QTest::newRow("every address") << "VT A01=19" << true << 0 << QByteArray("VT A01") << 19;
    QTest::newRow("one address") << "2:VT R P1=3" << true << 2 << QByteArray("VT R P1") << 3;
    QTest::newRow("no code") << "VT A01" << false << 0 << QByteArray() << 0;
    QTest::newRow("code 100") << "VT A01=100" << false << 0 << QByteArray() << 0;
    QTest::newRow("address 0") << "0:VT A01=1" << false << 0 << QByteArray() << 0;
    // Only VT totals can be refused, and a code of 100 is refused as well.
    QTest::newRow("not a total") << "PV CF 001=1" << false << 0 << QByteArray() << 0;
}

void TestSimTotals::refusals()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    SimTotals::Refusal r;
    QString error;
    QCOMPARE(SimTotals::parseRefusal(text, r, error), ok);
    if (!ok) {
        // A refused text is quoted in the error.
        QVERIFY(error.contains(text));
        return;
    }
    QTEST(r.address, "address");
    QTEST(r.command, "command");
    QTEST(r.code, "code");
}

QTEST_GUILESS_MAIN(TestSimTotals)
#include "tst_simtotals.moc"
