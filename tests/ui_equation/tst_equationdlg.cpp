/*
 * Exercises the equation line dialog and its helpers through scripted input. It covers text
 * normalization, register numbers tied to the result type, range checks on OK, keypad insertion
 * and browsed references. It also covers the options dialog's name limit, print page layout and
 * clipboard decoding. init installs a scripted user interface and cleanup removes it, so message
 * boxes land in m_ui.texts() instead of blocking. Dialogs are built from typeLabels() and from a
 * checker lambda that logs each expression into m_asked and answers from its text. This lets a
 * test see exactly what the dialog passes to validation after it normalizes.
 */
#include "core/equation/CEquation.h"
#include "core/equation/EquationSyntax.h"
#include "ui/equation/CEquationDlg.h"
#include "ui/equation/CEquationOptionsDlg.h"
#include "ui/equation/EquationClipboard.h"
#include "ui/equation/EquationEditing.h"
#include "ui/equation/EquationPrint.h"

#include "CScriptedUserInterface.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// One label per result type from 0 through 106, 107 in all, so a combo index equals the type
// number the tests pass to setCurrentIndex.
QStringList typeLabels()
{
    QStringList labels;
    for (int t = 0; t <= 106; ++t)
        labels << QStringLiteral("type %1").arg(t);
    return labels;
}

} // namespace

// The line dialog's own rules, with a stand-in for the parser that records what it
// was asked and answers from the text.
class TestEquationDlg : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void normalize_data();
    void normalize();
    void registerFollowsType_data();
    void registerFollowsType();
    void registerRangeOnOk_data();
    void registerRangeOnOk();
    void checkerSeesNormalizedTextAndErrorsKeepOpen();
    void keypadInsertsAtCursor();
    void browsedReference_data();
    void browsedReference();
    void optionsDialogCutsName();
    void printPagesBreakAfterRow55();
    void clipboardBytes_data();
    void clipboardBytes();

private:
    // Scripted message boxes; texts() collects every message shown during a test, in order.
    CScriptedUserInterface m_ui;
    // Expressions the checker was asked about, in order; last() is the most recent validation.
    QStringList m_asked;
    // Builds the validation callback handed to each dialog. It appends the received expression to
    // m_asked and returns error 2 for any text containing BAD. Otherwise it renders "R<register> =
    // <expression>": register 1 with "5 + 3" gives "R1 = 5 + 3", which is what resultLabel and
    // displayText then show.
    CEquationDlg::Checker checker()
    {
        return [this](const CEquationDlg::Entry& e) {
            m_asked << e.expression;
            if (e.expression.contains(QLatin1String("BAD")))
                return CEquationDlg::Check { 2, QStringLiteral("UNRECOGNIZED ENTRY") };
            return CEquationDlg::Check { 0, QStringLiteral("R%1 = %2").arg(e.registerNumber).arg(e.expression) };
        };
    }
};

// Installs the scripted interface before each test and empties both logs, so messages and checked
// expressions from one test never leak into the next.
void TestEquationDlg::init()
{
    CUserInterface::install(&m_ui);
    m_ui.clear();
    m_asked.clear();
}

// Installing null leaves no member of this test object registered once the test ends.
void TestEquationDlg::cleanup() { CUserInterface::install(nullptr); }

// Binary operators get a space on each side, but a minus directly before a digit stays glued as a
// sign, so "5-3" becomes "5 -3". Keywords are upper-cased and split from glued neighbours only
// where a whole word ends, so SQRT and IFF stay intact. Input of 300 characters is cut to 255.
void TestEquationDlg::normalize_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("digits around plus") << "5+3"
                                        << "5 + 3";
    QTest::newRow("already spaced") << "5 + 3"
                                    << "5 + 3";
    QTest::newRow("lower case register") << "userfloat5+2.5"
                                         << "USERFLOAT5 + 2.5";
    QTest::newRow("two-character comparison") << "tempfloat1<=5"
                                              << "TEMPFLOAT1 <= 5";
    QTest::newRow("not-equal") << "3!=4"
                               << "3 != 4";
    QTest::newRow("minus starting a number") << "5-3"
                                             << "5 -3";
    QTest::newRow("minus after unary") << "abs-5"
                                       << "ABS -5";
    QTest::newRow("after a named constant") << "TRUEAND FALSE"
                                            << "TRUE AND FALSE";
    QTest::newRow("SQRT is not split") << "SQRT 4"
                                       << "SQRT 4";
    QTest::newRow("SQRT glued to a number") << "SQRT4"
                                            << "SQRT 4";
    QTest::newRow("IFF is not split") << "1 IFF 2"
                                      << "1 IFF 2";
    QTest::newRow("XOR glued") << "TRUE XORFALSE"
                               << "TRUE XOR FALSE";
    QTest::newRow("cut at 255") << QString(300, QLatin1Char('1')) << QString(255, QLatin1Char('1'));
}

void TestEquationDlg::normalize()
{
    QFETCH(QString, typed);
    QFETCH(QString, normalized);
    QCOMPARE(EquationEditing::normalize(typed), normalized);
}

// Each row first types 42 into the register field, then picks a type; fixed-register types
// overwrite the 42 and lock the field. Digital outputs track the type linearly: type 8 gives 5 and
// type 81 gives 78, a difference of 73 in both. The unused type 106 yields 0.
void TestEquationDlg::registerFollowsType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("editable");
    QTest::newRow("user float") << 3 << 1 << true;
    QTest::newRow("digital output 5 (AC)") << 8 << 5 << false;
    QTest::newRow("last digital output") << 81 << 78 << false;
    QTest::newRow("user alarm") << 82 << 1 << true;
    QTest::newRow("timer 16 (1 hr)") << 98 << 16 << false;
    QTest::newRow("comment") << 99 << 1 << true;
    QTest::newRow("analog output 6") << 105 << 6 << false;
    QTest::newRow("not used") << 106 << 0 << false;
}

void TestEquationDlg::registerFollowsType()
{
    QFETCH(int, type);
    QFETCH(int, number);
    QFETCH(bool, editable);
    CEquationDlg dlg(typeLabels(), checker());
    dlg.registerEdit()->setText(QStringLiteral("42"));
    dlg.typeList()->setCurrentIndex(type);
    QCOMPARE(dlg.registerEdit()->text().toInt(), number);
    QCOMPARE(dlg.registerEdit()->isEnabled(), editable);
    // The change revalidates with the derived number.
    QCOMPARE(dlg.resultLabel()->text(), QStringLiteral("R%1 = 0").arg(number));
}

// Offsets are checked only when OK is pressed. User alarms accept 1 to 10, while user bool and
// temp float accept 1 to 100. So 11, 101 and 0 are refused with the range in the message, and 10
// and 100 pass.
void TestEquationDlg::registerRangeOnOk_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("user alarm 11") << 82 << 11 << "Invalid assignment offset.\nPlease enter a valid offset: (1 - 10)";
    QTest::newRow("user alarm 10") << 82 << 10 << "";
    QTest::newRow("user bool 101") << 1 << 101 << "Invalid assignment offset.\nPlease enter a valid offset: (1 - 100)";
    QTest::newRow("temp float 0") << 2 << 0 << "Invalid assignment offset.\nPlease enter a valid offset: (1 - 100)";
    QTest::newRow("user float 100") << 3 << 100 << "";
}

void TestEquationDlg::registerRangeOnOk()
{
    QFETCH(int, type);
    QFETCH(int, number);
    QFETCH(QString, refusal);
    CEquationDlg dlg(typeLabels(), checker());
    // The expression "1" always passes the checker, so any refusal here comes from the register
    // range alone.
    dlg.setEntry({ type, number, false, QStringLiteral("1") });
    dlg.open();
    dlg.accept();
    // The joined messages must equal the refusal exactly, which also proves only one message
    // appeared. An accepted entry shows none and closes the dialog; a refused one stays visible.
    QCOMPARE(m_ui.texts().join('|'), refusal);
    QCOMPARE(dlg.result() == QDialog::Accepted, refusal.isEmpty());
    QCOMPARE(dlg.isVisible(), !refusal.isEmpty());
}

void TestEquationDlg::checkerSeesNormalizedTextAndErrorsKeepOpen()
{
    CEquationDlg dlg(typeLabels(), checker());
    // A new line shows the constant 0 and its rendering.
    QCOMPARE(dlg.expressionEdit()->text(), QStringLiteral("0"));
    QCOMPARE(dlg.resultLabel()->text(), QStringLiteral("R1 = 0"));

    // open() makes the dialog visible, so the checks after accept() can tell whether it closed.
    dlg.open();
    // Characters are typed after the initial 0, and each keystroke triggers a check, so m_asked
    // ends with the whole text spaced and upper-cased.
    QTest::keyClicks(dlg.expressionEdit(), QStringLiteral("+bad"));
    // Live: every keystroke is checked, spaced and upper-cased.
    QCOMPARE(m_asked.last(), QStringLiteral("0 + BAD"));
    QCOMPARE(dlg.resultLabel()->text(), QStringLiteral("Error 2 - UNRECOGNIZED ENTRY"));
    // A checker error makes OK keep the dialog open, and the field holds the normalized text
    // rather than the raw "+bad".
    dlg.accept();
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.expressionEdit()->text(), QStringLiteral("0 + BAD"));

    // setText also triggers validation, so the following accept sees "5 + 3" checked clean and
    // closes.
    dlg.expressionEdit()->setText(QStringLiteral("5+3"));
    dlg.accept();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.entry().expression, QStringLiteral("5 + 3"));
    QCOMPARE(dlg.displayText(), QStringLiteral("R1 = 5 + 3"));
    // Checker errors appear only in the result label, so no message box was raised in the whole
    // test.
    QVERIFY(m_ui.texts().isEmpty());
}

void TestEquationDlg::keypadInsertsAtCursor()
{
    CEquationDlg dlg(typeLabels(), checker());
    dlg.setEntry({ 0, 1, false, QStringLiteral("TRUE FALSE") });
    // Position 4 sits between TRUE and the space. The key's text goes in raw, so the field reads
    // "TRUEAND FALSE" while the checker receives the spaced form.
    dlg.expressionEdit()->setCursorPosition(4);
    dlg.pressKey(QStringLiteral("AND"));
    QCOMPARE(dlg.expressionEdit()->text(), QStringLiteral("TRUEAND FALSE"));
    QCOMPARE(m_asked.last(), QStringLiteral("TRUE AND FALSE"));
    // A selection is replaced.
    dlg.expressionEdit()->setSelection(4, 3);
    // The three selected characters are the AND just inserted, so XOR takes their place and the
    // rest is unchanged.
    dlg.pressKey(QStringLiteral("XOR"));
    QCOMPARE(dlg.expressionEdit()->text(), QStringLiteral("TRUEXOR FALSE"));
    // The keypad offers comparison operators such as != but has no ENDIF key.
    QVERIFY(CEquationDlg::keypadCaptions().contains(QStringLiteral("!=")));
    QVERIFY(!CEquationDlg::keypadCaptions().contains(QStringLiteral("ENDIF")));
}

// Tables with offsets add the first offset to the base, and an offset of 0 counts as 1. A table
// without offsets gives the base itself. batch_product_data combines two offsets as first times 16
// plus second, so 2 and 5 add 37.
void TestEquationDlg::browsedReference_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("hasOffsets");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<quint32>("reference");
    const quint32 base = 0x00105000;
    QTest::newRow("row table, offset 3") << "arm_config" << true << 3 << 0 << base + 3;
    QTest::newRow("row table, offset 0 counts as 1") << "arm_config" << true << 0 << 0 << base + 1;
    QTest::newRow("no offsets") << "system_config" << false << 0 << 0 << base;
    QTest::newRow("batch and product") << "batch_product_data" << true << 2 << 5 << base + 2 * 16 + 5;
}

void TestEquationDlg::browsedReference()
{
    QFETCH(QString, table);
    QFETCH(bool, hasOffsets);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(quint32, reference);
    const quint32 got = EquationEditing::referenceFromBrowser(0x00105000, table, hasOffsets, first, second);
    QCOMPARE(got, reference);

    // The same reference then goes through the dialog. The browser callback returns it, and
    // browseRegister writes it into the empty expression as " @", the decimal value zero-padded to
    // 7 digits, and a space. For example, base plus 3 gives " @1069059 ".
    CEquationDlg dlg(typeLabels(), checker());
    dlg.setBrowser([got](QWidget*) { return std::optional<quint32>(got); });
    dlg.setEntry({ 0, 1, false, QString() });
    dlg.browseRegister();
    QCOMPARE(dlg.expressionEdit()->text(), QStringLiteral(" @%1 ").arg(got, 7, 10, QLatin1Char('0')));
}

// A 40-character name is kept as 32, and typing four more characters into the full field still
// leaves 32. The disable flag reads back as it was set.
void TestEquationDlg::optionsDialogCutsName()
{
    CEquationOptionsDlg dlg;
    dlg.setSetName(QString(40, QLatin1Char('N')));
    dlg.setDisableAtDownload(true);
    QCOMPARE(dlg.setName().size(), 32);
    QTest::keyClicks(dlg.nameEdit(), QStringLiteral("more"));
    QCOMPARE(dlg.setName().size(), 32);
    QVERIFY(dlg.disableAtDownload());
}

void TestEquationDlg::printPagesBreakAfterRow55()
{
    QStringList rows;
    for (int i = 1; i <= 120; ++i)
        rows << QStringLiteral("USERFLOAT%1 = %1").arg(i);
    // A fixed time keeps the header text predictable: month name, zero-padded day, year, 24-hour
    // time and a trailing space.
    const QDateTime when(QDate(2026, 3, 4), QTime(9, 5));
    const auto pages = EquationPrint::layout(QStringLiteral("Site.tk4equ"), rows, when);
    // 120 rows split as 52 on the first page, 56 on the second and 12 on the third, hence three
    // pages, with the header as the extra first entry on page one.
    QCOMPARE(pages.size(), 3);
    QCOMPARE(pages[0].first().y, 1);
    QCOMPARE(pages[0].first().text, QStringLiteral("Site.tk4equ - Printed March 04, 2026 09:05 "));
    // Rows 4 to 55 on the first page (52 rows), then 0 to 55 (56 rows).
    QCOMPARE(pages[0].at(1).y, 4);
    QCOMPARE(pages[0].size(), 1 + 52);
    QCOMPARE(pages[0].last().y, 55);
    QCOMPARE(pages[1].first().y, 0);
    QCOMPARE(pages[1].first().text, rows.at(52));
    QCOMPARE(pages[1].size(), 56);
    QCOMPARE(pages[2].size(), 120 - 52 - 56);
}

namespace {

// A valid line that each data row alters in exactly one field, so any refusal traces to that
// field. disabled is 1 so the round trip must preserve it.
CEquation clipboardLine()
{
    CEquation line;
    line.displayText = QStringLiteral("USERFLOAT9 = USERFLOAT5 + 2.5 ");
    line.resultType = 3;
    line.registerNumber = 9;
    line.disabled = 1;
    line.operandKind = { 5, 3, 0, 0, 0 };
    line.operandValue = { 3 * 256 + 5, 2.5, 0, 0, 0 };
    line.operatorWord = { 15, 0, 0, 0, 0 };
    return line;
}

} // namespace

// Each invalid row breaks one rule. The cases are empty input, input cut short, and foreign bytes
// ahead of a valid encoding. They also cover result type 107 (one past the last label), operand
// kind 8, operator 27 even with the NOT flag set, a reference of 1e300, and 300 in an integer
// operand.
void TestEquationDlg::clipboardBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    const QByteArray good = EquationClipboard::encode(clipboardLine());
    QTest::newRow("as written") << good << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("cut short") << good.left(good.size() - 3) << false;
    QTest::newRow("other format") << QByteArray("BrivaneReportEntry") + good << false;
    CEquation badType = clipboardLine();
    badType.resultType = 107;
    QTest::newRow("result type 107") << EquationClipboard::encode(badType) << false;
    CEquation badKind = clipboardLine();
    badKind.operandKind[4] = 8;
    QTest::newRow("operand kind 8") << EquationClipboard::encode(badKind) << false;
    CEquation badOperator = clipboardLine();
    badOperator.operatorWord[1] = 27 | CEquation::kNotFlag;
    QTest::newRow("operator 27") << EquationClipboard::encode(badOperator) << false;
    CEquation hugeReference = clipboardLine();
    hugeReference.operandKind[1] = EquationSyntax::KindReference;
    hugeReference.operandValue[1] = 1e300;
    QTest::newRow("reference 1e300") << EquationClipboard::encode(hugeReference) << false;
    CEquation wideByte = clipboardLine();
    wideByte.operandKind[1] = EquationSyntax::KindInteger;
    wideByte.operandValue[1] = 300;
    QTest::newRow("byte constant 300") << EquationClipboard::encode(wideByte) << false;
}

void TestEquationDlg::clipboardBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    // decode yields no value for every invalid row; a valid row must give back a line equal to the
    // one it was encoded from.
    const std::optional<CEquation> line = EquationClipboard::decode(bytes);
    QCOMPARE(line.has_value(), valid);
    if (valid)
        QCOMPARE(*line, clipboardLine());
}

QTEST_MAIN(TestEquationDlg)
#include "tst_equationdlg.moc"
