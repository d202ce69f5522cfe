/*
 * Tests the simulator's command grammar at two levels. SimGrammar's named and numbered parsers are
 * fed hand-written commands and the fields they extract are compared. Whole controllers built by
 * SimServer::assemble are sent commands through respond, and their answers are compared character
 * for character. Each controller gets its own copy of the default store, so values written in one
 * test do not carry into another. The controller tests depend on order: later reads see earlier
 * writes, and commands such as AU and LO change what later commands return.
 */
#include "sim/SimController.h"
#include "sim/SimGrammar.h"
#include "sim/SimOptions.h"
#include "sim/SimServer.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The simulator reads commands with its own grammar. These are the command and answer
// forms the program relies on, written out by hand, so that an exchange between the
// program and the simulator tests two readings of one grammar.
class TestSimGrammar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void namedCommands_data();
    void namedCommands();
    void numberedCommands_data();
    void numberedCommands();
    void answers();
    void verifyingAfterLogout();
    void longAnswer();

private:
    std::unique_ptr<SimController> controller(int verifyPolls = 2, const QStringList& more = {});
    QTemporaryDir m_dir;
};

void TestSimGrammar::initTestCase() { QVERIFY(m_dir.isValid()); }

std::unique_ptr<SimController> TestSimGrammar::controller(int verifyPolls, const QStringList& more)
{
    // As the server assembles it for "--db FILE --verify-polls N".
    static int stores = 0;
    SimOptions options;
    QString error;
    options.dbPath = m_dir.filePath(QStringLiteral("store%1.tk4").arg(++stores));
    if (!QFile::copy(TestSupport::defaultConfigPath(), options.dbPath)
        || !SimOptions::parse(
            QStringList { "--port", "0", "--db", options.dbPath, "--verify-polls", QString::number(verifyPolls) }
                + more,
            options, error))
        return nullptr;
    // The copy is made readable and writable by its owner, whatever permissions it took from its
    // source.
    QFile::setPermissions(options.dbPath, QFile::ReadOwner | QFile::WriteOwner);
    auto c = std::make_unique<SimController>(options.addresses);
    // Any failure in copying, parsing or assembling returns null, and each test checks for that
    // with QVERIFY(sim).
    if (!SimServer::assemble(*c, options, error))
        return nullptr;
    return c;
}

// Only rows whose result is Ok use the columns after result. Offsets are the two-digit fields
// after the field name: "inj_vol 02 02 7" gives {2, 2} and the value "7". The echo is the command
// up to the value, without the blank that separates them.
void TestSimGrammar::namedCommands_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<QByteArray>("echo");
    QTest::addColumn<QByteArray>("value");
    const int ok = int(SimGrammar::Result::Ok);
    const int invalid = int(SimGrammar::Result::Invalid);
    const int range = int(SimGrammar::Result::OutOfRange);
    // Reads end in one blank: the value is empty.
    QTest::newRow("no offset, read") << QByteArray("DV comm_config com_lnk_prog ") << ok << "comm_config"
                                     << QList<int> {} << QByteArray("DV comm_config com_lnk_prog") << QByteArray();
    QTest::newRow("meter of an arm") << QByteArray("DV meter_config k_factor 03 ") << ok << "meter_config"
                                     << QList<int> { 3 } << QByteArray("DV meter_config k_factor 03") << QByteArray();
    QTest::newRow("recipe injector") << QByteArray("DC recipe_inj_config inj_vol 02 02 7") << ok << "recipe_inj_config"
                                     << QList<int> { 2, 2 } << QByteArray("DC recipe_inj_config inj_vol 02 02")
                                     << QByteArray("7");
    QTest::newRow("text of three words") << QByteArray("DC system_config terminal_name BAY ONE NORTH") << ok
                                         << "system_config" << QList<int> {}
                                         << QByteArray("DC system_config terminal_name") << QByteArray("BAY ONE NORTH");
    QTest::newRow("level") << QByteArray("XW security_config sec_input_1 3") << ok << "security_config" << QList<int> {}
                           << QByteArray("XW security_config sec_input_1") << QByteArray("3");
    // A meter of 7, an injector of 25 and a three-digit offset are OutOfRange, while a missing
    // offset or an unknown table is Invalid.
    QTest::newRow("seventh meter") << QByteArray("DV meter_config k_factor 07 ") << range << "" << QList<int> {}
                                   << QByteArray() << QByteArray();
    QTest::newRow("25th injector") << QByteArray("DV recipe_inj_config inj_vol 01 25 ") << range << "" << QList<int> {}
                                   << QByteArray() << QByteArray();
    QTest::newRow("three-digit offset") << QByteArray("DV recipe_config recipe_name 001 ") << range << ""
                                        << QList<int> {} << QByteArray() << QByteArray();
    QTest::newRow("offset missing") << QByteArray("DV recipe_config recipe_name") << invalid << "" << QList<int> {}
                                    << QByteArray() << QByteArray();
    QTest::newRow("unknown table") << QByteArray("DV totals_config x ") << invalid << "" << QList<int> {}
                                   << QByteArray() << QByteArray();
}

void TestSimGrammar::namedCommands()
{
    QFETCH(QByteArray, command);
    QFETCH(int, result);
    SimGrammar::NamedParam p;
    QCOMPARE(int(SimGrammar::parseNamed(command, p)), result);
    if (result != int(SimGrammar::Result::Ok))
        return;
    QTEST(p.table, "table");
    QTEST(p.offsets, "offsets");
    QTEST(p.echo, "echo");
    QTEST(p.value, "value");
}

// The directory field is two characters. CF and AR give number 0, a letter and a digit such as P1
// or M3 give that digit, and two digits name a recipe. The code must be three digits.
void TestSimGrammar::numberedCommands_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("directory");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("value");
    using P = SimGrammar::NumberedParam;
    QTest::newRow("number of arms") << QByteArray("PV CF 001 ") << true << int(P::Config) << 0 << 1 << QByteArray();
    QTest::newRow("product label") << QByteArray("PV P1 101 ") << true << int(P::Product) << 1 << 101 << QByteArray();
    QTest::newRow("recipe name") << QByteArray("PV 02 002 ") << true << int(P::Recipe) << 2 << 2 << QByteArray();
    QTest::newRow("change with decimals")
        << QByteArray("PC M3 108 +1.0025") << true << int(P::Meter) << 3 << 108 << QByteArray("+1.0025");
    QTest::newRow("arm") << QByteArray("PV AR 010 ") << true << int(P::Arm) << 0 << 10 << QByteArray();
    QTest::newRow("seventh meter") << QByteArray("PV M7 103") << false << 0 << 0 << 0 << QByteArray();
    QTest::newRow("four-digit code") << QByteArray("PV CF 0001") << false << 0 << 0 << 0 << QByteArray();
    QTest::newRow("unknown directory") << QByteArray("PV XY 001") << false << 0 << 0 << 0 << QByteArray();
    QTest::newRow("code missing") << QByteArray("PV CF") << false << 0 << 0 << 0 << QByteArray();
}

void TestSimGrammar::numberedCommands()
{
    QFETCH(QByteArray, command);
    QFETCH(bool, ok);
    SimGrammar::NumberedParam p;
    QCOMPARE(SimGrammar::parseNumbered(command, p) == SimGrammar::Result::Ok, ok);
    if (!ok)
        return;
    QTEST(int(p.directory), "directory");
    QTEST(p.number, "number");
    QTEST(p.programCode, "code");
    QTEST(p.value, "value");
    // The echo is the first nine characters, that is command, directory and code with their
    // blanks, as in "PC M3 108".
    QCOMPARE(p.echo, command.left(9));
}

// The table runs as one session. For example, "PC CF 001 4" sets the value later read back by name
// as num_physical_arms 4, and EQ answers all zeros before AU but reports flags after it. After LO,
// a change is refused with NO24.
void TestSimGrammar::answers()
{
    auto sim = controller();
    QVERIFY(sim);
    // In turn, as a session would send them: values written are read back by name and
    // by number, from the row the address and the offsets name.
    const struct {
        int address;
        const char* command;
        const char* answer;
    } cases[] = {
        // Anything but the echo "HI" is a controller; it also enters program mode.
        { 1, "HI", "HI Tarnvik IV simulator 1.4.0" },
        { 1, "DC system_config terminal_name BAY ONE NORTH", "DC system_config terminal_name BAY ONE NORTH" },
        { 1, "DV system_config terminal_name ", "DV system_config terminal_name BAY ONE NORTH" },
        // Meter 3 of arm 2 is row 8; arm 1's meter 3 is another row.
        { 2, "DC meter_config k_factor 03 250.5", "DC meter_config k_factor 03 250.5" },
        { 2, "DV meter_config k_factor 03 ", "DV meter_config k_factor 03 250.5" },
        { 2, "PV M3 107 ", "PV M3 107 250.5" },
        { 1, "DV meter_config k_factor 03 ", "DV meter_config k_factor 03 100.0" },
        // Row 25 of the recipe injectors is recipe 2, injector 2.
        { 1, "DC recipe_inj_config inj_vol 02 02 7.5", "DC recipe_inj_config inj_vol 02 02 7.5" },
        { 1, "PV 02 112 ", "PV 02 112 7.5" },
        { 1, "PC CF 001 4", "PC CF 001 4" },
        { 1, "DV load_arm_layout num_physical_arms ", "DV load_arm_layout num_physical_arms 4" },
        { 1, "PV P1 101 ", "PV P1 101 ULP91" },
        { 1, "XW security_config sec_input_1 3", "XW security_config sec_input_1 3" },
        { 1, "XR security_config sec_input_1 ", "XR security_config sec_input_1 3" },
        // Rejections: "NO" and two digits.
        { 1, "DV meter_config k_factor 07 ", "NO03" },
        { 1, "PV M7 103", "NO14" },
        { 1, "DV totals_config x ", "NO00" },
        { 1, "DC1", "NO00" },
        { 1, "ZZ", "NO00" },
        // Status flags: one character each four bits, '0' when none is set.
        { 3, "EQ", "0000000000000000" },
        { 3, "AU", "AU" },
        { 3, "EQ", "1800000000000000" },
        { 1, "LO", "LO" },
        { 1, "DC system_config terminal_name X", "NO24" },
    };
    for (const auto& c : cases) {
        // Each answer must match exactly; on failure the address, the command and the answer
        // received are printed.
        const QByteArray got = sim->respond(c.address, c.command);
        QVERIFY2(got == c.answer, qPrintable(QStringLiteral("%1: %2 -> %3").arg(c.address).arg(c.command, got)));
    }
}

// controller(3) sets three verify polls, the count the loop below must reach.
void TestSimGrammar::verifyingAfterLogout()
{
    // After LO the program polls until bit 3 of the answer's fourth character clears;
    // "Comm Link Programming" is read at position 28.
    auto sim = controller(3);
    QVERIFY(sim);
    QCOMPARE(sim->respond(1, "HI").left(2), QByteArray("HI"));
    QCOMPARE(sim->respond(1, "DC comm_config com_lnk_prog 0"), QByteArray("DC comm_config com_lnk_prog 0"));
    // "DV comm_config com_lnk_prog " is 28 characters long, so index 28 is the first character of
    // the value, the 0 just written.
    QCOMPARE(sim->respond(1, "DV comm_config com_lnk_prog ").at(28), '0');
    QCOMPARE(sim->respond(1, "LO"), QByteArray("LO"));
    // polls counts only answers with the bit still set: with the bit set on the first three
    // answers and clear on the fourth, polls ends at 3. The cap of 10 ends the loop if the bit
    // never clears.
    int polls = 0;
    QByteArray answer;
    do {
        answer = sim->respond(1, "DV system_config flow_rate_units");
        // Keeps at(3) within the answer.
        QVERIFY(answer.size() > 3);
    } while ((answer.at(3) & 8) && ++polls < 10);
    QCOMPARE(polls, 3);
    // Once the bit clears, the answer is again the echo followed by the value.
    QVERIFY(answer.startsWith("DV system_config flow_rate_units "));
}

// --long-answer GD=2100 sets the GD answer to 2100 bytes, beginning with its echo and a run of
// digits; EQ afterwards still returns the usual 16 flag characters.
void TestSimGrammar::longAnswer()
{
    // Longer than a terminal's answer buffer; other commands are answered as before.
    auto sim = controller(2, { "--long-answer", "GD=2100" });
    QVERIFY(sim);
    const QByteArray answer = sim->respond(1, "GD");
    QCOMPARE(answer.size(), 2100);
    QVERIFY(answer.startsWith("GD 0123456789"));
    QCOMPARE(sim->respond(1, "EQ"), QByteArray("0000000000000000"));
}

QTEST_GUILESS_MAIN(TestSimGrammar)
#include "tst_simgrammar.moc"
