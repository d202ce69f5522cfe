/*
 * Checks EquationSyntax on single equation lines. Typed text is parsed into a CEquation that
 * already has a result type and a register. displayText renders it back, the text from
 * expressionText re-parses to the same line, and each failure returns a numbered error code.
 * Metadata is loaded once in initTestCase so that parameter references resolve. parsedStructure
 * inspects the operand and operator arrays a parse fills, describedReferences renders references
 * as instance text, and labelsAndNames checks the tables of result types, errors and opcodes.
 */
#include "core/equation/CEquation.h"
#include "core/equation/EquationReference.h"
#include "core/equation/EquationSyntax.h"

#include "EquationTestUtil.h"

#include <QTest>

using namespace EquationSyntax;

// Typed lines: what they parse into, the text they render back to, and each error.
class TestEquationSyntax : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void typedLines_data();
    void typedLines();
    void parsedStructure();
    void describedReferences();
    void labelsAndNames();

private:
    // Kept open for the whole test, from the metadata load in initTestCase onward.
    std::unique_ptr<CDbSQLite> m_db;
    uint32_t m_numeric = 0; // a numeric arm parameter, arm 2
    uint32_t m_text = 0; // a text parameter without choices
};

void TestEquationSyntax::initTestCase()
{
    QVERIFY(loadDefaultMetadata(m_db));
    // Metadata must be loaded before this lookup; the arm 2 row of permissive_1_start gives the
    // reference that describedReferences expects to show as Arm 2.
    m_numeric = referenceOf(QStringLiteral("arm_config"), QStringLiteral("permissive_1_start"), 2);
    m_text = referenceOf(QStringLiteral("arm_config"), QStringLiteral("permissive_1_msg"), 1);
    // A zero reference means a lookup failed, which would make every reference row below
    // meaningless.
    QVERIFY(m_numeric && m_text);
}

void TestEquationSyntax::typedLines_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("reg");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("display"); // on success

    // References are written as @ followed by the number zero-padded to eight digits, the same
    // form the display shows and the round trip must parse back.
    const QString num = QString::asprintf("@%08u", m_numeric);
    // This is "1" followed by " + 1" 2500 times, giving 1 + 2500 × 4 = 10001 characters and 2500
    // operators, so it fails on the operator count (8), unlike the 10000-letter word below that
    // fails as unknown (2).
    const QString longSum = QStringLiteral("1") + QStringLiteral(" + 1").repeated(2500);

    // Accepted lines, rendered back.
    QTest::newRow("register plus float") << 3 << 1 << "USERFLOAT5 + 2.5" << 0 << "USERFLOAT1 = USERFLOAT5 + 2.5 ";
    QTest::newRow("single operand") << 0 << 1 << "true" << 0 << "TEMPBOOL1 = TRUE";
    QTest::newRow("lower case and NOT flag") << 0 << 1 << "true and not off" << 0 << "TEMPBOOL1 = TRUE AND NOT OFF ";
    QTest::newRow("leading NOT") << 1 << 4 << "NOT USERBOOL2" << 0 << "USERBOOL4 = NOT USERBOOL2 ";
    // A minus straight after ABS stays the sign of the literal; after a value, as in the next
    // rows, it becomes the binary minus and is rendered with spaces around it.
    QTest::newRow("ABS of negative") << 2 << 2 << "ABS -5" << 0 << "TEMPFLOAT2 = ABS -5 ";
    QTest::newRow("negative after value") << 2 << 2 << "7 -3" << 0 << "TEMPFLOAT2 = 7 - 3 ";
    QTest::newRow("negative float after value") << 2 << 2 << "7 -300" << 0 << "TEMPFLOAT2 = 7 - 300 ";
    // Only TEMPBOOL1 and TEMPFLOAT2 count as assigned, through the predicate in typedLines;
    // TEMPBOOL3 below gives error 9.
    QTest::newRow("temporaries defined") << 0 << 5 << "TEMPBOOL1 OR TEMPFLOAT2 > 3" << 0
                                         << "TEMPBOOL5 = TEMPBOOL1 OR TEMPFLOAT2 > 3 ";
    QTest::newRow("timer 16") << 0 << 1 << "TIMER16 XOR ON" << 0 << "TEMPBOOL1 = TIMER16 XOR ON ";
    QTest::newRow("named numbers") << 3 << 9 << "PI * E" << 0 << "USERFLOAT9 = PI * E ";
    // Floats render in %G form: 1000000 shows as 1E+06 and 0.00001 as 1E-05, and the round trip
    // must parse those forms back.
    QTest::newRow("%G floats") << 2 << 1 << "1000000 / 0.00001" << 0 << "TEMPFLOAT1 = 1E+06 / 1E-05 ";
    QTest::newRow("reference") << 3 << 1 << num + " * 2" << 0 << "USERFLOAT1 = " + num + " * 2 ";
    QTest::newRow("value IF condition") << 2 << 3 << "10 IF USERFLOAT1 >= 5" << 0
                                        << "TEMPFLOAT3 = 10 IF USERFLOAT1 >= 5 ";
    QTest::newRow("value IF NOT") << 0 << 3 << "ON IF NOT USERBOOL1" << 0 << "TEMPBOOL3 = ON IF NOT USERBOOL1 ";
    // Type 82 is the user alarm: its line may start with IF and renders as Set User Alarm plus the
    // register, while a leading IF in a float line fails with 6.
    QTest::newRow("alarm IF") << 82 << 3 << "IF USERFLOAT1 > 5" << 0 << "Set User Alarm 3 IF USERFLOAT1 > 5 ";
    QTest::newRow("digital output") << 8 << 5 << "USERBOOL1" << 0 << "DIGOUT5 = USERBOOL1";
    QTest::newRow("not used") << 106 << 0 << "USERBOOL1 AND ON" << 0 << "<NOT USED> = USERBOOL1 AND ON ";
    // Four operators is the most accepted; a fifth gives error 8.
    QTest::newRow("four operators") << 2 << 1 << "1 + 2 + 3 + 4 + 5" << 0 << "TEMPFLOAT1 = 1 + 2 + 3 + 4 + 5 ";

    // Every error that typed text can give.
    QTest::newRow("1 empty") << 0 << 1 << "" << 1 << "";
    QTest::newRow("1 blanks only") << 0 << 1 << "    " << 1 << "";
    QTest::newRow("2 unknown word") << 0 << 1 << "5 + FOO" << 2 << "";
    // Brackets are not tokens the parser knows, so even balanced ones give error 2.
    QTest::newRow("2 brackets") << 0 << 1 << "((((5 + 3))))" << 2 << "";
    QTest::newRow("2 output as operand") << 0 << 1 << "DIGOUT3 AND ON" << 2 << "";
    QTest::newRow("2 reference with letters") << 0 << 1 << "@12AB" << 2 << "";
    // 400 digits fail as unreadable (2), not as out of range.
    QTest::newRow("2 huge number") << 2 << 1 << QString(400, QLatin1Char('9')) << 2 << "";
    QTest::newRow("2 ten thousand characters") << 2 << 1 << QString(10000, QLatin1Char('X')) << 2 << "";
    QTest::newRow("3 register without number") << 0 << 1 << "USERBOOLX" << 3 << "";
    QTest::newRow("3 text parameter") << 0 << 1 << QString::asprintf("@%08u", m_text) << 3 << "";
    QTest::newRow("3 no such parameter") << 0 << 1 << "@4294967295" << 3 << "";
    // 99999999999 is above 4294967295, the largest 32-bit value, and it fails like a reference
    // with no parameter (3) rather than as unreadable.
    QTest::newRow("3 reference past 32 bits") << 0 << 1 << "@99999999999" << 3 << "";
    QTest::newRow("4 user float 101") << 3 << 1 << "USERFLOAT101 + 1" << 4 << "";
    QTest::newRow("4 user bool 0") << 0 << 1 << "USERBOOL0" << 4 << "";
    QTest::newRow("4 timer 17") << 0 << 1 << "TIMER17 AND ON" << 4 << "";
    QTest::newRow("4 analog 256") << 2 << 1 << "ANA_OUT256 + 1" << 4 << "";
    QTest::newRow("5 two numbers") << 2 << 1 << "5 3" << 5 << "";
    QTest::newRow("5 binary NOT") << 0 << 1 << "ON NOT OFF" << 5 << "";
    QTest::newRow("6 trailing operator") << 2 << 1 << "5 +" << 6 << "";
    QTest::newRow("6 leading binary operator") << 2 << 1 << "* 5" << 6 << "";
    QTest::newRow("6 operator after operator") << 2 << 1 << "5 + * 3" << 6 << "";
    QTest::newRow("6 comparison at the end") << 0 << 1 << "USERFLOAT1 >" << 6 << "";
    QTest::newRow("6 IF without value") << 2 << 1 << "IF USERFLOAT1 > 5" << 6 << "";
    QTest::newRow("6 AND after IF") << 2 << 1 << "10 IF AND ON" << 6 << "";
    QTest::newRow("6 ending on IF") << 2 << 1 << "10 IF" << 6 << "";
    QTest::newRow("8 five operators") << 2 << 1 << "1 + 2 + 3 + 4 + 5 + 6" << 8 << "";
    QTest::newRow("8 ten thousand characters") << 2 << 1 << longSum << 8 << "";
    QTest::newRow("9 temporary not assigned") << 0 << 1 << "TEMPBOOL3 AND TRUE" << 9 << "";
    // TEMPFLOAT1 is not among the temporaries the predicate treats as assigned.
    QTest::newRow("9 temp float as bool") << 0 << 1 << "TEMPFLOAT1 AND TRUE" << 9 << "";
    QTest::newRow("10 IF after operator") << 2 << 1 << "5 + IF 3" << 10 << "";
}

void TestEquationSyntax::typedLines()
{
    QFETCH(int, type);
    QFETCH(int, reg);
    QFETCH(QString, text);
    QFETCH(int, code);
    QFETCH(QString, display);

    CEquation line;
    // Type and register are set before parsing because displayText renders them as the left side;
    // for example, type 3 and register 1 render as USERFLOAT1.
    line.resultType = uint32_t(type);
    line.registerNumber = uint16_t(reg);
    // Assigned elsewhere in the set: TEMPBOOL1 and TEMPFLOAT2.
    const auto defined = [](int t, int r) { return (t == TypeTempBool && r == 1) || (t == TypeTempFloat && r == 2); };
    const int got = parse(line, text, defined);
    QCOMPARE(got, code);
    if (code != ParseOk)
        return;
    QCOMPARE(displayText(line), display);
    // What is shown parses back into the same line.
    CEquation again = line;
    QCOMPARE(parse(again, expressionText(line), defined), int(ParseOk));
    QCOMPARE(again, line);
}

void TestEquationSyntax::parsedStructure()
{
    CEquation line;
    line.resultType = TypeUserFloat;
    QCOMPARE(parse(line, QStringLiteral("USERFLOAT5 + 2.5"), {}), int(ParseOk));
    QCOMPARE(line.operandKind[0], uint32_t(KindRegister));
    // A register operand stores its type times 256 plus its number: USERFLOAT5, type 3, gives 3 ×
    // 256 + 5 = 773.
    QCOMPARE(line.operandValue[0], 3 * 256 + 5.0);
    QCOMPARE(line.operandKind[1], uint32_t(KindFloat));
    QCOMPARE(line.operandValue[1], 2.5);
    QCOMPARE(line.operandKind[2], uint32_t(KindNone));
    QCOMPARE(line.operatorWord[0], uint32_t(OpPlus));
    // A zero operator word ends the list after the single plus.
    QCOMPARE(line.operatorWord[1], 0u);

    // NOT after AND marks the AND; it is no operator of its own.
    QCOMPARE(parse(line, QStringLiteral("ON AND NOT OFF"), {}), int(ParseOk));
    QCOMPARE(line.operatorWord[0], uint32_t(OpAnd) | CEquation::kNotFlag);
    QCOMPARE(line.operatorWord[1], 0u);

    // In an alarm line IF brings the constant 1 as its first operand.
    line.resultType = TypeUserAlarm;
    QCOMPARE(parse(line, QStringLiteral("IF USERBOOL2"), {}), int(ParseOk));
    // The constant is of integer kind, which moves the condition USERBOOL2 to the second operand.
    QCOMPARE(line.operandKind[0], uint32_t(KindInteger));
    QCOMPARE(line.operandValue[0], 1.0);
    QCOMPARE(line.operandKind[1], uint32_t(KindRegister));

    // 255 is the largest byte constant; 256, negatives and points are floats.
    const struct {
        const char* text;
        OperandKind kind;
    } numbers[] = { { "255", KindInteger }, { "256", KindFloat }, { "-1", KindFloat }, { "3.0", KindFloat },
        { "0", KindInteger } };
    // Each text is parsed into the same line object, and only the first operand's kind is checked.
    line.resultType = TypeTempFloat;
    for (const auto& n : numbers) {
        QCOMPARE(parse(line, QString::fromLatin1(n.text), {}), int(ParseOk));
        QCOMPARE(line.operandKind[0], uint32_t(n.kind));
    }

    // Only results without a register of their own may take a fourth operand.
    line.resultType = TypeUserFloat;
    // parse accepts four operands even for a user float; the limit is applied by
    // checkOperandLimit, whose result depends on the result type.
    QCOMPARE(parse(line, QStringLiteral("1 + 2 + 3 + 4"), {}), int(ParseOk));
    QCOMPARE(checkOperandLimit(line), int(TooManyOperations));
    line.resultType = TypeTempFloat;
    QCOMPARE(checkOperandLimit(line), int(ParseOk));
}

void TestEquationSyntax::describedReferences()
{
    CEquation line;
    line.resultType = TypeUserFloat;
    line.registerNumber = 2;
    // A reference without zero padding parses too.
    QCOMPARE(parse(line, QString::asprintf("@%u + 1", m_numeric), {}), int(ParseOk));
    const QString described = displayText(line, References::Described);
    QVERIFY2(described.startsWith(QStringLiteral("USERFLOAT2 = ")), qPrintable(described));
    // Described mode replaces the reference with its instance text; m_numeric came from the arm 2
    // row.
    QVERIFY2(described.contains(QStringLiteral(" Arm 2 + 1 ")), qPrintable(described));

    // A reference whose parameter is gone shows "???".
    line.operandValue[0] = 0xFFF00001u;
    QCOMPARE(displayText(line, References::Described), QStringLiteral("USERFLOAT2 = ??? + 1 "));

    // batch_product_data: batch and product in the row bits, the product last.
    const QString bpd = QStringLiteral("batch_product_data");
    // 131 = (8 << 4) | 3: the low four bits give Batch 3 and the 8 above them gives Arm 2 Product
    // 2. Likewise 97 = (6 << 4) | 1 gives Batch 1 and Arm 1 Product 6.
    QCOMPARE(EquationReference::instanceText(bpd, (8 << 4) | 3), QStringLiteral("Arm 2 Product 2 Batch 3"));
    QCOMPARE(EquationReference::instanceText(bpd, (6 << 4) | 1), QStringLiteral("Arm 1 Product 6 Batch 1"));
    QCOMPARE(EquationReference::instanceText(QStringLiteral("arm_config"), 4), QStringLiteral("Arm 4"));
    QCOMPARE(EquationReference::instanceText(QStringLiteral("meter_config"), 7), QStringLiteral("Arm 2 Meter 1"));
    // system_config rows get no instance text at all.
    QCOMPARE(EquationReference::instanceText(QStringLiteral("system_config"), 1), QString());
    QCOMPARE(EquationReference::instanceText(QStringLiteral("user_alarm_config"), 3), QStringLiteral("Offset 3"));
}

void TestEquationSyntax::labelsAndNames()
{
    // Digital outputs are numbered type minus 3 (type 41 is #38) and timers type minus 82 (type 98
    // is #16), matching DIGOUT5 at type 8 and TIMER16 in typedLines.
    const struct {
        int type;
        const char* name;
        const char* label;
    } rows[] = {
        { 0, "TEMPBOOL", "Temporary BOOLEAN storage (used in later line)" },
        { 6, "DIGOUT", "Digital Output #3 (DC)" },
        { 7, "DIGOUT", "Digital Output #4 (AC)" },
        { 41, "DIGOUT", "Digital Output #38 (BIOB)" },
        { 61, "DIGOUT", "Digital Output #58 (AICB #1)" },
        { 81, "DIGOUT", "Digital Output #78 (AICB #2)" },
        { 82, "Set User Alarm", "User Alarm" },
        { 87, "TIMER", "Timer #5 (1 sec)" },
        { 98, "TIMER", "Timer #16 (1 hr)" },
        { 99, "<COMMENT>", "Comment Only" },
        { 105, "ANA_OUT", "Analog I/O #6 Out" },
        { 106, "<NOT USED>", "Not Used <invalid>" },
    };
    for (const auto& r : rows) {
        QCOMPARE(typeName(r.type), QString::fromLatin1(r.name));
        QCOMPARE(typeLabel(r.type), QString::fromLatin1(r.label));
    }
    QCOMPARE(errorMessage(8), QStringLiteral("Error 8 - MAXIMUM ALLOWED OPERATIONS (4) EXCEEDED"));
    // Types past 106 and negative types have neither a name nor a label.
    QVERIFY(typeName(107).isEmpty() && typeLabel(-1).isEmpty());
    QCOMPARE(operatorOfOpcode(268), int(OpIf));
}

// Runs the slots in declaration order without a GUI application, so initTestCase loads metadata
// before typedLines_data computes its references.
QTEST_GUILESS_MAIN(TestEquationSyntax)
#include "tst_equationsyntax.moc"
