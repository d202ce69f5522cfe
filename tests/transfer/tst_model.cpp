/*
 * Unit tests for the configuration model and its printer. They cover CDirectory shapes, CParam
 * storage, range, choice and comment texts, display formatting, parameter counts filtered by
 * security level, and CModelPrinter's line layout, paging and options. Most cases build
 * directories and parameters by hand through makeParam. Data rows pass parameter kinds as
 * integers, cast to CParam::Kind. Only printOptions loads a full document, which needs the data
 * directory and a running core session.
 */
#include "core/app/CAppSettings.h"
#include "core/config/CBrivaneDoc.h"
#include "core/model/CDirectory.h"
#include "core/session/CCoreSession.h"
#include "core/transfer/CModelPrinter.h"

#include "CScriptedUserInterface.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Description is set equal to the column name, and each entry of values is one row's value, so the
// list's length bounds the indices setValue accepts.
std::unique_ptr<CParam> makeParam(const QString& column, CParam::Kind kind, QStringList values)
{
    auto p = std::make_unique<CParam>();
    p->columnName = column;
    p->description = column;
    p->kind = kind;
    p->values = std::move(values);
    return p;
}

} // namespace

class TestModel : public QObject {
    Q_OBJECT

private slots:
    void directoryShapes_data();
    void directoryShapes();
    void setValueWithinRows();
    void texts_data();
    void texts();
    void displayFormat_data();
    void displayFormat();
    void paramCountSkipsKeysAndLevels();
    void printLayout();
    void printOptions();
};

void TestModel::directoryShapes_data()
{
    QTest::addColumn<int>("subdirs");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("instance");
    QTest::addColumn<int>("expectedSubdirs");
    QTest::addColumn<bool>("byRows");
    QTest::addColumn<QString>("display");
    // One screen with four rows makes the rows the four subdirectories. Three screens over six
    // rows gives three, and instance 2 is shown as "Tank 3". Zero counts still give one
    // subdirectory, and six screens over one row give six.
    QTest::newRow("4 rows, 1 screen") << 1 << 4 << 0 << 4 << true << "Tank";
    QTest::newRow("6 rows, 3 screens") << 3 << 6 << 2 << 3 << false << "Tank 3";
    QTest::newRow("zero counts") << 0 << 0 << 0 << 1 << false << "Tank";
    QTest::newRow("single row, 6 screens") << 6 << 1 << 0 << 6 << false << "Tank";
}

void TestModel::directoryShapes()
{
    QFETCH(int, subdirs);
    QFETCH(int, rows);
    QFETCH(int, instance);
    CDirectory dir(12, "tank_config", subdirs, rows, instance);
    dir.setName("Tank");
    QTEST(dir.subdirCount(), "expectedSubdirs");
    QTEST(dir.rowsAsSubdirectories(), "byRows");
    QTEST(dir.displayName(), "display");
    // Every subdirectory reports its position and points back to the directory that made it.
    for (int i = 0; i < dir.subdirCount(); ++i) {
        QCOMPARE(dir.subdir(i)->index(), i);
        QCOMPARE(dir.subdir(i)->owner(), &dir);
    }
    QCOMPARE(dir.dirKind(), CDirBase::KindDirectory);
    QCOMPARE(dir.subdir(0)->dirKind(), CDirBase::KindSubdirectory);
}

void TestModel::setValueWithinRows()
{
    auto p = makeParam("level", CParam::KindInteger, { "1", "2", "3" });
    QVERIFY(p->setValue("9", 2));
    QCOMPARE(p->value(2), QStringLiteral("9"));
    // Index 3 with three values, and -1, are refused, and the stored values stay as they were.
    QVERIFY(!p->setValue("9", 3));
    QVERIFY(!p->setValue("9", -1));
    QCOMPARE(p->values, (QStringList { "1", "2", "9" }));
}

void TestModel::texts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<float>("minimum");
    QTest::addColumn<float>("maximum");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<int>("choiceValue");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("choiceText");
    QTest::addColumn<QString>("commentText");
    const QStringList four { "North", "East", "South", "West" };
    // In these rows a maximum of 15 with four choices, or 255 with eight, reads the value as a bit
    // mask: 5 has bits 0 and 2 set, giving North, South or a, c. A maximum of 4 reads it as an
    // index, so 2 gives South, and 7, past the list, gives empty text.
    QTest::newRow("bit mask") << 3 << four << 0.f << 15.f << 1 << 0 << false << "" << 5
                              << "Select desired option from list"
                              << "North, South"
                              << "";
    QTest::newRow("bit mask 255 of 8") << 3 << QStringList { "a", "b", "c", "d", "e", "f", "g", "h" } << 0.f << 255.f
                                       << 1 << 0 << false << "" << 5 << "Select desired option from list"
                                       << "a, c"
                                       << "";
    QTest::newRow("plain choice") << 3 << four << 0.f << 4.f << 1 << 0 << false << "" << 2
                                  << "Select desired option from list"
                                  << "South"
                                  << "";
    QTest::newRow("choice out of range") << 3 << four << 0.f << 4.f << 1 << 0 << false << "" << 7
                                         << "Select desired option from list"
                                         << ""
                                         << "";
    QTest::newRow("integer") << 3 << QStringList {} << 0.f << 9999.f << 1 << 0 << true << "" << 0 << "(0 - 9999)"
                             << ""
                             << "Read Only";
    // Bounds are formatted with 3 decimals and padded to width 8, so -10 becomes " -10.000" and 10
    // becomes "  10.000" inside the brackets. Read-only comes first in the comment text.
    QTest::newRow("float") << 5 << QStringList {} << -10.f << 10.f << 8 << 3 << true << "in bar" << 0
                           << "( -10.000 -   10.000)"
                           << ""
                           << "Read Only, in bar";
    // A width of 20 becomes the character limit in the range text.
    QTest::newRow("text") << 0 << QStringList {} << 0.f << 20.f << 20 << 0 << false << "shown" << 0
                          << "Enter up to 20 characters of text"
                          << ""
                          << "shown";
    QTest::newRow("address") << 13 << QStringList {} << 0.f << 15.f << 15 << 0 << false << "" << 0 << ""
                             << ""
                             << "";
}

void TestModel::texts()
{
    QFETCH(int, kind);
    auto p = makeParam("x", CParam::Kind(kind), { "0" });
    QFETCH(QStringList, choices);
    p->choices = choices;
    QFETCH(float, minimum);
    QFETCH(float, maximum);
    QFETCH(int, width);
    QFETCH(int, decimals);
    QFETCH(bool, readOnly);
    QFETCH(QString, comment);
    QFETCH(int, choiceValue);
    p->minimum = minimum;
    p->maximum = maximum;
    p->width = uint8_t(width);
    p->decimals = uint8_t(decimals);
    p->flags = readOnly ? CParam::FlagReadOnly : 0;
    p->comment = comment;
    QTEST(p->rangeText(), "range");
    QTEST(p->choiceText(choiceValue), "choiceText");
    QTEST(p->commentText(), "commentText");
}

void TestModel::displayFormat_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << 3 << 0 << ""
                           << "";
    // Integers keep their leading number and drop the text after it, values beyond the 32-bit
    // range saturate at 2147483647, and "(null)" reads as 0.
    QTest::newRow("integer trailing text") << 3 << 0 << "42 litres"
                                           << "42";
    QTest::newRow("integer negative") << 3 << 0 << "-7"
                                      << "-7";
    QTest::newRow("integer saturates") << 3 << 0 << "99999999999"
                                       << "2147483647";
    QTest::newRow("integer null") << 3 << 0 << "(null)"
                                  << "0";
    // Reals accept a comma as the decimal point and exponents, are rounded to the given decimals,
    // and turn unreadable text into zero. Text and address values are shown unchanged, spaces and
    // quotes included.
    QTest::newRow("float comma") << 5 << 1 << "1,5"
                                 << "1.5";
    QTest::newRow("float rounds") << 5 << 3 << "2.71828"
                                  << "2.718";
    QTest::newRow("float exponent") << 5 << 2 << "1e3"
                                    << "1000.00";
    QTest::newRow("float junk") << 5 << 2 << "abc"
                                << "0.00";
    QTest::newRow("text as stored") << 0 << 0 << "  Diesel 'B7' "
                                    << "  Diesel 'B7' ";
    QTest::newRow("address as stored") << 13 << 0 << "10.0.0.1"
                                       << "10.0.0.1";
}

void TestModel::displayFormat()
{
    QFETCH(int, kind);
    QFETCH(int, decimals);
    QFETCH(QString, raw);
    auto p = makeParam("x", CParam::Kind(kind), { raw });
    p->decimals = uint8_t(decimals);
    QTEST(p->displayFormat(0), "shown");
}

void TestModel::paramCountSkipsKeysAndLevels()
{
    CDirectory dir(3, "arm_config", 1, 3, 0);
    CSubdirectory* sub = dir.subdir(0);
    for (const char* column : { "arm_config_id", "arm_no", "valve_type", "flow_max", "permit" }) {
        auto p = makeParam(column, CParam::KindInteger, { "1", "2", "3" });
        // Security level indices: flow_max 3, permit 5, all others 1.
        p->securityLevelIndex = QByteArray(column) == "permit" ? 5 : (QByteArray(column) == "flow_max" ? 3 : 1);
        sub->addParam(std::move(p));
    }
    // Two of the five columns are counted as keys. With a minimum of 2, valve_type at 1 falls
    // below, and permit's index 5 is the no-level mark, so only flow_max remains.
    QCOMPARE(sub->paramCount(), 3);
    QCOMPARE(sub->paramCount(2), 1); // level 2 and above, and never the "no level" mark
    QCOMPARE(dir.subdir(2)->paramCount(), 3); // rows share the first subdirectory's list
    // Three rows, each counting the same three parameters, give 9.
    QCOMPARE(dir.paramCount(), 9);
}

void TestModel::printLayout()
{
    CDirectory dir(5, "tank_config", 2, 1, 0);
    dir.setName("Tank Farm");
    dir.subdir(0)->setName("100 - Tanks");
    dir.subdir(1)->setName("200 - Pumps");
    auto mode = makeParam("mode", CParam::KindInteger, { "2" });
    mode->description = "Operating Mode With A Very Long Description Beyond Forty";
    mode->choices = { "Off", "Manual", "Automatic" };
    mode->maximum = 3;
    dir.subdir(0)->addParam(std::move(mode));
    for (int i = 0; i < 100; ++i) {
        auto p = makeParam(QStringLiteral("level_%1").arg(i), CParam::KindReal, { "1.25" });
        p->description = QStringLiteral("Level %1").arg(i);
        p->decimals = 2;
        p->securityLevelIndex = int8_t(i % 6);
        dir.subdir(1)->addParam(std::move(p));
    }
    // Level column on, no level limit, and the first option off; printOptions shows the first
    // option dropping unused recipes and the third setting the lowest level.
    CModelPrinter printer(nullptr, CModelPrinter::Options { false, true, 0 });
    printer.printDirectory(dir);
    const QStringList& lines = printer.lines();
    QCOMPARE(lines.at(0), QStringLiteral("***** Tank Farm Directory *****"));
    QCOMPARE(lines.at(1), QString());
    QCOMPARE(lines.at(2), QStringLiteral("100 - Tanks"));
    // code (4), description (40), number (4) and choice (28), then the level.
    const QString blankCode(4, ' ');
    // The description is cut to 40 characters, the value 2 fills the 4-wide number column, and its
    // choice text, Automatic, is left-justified to 28.
    QCOMPARE(lines.at(3),
        blankCode + " " + QStringLiteral("Operating Mode With A Very Long Descript") + " " + "2   "
            + QStringLiteral("Automatic").leftJustified(28) + "    N/A");
    // A real without choices spans the number and choice columns, 32 characters, and level index 0
    // prints as level 1.
    QCOMPARE(lines.at(5),
        blankCode + " " + QStringLiteral("Level 0").leftJustified(40) + " " + QStringLiteral("1.25").leftJustified(32)
            + "    1");
    QVERIFY(lines.at(10).endsWith("    N/A")); // level index 5: no level

    // Each page starts with three heading lines, the second being the given heading. Page 0 holds
    // kLinesPerPage - 3 printed lines, and page 1 takes the rest.
    const QList<QStringList> pages = printer.pages("Site - heading");
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages.at(0).size(), CModelPrinter::kLinesPerPage);
    QCOMPARE(pages.at(0).at(1), QStringLiteral("Site - heading"));
    QCOMPARE(pages.at(0).at(3), lines.at(0));
    QCOMPARE(pages.at(1).at(3), lines.at(CModelPrinter::kLinesPerPage - 3));
    QCOMPARE(pages.at(1).size(), 3 + lines.size() - (CModelPrinter::kLinesPerPage - 3));
}

void TestModel::printOptions()
{
    QTemporaryDir dir;
    // Settings go to a throwaway store in a temporary directory that lasts for this case.
    CAppSettings::setStoreFileForTesting(dir.filePath("s.ini"));
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    CScriptedUserInterface ui;
    CCoreSession session;
    QVERIFY(session.start());
    CBrivaneDoc::setAutoConnectAllowed(false);
    CBrivaneDoc doc;
    QVERIFY(doc.newDocument());
    CDirectory* recipes = doc.specialDirectory("recipe_config");
    QVERIFY(recipes);
    CParam* used = doc.findParam("recipe_config", "recipe_used");
    QVERIFY(used);
    // Rows 0 to 2 are marked used and every later row unused.
    for (int r = 0; r < used->rowCount(); ++r)
        used->setValue(r < 3 ? "1" : "0", r);

    // Prints the recipe and recipe injection directories with the given options and counts the
    // lines that begin with the pattern.
    auto countHeadings = [&](CModelPrinter::Options o, const QString& prefix) {
        CModelPrinter p(&doc, o);
        p.printDirectory(*recipes);
        p.printDirectory(*doc.specialDirectory("recipe_inj_config"));
        return int(p.lines().filter(QRegularExpression("^" + prefix)).size());
    };
    // The first word of the recipe subdirectory's name, which the row headings of the recipe
    // directory repeat before a two-digit row number.
    const QString recipeRow = recipes->subdir(0)->name().section(' ', 0, 0);
    QCOMPARE(countHeadings({ false, false, 0 }, "Recipe 1 Injector"), 24);
    // Unused recipe 4 loses all its injector headings once the first option is on, while recipe 3
    // keeps all 24.
    QCOMPARE(countHeadings({ true, false, 0 }, "Recipe 4 Injector"), 0);
    QCOMPARE(countHeadings({ true, false, 0 }, "Recipe 3 Injector"), 24);
    QCOMPARE(countHeadings({ true, false, 0 }, recipeRow + " 0[1-3]$"), 3);
    QCOMPARE(countHeadings({ true, false, 0 }, recipeRow + " 04$"), 0);

    // Level limit: nothing below level 3, and no level column unless asked.
    CModelPrinter all(&doc, { false, false, 0 });
    all.printDocument();
    CModelPrinter high(&doc, { false, true, 2 });
    high.printDocument();
    QVERIFY(high.lines().size() < all.lines().size());
    // Only lines ending in a level column are checked; with index 2 as the limit, which prints as
    // level 3, levels 1 and 2 must not appear.
    for (const QString& line : high.lines()) {
        if (QRegularExpression("    [1-5]$").match(line).hasMatch())
            QVERIFY2(!QRegularExpression("    [12]$").match(line).hasMatch(), qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(TestModel)
#include "tst_model.moc"
