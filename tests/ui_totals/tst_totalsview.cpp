/*
 * Drives the nonresettable-totals window in-process. An application with a main frame connects a
 * configuration document to a simulator that serves totals from a JSON fixture, and then runs the
 * retrieve command through the frame. The tests inspect the resulting tables, chart, clipboard
 * text and PDF printout, and check which commands are enabled while a read is still running.
 * initTestCase runs once: it points settings at a scratch file and turns auto-connect off, so each
 * test connects explicitly. Each test builds and tears down its own application and simulator.
 */
#include "core/app/CAppSettings.h"
#include "ui/app/CBrivaneApp.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CQtUserInterface.h"
#include "ui/app/CommandId.h"
#include "ui/config/CConfigDocument.h"
#include "ui/totals/CTotalsChart.h"
#include "ui/totals/CTotalsFrame.h"
#include "ui/totals/CTotalsView.h"

#include "CScriptedUserInterface.h"
#include "SimProcess.h"
#include "TestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// One arm with two products, one additive and one recipe. The arm totals expected below are column
// sums, e.g. IV 1200 + 30 = 1230 and Mass 900 + 30 = 930.
const char* const kFixture = R"({
  "arms": [
    {"products": [{"name": "ULP", "IV": 1200, "GV": 1190, "GST": 1180, "GSV": 1170, "Mass": 900},
                  {"name": "Diesel", "IV": 30, "GV": 30, "GST": 30, "GSV": 30, "Mass": 30}]}],
  "additives": [{"arm": 1, "volume": 15}],
  "recipes": [{"number": 2, "arm": 1, "name": "Regular", "IV": 10, "GV": 9, "GST": 8, "GSV": 7, "Mass": 6}]
})";

// Flattens each top-level row into its cells joined by '|', so a whole table compares as one list;
// empty cells leave adjacent bars, as in "Arm 1 - |||||" for a six-column heading row.
QStringList rowsOf(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        rows << cells.join('|');
    }
    return rows;
}

} // namespace

// The totals window opened from the ribbon against the simulator, and its printout.
class TestTotalsView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void retrieveShowPrint();
    void busyWhileReading();

private:
    QTemporaryDir m_dir;
    CScriptedUserInterface m_ui;
};

void TestTotalsView::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before any CBrivaneApp is constructed, so both tests' applications see it.
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    CAppSettings::setStoreFileForTesting(m_dir.filePath("settings.ini"));
    CAppSettings::store()->setValue("General/AutoConnect", 0);
    // Makes the scratch directory current, so relative paths used while the tests run resolve
    // inside it.
    QDir::setCurrent(m_dir.path());
}

void TestTotalsView::retrieveShowPrint()
{
    const QString fixture = m_dir.filePath("totals.json");
    QVERIFY(TestSupport::writeFile(fixture, kFixture));
    SimProcess sim;
    QVERIFY(sim.start({ "--totals", fixture }));
    CBrivaneApp app({});
    QVERIFY(app.initInstance());
    CMainFrame* frame = app.mainFrame();
    // The port must be set before connectQuietly so the document reaches this test's simulator.
    frame->settings().hostPort = sim.port();
    auto* doc = qobject_cast<CConfigDocument*>(frame->docManager()->newDocument());
    QVERIFY(doc);

    // Offline: nothing to read from.
    frame->updateCommandUI();
    QVERIFY(!frame->action(ID_RETRIEVE_TOTS)->isEnabled());
    doc->setIpAddress(0x7F000001);
    doc->connectQuietly();
    QVERIFY(doc->isConnected());
    frame->updateCommandUI();
    QVERIFY(frame->action(ID_RETRIEVE_TOTS)->isEnabled());

    QVERIFY(frame->executeCommand(ID_RETRIEVE_TOTS));
    CTotalsFrame* totals = CTotalsFrame::of(doc);
    QVERIFY(totals);
    QCOMPARE(totals->windowTitle(), doc->title() + " - Nonresettable Totals");
    CTotalsView* view = totals->view();
    // QTRY_COMPARE keeps processing events until the text matches or a timeout passes, so it also
    // holds if the status is set after executeCommand returns.
    QTRY_COMPARE(view->statusText(), QStringLiteral("Values read successfully"));

    const auto* products = view->findChild<QTreeWidget*>("productList");
    QVERIFY(products);
    QCOMPARE(products->headerItem()->text(5), QStringLiteral("Mass"));
    // Product and recipe rows show values zero-padded to seven digits, while the arm total row is
    // unpadded.
    QCOMPARE(rowsOf(products),
        QStringList({ "Arm 1 - |||||", "ULP|0001200|0001190|0001180|0001170|0000900",
            "Diesel|0000030|0000030|0000030|0000030|0000030", "--------|--------|--------|--------|--------|--------",
            "Arm 1 Total:|1230|1220|1210|1200|930" }));
    QVERIFY(products->topLevelItem(1)->textAlignment(1) & Qt::AlignRight);
    QCOMPARE(rowsOf(view->findChild<QTreeWidget*>("additiveList")), QStringList { "Additive 1|0000015" });
    QCOMPARE(rowsOf(view->findChild<QTreeWidget*>("recipeList")),
        QStringList { "Regular|0000010|0000009|0000008|0000007|0000006" });

    // The chart: a group for the arm, a bar for each product, IV until another kind is chosen.
    auto* chart = view->findChild<CTotalsChart*>("totalsChart");
    QVERIFY(chart);
    using Bars = QList<CTotalsChart::Bar>;
    // Until another kind is picked, the bars carry IV: 1200 for ULP and 30 for Diesel.
    QCOMPARE(chart->groups(), (QList<CTotalsChart::Group> { { "Arm 1", Bars { { "ULP", 1200 }, { "Diesel", 30 } } } }));
    view->findChild<QComboBox*>("chartKind")->setCurrentIndex(4);
    // ULP's bar now reads 900, its Mass figure, so index 4 selects Mass.
    QCOMPARE(chart->groups().value(0).bars.value(0).value, 900.0);
    // grab renders the chart into a pixmap; a non-null result shows painting at its current size
    // works.
    QVERIFY(!chart->grab().isNull());

    // Copy: the three tables as tab-separated text.
    QVERIFY(frame->executeCommand(ID_EDIT_COPY));
    QCOMPARE(QGuiApplication::clipboard()->text(),
        QStringLiteral("Totals by Product / Arm\nProduct\tIV\tGV\tGST\tGSV\tMass\n"
                       "Arm 1 - \t\t\t\t\t\n"
                       "ULP\t0001200\t0001190\t0001180\t0001170\t0000900\n"
                       "Diesel\t0000030\t0000030\t0000030\t0000030\t0000030\n"
                       "--------\t--------\t--------\t--------\t--------\t--------\n"
                       "Arm 1 Total:\t1230\t1220\t1210\t1200\t930\n"
                       "\nAdditive Totals\nAdditive\tVolume\nAdditive 1\t0000015\n"
                       "\nTotals by Recipe\nRecipe\tIV\tGV\tGST\tGSV\tMass\n"
                       "Regular\t0000010\t0000009\t0000008\t0000007\t0000006\n"));

    // The same command again activates the same window.
    QVERIFY(frame->executeCommand(ID_RETRIEVE_TOTS));
    // A second retrieve finds the existing frame through CTotalsFrame::of rather than creating
    // another.
    QCOMPARE(CTotalsFrame::of(doc), totals);

    // The printout: three pages, each with its heading, title and fixed fields.
    const QString pdf = m_dir.filePath("totals.pdf");
    {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QVERIFY(view->printTo(printer));
    }
    QProcess text;
    // Runs the external pdftotext tool: -layout keeps the column layout and "-" writes to standard
    // output, so the tool must be on the PATH.
    text.start("pdftotext", { "-layout", pdf, "-" });
    QVERIFY(text.waitForFinished(30000));
    // Compatibility forms undo the font's ligatures ("fi").
    const QStringList pages = QString::fromUtf8(text.readAllStandardOutput())
                                  .normalized(QString::NormalizationForm_KC)
                                  .split('\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 3);
    // Drops blank lines and collapses runs of whitespace, so the comparison ignores how wide the
    // printed columns are.
    auto lines = [](const QString& page) {
        QStringList out;
        for (const QString& line : page.split('\n')) {
            if (!line.trimmed().isEmpty())
                out << line.simplified();
        }
        return out;
    };
    const QStringList one = lines(pages.at(0));
    // The print time varies from run to run, so only the heading's prefix is compared.
    QVERIFY2(one.value(0).startsWith(doc->title() + " Totalizer Report - Printed "), qPrintable(one.value(0)));
    QCOMPARE(one.mid(1),
        QStringList({ "Totals by Product / Arm", "Product IV GV GST GSV Mass",
            "--------- --------- --------- --------- --------- ---------", "Arm 1 -",
            "ULP 0001200 0001190 0001180 0001170 0000900", "Diesel 0000030 0000030 0000030 0000030 0000030",
            "-------- -------- -------- -------- -------- --------", "Arm 1 Total: 1230 1220 1210 1200 930" }));
    const QStringList two = lines(pages.at(1));
    QVERIFY(two.value(0).startsWith(doc->title() + " Totalizer Report Pg 2 - Printed "));
    QCOMPARE(
        two.mid(1), QStringList({ "Additive Totals", "Additive Volume", "--------- ---------", "Additive 1 0000015" }));
    const QStringList three = lines(pages.at(2));
    QVERIFY(three.value(0).startsWith(doc->title() + " Totalizer Report Pg 3 - Printed "));
    QCOMPARE(three.mid(1),
        QStringList({ "Totals by Recipe", "Recipe IV GV GST GSV Mass",
            "--------- --------- --------- --------- --------- ---------",
            "Regular 0000010 0000009 0000008 0000007 0000006" }));
    app.exitInstance();
}

void TestTotalsView::busyWhileReading()
{
    const QString fixture = m_dir.filePath("totals.json");
    QVERIFY(TestSupport::writeFile(fixture, kFixture));
    SimProcess sim;
    // The additive's answer comes late, so that the read is still running meanwhile.
    QVERIFY(sim.start({ "--totals", fixture, "--delay-command", "VT A01=400" }));
    CBrivaneApp app({});
    QVERIFY(app.initInstance());
    CMainFrame* frame = app.mainFrame();
    frame->settings().hostPort = sim.port();
    auto* doc = qobject_cast<CConfigDocument*>(frame->docManager()->newDocument());
    QVERIFY(doc);
    doc->setIpAddress(0x7F000001);
    doc->connectQuietly();
    QVERIFY(doc->isConnected());
    // The real progress window: it makes the frame busy and keeps events running.
    CQtUserInterface qt(frame);
    // Installs the real progress interface globally for this test only; m_ui is the one to return
    // to.
    CUserInterface::install(&qt);
    // The destructor reinstalls the scripted interface on every exit, including an early return
    // from a failed QVERIFY, so the real one is never left installed.
    struct Restore {
        CUserInterface* ui;
        ~Restore() { CUserInterface::install(ui); }
    } restore { &m_ui };

    // Checked from inside the read, while the link waits for the late answer.
    QString seenWhileReading;
    QTimer probe;
    probe.setInterval(20);
    // The timer only fires while events are processed inside the read. It acts once, when the
    // status reaches the additive step, and records print, copy and retrieve state and whether
    // close was accepted; QString::arg(bool) writes 0 or 1.
    connect(&probe, &QTimer::timeout, this, [&] {
        CTotalsFrame* totals = CTotalsFrame::of(doc);
        if (!seenWhileReading.isEmpty() || !totals || totals->view()->statusText() != "Reading additive totalizers....")
            return;
        frame->updateCommandUI();
        // While busy the close is expected to be refused, so totals stays valid for the reads that
        // follow.
        const bool closed = totals->close();
        seenWhileReading = QStringLiteral("print %1, copy %2, retrieve %3, closed %4")
                               .arg(totals->view()->canPrint())
                               .arg(frame->action(ID_EDIT_COPY)->isEnabled())
                               .arg(frame->action(ID_RETRIEVE_TOTS)->isEnabled())
                               .arg(closed);
    });
    probe.start();
    QVERIFY(frame->executeCommand(ID_RETRIEVE_TOTS));
    CTotalsFrame* totals = CTotalsFrame::of(doc);
    QVERIFY(totals);
    QTRY_COMPARE(totals->view()->statusText(), QStringLiteral("Values read successfully"));
    // All four zero shows that printing, copying, retrieving and closing were all blocked during
    // the read.
    QCOMPARE(seenWhileReading, QStringLiteral("print 0, copy 0, retrieve 0, closed 0"));
    QVERIFY(totals->view()->canPrint());
    // Close posts the frame's close; the document stays open.
    QPointer<CTotalsFrame> watched(totals);
    QTest::mouseClick(totals->view()->findChild<QPushButton*>("totalsClose"), Qt::LeftButton);
    // The QPointer turns null only when the frame is deleted; QTRY waits because the close is
    // posted rather than done at once.
    QTRY_VERIFY(!watched);
    QVERIFY(!CTotalsFrame::of(doc));
    QVERIFY(frame->docManager()->documents().contains(doc));
    app.exitInstance();
}

QTEST_MAIN(TestTotalsView)
#include "tst_totalsview.moc"
