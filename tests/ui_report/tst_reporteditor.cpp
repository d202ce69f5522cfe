/*
 * Exercises the report editor: CReportDocument keeps the items, sorted by position, together with
 * the page settings; CReportView gives each item a window and handles paste, drag, resize and
 * keys; dialogs edit an item's properties, the page options and the register choice.
 * installCatalogue runs once in initTestCase, so register codes resolve to tables, formats and
 * enumerations, and CRecordingUserInterface, installed there too, answers message boxes and file
 * dialogs from queued replies and records what was shown. Editor pairs a document with its shown
 * view for the interactive tests; the later tests cover saving, reopening, converting fetched
 * controller files and printing to PDF.
 */
#include "core/app/CAppSettings.h"
#include "core/app/CDataFolder.h"
#include "ui/app/CommandId.h"
#include "ui/report/CReportDestDlg.h"
#include "ui/report/CReportDocument.h"
#include "ui/report/CReportGrid.h"
#include "ui/report/CReportItemAdvancedDlg.h"
#include "ui/report/CReportItemDlg.h"
#include "ui/report/CReportItemWnd.h"
#include "ui/report/CReportOptionsDlg.h"
#include "ui/report/CReportParamBrowseDlg.h"
#include "ui/report/CReportView.h"
#include "ui/report/ReportCatalog.h"
#include "ui/report/ReportFiles.h"
#include "ui/report/ReportTransfer.h"

#include "CScriptedUserInterface.h"
#include "MainFrameFixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Records the name Save As proposes.
class CRecordingUserInterface : public CScriptedUserInterface {
public:
    // Called where Save As asks for a name; keeps the suggested name so tests can check what was
    // proposed, then answers with the next queued name.
    QString saveFileName(const QString& title, const QString& suggested, const QString& filter) override
    {
        proposed << suggested;
        return CScriptedUserInterface::saveFileName(title, suggested, filter);
    }
    // Cleared in init along with the rest of the scripted state.
    QStringList proposed;
};

constexpr quint32 kUnitTag = 0x0010'1000; // system_config, position 1
constexpr quint32 kMeterFactor = 0x4020'2000; // meter_config, position 2, FLOAT
constexpr quint32 kInjRate = 0x2030'0000; // recipe_inj_config, position 0
constexpr quint32 kArmState = 0x2040'0000; // arm_live_data, position 0

// A small catalogue: a single-row table, one with one offset level, one with two,
// and one whose rows are arms.
void installCatalogue()
{
    using Table = CReportParamBrowseDlg::Table;
    using Level = CReportParamBrowseDlg::Level;
    // The numbers after each label match the table's row count and its number of offset levels:
    // the injectors have 1200 rows, 50 recipes times 24 injectors, over 2 levels.
    Table system { QStringLiteral("system_config"), QStringLiteral("System"), 1, 0,
        { Level { QStringLiteral("system_config_id"), QStringLiteral("Offset"), 0 } },
        { { kUnitTag, QStringLiteral("Unit Tag") } } };
    Table meters { QStringLiteral("meter_config"), QStringLiteral("Meters"), 6, 1,
        { Level { QStringLiteral("mtr_no"), QStringLiteral("Meter"), 6 } },
        { { kMeterFactor, QStringLiteral("Meter Factor") } } };
    Table injectors { QStringLiteral("recipe_inj_config"), QStringLiteral("Recipe Injectors"), 1200, 2,
        { Level { QStringLiteral("recipe_no"), QStringLiteral("Recipe"), 50 },
            Level { QStringLiteral("inj_no"), QStringLiteral("Injector"), 24 } },
        { { kInjRate, QStringLiteral("Injection Rate") } } };
    Table arms { QStringLiteral("arm_live_data"), QStringLiteral("Arm Status"), 6, 1,
        { Level { QStringLiteral("arm_no"), QStringLiteral("Arm"), 6 } },
        { { kArmState, QStringLiteral("Arm State") } } };
    // Each entry ties a register code to its table, column, label, type and printf-style format;
    // the factor's 6 and 4 match the six-character NNNNNN placeholder and the .4 precision seen in
    // the resize and sample tests. Only the arm state has an enumeration, the names Idle and
    // Loading for the values 2 and 5.
    ReportCatalog::Entry tag { kUnitTag, system.name, QStringLiteral("unit_tag"), QStringLiteral("Unit Tag"),
        QStringLiteral("TEXT"), QStringLiteral("%*.*s"), 8, 0, {}, {} };
    ReportCatalog::Entry factor { kMeterFactor, meters.name, QStringLiteral("meter_factor"),
        QStringLiteral("Meter Factor"), QStringLiteral("FLOAT"), QStringLiteral("%*.*f"), 6, 4, {}, {} };
    ReportCatalog::Entry rate { kInjRate, injectors.name, QStringLiteral("inj_rate"), QStringLiteral("Injection Rate"),
        QStringLiteral("INTEGER"), QStringLiteral("%*.*u"), 4, 0, {}, {} };
    ReportCatalog::Entry state { kArmState, arms.name, QStringLiteral("arm_state"), QStringLiteral("Arm State"),
        QStringLiteral("INTEGER"), QStringLiteral("%*.*u"), 1, 0, { QStringLiteral("Idle"), QStringLiteral("Loading") },
        { 2, 5 } };
    // The browser, item and format checks below resolve their codes against this set.
    ReportCatalog::install({ system, meters, injectors, arms }, { tag, factor, rate, state });
}

ReportItem* textItem(int line, int column, const QString& text)
{
    // The caller owns the new item until it is handed to a document with insertItem.
    auto* item = new ReportItem;
    item->line = line;
    item->column = column;
    item->text = text;
    return item;
}

// A report in its view, shown so that items can take the focus.
struct Editor {
    CReportDocument* doc;
    CReportView* view;
    // onNewDocument runs before the view is built on the document, and onInitialUpdate after show,
    // so the view starts from an initialised document while visible.
    Editor()
        : doc(new CReportDocument)
    {
        doc->onNewDocument();
        view = new CReportView(doc);
        view->resize(900, 500);
        view->show();
        view->onInitialUpdate();
    }
    // The view is deleted before the document it was built on.
    ~Editor()
    {
        delete view;
        delete doc;
    }
    // updateAllViews after the insert makes the view show the new item, which the window and focus
    // checks rely on.
    ReportItem* add(int line, int column, const QString& text)
    {
        ReportItem* item = textItem(line, column, text);
        doc->insertItem(item);
        doc->updateAllViews();
        return item;
    }
    QPoint pointOf(int line, int column) const
    {
        const QSize cell = view->cellSize();
        return QPoint(column * cell.width() + cell.width() / 2, line * cell.height() + cell.height() / 2);
    }
    // Lists the items in document order as line,column:text with zero-based positions, the form
    // the layout comparisons use.
    QStringList layout() const
    {
        QStringList out;
        for (const ReportItem* item : doc->items())
            out << QStringLiteral("%1,%2:%3").arg(item->line).arg(item->column).arg(item->text);
        return out;
    }
};

// Runs pdftotext with -layout, writing to standard output, and waits up to 30 seconds; if the tool
// is missing or fails the result is empty, so the content checks fail instead of hanging.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestReportEditor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void positionCheck_data();
    void positionCheck();
    void itemsStaySorted();
    void pasteRules();
    void cutCopyPasteKeepsProperties();
    void dragMovesAndCtrlCopies();
    void resizing();
    void keysOnItems();
    void insertAndCancelLeavesNothing();
    void propertiesRefuseOverlapAndEdge();
    void optionsRefuseShrinkingBelowItems();
    void optionsPresets();
    void browserOffsets_data();
    void browserOffsets();
    void browserSearchWalk();
    void browserSamplesFromConfiguration();
    void advancedChecks_data();
    void advancedChecks();
    void filesRoundTrip();
    void saveRules();
    void saveChangesQuestion();
    void printShowsHeadingAndItems();
    void pushNeedsSavedReport();

private:
    QTemporaryDir m_dir;
    CRecordingUserInterface m_ui;
};

void TestReportEditor::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Settings go to a file in the temporary folder, so the user's own settings are not touched.
    CAppSettings::setStoreFileForTesting(m_dir.filePath("settings.ini"));
    CUserInterface::install(&m_ui);
    installCatalogue();
}

void TestReportEditor::init()
{
    m_ui.clear();
    m_ui.proposed.clear();
    // The clipboard is shared between tests; clearing it keeps one test's cut or copy from being
    // pasted in the next.
    QGuiApplication::clipboard()->clear();
}

void TestReportEditor::cleanupTestCase() { CUserInterface::install(nullptr); }

// expected is the checkPosition result: 0 when the span fits, 1 when it overlaps an item, 2 when
// it leaves the page. Positions are zero-based: column 74 with width 10 covers 74 to 83, past
// column 79, while column 70 covers 70 to 79 and just fits. Column 6 with width 5 covers 6 to 10
// and meets ABCDE at 10; column 5 covers 5 to 9 and only touches it.
void TestReportEditor::positionCheck_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("expected");
    // An 80 x 60 page of one page, with "ABCDE" at line 2, columns 10 to 14.
    QTest::newRow("width 10 at column 75") << 0 << 74 << 10 << 2;
    QTest::newRow("ends on the last column") << 0 << 70 << 10 << 0;
    QTest::newRow("last line") << 59 << 0 << 5 << 0;
    QTest::newRow("below the page") << 60 << 0 << 5 << 2;
    QTest::newRow("negative column") << 0 << -1 << 5 << 2;
    QTest::newRow("negative line") << -1 << 0 << 5 << 2;
    QTest::newRow("overlaps the start") << 2 << 6 << 5 << 1;
    QTest::newRow("overlaps the end") << 2 << 14 << 5 << 1;
    QTest::newRow("inside") << 2 << 11 << 1 << 1;
    QTest::newRow("touches before") << 2 << 5 << 5 << 0;
    QTest::newRow("touches after") << 2 << 15 << 5 << 0;
    QTest::newRow("other line") << 3 << 10 << 5 << 0;
}

void TestReportEditor::positionCheck()
{
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(int, width);
    QFETCH(int, expected);
    CReportDocument doc;
    doc.onNewDocument();
    ReportItem* item = textItem(2, 10, QStringLiteral("ABCDE"));
    doc.insertItem(item);
    QCOMPARE(int(doc.checkPosition(line, column, width)), expected);
    // The item itself never stands in its own way.
    QCOMPARE(int(doc.checkPosition(2, 12, 5, item)), 0);
}

void TestReportEditor::itemsStaySorted()
{
    CReportDocument doc;
    doc.onNewDocument();
    // Inserted out of order; the document keeps its items sorted by line, then by column.
    for (const auto& [line, column] : { std::pair { 5, 1 }, { 0, 9 }, { 5, 0 }, { 0, 2 }, { 3, 3 } })
        doc.insertItem(textItem(line, column, QStringLiteral("x")));
    QStringList order;
    for (const ReportItem* item : doc.items())
        order << QStringLiteral("%1,%2").arg(item->line).arg(item->column);
    QCOMPARE(order, QStringList({ "0,2", "0,9", "3,3", "5,0", "5,1" }));
}

void TestReportEditor::pasteRules()
{
    Editor e;
    e.add(0, 0, QStringLiteral("Batch"));
    // Modified is cleared so the refused pastes can be shown to leave the document untouched.
    e.doc->setModifiedFlag(false);
    const QStringList before = e.layout();

    // Plain text: line breaks become blanks. On an existing item it is refused.
    QGuiApplication::clipboard()->setText(QStringLiteral("A\r\nB"));
    e.view->pasteAt(0, 3);
    QCOMPARE(m_ui.texts(), QStringList { "Cannot paste over existing item." });
    QCOMPARE(e.layout(), before);
    QVERIFY(!e.doc->isModified());

    m_ui.clear();
    // At column 78 it would span 78 to 81 on an 80-column page.
    e.view->pasteAt(0, 78);
    QCOMPARE(m_ui.texts(), QStringList { "Cannot paste over edge of report, item exceeds page boundaries." });
    QCOMPARE(e.layout(), before);

    m_ui.clear();
    // Column 76 spans 76 to 79, the last place that fits; the pasted item takes the focus.
    e.view->pasteAt(0, 76);
    QVERIFY(m_ui.texts().isEmpty());
    QCOMPARE(e.layout(), QStringList({ "0,0:Batch", "0,76:A  B" }));
    QVERIFY(e.doc->isModified());
    QCOMPARE(e.view->currentItem()->text, QStringLiteral("A  B"));
}

void TestReportEditor::cutCopyPasteKeepsProperties()
{
    Editor e;
    ReportItem* first = e.add(1, 0, QStringLiteral("NNNNNN"));
    // Each field is set away from its default so the pasted copy shows that it travelled through
    // the clipboard.
    first->type = ReportItem::DataValue;
    first->dataRegister = kMeterFactor | 3;
    first->format = QStringLiteral("%6.2f");
    first->referenceRegister = kArmState | 1;
    first->restriction = 2;
    first->useReferenceOffset = true;
    ReportItem* second = e.add(4, 0, QStringLiteral("Second"));
    e.doc->setModifiedFlag(false);

    // Cut and Copy are for the focused item only.
    CCmdUI cut { ID_EDIT_CUT };
    // With no focused item, the view handles Cut and reports it disabled.
    e.view->setCurrentItem(nullptr);
    QVERIFY(e.view->updateCommand(cut) && !cut.enabled);

    e.view->setCurrentItem(first);
    // Copied before the cut, because the item leaves the document once it is cut.
    const ReportItem copied = *first;
    e.view->cut();
    QCOMPARE(e.layout(), QStringList { "4,0:Second" });
    QVERIFY(e.doc->isModified());
    // The focus moves to the remaining item.
    QCOMPARE(e.view->currentItem(), second);
    // The clipboard carries the view's own format for the whole item, plus the item's text as
    // plain text.
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(CReportView::clipboardFormat()));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("NNNNNN"));

    // The pasted copy must compare equal to the cut item once its line and column are set to the
    // paste position.
    e.view->pasteAt(7, 20);
    ReportItem* pasted = e.view->currentItem();
    QVERIFY(pasted && pasted != second);
    ReportItem expected = copied;
    expected.line = 7;
    expected.column = 20;
    QCOMPARE(*pasted, expected);
    // The pasted item has a window; the cut item no longer has one.
    QVERIFY(e.view->windowOf(pasted));
    QVERIFY(!e.view->windowOf(first));
}

void TestReportEditor::dragMovesAndCtrlCopies()
{
    Editor e;
    ReportItem* moving = e.add(0, 0, QStringLiteral("Moving"));
    e.add(2, 0, QStringLiteral("Fixed"));
    e.doc->setModifiedFlag(false);
    // The MIME data for the dragged item is built once and reused for each drop.
    std::unique_ptr<QMimeData> data(CReportView::mimeFor(*moving));

    // Grabbed at its third character: the drop point is that character's new cell.
    e.view->beginDrag(moving, 2);
    // During the drag the item is out of the document, which is why a drop over its own old place
    // is allowed below.
    QVERIFY(!e.doc->items().contains(moving));
    QVERIFY(e.view->dropTarget(data.get(), e.pointOf(2, 3), false).isNull()); // onto "Fixed"
    QVERIFY(!e.view->drop(data.get(), e.pointOf(2, 3), false));
    QVERIFY(e.view->dropTarget(data.get(), e.pointOf(0, 80), false).isNull()); // over the edge
    QVERIFY(!e.view->dropTarget(data.get(), e.pointOf(0, 3), false).isNull()); // over its own old place
    // Ending the drag without a drop puts the item back where it was and leaves the document
    // unmodified.
    e.view->endDrag();
    QCOMPARE(e.layout(), QStringList({ "0,0:Moving", "2,0:Fixed" }));
    QVERIFY(!e.doc->isModified());

    e.view->beginDrag(moving, 2);
    QVERIFY(e.view->drop(data.get(), e.pointOf(5, 12), false));
    e.view->endDrag();
    QCOMPARE(e.layout(), QStringList({ "2,0:Fixed", "5,10:Moving" }));
    QVERIFY(e.doc->isModified());
    QCOMPARE(e.view->currentItem(), moving);

    // With Ctrl the original stays, and a copy may not land on it.
    e.view->beginDrag(moving, 0);
    QVERIFY(e.view->dropTarget(data.get(), e.pointOf(5, 12), true).isNull());
    QVERIFY(e.view->drop(data.get(), e.pointOf(6, 10), true));
    e.view->endDrag();
    QCOMPARE(e.layout(), QStringList({ "2,0:Fixed", "5,10:Moving", "6,10:Moving" }));
    QCOMPARE(e.doc->items().size(), 3);
    // Each item, the copy included, has its own visible window.
    for (const ReportItem* item : e.doc->items())
        QVERIFY(e.view->windowOf(item) && e.view->windowOf(item)->isVisible());
}

void TestReportEditor::resizing()
{
    Editor e;
    ReportItem* text = e.add(0, 0, QStringLiteral("ABC"));
    e.add(0, 8, QStringLiteral("Next"));
    ReportItem* value = e.add(2, 0, QStringLiteral("NNNNNN"));
    value->type = ReportItem::DataValue;
    value->dataRegister = kMeterFactor | 1;
    value->format = QStringLiteral("%*.*f");
    ReportItem* description = e.add(4, 0, QStringLiteral("Meter Factor"));
    description->type = ReportItem::DataDescription;
    description->dataRegister = kMeterFactor | 1;

    // A text item grows by padding with blanks and shrinks by cutting characters; its window width
    // follows, 2 cells for AB.
    QVERIFY(e.view->resizeItem(text, 5));
    QCOMPARE(text->text, QStringLiteral("ABC  "));
    QVERIFY(e.view->resizeItem(text, 2));
    QCOMPARE(text->text, QStringLiteral("AB"));
    QCOMPARE(e.view->windowOf(text)->width(), 2 * e.view->cellSize().width());

    // Up to the next item and no further.
    QVERIFY(e.view->resizeItem(text, 8));
    m_ui.clear();
    // Next starts at column 8, so a width of 8 covers 0 to 7 and fits, while 9 would reach Next;
    // the refusal shows one message and keeps the width.
    QVERIFY(!e.view->resizeItem(text, 9));
    QCOMPARE(text->width(), 8);
    QCOMPARE(m_ui.texts().size(), 1);

    // A data value prints as wide as its format says.
    QVERIFY(e.view->resizeItem(value, 10));
    // The width goes into the format, and the precision 4 matches the meter factor's catalogue
    // entry: %*.*f resized to 10 becomes %10.4f, and the placeholder grows to ten N characters.
    QCOMPARE(value->format, QStringLiteral("%10.4f"));
    QCOMPARE(value->text, QString(10, QLatin1Char('N')));
    QVERIFY(e.view->resizeItem(value, 12));
    QCOMPARE(value->format, QStringLiteral("%12.4f"));
    m_ui.clear();
    // A width of 81 is refused with the format check's message, and the format is kept.
    QVERIFY(!e.view->resizeItem(value, 81));
    QCOMPARE(m_ui.texts(), QStringList { "Invalid Format String - Entered width/precision value out of range." });
    QCOMPARE(value->format, QStringLiteral("%12.4f"));

    // A description item cannot be resized at all.
    QVERIFY(!e.view->canResize(description));
    QVERIFY(!e.view->resizeItem(description, 20));
}

void TestReportEditor::keysOnItems()
{
    Editor e;
    ReportItem* a = e.add(0, 0, QStringLiteral("A"));
    ReportItem* b = e.add(0, 5, QStringLiteral("B"));
    ReportItem* c = e.add(3, 0, QStringLiteral("C"));
    // The view must be the active window before item windows can take keyboard focus; QTRY_COMPARE
    // waits for the focus to arrive.
    e.view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(e.view));
    e.view->windowOf(a)->setFocus();
    QTRY_COMPARE(e.view->focusedWindow(), e.view->windowOf(a));

    // Tab follows the report's order and wraps around.
    for (ReportItem* next : { b, c, a }) {
        QTest::keyClick(e.view->focusedWindow(), Qt::Key_Tab);
        QCOMPARE(e.view->focusedWindow(), e.view->windowOf(next));
    }
    // Alt+. deletes the focused item; the next one takes the focus.
    QTest::keyClick(e.view->focusedWindow(), Qt::Key_Period, Qt::AltModifier);
    QCOMPARE(e.layout(), QStringList({ "0,5:B", "3,0:C" }));
    QVERIFY(e.doc->isModified());
    QTRY_COMPARE(e.view->focusedWindow(), e.view->windowOf(b));

    // Alt+- inserts a new item through its dialog.
    FrameTest::onNextDialog([](QDialog* dlg) {
        auto* item = qobject_cast<CReportItemDlg*>(dlg);
        QVERIFY(item);
        item->lineEdit()->setText(QStringLiteral("2"));
        item->accept();
    });
    QTest::keyClick(e.view->focusedWindow(), Qt::Key_Minus, Qt::AltModifier);
    QCOMPARE(e.layout(), QStringList({ "0,5:B", "1,0:New Item", "3,0:C" }));
}

void TestReportEditor::insertAndCancelLeavesNothing()
{
    Editor e;
    // Rejecting the insert dialog must add no item and leave the document unmodified.
    FrameTest::onNextDialog([](QDialog* dlg) { dlg->reject(); });
    QVERIFY(e.view->onCommand(ID_INSERT));
    QVERIFY(e.doc->items().isEmpty());
    QVERIFY(!e.doc->isModified());

    FrameTest::onNextDialog([](QDialog* dlg) {
        auto* item = qobject_cast<CReportItemDlg*>(dlg);
        QVERIFY(item);
        QCOMPARE(item->valueEdit()->text(), QStringLiteral("New Item"));
        item->lineEdit()->setText(QStringLiteral("3"));
        item->columnEdit()->setText(QStringLiteral("5"));
        item->valueEdit()->setText(QStringLiteral("Total"));
        item->accept();
    });
    e.view->onCommand(ID_INSERT);
    QCOMPARE(e.layout(), QStringList { "2,4:Total" });
    QVERIFY(e.doc->isModified());
    QVERIFY(e.view->windowOf(e.doc->items().first()));
}

void TestReportEditor::propertiesRefuseOverlapAndEdge()
{
    Editor e;
    e.add(0, 10, QStringLiteral("Fixed"));
    ReportItem* item = e.add(1, 0, QStringLiteral("0123456789"));
    const struct {
        const char* line;
        const char* column;
        const char* message;
    } cases[] = {
        { "1", "8",
            "Placing a report item at this position would cause overlap with an existing item. Please "
            "choose a different line and/or column." },
        { "1", "75",
            "Placing a report item at this position would exceed the column bounds. Please choose a "
            "different line and/or column." },
        { "0", "1", "Cannot have a non-positive line/column - choose another line or column" },
        { "61", "1", "Please enter an integer between 1 and 60." },
    };
    for (const auto& c : cases) {
        m_ui.clear();
        CReportItemDlg dlg(*item, *e.doc, item);
        dlg.lineEdit()->setText(QString::fromLatin1(c.line));
        dlg.columnEdit()->setText(QString::fromLatin1(c.column));
        dlg.accept();
        // A refused accept leaves the result equal to the item it started from; the message
        // doubles as the failure text.
        QVERIFY2(dlg.result() == *item, c.message);
        QCOMPARE(m_ui.texts(), QStringList { QString::fromLatin1(c.message) });
    }
    // Its own cells do not count against it.
    CReportItemDlg dlg(*item, *e.doc, item);
    // Column 3, stored as 2, makes the item cover 2 to 11, overlapping only its own old cells.
    dlg.columnEdit()->setText(QStringLiteral("3"));
    dlg.accept();
    QCOMPARE(dlg.result().column, 2);

    // A data value whose data item has an enumeration becomes an enumerated value.
    CReportItemDlg data(*item, *e.doc, item);
    data.lineEdit()->setText(QStringLiteral("20"));
    data.typeBox()->setCurrentIndex(ReportItem::DataValue);
    // Choosing the register fills in its text and the catalogue's format; on accept, a data value
    // whose register has an enumeration becomes an enumerated value, with Idle, the first name, as
    // its text.
    data.setDataRegister(kArmState | 2);
    QCOMPARE(data.registerEdit()->text(), QStringLiteral("Arm State (2)"));
    QCOMPARE(data.formatEdit()->text(), QStringLiteral("%*.*u"));
    data.accept();
    QCOMPARE(data.result().type, int(ReportItem::EnumValue));
    QCOMPARE(data.result().text, QStringLiteral("Idle"));

    // A format that does not suit the data item is refused with the check's text.
    ReportItem floating = *item;
    floating.type = ReportItem::DataValue;
    floating.dataRegister = kMeterFactor | 1;
    // %10d does not suit the FLOAT meter factor, so the format check refuses it.
    floating.format = QStringLiteral("%10d");
    CReportItemDlg badFormat(floating, *e.doc, item);
    m_ui.clear();
    badFormat.accept();
    QCOMPARE(m_ui.texts(), QStringList { "Invalid Format String - Type specifier does not match item data type" });
    QVERIFY(badFormat.result() == floating);
}

void TestReportEditor::optionsRefuseShrinkingBelowItems()
{
    CReportOptionsDlg::Values values;
    values.pages = 2;
    // An item ending in column 70 on line 90 (the second page).
    const QList<QRect> items { QRect(60, 90, 10, 1) };
    // Lines times pages must reach 91: 60 times 2 is 120 and fits, 45 times 2 is 90 and does not,
    // 91 times 1 fits and 60 times 1 does not; 69 columns are one short of 70. Further down, 255
    // lines times 257 pages is 65535, the most 16 bits hold, while 258 pages give 65790.
    const struct {
        const char* columns;
        const char* lines;
        int pages;
        bool accepted;
        bool invalid = false;
    } cases[] = {
        { "69", "60", 2, false },
        { "70", "60", 2, true },
        { "80", "45", 2, false },
        { "80", "91", 1, true },
        { "80", "60", 1, false },
        { "8x", "60", 2, false, true },
        { "0", "60", 2, false, true },
        { "255", "255", 1, true },
        // The device file holds lines and columns in a byte each.
        { "256", "60", 2, false, true },
        { "80", "256", 2, false, true },
        // Lines are numbered in 16 bits on the controller.
        { "80", "255", 257, true },
        { "80", "255", 258, false, true },
    };
    for (const auto& c : cases) {
        m_ui.clear();
        CReportOptionsDlg dlg(values, items);
        // Custom is chosen so that the columns and lines fields are editable.
        dlg.findChild<QRadioButton*>("presetCustom")->click();
        dlg.findChild<QLineEdit*>("columns")->setText(QString::fromLatin1(c.columns));
        dlg.findChild<QLineEdit*>("lines")->setText(QString::fromLatin1(c.lines));
        dlg.findChild<QSpinBox*>("pages")->setValue(c.pages);
        dlg.accept();
        QCOMPARE(dlg.result() == QDialog::Accepted, c.accepted);
        if (!c.accepted) {
            // Input that does not parse or is out of range shows Invalid; values that parse but
            // cannot hold the item show the boundaries message.
            const QString why = c.invalid ? "Invalid" : "New page boundaries won't fit the current report items";
            QCOMPARE(m_ui.texts(), QStringList { why });
        }
    }
}

void TestReportEditor::optionsPresets()
{
    CReportOptionsDlg::Values values;
    // 132 columns select the wide preset, which locks the columns field; Default puts back 80.
    values.columns = 132;
    CReportOptionsDlg wide(values, {});
    QVERIFY(wide.findChild<QRadioButton*>("presetWide")->isChecked());
    QVERIFY(!wide.findChild<QLineEdit*>("columns")->isEnabled());
    wide.findChild<QRadioButton*>("presetDefault")->click();
    QCOMPARE(wide.findChild<QLineEdit*>("columns")->text(), QStringLiteral("80"));
    wide.findChild<QLineEdit*>("title")->setText(QString(40, QLatin1Char('T')));
    wide.accept();
    QCOMPARE(wide.values().columns, 80);
    // The title is cut to 32 characters on accept.
    QCOMPARE(wide.values().title.size(), 32);

    // With 100 by 66 the dialog opens on Custom, with the fields editable.
    values.columns = 100;
    values.lines = 66;
    CReportOptionsDlg custom(values, {});
    QVERIFY(custom.findChild<QRadioButton*>("presetCustom")->isChecked());
    QVERIFY(custom.findChild<QLineEdit*>("columns")->isEnabled());
}

void TestReportEditor::browserOffsets_data()
{
    // offsetPart is the row within the table. For the injectors, 30 shows as recipe 2, injector 6,
    // because 30 is 24 plus 6, and 24 as recipe 1, injector 24. Hidden fields, such as the first
    // field for one-level tables, are recorded as -.
    QTest::addColumn<quint32>("code");
    QTest::addColumn<int>("offsetPart");
    QTest::addColumn<QStringList>("fields"); // shown values of Offset 1 and Offset 2, "-" when hidden
    QTest::addColumn<int>("back");
    QTest::newRow("one level") << kMeterFactor << 4 << QStringList { "-", "4" } << 4;
    QTest::newRow("two levels") << kInjRate << 30 << QStringList { "2", "6" } << 30;
    QTest::newRow("two levels, last of first") << kInjRate << 24 << QStringList { "1", "24" } << 24;
    QTest::newRow("two levels, multiple of n") << kInjRate << 48 << QStringList { "3", "0" } << 48;
    QTest::newRow("single row") << kUnitTag << 1 << QStringList { "-", "-" } << 1;
    QTest::newRow("arm rows") << kArmState << 0 << QStringList { "-", "-" } << 0;
}

void TestReportEditor::browserOffsets()
{
    QFETCH(quint32, code);
    QFETCH(int, offsetPart);
    QFETCH(QStringList, fields);
    QFETCH(int, back);
    CReportParamBrowseDlg dlg(ReportCatalog::tables());
    dlg.select(code, offsetPart, 0);
    QStringList shown;
    for (int i = 0; i < 2; ++i)
        shown << (dlg.offsetField(i)->isHidden() ? QStringLiteral("-") : dlg.offsetField(i)->text());
    QCOMPARE(shown, fields);
    // Confirming unchanged gives the register's row back.
    dlg.accept();
    QVERIFY(dlg.hasChoice());
    QCOMPARE(dlg.chosenCode(), code);
    QCOMPARE(dlg.offsetPart(), back);
}

void TestReportEditor::browserSearchWalk()
{
    CReportParamBrowseDlg dlg(ReportCatalog::tables());
    // A new selection offers "1"; labels name the level and its range.
    dlg.find(QStringLiteral("injection"), true, false);
    QCOMPARE(dlg.tree()->currentItem()->text(0), QStringLiteral("Injection Rate"));
    QCOMPARE(dlg.offsetLabel(0)->text(), QStringLiteral("Recipe #: (1 - 50)"));
    QCOMPARE(dlg.offsetLabel(1)->text(), QStringLiteral("Injector #: (1 - 24)"));
    // Injector 25 is past the 24 injectors of a recipe, so accept refuses and no choice is made
    // yet.
    dlg.offsetField(0)->setText(QStringLiteral("3"));
    dlg.offsetField(1)->setText(QStringLiteral("25"));
    dlg.accept();
    QCOMPARE(m_ui.texts(), QStringList { "Invalid value entered for Offset 2 Injector #:\nValue too large." });
    QVERIFY(!dlg.hasChoice());
    dlg.offsetField(1)->setText(QStringLiteral("2x"));
    m_ui.clear();
    dlg.accept();
    QCOMPARE(
        m_ui.texts(), QStringList { "Invalid value entered for Offset 2 Injector #:\nInvalid character detected." });
    // Recipe 3, injector 5 gives row 5 + 24 * 2 = 53: the recipe number less one, times 24, plus
    // the injector.
    dlg.offsetField(1)->setText(QStringLiteral("5"));
    dlg.accept();
    QCOMPARE(dlg.offsetPart(), 5 + 24 * 2);

    // Find next goes on from the table found last without entering it.
    CReportParamBrowseDlg walk(ReportCatalog::tables());
    m_ui.clear();
    // The first search stops on the Meters table; the next one, with the last argument true, finds
    // no further match and says so.
    walk.find(QStringLiteral("Meter"), false, false);
    QCOMPARE(walk.tree()->currentItem()->text(0), QStringLiteral("Meters"));
    walk.find(QStringLiteral("Meter"), false, true);
    QCOMPARE(m_ui.texts(), QStringList { "Text Not Found" });
    walk.find(QStringLiteral("meter factor"), true, false);
    QCOMPARE(walk.tree()->currentItem()->text(0), QStringLiteral("Meter Factor"));
}

void TestReportEditor::browserSamplesFromConfiguration()
{
    // Only meter 3's factor and the arm state have a value in the "open configuration".
    ReportCatalog::setValueSource([](quint32 code) -> std::optional<QString> {
        // Masking off the low twelve bits gives every arm state row the value 5, while the meter
        // factor has a value only at row 3.
        if (code == (kMeterFactor | 3))
            return QStringLiteral("1.25");
        if ((code & ~0xFFFu) == kArmState)
            return QStringLiteral("5");
        return std::nullopt;
    });
    QStringList samples;
    // ReportCatalog::browse runs the dialog modally, so the samples are read in this handler: the
    // arm state shows Loading, the name for 5; the meter factor shows its NNNNNN placeholder until
    // Offset 2 is typed as 3, then 1.25 printed with the entry's precision of 4.
    FrameTest::onNextDialog([&samples](QDialog* dlg) {
        auto* browse = qobject_cast<CReportParamBrowseDlg*>(dlg);
        QVERIFY(browse);
        browse->find(QStringLiteral("Arm State"), false, false);
        samples << browse->sampleLabel()->text();
        browse->find(QStringLiteral("Meter Factor"), false, false);
        samples << browse->sampleLabel()->text();
        browse->offsetField(1)->clear();
        QTest::keyClicks(browse->offsetField(1), QStringLiteral("3"));
        samples << browse->sampleLabel()->text();
        browse->accept();
    });
    const std::optional<quint32> code = ReportCatalog::browse(nullptr, 0);
    // The value source is removed before any comparison that could fail and return early, leaving
    // it installed for later tests.
    ReportCatalog::setValueSource(nullptr);
    QCOMPARE(samples, QStringList({ "Sample: Loading", "Sample: NNNNNN", "Sample: 1.2500" }));
    QVERIFY(code);
    QCOMPARE(*code, kMeterFactor | 3);
}

void TestReportEditor::advancedChecks_data()
{
    // Each row builds an item from a data register, a reference register, a restriction index and
    // the offset flag, together with the message checkItem must show, or an empty string when the
    // item passes.
    QTest::addColumn<quint32>("data");
    QTest::addColumn<quint32>("reference");
    QTest::addColumn<int>("restriction");
    QTest::addColumn<bool>("useOffset");
    QTest::addColumn<QString>("message");
    QTest::newRow("always") << quint32(0) << quint32(0) << 0 << false << QString();
    QTest::newRow("nonzero on a text item")
        << quint32(0) << quint32(0) << 1 << false << "Function selected only valid for database data type items";
    QTest::newRow("reference nonzero without one")
        << kMeterFactor << quint32(0) << 2 << false << "Function selected requires a valid reference register";
    QTest::newRow("batch delivered on meters")
        << kMeterFactor << quint32(0) << 3 << false << "Function selected requires a register that has a batch offset";
    QTest::newRow("recipe delivered") << kInjRate << quint32(0) << 7 << false << QString();
    QTest::newRow("offset from a float")
        << kInjRate << kMeterFactor << 0 << true
        << "reference Parameter must be an integral type to use the value as an offset";
    QTest::newRow("offset on a single row")
        << kUnitTag << kArmState << 0 << true << "Cannot use an offset for this report item";
    QTest::newRow("offset without reference") << kInjRate << quint32(0) << 0 << true
                                              << "Must select a valid reference parameter (or clear \"Use refererence "
                                                 "Register's value...\" checkbox)";
    QTest::newRow("offset from arm state") << kInjRate << kArmState << 0 << true << QString();
}

void TestReportEditor::advancedChecks()
{
    QFETCH(quint32, data);
    QFETCH(quint32, reference);
    QFETCH(int, restriction);
    QFETCH(bool, useOffset);
    QFETCH(QString, message);
    ReportItem item;
    // Without a data register the item is user text, which the "nonzero on a text item" row
    // depends on.
    item.type = data ? ReportItem::DataValue : ReportItem::UserText;
    item.dataRegister = data;
    item.referenceRegister = reference;
    item.restriction = restriction;
    item.useReferenceOffset = useOffset;
    QCOMPARE(CReportItemAdvancedDlg::checkItem(item), message.isEmpty());
    // m_ui is cleared in init, so the texts hold only checkItem's message.
    QCOMPARE(m_ui.texts(), message.isEmpty() ? QStringList() : QStringList { message });

    // The offset box is offered only where it could be used.
    CReportItemAdvancedDlg dlg(item);
    // The offset box must be enabled only when both registers are set, the reference is not the
    // float meter factor and the data register is not the single-row unit tag.
    const bool usable = reference && data && reference != kMeterFactor && data != kUnitTag;
    QCOMPARE(dlg.offsetBox()->isEnabled(), usable);
}

void TestReportEditor::filesRoundTrip()
{
    CDataFolder::setCurrent(m_dir.path() + "/");
    CReportDocument doc;
    doc.onNewDocument();
    doc.setReportTitle(QStringLiteral("Loading Ticket"));
    doc.setPage(132, 66, 3);
    doc.setFormFeed(false);
    doc.setCharSet(2);
    doc.insertItem(textItem(0, 0, QStringLiteral("LOADING TICKET")));
    doc.insertItem(textItem(150, 100, QStringLiteral("End")));
    const QString path = m_dir.filePath("round.tk4rep");
    QVERIFY(doc.onSaveDocument(path));
    QVERIFY(!doc.isModified());

    // The first entry holds the title and page settings, the rest the items, so mid(1) compares
    // the items alone.
    const auto layoutOf = [](const CReportDocument& d) {
        QStringList out { QStringLiteral("%1 %2x%3x%4 ff%5 cs%6")
                              .arg(d.reportTitle())
                              .arg(d.columnsPerPage())
                              .arg(d.linesPerPage())
                              .arg(d.pages())
                              .arg(d.formFeed())
                              .arg(d.charSet()) };
        for (const ReportItem* item : d.items())
            out << QStringLiteral("%1,%2:%3").arg(item->line).arg(item->column).arg(item->text);
        return out;
    };
    CReportDocument back;
    QVERIFY(back.onOpenDocument(path));
    QCOMPARE(layoutOf(back), layoutOf(doc));
    QVERIFY(!back.isModified());

    // The same content under an old-kind name opens modified and is saved in the current form.
    const QString old = m_dir.filePath("ROUND2.RPX");
    QVERIFY(QFile::copy(path, old));
    CReportDocument fromOld;
    QVERIFY(fromOld.onOpenDocument(old));
    fromOld.setPathName(old, false);
    QVERIFY(fromOld.isModified());
    // Save keeps the base name and switches the extension to .tk4rep.
    QVERIFY(fromOld.fileSave());
    QCOMPARE(fromOld.pathName(), m_dir.filePath("ROUND2.tk4rep"));
    QFile saved(fromOld.pathName());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.read(4), QByteArray("\x59\x77\x00\x00", 4)); // 30553

    // A fetched controller file becomes a report file of its own.
    doc.setFormFeed(false);
    // compile with 1 gives the controller file TRANRPT1.CFG.
    const QString device = ReportFiles::compile(doc, 1);
    QCOMPARE(QFileInfo(device).fileName(), QStringLiteral("TRANRPT1.CFG"));
    const QString fetched = m_dir.filePath("fetched.tk4rep");
    QVERIFY(ReportTransfer::convertFetched(4, device, fetched));
    CReportDocument pulled;
    QVERIFY(pulled.onOpenDocument(fetched));
    // Only the items are compared; mid(1) leaves out the line with the title and page settings.
    QCOMPARE(layoutOf(pulled).mid(1), layoutOf(doc).mid(1));

    // A file that is not a report is refused with a message, and the document keeps what it had.
    m_ui.clear();
    // Opening a file that is not a report into back fails with one message, and back keeps its
    // earlier content.
    QVERIFY(!back.onOpenDocument(device));
    QCOMPARE(m_ui.texts().size(), 1);
    QCOMPARE(layoutOf(back), layoutOf(doc));
}

void TestReportEditor::saveRules()
{
    const QString folder = m_dir.filePath("save");
    QDir().mkpath(folder);

    // An old-kind file is never written back: Save asks for a ".tk4rep" name.
    for (const QString& name : { QStringLiteral("OLD.RPX"), QStringLiteral("old.rpx") }) {
        // Both cases of the extension are covered; Save proposes the same folder and base name
        // with .tk4rep, and the empty queued answer cancels it, so fileSave returns false.
        QFile old(folder + "/" + name);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("x");
        old.close();
        CReportDocument doc;
        doc.onNewDocument();
        doc.setPathName(old.fileName(), false);
        m_ui.proposed.clear();
        m_ui.queueFileName(QString());
        QVERIFY(!doc.fileSave());
        QCOMPARE(m_ui.proposed, QStringList { folder + "/" + QFileInfo(name).completeBaseName() + ".tk4rep" });
    }

    // A file that is gone is asked for too; an existing unchanged one is left alone.
    CReportDocument gone;
    gone.onNewDocument();
    gone.setPathName(folder + "/gone.tk4rep", false);
    m_ui.proposed.clear();
    m_ui.queueFileName(QString());
    // The file was never written, so Save asks for a name, as for a new report.
    QVERIFY(!gone.fileSave());
    QCOMPARE(m_ui.proposed.size(), 1);

    QFile kept(folder + "/kept.tk4rep");
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.write("kept");
    kept.close();
    CReportDocument unchanged;
    unchanged.onNewDocument();
    unchanged.setPathName(kept.fileName(), false);
    m_ui.proposed.clear();
    // An existing file with no changes saves without a prompt or a message.
    QVERIFY(unchanged.fileSave());
    QVERIFY(m_ui.proposed.isEmpty());
    QVERIFY(m_ui.texts().isEmpty());
}

void TestReportEditor::saveChangesQuestion()
{
    CReportDocument doc;
    doc.onNewDocument();
    doc.setTitle(QStringLiteral("Report1"));
    // An unmodified report asks nothing and lets the close go on.
    QVERIFY(doc.saveModified());
    QVERIFY(m_ui.texts().isEmpty());

    doc.setModifiedFlag(true);
    // Cancel stops the close; No lets it go on without saving.
    m_ui.queueAnswer(IDCANCEL);
    QVERIFY(!doc.saveModified());
    QCOMPARE(m_ui.texts(), QStringList { "Save changes to Report1?" });
    m_ui.queueAnswer(IDNO);
    QVERIFY(doc.saveModified());
    // Yes saves as Save does: an unsaved report asks for its name.
    m_ui.proposed.clear();
    // A Yes followed by a cancelled Save As also stops the close; the proposed name is the title
    // plus .tk4rep.
    m_ui.queueAnswer(IDYES);
    m_ui.queueFileName(QString());
    QVERIFY(!doc.saveModified());
    QCOMPARE(m_ui.proposed, QStringList { "Report1.tk4rep" });
}

void TestReportEditor::printShowsHeadingAndItems()
{
    Editor e;
    e.doc->setPage(80, 60, 2);
    e.add(0, 0, QStringLiteral("BATCH REPORT"));
    e.add(3, 40, QStringLiteral("Total"));
    e.add(61, 5, QStringLiteral("Second page"));
    const QString pdf = m_dir.filePath("report.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QVERIFY(e.view->printTo(printer));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Sample - Printed ")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("BATCH REPORT")));
    QVERIFY(text.contains(QStringLiteral("Total")));
    // pdftotext ends each page with a form feed, so splitting on it gives one string per page.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QVERIFY(pages.size() >= 2);
    QVERIFY(pages.at(1).contains(QStringLiteral("Second page")));
    QVERIFY(!pages.at(0).contains(QStringLiteral("Second page")));
    // The heading is the title, then "Sample - Printed", then the time as full month name,
    // two-digit day, year and 24-hour hours:minutes, with a trailing blank.
    QCOMPARE(e.view->printHeading(QDateTime(QDate(2026, 3, 4), QTime(9, 5))),
        e.doc->title() + QStringLiteral(" Sample - Printed March 04, 2026 09:05 "));
}

void TestReportEditor::pushNeedsSavedReport()
{
    // Without a connected configuration neither command is offered.
    CReportDocument doc;
    doc.onNewDocument();
    // The document handles both commands itself and leaves them off while no configuration is
    // connected.
    for (int id : { ID_READALL, ID_DUMPALL }) {
        CCmdUI ui { id };
        QVERIFY(doc.updateCommand(ui));
        QVERIFY(!ui.enabled);
    }
    doc.setModifiedFlag(true);
    // Pushing a modified report asks for a save first.
    doc.push();
    QCOMPARE(m_ui.texts(), QStringList { "Please save file before attempting to push it to Tarnvik." });
}

QTEST_MAIN(TestReportEditor)
#include "tst_reporteditor.moc"
