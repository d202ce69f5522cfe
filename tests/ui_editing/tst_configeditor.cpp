/*
 * Qt Test suite for the configuration editor. The Editor helper builds a document with its tree
 * and list views inside a frame; tests select tree nodes and check what the frame and list then
 * show. Edit dialogs are either built on their own (set m_param or m_newValue, call prepare(),
 * then accept()) or reached through CParamListView::editRow with a runner installed by
 * setDialogRunner: the runner receives the dialog, drives it and returns the result code. User
 * messages land in the scripted user interface, which init() replaces before every test so texts()
 * holds only that test's messages; cleanup() removes the runner so it cannot reach the next test.
 * Settings, print and screenshot output go to a temporary directory or the artifacts directory.
 */
#include "core/app/CAppSettings.h"
#include "core/config/CBrivaneDoc.h"
#include "core/model/CMetadata.h"
#include "core/session/CCoreSession.h"
#include "ui/app/CChildFrame.h"
#include "ui/app/CParameterHelp.h"
#include "ui/app/CommandId.h"
#include "ui/config/CConfigDocument.h"
#include "ui/editing/CBitmapParamEditDlg.h"
#include "ui/editing/CDirectoryView.h"
#include "ui/editing/CFindDialog.h"
#include "ui/editing/CParamEditIPDlg.h"
#include "ui/editing/CParamListView.h"
#include "ui/editing/CStringArrayDialog.h"
#include "ui/editing/ConfigPrint.h"

#include "../editing/EditorTestUtil.h"
#include "CScriptedUserInterface.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

using namespace EditorTestUtil;

namespace {

// A configuration in its frame, as the program shows it.
struct Editor {
    // Raw pointers filled by the constructor; the destructor deletes only frame and doc, and tree
    // and list are handed to the frame.
    CConfigDocument* doc = nullptr;
    CChildFrame* frame = nullptr;
    CDirectoryView* tree = nullptr;
    CParamListView* list = nullptr;

    // The document gets its new-document setup and the title before any view exists; printToPdf
    // expects "Untitled1" in its page header. The views get their initial update only after the
    // frame is sized and shown.
    Editor()
    {
        doc = new CConfigDocument;
        doc->onNewDocument();
        doc->setTitle(QStringLiteral("Untitled1"));
        tree = new CDirectoryView(doc);
        list = new CParamListView(doc);
        frame = new CChildFrame(doc, nullptr, tree, list);
        frame->resize(1100, 640);
        frame->show();
        tree->onInitialUpdate();
        list->onInitialUpdate();
    }
    ~Editor()
    {
        // The frame is built on doc, so it goes first; deleting doc first would leave the frame
        // pointing at a freed document.
        delete frame;
        delete doc;
    }
    // Dereferences doc->core() directly, so the document must have its core from onNewDocument.
    CBrivaneDoc& core() const { return *doc->core(); }
    // Returns the tree's answer, so callers can wrap it in QVERIFY.
    bool select(const CDirBase* data) const { return tree->select(data); }
    // Linear search over the rows the list shows; it returns the first row whose parameter has
    // this column name, or -1. Where blocks repeat the same columns, the first block's row wins.
    int rowOf(const QString& column) const
    {
        for (int r = 0; r < list->rowCountShown(); ++r) {
            if (list->paramAt(r)->columnName == column)
                return r;
        }
        return -1;
    }
    // Row must be a valid top-level row, since the item pointer is used unchecked.
    QString cell(int row, int column) const { return list->topLevelItem(row)->text(column); }
};

// Built from the compile-time BRIVANE_BIN_DIR; mkpath creates the folder on first use and does
// nothing if it exists.
QString artifactsDir()
{
    const QString dir = QStringLiteral(BRIVANE_BIN_DIR "/../artifacts");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// Runs the external pdftotext with -layout, writing to "-" (standard output). It waits up to 30 s
// and returns whatever output arrived, so a missing tool gives an empty string. pdftotext
// separates pages with form feeds, which printToPdf counts.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A stand-alone parameter for dialog tests with no document: one decimal, width 5, optional choice
// labels and one empty value.
CParam numberParam(uint8_t kind, float max, const QStringList& choices = {})
{
    CParam p;
    p.kind = kind;
    p.maximum = max;
    p.decimals = 1;
    p.width = 5;
    p.choices = choices;
    p.values = { QString() };
    return p;
}

} // namespace

// Each private slot is one test, and QtTest runs a slot's *_data companion first to supply its
// rows. init and cleanup wrap every test; initTestCase runs once.
class TestConfigEditor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void openingShowsLayout();
    void selection_data();
    void selection();
    void topologyRebuildsOnlyWhenItChanges();
    void blocksEditTheirOwnRow();
    void securityLevelColumn();
    void readOnlyParameters_data();
    void readOnlyParameters();
    void enterAndTab();
    void generalDialogChecks_data();
    void generalDialogChecks();
    void choiceDialog();
    void bitDialogs_data();
    void bitDialogs();
    void additiveMaskOpensItsBoxes();
    void keysAndReportedValuesStayPut();
    void dialogHelpIsTheListHelp();
    void helpWithoutBrowser();
    void listContextMenu();
    void columnsFitTheirTexts();
    void pasteOnlineSaysOnlyTheFileChanged();
    void addressDialog();
    void copyPasteThroughTheTree();
    void pasteAfterSourceClosed();
    void printToPdf();
    void findDialog();
    void entrySelection();
    void screenshots();

private:
    // Lives for the whole run and holds the settings file and the PDFs.
    QTemporaryDir m_dir;
    // Started once in initTestCase and shared by every test.
    std::unique_ptr<CCoreSession> m_session;
    // Replaced in init, so messages never carry over between tests.
    std::unique_ptr<CScriptedUserInterface> m_ui;
};

// The settings store points into the temporary directory, so no real user settings are read or
// written. Turning off auto-connect keeps documents offline unless a test sets the connection
// state itself, as pasteOnlineSaysOnlyTheFileChanged does. If the session fails to start, the
// whole case stops.
void TestConfigEditor::initTestCase()
{
    CAppSettings::setStoreFileForTesting(m_dir.filePath("settings.ini"));
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    CBrivaneDoc::setAutoConnectAllowed(false);
    m_session = std::make_unique<CCoreSession>();
    QVERIFY(m_session->start());
}

// Assigning a default-constructed CAppSettings undoes changes such as showSecLvl that earlier
// tests made.
void TestConfigEditor::init()
{
    m_ui = std::make_unique<CScriptedUserInterface>();
    CAppSettings::active() = CAppSettings {};
}

// An empty function removes the runner, so later edits no longer use this test's lambda.
void TestConfigEditor::cleanup() { CParamListView::setDialogRunner({}); }

// A new document selects directories()[1] and the first list row. The value column of
// num_physical_arms shows the choice label at index 2, not a raw number.
void TestConfigEditor::openingShowsLayout()
{
    Editor e;
    QCOMPARE(e.tree->topLevelItem(0)->text(0), QString("Config Directory"));
    QCOMPARE(e.tree->currentItem()->text(0), QString("000 - Load Arm Layout"));
    QCOMPARE(e.frame->currentDirectory(), e.core().directories()[1].get());
    QCOMPARE(e.list->columnCount(), 4);
    QCOMPARE(e.list->headerItem()->text(3), QString("Comments"));
    const int arms = e.rowOf("num_physical_arms");
    QVERIFY(arms >= 0);
    QCOMPARE(e.cell(arms, CParamListView::ColId), QString("001"));
    QCOMPARE(e.cell(arms, CParamListView::ColValue), e.list->paramAt(arms)->choices.value(2));
    QCOMPARE(e.list->currentItem(), e.list->topLevelItem(0));
}

// rows -1 means only "some rows are shown"; row is the table row the frame reports.
void TestConfigEditor::selection_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("subIndex"); // -1: none
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("rows");

    // Selecting the system root chooses no subdirectory and leaves the list empty.
    QTest::newRow("system root shows nothing") << "System Directory"
                                               << "system_config" << -1 << 0 << 0;
    // Forty rows in four blocks means ten rows per block, each block headed by its key row.
    QTest::newRow("serial ports in four blocks") << "Serial Port"
                                                 << "serial_port_config" << 0 << 0 << 40;
    QTest::newRow("ten user alarms") << "User Alarms"
                                     << "user_alarm_config" << 0 << 0 << 50;
    // "Pulse Input 03" is the third one, so zero-based subdirectory index and table row are both
    // 2.
    QTest::newRow("third pulse input") << "Pulse Input 03"
                                       << "pulse_in_config" << 2 << 2 << -1;
    QTest::newRow("communications") << "700 - Communications"
                                    << "comm_config" << 0 << 0 << -1;
    QTest::newRow("bay A") << "Bay A"
                           << "bay_config" << 0 << 0 << 21;
}

// Selection goes through setCurrentItem as a click would, and the frame's directory, subdirectory
// and row are read afterwards.
void TestConfigEditor::selection()
{
    QFETCH(QString, item);
    QFETCH(QString, table);
    QFETCH(int, subIndex);
    QFETCH(int, row);
    QFETCH(int, rows);
    Editor e;
    const CTreeNode* node = e.tree->model().findText(item);
    QVERIFY(node);
    e.tree->setCurrentItem(e.tree->itemOf(node));
    QCOMPARE(e.frame->currentDirectory()->tableName(), table);
    // A missing subdirectory maps to -1 to match the data column.
    QCOMPARE(e.frame->currentSubdirectory() ? e.frame->currentSubdirectory()->index() : -1, subIndex);
    QCOMPARE(e.frame->currentRow(), row);
    if (rows >= 0)
        QCOMPARE(e.list->rowCountShown(), rows);
    else
        QVERIFY(e.list->rowCountShown() > 0);
}

// buildCount counts full tree rebuilds; the Editor constructor accounts for the first.
void TestConfigEditor::topologyRebuildsOnlyWhenItChanges()
{
    Editor e;
    QCOMPARE(e.tree->buildCount(), 1);
    // A product's name leaves the layout alone: items and selection stay.
    const CTreeNode* product = e.tree->model().findText("100 - Product Identification");
    e.tree->setCurrentItem(e.tree->itemOf(product));
    QTreeWidgetItem* selected = e.tree->currentItem();
    // The runner types into the dialog and accepts; returning dlg.result() makes editRow see
    // Accepted and store the value.
    CParamListView::setDialogRunner([](CParamEditDlg& dlg) {
        dlg.newEdit()->setText("DIESEL");
        dlg.accept();
        return dlg.result();
    });
    QVERIFY(e.list->editRow(e.rowOf("product_name")));
    QCOMPARE(e.cell(e.rowOf("product_name"), CParamListView::ColValue), QString("DIESEL"));
    QVERIFY(e.doc->isModified());
    // Same count and the same item pointer: the tree kept its items.
    QCOMPARE(e.tree->buildCount(), 1);
    QCOMPARE(e.tree->currentItem(), selected);

    // Three arms rebuild the tree with a third arm.
    e.select(e.core().directories()[1].get());
    CParamListView::setDialogRunner([](CParamEditDlg& dlg) {
        // Changing the arm count changes the layout, so the tree must rebuild once and gain an
        // "Arm 3" node.
        dlg.choiceBox()->setCurrentIndex(3);
        dlg.accept();
        return dlg.result();
    });
    QVERIFY(e.list->editRow(e.rowOf("num_physical_arms")));
    QCOMPARE(e.tree->buildCount(), 2);
    QVERIFY(e.tree->model().findText("Arm 3"));
}

// The list lays the blocks back to back, each perBlock rows long and starting with its key row.
// With ten rows per block, row 2 * perBlock = 20 is the third key row and 23 an ordinary parameter
// in that block.
void TestConfigEditor::blocksEditTheirOwnRow()
{
    Editor e;
    e.tree->setCurrentItem(e.tree->itemOf(e.tree->model().findText("Serial Port")));
    const int perBlock = int(e.frame->currentSubdirectory()->params().size());
    // The third block's key row reads "- 3" and its rows edit table row 2.
    QVERIFY(e.cell(2 * perBlock, CParamListView::ColDescription).endsWith(" - 3"));
    QCOMPARE(e.cell(2 * perBlock, CParamListView::ColValue), QString());
    const int row = 2 * perBlock + 3;
    QString caption;
    // The runner records the caption and rejects, so editRow returns false and nothing is stored.
    CParamListView::setDialogRunner([&](CParamEditDlg& dlg) {
        caption = dlg.m_caption;
        return int(QDialog::Rejected);
    });
    QVERIFY(!e.list->editRow(row));
    QVERIFY2(caption.startsWith("Serial Port 3 : "), qPrintable(caption));
    // The parameter shown in the third block edits table row 2.
    QCOMPARE(e.list->paramAt(row)->editRow, 2);
    // Key rows are not edited.
    caption.clear();
    // On a key row editRow refuses before any dialog opens, so the runner never sets caption.
    QVERIFY(!e.list->editRow(2 * perBlock));
    QVERIFY(caption.isEmpty());
}

// showSecLvl is read when a directory is selected, so the column appears only after the next
// select and goes again on the last one.
void TestConfigEditor::securityLevelColumn()
{
    Editor e;
    QCOMPARE(e.list->columnCount(), 4);
    CAppSettings::active().showSecLvl = true;
    e.select(e.core().systemDirectory()->subdir(1));
    QCOMPARE(e.list->columnCount(), 5);
    QCOMPARE(e.list->headerItem()->text(4), QString("Security Level"));
    // The width check ensures the header text is not cut off.
    QVERIFY(e.list->columnWidth(4) >= e.list->fontMetrics().horizontalAdvance("Security Level"));
    const int tz = e.rowOf("terminal_name");
    // Levels are shown one-based: securityLevelIndex 0 reads "Level 1".
    QCOMPARE(e.cell(tz, 4), QStringLiteral("Level %1").arg(e.list->paramAt(tz)->securityLevelIndex + 1));
    // The clock shows no level.
    QCOMPARE(e.cell(e.rowOf("clock_entry"), 4), QString());
    CAppSettings::active().showSecLvl = false;
    e.select(e.core().directories()[1].get());
    QCOMPARE(e.list->columnCount(), 4);
}

// Each message must match exactly, line break included.
void TestConfigEditor::readOnlyParameters_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("message");
    QTest::newRow("date")
        << "date_entry"
        << "You can only read this program parameter.\nUse the SD command in Terminal Emulator to set time/date.";
    QTest::newRow("clock") << "clock_entry"
                           << "You can only read this program parameter.";
}

// A read-only parameter is refused before any dialog: the runner is not called and the one message
// goes to the scripted UI.
void TestConfigEditor::readOnlyParameters()
{
    QFETCH(QString, column);
    QFETCH(QString, message);
    Editor e;
    e.select(e.core().systemDirectory()->subdir(1));
    bool opened = false;
    CParamListView::setDialogRunner([&](CParamEditDlg&) {
        opened = true;
        return int(QDialog::Accepted);
    });
    QVERIFY(!e.list->editRow(e.rowOf(column)));
    QVERIFY(!opened);
    QCOMPARE(m_ui->texts(), QStringList { message });
}

// The frame must be the active window for key and focus events to reach the views.
void TestConfigEditor::enterAndTab()
{
    Editor e;
    QApplication::setActiveWindow(e.frame);
    e.select(e.core().systemDirectory()->subdir(1));
    const int row = e.rowOf("terminal_name");
    e.list->setCurrentItem(e.list->topLevelItem(row));
    e.list->setFocus();
    QString edited;
    // The runner records which parameter it was opened for and rejects, so the value stays
    // unchanged.
    CParamListView::setDialogRunner([&](CParamEditDlg& dlg) {
        edited = dlg.m_param->columnName;
        return int(QDialog::Rejected);
    });
    QTest::keyClick(e.list, Qt::Key_Return);
    QCOMPARE(edited, QString("terminal_name"));
    edited.clear();
    const QPoint at = e.list->visualItemRect(e.list->topLevelItem(row)).center();
    // A single click, then a double click on the same row, must open the editor just as Return
    // does.
    QTest::mouseClick(e.list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(e.list->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(edited, QString("terminal_name"));

    // Waits until the frame is active again before testing Tab, because focus moves only inside
    // the active window.
    QVERIFY(QTest::qWaitForWindowActive(e.frame));
    e.list->setFocus();
    QTest::keyClick(e.list, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e.tree));
    QTest::keyClick(e.tree, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e.list));
}

// An empty message means accept; stored is the value the dialog keeps, in its own format.
void TestConfigEditor::generalDialogChecks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<float>("maximum");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QString>("stored");

    QTest::newRow("above the maximum") << int(CParam::KindReal) << 999.9f << "1000"
                                       << "Enter a number between 0 and 999.9."
                                       << "";
    // 1e39 is beyond the largest float (about 3.4e38), so it fails the range check with its own
    // message, unlike "1000".
    QTest::newRow("beyond any float") << int(CParam::KindReal) << 999.9f << "1e39"
                                      << "Value out of range"
                                      << "";
    QTest::newRow("empty") << int(CParam::KindReal) << 999.9f << ""
                           << "Value not valid"
                           << "";
    QTest::newRow("at the maximum") << int(CParam::KindReal) << 999.9f << "999.9"
                                    << ""
                                    << "999.9";
    // A decimal comma is read as a point for real numbers and stored as "5.5".
    QTest::newRow("decimal comma") << int(CParam::KindReal) << 999.9f << "5,5"
                                   << ""
                                   << "5.5";
    QTest::newRow("trailing junk") << int(CParam::KindReal) << 999.9f << "12ab"
                                   << "Enter a number, such as 12.5."
                                   << "";
    // For whole numbers the same comma is rejected, as are fractions and hexadecimal.
    QTest::newRow("comma in a whole number") << int(CParam::KindInteger) << 99.f << "5,5"
                                             << "Enter a whole number, such as 12."
                                             << "";
    QTest::newRow("fraction in a whole number") << int(CParam::KindInteger) << 99.f << "2.7"
                                                << "Enter a whole number, such as 12."
                                                << "";
    QTest::newRow("hexadecimal") << int(CParam::KindInteger) << 99.f << "0x10"
                                 << "Enter a whole number, such as 12."
                                 << "";
    // For text the maximum is a character count: 8 characters pass and 9 are refused.
    QTest::newRow("eight characters") << int(CParam::KindText) << 8.f << "12345678"
                                      << ""
                                      << "12345678";
    QTest::newRow("nine characters") << int(CParam::KindText) << 8.f << "123456789"
                                     << "Enter no more than 8 characters."
                                     << "";
}

// The dialog runs without any document: m_param points at the local p, and prepare() must come
// before newEdit() is used. accept() validates the input. On failure the result stays Rejected,
// exactly one message is shown and the typed text stays in the field for correction. On success
// the given security level 2 is left unchanged.
void TestConfigEditor::generalDialogChecks()
{
    QFETCH(int, kind);
    QFETCH(float, maximum);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    const CParam p = numberParam(uint8_t(kind), maximum);
    CParamEditDlg dlg;
    dlg.m_param = &p;
    dlg.m_securityLevel = 2;
    dlg.prepare();
    QCOMPARE(dlg.windowTitle(), QString("Edit Program Code Data"));
    dlg.newEdit()->setText(typed);
    dlg.accept();
    if (message.isEmpty()) {
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.m_newValue, stored);
        QCOMPARE(dlg.m_securityLevel, 2);
        QVERIFY(m_ui->texts().isEmpty());
    } else {
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(m_ui->texts(), QStringList { message });
        QCOMPARE(dlg.newEdit()->text(), typed);
    }
}

// Choice labels make the dialog use a combo box instead of a text field, so newEdit() is null.
void TestConfigEditor::choiceDialog()
{
    const CParam p = numberParam(CParam::KindInteger, 2, { "Off", "On", "Auto" });
    CParamEditDlg dlg;
    dlg.m_param = &p;
    dlg.m_newValue = "1";
    dlg.prepare();
    QVERIFY(!dlg.newEdit());
    // The choice list takes the focus, not the read-only current value.
    QCOMPARE(dlg.focusWidget(), static_cast<QWidget*>(dlg.choiceBox()));
    QCOMPARE(dlg.choiceBox()->count(), 3);
    // m_newValue "1" is shown as the label at index 1, "On".
    QCOMPARE(dlg.findChild<QLineEdit*>("currentValue")->text(), QString("On"));
    QCOMPARE(dlg.levelBox()->count(), 5);
    QCOMPARE(dlg.levelBox()->itemText(4), QString("Level 5"));
    dlg.choiceBox()->setCurrentIndex(2);
    dlg.accept();
    // The stored value is the chosen index, not its label.
    QCOMPARE(dlg.m_newValue, QString("2"));
}

// ticked holds zero-based box indices; result is the decimal mask after accept.
void TestConfigEditor::bitDialogs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("result");

    // Additives 1 and 24 are bits 0 and 23: 1 + 8388608 = 8388609.
    QTest::newRow("additives 1 and 24") << "additive"
                                        << "0" << QList<int> { 0, 23 } << QString::number((1 << 23) + 1);
    // Boxes 1 and 6 give 2 + 64 = 66.
    QTest::newRow("meter 2 and downstream") << "meter"
                                            << "0" << QList<int> { 1, 6 } << "66";
    QTest::newRow("product boxes follow the value") << "product"
                                                    << "5" << QList<int> {} << "5";
    // Stored 1 keeps box 0 ticked; adding box 2 gives 1 | 4 = 5.
    QTest::newRow("alarm relay 2") << "alarm"
                                   << "1" << QList<int> { 2 } << "5";
}

// The dialog type follows the kind column. prepare() loads the boxes from m_newValue, so boxes
// already set stay ticked and the ticks are added to them.
void TestConfigEditor::bitDialogs()
{
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    QFETCH(QList<int>, ticked);
    QFETCH(QString, result);
    std::unique_ptr<CBitmapParamEditDlg> dlg;
    if (kind == "additive")
        dlg = std::make_unique<CAdditiveBitmapDlg>();
    else if (kind == "meter")
        dlg = std::make_unique<CMeterBitmapDlg>();
    else if (kind == "product")
        dlg = std::make_unique<CProductBitmapDlg>();
    else
        dlg = std::make_unique<CAlarmBitmapDlg>();
    dlg->m_newValue = stored;
    dlg->prepare();
    // Box 0 mirrors bit 0 of the stored value.
    QCOMPARE(dlg->box(0)->isChecked(), bool(stored.toInt() & 1));
    for (int bit : ticked)
        dlg->box(bit)->setChecked(true);
    dlg->accept();
    QCOMPARE(dlg->result(), int(QDialog::Accepted));
    QCOMPARE(dlg->m_newValue, result);
}

// Looks through product directory 0 for the subdirectory that holds prd_add_mask, then edits it
// through the list.
void TestConfigEditor::additiveMaskOpensItsBoxes()
{
    Editor e;
    CDirectory* product = directory(e.core(), "product_config", 0);
    const CSubdirectory* screen = nullptr;
    for (const auto& sub : product->subdirs()) {
        if (sub->findParamByColumn("prd_add_mask"))
            screen = sub.get();
    }
    QVERIFY(screen);
    // Additive 1, and a bit no additive stands for: the dialog stores exactly the boxes.
    QVERIFY(set(e.core(), "product_config", "prd_add_mask", 0, QString::number((1 << 30) + 1)));
    QVERIFY(e.select(screen));
    bool bitsShown = false;
    CParamListView::setDialogRunner([&](CParamEditDlg& dlg) {
        auto* bits = qobject_cast<CBitmapParamEditDlg*>(&dlg);
        if (!bits)
            return int(QDialog::Rejected);
        // A stored 1 is additive 1 alone.
        bitsShown = bits->box(0)->isChecked() && !bits->box(1)->isChecked() && bits->box(23) && !bits->box(24);
        bits->box(2)->setChecked(true);
        dlg.accept();
        return dlg.result();
    });
    QVERIFY(e.list->editRow(e.rowOf("prd_add_mask")));
    QVERIFY(bitsShown);
    // Box 0 plus the new box 2 give 1 + 4 = 5; bit 30 is dropped because the dialog writes only
    // its boxes.
    QCOMPARE(get(e.core(), "product_config", "prd_add_mask", 0), QString("5"));
    QCOMPARE(e.cell(e.rowOf("prd_add_mask"), CParamListView::ColValue), QString("Additive 1, Additive 3"));
}

// Both rows are refused without a dialog, each with its own message, in the order edited.
void TestConfigEditor::keysAndReportedValuesStayPut()
{
    Editor e;
    bool opened = false;
    CParamListView::setDialogRunner([&](CParamEditDlg&) {
        opened = true;
        return int(QDialog::Accepted);
    });
    QVERIFY(e.select(e.core().systemDirectory()->subdir(1)));
    QVERIFY(e.rowOf("mac_address") >= 0);
    QVERIFY(e.cell(e.rowOf("mac_address"), CParamListView::ColComments).startsWith("Read Only"));
    QVERIFY(!e.list->editRow(e.rowOf("mac_address")));
    // tree->select takes the node's data, found here by its text.
    QVERIFY(e.tree->select(e.tree->model().findText("User Alarms")->data));
    QVERIFY(!e.list->editRow(e.rowOf("user_alarm_config_id")));
    QVERIFY(!opened);
    QCOMPARE(m_ui->texts().size(), 2);
    QVERIFY2(m_ui->texts().at(0).contains("reported by the controller"), qPrintable(m_ui->texts().at(0)));
    QVERIFY2(m_ui->texts().at(1).contains("cannot be changed"), qPrintable(m_ui->texts().at(1)));
}

// While help lives it is CParameterHelp::shared(), so the dialog's Help button and F1 both reach
// it. The opener records URLs and reports success instead of starting a browser.
void TestConfigEditor::dialogHelpIsTheListHelp()
{
    CParameterHelp help; // the program's help while it lives
    QCOMPARE(&CParameterHelp::shared(), &help);
    QList<QUrl> opened;
    help.setOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    Editor e;
    QVERIFY(e.select(e.core().systemDirectory()->subdir(1)));
    const CParam* p = e.list->paramAt(e.rowOf("terminal_name"));
    // The page name is the metadata help topic for the parameter's key, turned into a topic name,
    // with ".htm" added.
    const QString page = CParameterHelp::topicName(CMetadata::instance().helpTopic(p->key())) + ".htm";
    QVERIFY(page.startsWith("system_config-"));

    CParamEditDlg dlg;
    dlg.m_param = p;
    dlg.prepare();
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help)->click();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(QFileInfo(opened.last().toLocalFile()).fileName(), page);
    // F1 inside the dialog, twice: the page each time.
    QTest::keyClick(&dlg, Qt::Key_F1);
    QTest::keyClick(&dlg, Qt::Key_F1);
    // One Help click plus two F1 presses give three opens, and no message is shown.
    QCOMPARE(opened.size(), 3);
    QVERIFY(m_ui->texts().isEmpty());
}

// Without an opener that succeeds, showTopic reports Unavailable and tells the user the page's
// native path.
void TestConfigEditor::helpWithoutBrowser()
{
    CParameterHelp help;
    // No way to show the page: the user learns where it is.
    help.setOpener([](const QUrl&) { return false; });
    QCOMPARE(help.showTopic("system_config-terminal_name"), CParameterHelp::Unavailable);
    QCOMPARE(m_ui->texts().size(), 1);
    QVERIFY2(
        m_ui->texts().first().contains(QDir::toNativeSeparators(CParameterHelp::pageOf("system_config-terminal_name"))),
        qPrintable(m_ui->texts().first()));

    // The program's own window shows the page; its index groups by screen, not by table.
    CParameterHelp window;
    QVERIFY(window.showContents());
    // The lambda looks through the top-level widgets for the one named "helpWindow"; QPointer
    // becomes null if that widget is destroyed later.
    QPointer<QTextBrowser> browser
        = qobject_cast<QTextBrowser*>(QApplication::topLevelWidgets().isEmpty() ? nullptr : [] {
              for (QWidget* w : QApplication::topLevelWidgets()) {
                  if (w->objectName() == "helpWindow")
                      return w;
              }
              return static_cast<QWidget*>(nullptr);
          }());
    QVERIFY(browser && browser->isVisible());
    QVERIFY(browser->source().toLocalFile().endsWith("/index.htm"));
    const QString index = browser->toPlainText();
    QVERIFY2(index.contains("General Settings"), qPrintable(index.left(400)));
    // The index lists screen names; a table name alone on a line means it grouped by table.
    QVERIFY(!index.contains("system_config\n"));
    // An open page does not keep the program running.
    QVERIFY(!browser->testAttribute(Qt::WA_QuitOnClose));
    QCOMPARE(window.showTopic("no_such-page"), CParameterHelp::Unavailable);

    // Asked from a modal edit dialog, the page belongs to the dialog, which would block it otherwise.
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(&dialog));
    QVERIFY(CParameterHelp::showInWindow(QUrl::fromLocalFile(CParameterHelp::pageOf("system_config-terminal_name"))));
    QTextBrowser* above = dialog.findChild<QTextBrowser*>("helpWindow");
    QVERIFY(above && above->isWindow() && above->isVisible());
    QVERIFY(browser.isNull());
}

// contextActions creates new actions that the caller deletes, hence qDeleteAll after each use.
void TestConfigEditor::listContextMenu()
{
    Editor e;
    QVERIFY(e.select(e.core().systemDirectory()->subdir(1)));
    const int row = e.rowOf("terminal_name");
    const QList<QAction*> actions = e.list->contextActions(row);
    QStringList names;
    for (QAction* a : actions)
        names << a->objectName();
    // Order matters: index 0 is edit, 1 copy, 2 help.
    QCOMPARE(names, (QStringList { "editParameter", "copyValue", "parameterHelp" }));
    QVERIFY(actions.at(0)->isEnabled());
    actions.at(1)->trigger();
    // Copy puts the value cell's text on the clipboard.
    QCOMPARE(QApplication::clipboard()->text(), e.cell(row, CParamListView::ColValue));
    qDeleteAll(actions);
    // A value the controller reports offers no edit.
    const QList<QAction*> mac = e.list->contextActions(e.rowOf("mac_address"));
    QVERIFY(!mac.at(0)->isEnabled());
    qDeleteAll(mac);
}

// Twenty-four wide glyphs make the value column's widest text come from the data, not the header.
void TestConfigEditor::columnsFitTheirTexts()
{
    Editor e;
    const QString longValue = QString(24, QLatin1Char('W'));
    QVERIFY(set(e.core(), "system_config", "terminal_name", 0, longValue));
    QVERIFY(e.select(e.core().systemDirectory()->subdir(1)));
    const QFontMetrics fm(e.list->font());
    // Every column from ColId to ColValue must be at least as wide as its widest shown cell.
    for (int c = CParamListView::ColId; c <= CParamListView::ColValue; ++c) {
        int widest = 0;
        for (int r = 0; r < e.list->rowCountShown(); ++r)
            widest = std::max(widest, fm.horizontalAdvance(e.cell(r, c)));
        QVERIFY2(e.list->columnWidth(c) >= widest, qPrintable(QString::number(c)));
    }
    // The comments column reaches the window's edge.
    const int used = e.list->columnWidth(0) + e.list->columnWidth(1) + e.list->columnWidth(2) + e.list->columnWidth(3);
    // The four columns together fill the viewport, allowing one pixel of rounding.
    QVERIFY(used >= e.list->viewport()->width() - 1);
}

// Copies recipe 5 onto recipe 7 twice. The first paste is offline and shows nothing.
void TestConfigEditor::pasteOnlineSaysOnlyTheFileChanged()
{
    Editor e;
    CDirectory* recipes = e.core().specialDirectory("recipe_config");
    QVERIFY(e.select(recipes->subdir(5)));
    QVERIFY(e.tree->copySelection());
    QVERIFY(e.select(recipes->subdir(7)));
    QVERIFY(e.tree->pasteSelection());
    QVERIFY(m_ui->texts().isEmpty()); // offline: a paste is an ordinary edit
    e.core().setConnectionState(ConnectionState::Online);
    // The queued IDNO answers the question the online paste asks; the only recorded text must be
    // pastedOnlineText, and the file is still marked modified.
    m_ui->queueAnswer(IDNO);
    QVERIFY(e.tree->pasteSelection());
    QCOMPARE(m_ui->texts(), QStringList { CDirectoryView::pastedOnlineText() });
    QVERIFY(e.doc->isModified());
}

// The current address appears in a disabled field and as the starting text of the editable one;
// accept stores the edited address.
void TestConfigEditor::addressDialog()
{
    CParam p = numberParam(CParam::KindIPv4, 15);
    CParamEditIPDlg dlg;
    dlg.m_param = &p;
    dlg.m_current = "192.168.0.10";
    dlg.prepare();
    QCOMPARE(dlg.currentAddressEdit()->text(), QString("192.168.0.10"));
    QCOMPARE(dlg.addressEdit()->text(), QString("192.168.0.10"));
    QVERIFY(!dlg.currentAddressEdit()->isEnabled());
    dlg.addressEdit()->setText("192.168.0.11");
    dlg.accept();
    QCOMPARE(dlg.m_newValue, QString("192.168.0.11"));

    // A stored text that is no address starts from 0.0.0.0.
    CParamEditIPDlg bad;
    bad.m_param = &p;
    bad.m_current = "not set";
    bad.prepare();
    QCOMPARE(bad.addressEdit()->text(), QString("0.0.0.0"));
}

// Gives five products distinct names and refreshes the views so the tree shows the third arm.
void TestConfigEditor::copyPasteThroughTheTree()
{
    Editor e;
    makeThreeArms(e.core());
    for (int i = 0; i < 5; ++i)
        set(e.core(), "product_config", "product_name", i, QStringLiteral("SOURCE %1").arg(i), i);
    e.doc->updateAllViews();
    QVERIFY(e.tree->model().findText("Arm 3"));

    // The ribbon's commands follow the selection; print preview is never offered.
    auto enabled = [&](int id) {
        CCmdUI ui;
        ui.id = id;
        return e.tree->updateCommand(ui) && ui.enabled;
    };
    // The recipe root can be printed but not copied.
    QVERIFY(e.select(e.core().specialDirectory("recipe_config")));
    QVERIFY(!enabled(ID_EDIT_COPY));
    QVERIFY(!enabled(ID_FILE_PRINT_PREVIEW));
    QVERIFY(enabled(ID_FILE_PRINT));
    QVERIFY(e.select(directory(e.core(), "arm_config", 0)));
    QVERIFY(enabled(ID_EDIT_COPY));
    QVERIFY(e.tree->copySelection());
    // A meter directory cannot take an arm's contents, so canPaste is false there.
    QVERIFY(e.select(directory(e.core(), "meter_config", 6)));
    QVERIFY(!e.tree->canPaste());
    QVERIFY(e.select(directory(e.core(), "arm_config", 2)));
    QVERIFY(enabled(ID_EDIT_PASTE));
    QVERIFY(e.tree->pasteSelection());
    // Products 0-4 of arm 1 arrive as products 12-16 of arm 3.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(get(e.core(), "product_config", "product_name", 12 + i, 12 + i), QStringLiteral("SOURCE %1").arg(i));

    // The list shows the pasted value of a product of arm 3.
    QVERIFY(e.select(directory(e.core(), "product_config", 14)->subdir(0)));
    QCOMPARE(e.cell(e.rowOf("product_name"), CParamListView::ColValue), QString("SOURCE 2"));
}

// Copied data must outlive the editor it came from: source.reset() deletes its frame and document
// before the paste.
void TestConfigEditor::pasteAfterSourceClosed()
{
    auto source = std::make_unique<Editor>();
    CDirectory* recipes = source->core().specialDirectory("recipe_config");
    set(source->core(), "recipe_config", "recipe_name", 5, "FROM CLOSED");
    QVERIFY(source->select(recipes->subdir(5)));
    QVERIFY(source->tree->copySelection());
    source.reset();

    Editor target;
    QVERIFY(target.select(target.core().specialDirectory("recipe_config")->subdir(7)));
    QVERIFY(target.tree->canPaste());
    QVERIFY(target.tree->pasteSelection());
    QCOMPARE(get(target.core(), "recipe_config", "recipe_name", 7), QString("FROM CLOSED"));
    QVERIFY(target.doc->isModified());
}

// One selection is printed twice: selection true prints only the current screen, false the whole
// configuration.
void TestConfigEditor::printToPdf()
{
    Editor e;
    QVERIFY(e.select(e.core().systemDirectory()->subdir(1)));
    const QString selectionPdf = m_dir.filePath("selection.pdf");
    const QString allPdf = m_dir.filePath("all.pdf");
    for (const auto& [path, selection] : { std::pair { selectionPdf, true }, std::pair { allPdf, false } }) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QVERIFY(ConfigPrint::print(
            printer, e.core(), e.doc->title(), e.frame->currentDirectory(), e.frame->currentSubdirectory(), selection));
    }
    const QString sel = pdfText(selectionPdf);
    // The page header is the document title, a date spelled as month dd, yyyy and a 24-hour time.
    QVERIFY2(sel.contains(QRegularExpression("Untitled1 - [A-Z][a-z]+ \\d\\d, \\d{4} \\d\\d:\\d\\d")),
        qPrintable(sel.left(300)));
    QVERIFY(sel.contains("100 - General Settings"));
    QVERIFY(sel.contains("LOADING TERMINAL"));
    QVERIFY(!sel.contains("Arm Permissives"));
    const QString all = pdfText(allPdf);
    QVERIFY(all.contains("***** System Directory *****"));
    QVERIFY(!all.contains("Directory Directory"));
    QVERIFY(all.contains("Arm Permissives"));
    // More form feeds means the full print has more pages than the selection.
    QVERIFY(all.count(QChar('\f')) > sel.count(QChar('\f')));
}

// The owner QObject deletes the dialog at the end of the test. findRequest is emitted later, so
// QTRY_COMPARE waits for it; takeFirst empties the spy, and each later count of 1 checks exactly
// one new request.
void TestConfigEditor::findDialog()
{
    QObject owner;
    auto* dlg = new CFindDialog(&owner);
    QSignalSpy spy(dlg, &CFindDialog::findRequest);
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toInt(), int(CFindDialog::Constructed));
    // Find stays disabled until there is text to find.
    QVERIFY(!dlg->findButton()->isEnabled());
    dlg->textBox()->setEditText("Meter");
    QVERIFY(dlg->findButton()->isEnabled());
    dlg->findButton()->click();
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toInt(), int(CFindDialog::FindFromStart));
    // The search text is kept in upper case.
    QCOMPARE(dlg->upperText(), QString("METER"));
    QVERIFY(dlg->findNextButton()->isEnabled());
    dlg->fromCursorBox()->setChecked(true);
    dlg->backwardButton()->setChecked(true);
    dlg->findButton()->click();
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toInt(), int(CFindDialog::FindFromCursor));
    QCOMPARE(dlg->direction(), int(CFindDialog::Backward));
    dlg->findNextButton()->click();
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.takeFirst().at(0).toInt(), int(CFindDialog::FindNext));
    dlg->textBox()->setEditText("Meters");
    // Changing the text after a search disables Find Next until a new search.
    QVERIFY(!dlg->findNextButton()->isEnabled());
}

// Selection starts at index 0 when there are entries and is -1 when the list is empty.
void TestConfigEditor::entrySelection()
{
    const QStringList entries { "A (Com1,  Addr 1)", "B (192.168.0.1)", "C (192.168.0.2)" };
    CStringArrayDialog dlg(entries);
    QCOMPARE(dlg.windowTitle(), QString("Entry Selection"));
    QCOMPARE(dlg.list()->count(), 3);
    QCOMPARE(dlg.selectedIndex(), 0);
    dlg.list()->setCurrentRow(2);
    dlg.accept();
    QCOMPARE(dlg.selectedIndex(), 2);
    const QStringList none;
    CStringArrayDialog empty(none);
    QCOMPARE(empty.selectedIndex(), -1);
}

// Two passes: the default layout, then three arms with the security level column shown. Each pass
// expands chosen tree nodes, selects a screen and saves the frame as a PNG in the artifacts
// directory.
void TestConfigEditor::screenshots()
{
    for (const bool threeArms : { false, true }) {
        Editor e;
        e.frame->resize(1200, 760);
        if (threeArms) {
            makeThreeArms(e.core());
            set(e.core(), "load_arm_layout", "arm3_config", 0, "5");
            set(e.core(), "load_arm_layout", "arm3_num_prds", 0, "4");
            set(e.core(), "load_arm_layout", "arm3_ratio_prds", 0, "2");
            e.doc->updateAllViews();
            CAppSettings::active().showSecLvl = true;
        }
        for (int i = 0; i < e.tree->topLevelItemCount(); ++i)
            e.tree->topLevelItem(i)->setExpanded(
                QStringList { "System Directory", "Arm 1", "Arm 3" }.contains(e.tree->topLevelItem(i)->text(0)));
        // Item 0 is collapsed after the loop whatever the loop did with it.
        e.tree->topLevelItem(0)->setExpanded(false);
        if (threeArms) {
            QTreeWidgetItem* arm3 = e.tree->itemOf(e.tree->model().findText("Arm 3"));
            for (int i = 0; i < arm3->childCount(); ++i)
                arm3->child(i)->setExpanded(
                    arm3->child(i)->childCount() > 0 && arm3->child(i)->text(0).startsWith("Meter"));
            e.select(e.core().specialDirectory("recipe_config")->subdir(4));
            e.tree->currentItem()->setExpanded(true);
            e.tree->setCurrentItem(e.tree->currentItem()->child(0));
        } else {
            QTreeWidgetItem* arm1 = e.tree->itemOf(e.tree->model().findText("Arm 1"));
            for (int i = 0; i < arm1->childCount(); ++i)
                arm1->child(i)->setExpanded(arm1->child(i)->text(0).startsWith("Meter"));
            e.select(e.core().systemDirectory()->subdir(1));
        }
        // Pending layout and paint events run before grab(), so the image shows the final state.
        QCoreApplication::processEvents();
        const QString path = artifactsDir() + (threeArms ? "/editor-3arms.png" : "/editor-default.png");
        QVERIFY(e.frame->grab().save(path));
        // Reset inside the loop so the default pass and later tests start without the column.
        CAppSettings::active().showSecLvl = false;
    }

    // The edit dialogs as the list opens them.
    Editor e;
    e.select(e.core().systemDirectory()->subdir(2));
    QStringList grabbed;
    // The runner shows each dialog, saves a picture named after the parameter's column and
    // rejects, so nothing is edited.
    CParamListView::setDialogRunner([&](CParamEditDlg& dlg) {
        dlg.show();
        QCoreApplication::processEvents();
        const QString name = artifactsDir() + QStringLiteral("/dialog-%1.png").arg(dlg.m_param->columnName);
        dlg.grab().save(name);
        grabbed << name;
        return int(QDialog::Rejected);
    });
    e.list->editRow(e.rowOf("ref_temperature"));
    e.select(directory(e.core(), "arm_config", 0)->subdir(2));
    e.list->editRow(e.rowOf("add_stop_disable"));
    // Two edits give two pictures, so both rows opened a dialog.
    QCOMPARE(grabbed.size(), 2);
}

// QTEST_MAIN supplies main() and the application object; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestConfigEditor)
#include "tst_configeditor.moc"
