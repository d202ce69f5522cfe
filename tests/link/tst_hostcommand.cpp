/*
 * Checks HostCommand, which builds the text of a host command and recognizes its answer. Commands
 * come from param (code, table, column, row words, value), numbered (code, group, number, optional
 * value), query and raw. The tests compare the bytes built, the count of leading words an answer
 * must repeat (echoWords), whether a given answer belongs to the command, and how valueIn takes
 * the value out of an answer.
 */
#include "core/link/HostCommand.h"

#include <QtTest>

namespace {

// Passes an explicit empty value, and the first built row shows that this keeps a trailing blank.
// Calling param without a value argument does not.
HostCommand dv(const QString& table, const QString& column, const QStringList& rows = {})
{
    return HostCommand::param(QStringLiteral("DV"), table, column, rows, QString());
}

} // namespace

class TestHostCommand : public QObject {
    Q_OBJECT

private slots:
    void built_data();
    void built();
    void answeredBy_data();
    void answeredBy();
    void valueIn_data();
    void valueIn();
};

// echoWords counts the code, table, column and each row word, but no value words. For example, DC
// recipe_inj_config inj_used 02 05 gives 5. numbered pads the number to three digits (12 becomes
// 012, 7 becomes 007) and counts code, group and number, giving 3. raw and the default command ask
// for no echo.
void TestHostCommand::built_data()
{
    QTest::addColumn<HostCommand>("command");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("echoWords");
    QTest::newRow("read, empty value keeps its blank")
        << dv("system_config", "terminal_name") << QByteArray("DV system_config terminal_name ") << 3;
    QTest::newRow("read without a value word")
        << HostCommand::param("DV", "comm_config", "com_lnk_prog") << QByteArray("DV comm_config com_lnk_prog") << 3;
    QTest::newRow("two row words and a value")
        << HostCommand::param("DC", "recipe_inj_config", "inj_used", { "02", "05" }, "1")
        << QByteArray("DC recipe_inj_config inj_used 02 05 1") << 5;
    QTest::newRow("value of several words")
        << HostCommand::param("DC", "recipe_config", "recipe_name", { "03" }, "Premium  Blend")
        << QByteArray("DC recipe_config recipe_name 03 Premium  Blend") << 4;
    QTest::newRow("numbered read") << HostCommand::numbered("PV", "SY", 12) << QByteArray("PV SY 012 ") << 3;
    QTest::newRow("numbered write") << HostCommand::numbered("PC", "M2", 7, "1.5") << QByteArray("PC M2 007 1.5") << 3;
    QTest::newRow("query") << HostCommand::query("VT P01 IV") << QByteArray("VT P01 IV") << 3;
    QTest::newRow("typed line") << HostCommand::raw("DV system_config unit_tag")
                                << QByteArray("DV system_config unit_tag") << 0;
    QTest::newRow("none") << HostCommand() << QByteArray() << 0;
}

void TestHostCommand::built()
{
    QFETCH(HostCommand, command);
    QFETCH(QByteArray, bytes);
    QCOMPARE(command.bytes(), bytes);
    QCOMPARE(command.text(), QString::fromLatin1(bytes));
    QTEST(command.echoWords(), "echoWords");
    // The default-constructed command is the only row with empty bytes, and the only one expected
    // to be null.
    QCOMPARE(command.isNull(), bytes.isEmpty());
}

// An answer belongs to its command when its first echoWords words equal the command's, compared as
// whole words, so "unit" does not match "unit_tag". An echo with no text after it still counts.
// The written value is not compared, so "1012.7" is accepted for "1012.75". A raw command has no
// echo words and accepts even the rejection "NO03".
void TestHostCommand::answeredBy_data()
{
    QTest::addColumn<HostCommand>("command");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("answers");
    const HostCommand recipe = dv("recipe_config", "recipe_name", { "03" });
    QTest::newRow("own answer") << recipe << QByteArray("DV recipe_config recipe_name 03 Diesel") << true;
    QTest::newRow("own answer, empty text") << recipe << QByteArray("DV recipe_config recipe_name 03") << true;
    QTest::newRow("stale answer of another row")
        << recipe << QByteArray("DV recipe_config recipe_name 02 Diesel") << false;
    QTest::newRow("another column") << dv("system_config", "terminal_name")
                                    << QByteArray("DV system_config unit_tag TK4-01") << false;
    QTest::newRow("a word's beginning") << dv("system_config", "unit") << QByteArray("DV system_config unit_tag TK4-01")
                                        << false;
    QTest::newRow("another code") << HostCommand::param("XR", "system_config", "terminal_name", {}, QString())
                                  << QByteArray("DV system_config terminal_name West Gate") << false;
    QTest::newRow("a rejection") << recipe << QByteArray("NO03") << false;
    QTest::newRow("written value not part of the echo")
        << HostCommand::param("DC", "meter_config", "k_factor", { "02" }, "1012.75")
        << QByteArray("DC meter_config k_factor 02 1012.7") << true;
    QTest::newRow("numbered, another program")
        << HostCommand::numbered("PV", "SY", 12) << QByteArray("PV SY 011 5") << false;
    QTest::newRow("numbered, own") << HostCommand::numbered("PV", "SY", 12) << QByteArray("PV SY 012 7") << true;
    QTest::newRow("query, own") << HostCommand::query("VT P01 IV") << QByteArray("VT P01 IV 0012345") << true;
    QTest::newRow("query, another product")
        << HostCommand::query("VT P01 IV") << QByteArray("VT P02 IV 0012345") << false;
    QTest::newRow("typed line takes anything") << HostCommand::raw("HI") << QByteArray("NO03") << true;
}

void TestHostCommand::answeredBy()
{
    QFETCH(HostCommand, command);
    QFETCH(QByteArray, answer);
    QTEST(command.answeredBy(answer), "answers");
}

// With text true the words after the echo are joined with single blanks ("North  Yard Depot"
// becomes "North Yard Depot"). With text false only the first such word is taken ("30 seconds"
// gives "30"). A number read with nothing after the echo fails, while a text read with nothing
// after it succeeds with an empty value. An answer shorter than the echo fails, and bytes are
// decoded as UTF-8.
void TestHostCommand::valueIn_data()
{
    QTest::addColumn<HostCommand>("command");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("value");
    const HostCommand name = dv("system_config", "terminal_name");
    const HostCommand meter = dv("meter_config", "k_factor", { "03" });
    QTest::newRow("text joins words") << name << QByteArray("DV system_config terminal_name North  Yard Depot") << true
                                      << true << "North Yard Depot";
    QTest::newRow("number takes the first")
        << dv("system_config", "dyn_disp_timeout") << QByteArray("DV system_config dyn_disp_timeout 30 seconds")
        << false << true << "30";
    QTest::newRow("row word passed") << meter << QByteArray("DV meter_config k_factor 03 1234.5") << false << true
                                     << "1234.5";
    QTest::newRow("no number") << meter << QByteArray("DV meter_config k_factor 03") << false << false << "";
    QTest::newRow("empty text") << dv("system_config", "site_phone") << QByteArray("DV system_config site_phone ")
                                << true << true << "";
    QTest::newRow("garbage") << name << QByteArray("?") << false << false << "";
    QTest::newRow("text too short") << name << QByteArray("DV system_config") << true << false << "";
    QTest::newRow("local characters") << dv("recipe_config", "recipe_name", { "02" })
                                      << QByteArray("DV recipe_config recipe_name 02 Gas\xc3\xb6l  B7") << true << true
                                      << QString::fromUtf8("Gas\xc3\xb6l B7");
    QTest::newRow("numbered text") << HostCommand::numbered("PV", "SY", 12) << QByteArray("PV SY 012 West  Gate")
                                   << true << true << "West Gate";
    QTest::newRow("typed line has no value place")
        << HostCommand::raw("HI") << QByteArray("HI 1.4.0") << true << false << "";
}

void TestHostCommand::valueIn()
{
    QFETCH(HostCommand, command);
    QFETCH(QByteArray, answer);
    QFETCH(bool, text);
    QString value;
    // value starts empty, and the failing rows expect it still empty afterwards.
    QTEST(command.valueIn(answer, text, value), "ok");
    QTEST(value, "value");
}

QTEST_GUILESS_MAIN(TestHostCommand)
#include "tst_hostcommand.moc"
