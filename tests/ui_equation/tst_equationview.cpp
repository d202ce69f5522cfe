// The equation list in the program: editing commands, the clipboard and its line
// limit, the full update, saving and printing.
#include "core/app/CUserInterface.h"
#include "core/equation/CEquationDoc.h"
#include "core/equation/EquationDeviceFile.h"
#include "core/equation/EquationSyntax.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CDocTemplate.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CMdiChild.h"
#include "ui/app/CommandId.h"
#include "ui/config/CConfigDocument.h"
#include "ui/equation/CEquationDlg.h"
#include "ui/equation/CEquationDocument.h"
#include "ui/equation/CEquationOptionsDlg.h"
#include "ui/equation/CEquationView.h"
#include "ui/filetransfer/CFileTransferDlg.h"
#include "ui/report/CReportParamBrowseDlg.h"
#include "ui/report/ReportCatalog.h"

#include "MainFrameFixture.h"
#include "SimProcess.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// One scripted dialog entry: the result type to pick, the register number and the expression to
// type. It defaults to user float register 1.
struct Typed {
    int type = EquationSyntax::TypeUserFloat;
    int number = 1;
    QString expression;
};

// Fills the line dialog as a user would and presses OK; the dialog's answer.
CEquationView::DialogRunner typing(QList<Typed>* queue, QStringList* shown = nullptr)
{
    // Each call consumes the next queued entry. An empty queue answers Rejected without touching
    // the dialog, which the tests use as Cancel. The type is picked before the register is typed
    // because picking a type can overwrite the register field. The label is captured after accept,
    // so it holds either the checked line or the error.
    return [queue, shown](CEquationDlg& dlg) {
        if (queue->isEmpty())
            return int(QDialog::Rejected);
        const Typed t = queue->takeFirst();
        dlg.typeList()->setCurrentIndex(t.type);
        dlg.registerEdit()->setText(QString::number(t.number));
        dlg.expressionEdit()->setText(t.expression);
        dlg.accept();
        if (shown)
            *shown << dlg.resultLabel()->text();
        return dlg.result();
    };
}

// Builds a user float line assigning an integer constant, with display text matching the view's
// row. For example, (7, 42) gives "USERFLOAT7 = 42".
std::unique_ptr<CEquation> userFloat(int number, int constant)
{
    auto line = std::make_unique<CEquation>();
    line->resultType = EquationSyntax::TypeUserFloat;
    line->registerNumber = uint16_t(number);
    line->operandKind[0] = EquationSyntax::KindInteger;
    line->operandValue[0] = constant;
    line->displayText = QStringLiteral("USERFLOAT%1 = %2").arg(number).arg(constant);
    return line;
}

} // namespace

class TestEquationView : public QObject, protected MainFrameFixture {
    Q_OBJECT

private slots:
    // The frame is set up once for the whole run; if setup fails, every test is abandoned.
    void initTestCase() { QVERIFY(setUpFrame()); }
    void init();
    void cleanup();

    void dialogChecksAgainstTheSet_data();
    void dialogChecksAgainstTheSet();
    void insertEditMoveDelete();
    void pasteAndInsertStopAt200Lines();
    void cutLinePastesAfterItsSetClosed();
    void fullUpdateMarksBrokenLines();
    void registerBrowserInsertsTheRow();
    void optionsGoIntoTheSet();
    void saveRules();
    void printsToPdf();
    void pushThenPullThroughTheSimulator();

private:
    CEquationDocument* newSet();
    CEquationView* viewOf(CEquationDocument* doc) const;

    QList<Typed> m_typed;
};

// Each test starts with a fresh frame, the scripted interface and an empty typing queue wired to
// every line dialog the view opens. start() must succeed before the test body runs.
void TestEquationView::init()
{
    resetFrame();
    CUserInterface::install(&m_ui);
    m_typed.clear();
    CEquationView::setDialogRunner(typing(&m_typed));
    QVERIFY(start());
}

void TestEquationView::cleanup()
{
    // Whatever a test left open closes without asking.
    for (int i = 0; i < 8; ++i)
        m_ui.queueAnswer(IDNO);
    closeFrame();
    // The runner and interface are removed only after the frame has closed, because closing can
    // raise prompts that consume the queued answers.
    CEquationView::setDialogRunner({});
    CUserInterface::install(nullptr);
}

// The new set becomes the active document. qobject_cast yields null if the command left some other
// kind of document active.
CEquationDocument* TestEquationView::newSet()
{
    frame()->executeCommand(ID_NEW_EQUATIONSET);
    return qobject_cast<CEquationDocument*>(frame()->activeDocument());
}

// Returns the first view of the document's first child frame. It returns null when the document
// has no frame or that view is not an equation view.
CEquationView* TestEquationView::viewOf(CEquationDocument* doc) const
{
    const QList<CMdiChild*> frames = CMdiChild::framesOf(doc);
    return frames.isEmpty() ? nullptr : dynamic_cast<CEquationView*>(frames.first()->views().value(0));
}

// Types 1, 2, 3 and 99 give user bool, temp float, user float and comment lines, as the shown
// results name them. A temporary must be assigned by a line already in the set. "1+2+3+4" is
// refused in a register line but accepted for a temporary, and a comment is shown after ";  ".
void TestEquationView::dialogChecksAgainstTheSet_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("spaced before parsing") << 3 << "userfloat5+2.5"
                                           << "USERFLOAT1 = USERFLOAT5 + 2.5 ";
    QTest::newRow("register out of range") << 3 << "USERFLOAT101 + 1"
                                           << "Error 4 - INDEX OUT OF RANGE";
    QTest::newRow("temporary not assigned") << 1 << "TEMPBOOL3 AND TRUE"
                                            << "Error 9 - TEMP USED BEFORE DEFINITION";
    QTest::newRow("temporary assigned by a line") << 1 << "TEMPBOOL2 AND TRUE"
                                                  << "USERBOOL1 = TEMPBOOL2 AND TRUE ";
    QTest::newRow("fourth operand in a register line") << 3 << "1+2+3+4"
                                                       << "Error 8 - MAXIMUM ALLOWED OPERATIONS (4) EXCEEDED";
    QTest::newRow("fourth operand in a temporary") << 2 << "1+2+3+4"
                                                   << "TEMPFLOAT1 = 1 + 2 + 3 + 4 ";
    QTest::newRow("comment") << 99 << "fill the tank"
                             << ";  fill the tank";
}

void TestEquationView::dialogChecksAgainstTheSet()
{
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    CEquationDocument* doc = newSet();
    QVERIFY(doc);
    // Hand-built line assigning TEMPBOOL2, so the set knows that temporary when the dialog checks
    // TEMPBOOL2 against it.
    auto temp = std::make_unique<CEquation>();
    temp->resultType = EquationSyntax::TypeTempBool;
    temp->registerNumber = 2;
    temp->operandKind[0] = EquationSyntax::KindNamed;
    doc->set().insertLine(0, std::move(temp));
    CEquationView* view = viewOf(doc);
    // onUpdate rebuilds the rows after the direct insertion. Focusing row 0 makes the insert land
    // at row 1.
    view->onUpdate(nullptr, 0);
    view->setFocusedRow(0);

    QStringList labels;
    // Replaces the runner installed by init with one that also records each result label.
    CEquationView::setDialogRunner(typing(&m_typed, &labels));
    m_typed << Typed { type, 1, typed };
    QVERIFY(frame()->executeCommand(ID_INSERT));
    QCOMPARE(labels, QStringList { shown });
    // The label starts with "Error" exactly when the checker refused; then OK keeps the dialog
    // open and no line is added.
    const bool accepted = !shown.startsWith(QLatin1String("Error"));
    QCOMPARE(doc->set().lineCount(), accepted ? 2 : 1);
    if (accepted)
        QCOMPARE(view->rowTexts().at(1), shown);
}

void TestEquationView::insertEditMoveDelete()
{
    CEquationDocument* doc = newSet();
    QVERIFY(doc);
    CEquationView* view = viewOf(doc);
    QVERIFY(view);
    view->setFocus();
    // CCmdUI carries the command id in and the enabled state out. Properties is disabled while the
    // set has no rows.
    CCmdUI ui;
    ui.id = CEquationView::ID_PROPERTIES;
    QVERIFY(view->updateCommand(ui) && !ui.enabled);

    // With no focused row a line goes to the top, afterwards after the focused row.
    m_typed << Typed { 3, 1, "1" } << Typed { 3, 2, "2" } << Typed { 3, 3, "3" };
    // The first insert into the empty set lands at row 0. Forcing focus to -1 sends the second
    // insert to the top too, and the third goes after focused row 0. The resulting order is 2, 3,
    // 1.
    QVERIFY(frame()->executeCommand(ID_INSERT));
    view->setFocusedRow(-1);
    QVERIFY(frame()->executeCommand(ID_INSERT));
    QCOMPARE(view->focusedRow(), 0);
    QVERIFY(frame()->executeCommand(ID_INSERT));
    const QStringList inserted { "USERFLOAT2 = 2", "USERFLOAT3 = 3", "USERFLOAT1 = 1" };
    QCOMPARE(view->rowTexts(), inserted);
    QCOMPARE(view->focusedRow(), 1);
    QVERIFY(doc->isModified());

    ui = CCmdUI();
    ui.id = CEquationView::ID_PROPERTIES;
    QVERIFY(view->updateCommand(ui) && ui.enabled);
    // Properties reopens the dialog on focused row 1 and replaces that line with user alarm 4.
    // This consumes the last queued entry.
    m_typed << Typed { 82, 4, "IF USERFLOAT3>10" };
    QVERIFY(view->onCommand(CEquationView::ID_PROPERTIES));
    QCOMPARE(view->rowTexts().at(1), QStringLiteral("Set User Alarm 4 IF USERFLOAT3 > 10 "));
    // Cancel leaves the line as it was.
    QVERIFY(view->onCommand(CEquationView::ID_PROPERTIES));
    QCOMPARE(view->rowTexts().at(1), QStringLiteral("Set User Alarm 4 IF USERFLOAT3 > 10 "));

    // Starting from the last row, USERFLOAT1 moves up from row 2 to row 0. The moves past either
    // end leave the rows unchanged but still count as handled.
    view->setFocusedRow(2);
    QVERIFY(frame()->executeCommand(ID_EDIT_MOVEDOWN)); // the last line stays
    QVERIFY(frame()->executeCommand(ID_EDIT_MOVEUP));
    QVERIFY(frame()->executeCommand(ID_EDIT_MOVEUP));
    QCOMPARE(view->focusedRow(), 0);
    QVERIFY(frame()->executeCommand(ID_EDIT_MOVEUP)); // nor the first
    const QStringList moved { "USERFLOAT1 = 1", "USERFLOAT2 = 2", "Set User Alarm 4 IF USERFLOAT3 > 10 " };
    QCOMPARE(view->rowTexts(), moved);

    view->setFocusedRow(1);
    // Clear deletes focused row 1, USERFLOAT2 = 2.
    QVERIFY(frame()->executeCommand(ID_EDIT_CLEAR));
    QCOMPARE(view->rowTexts(), (QStringList { moved.at(0), moved.at(2) }));
    // The rows mirror the set.
    QCOMPARE(doc->set().lineCount(), 2);
    QCOMPARE(doc->set().line(1)->resultType, uint32_t(82));
    QCOMPARE(doc->set().line(0)->registerNumber, uint16_t(1));
}

void TestEquationView::pasteAndInsertStopAt200Lines()
{
    CEquationDocument* doc = newSet();
    // 199 lines cycle through registers 1 to 100. One paste of the line copied from row 5 reaches
    // the limit of 200.
    for (int i = 0; i < 199; ++i)
        doc->set().insertLine(i, userFloat(1 + i % 100, i));
    CEquationView* view = viewOf(doc);
    view->onUpdate(nullptr, 0);
    view->setFocusedRow(5);
    QVERIFY(frame()->executeCommand(ID_EDIT_COPY));
    QVERIFY(frame()->queryCommand(ID_EDIT_PASTE).enabled);

    // The paste goes after focused row 5 and moves focus onto the copy at row 6, with no message.
    QVERIFY(frame()->executeCommand(ID_EDIT_PASTE));
    QCOMPARE(doc->set().lineCount(), 200);
    QCOMPARE(view->focusedRow(), 6);
    QCOMPARE(view->rowTexts().at(6), view->rowTexts().at(5));
    QVERIFY(m_ui.texts().isEmpty());

    const QString refusal = QStringLiteral("Cannot add any more equation lines... maximum reached");
    // Both the second paste and the insert are refused with the same message. Insert checks the
    // limit before opening the dialog, which is why the queued entry remains.
    QVERIFY(frame()->executeCommand(ID_EDIT_PASTE));
    m_typed << Typed { 3, 1, "1" };
    QVERIFY(frame()->executeCommand(ID_INSERT));
    QCOMPARE(m_ui.texts(), (QStringList { refusal, refusal }));
    QCOMPARE(m_typed.size(), 1); // the dialog never opened
    QCOMPARE(doc->set().lineCount(), 200);
    QCOMPARE(view->rowTexts().size(), 200);
}

void TestEquationView::cutLinePastesAfterItsSetClosed()
{
    CEquationDocument* source = newSet();
    // The clipboard content outlives its source set. A disabled line is cut, the set is closed,
    // and pasting into a new set reproduces the line with disabled still 1.
    source->set().insertLine(0, userFloat(7, 42));
    source->set().line(0)->disabled = 1;
    viewOf(source)->onUpdate(nullptr, 0);
    viewOf(source)->setFocusedRow(0);
    QVERIFY(frame()->executeCommand(ID_EDIT_CUT));
    QCOMPARE(source->set().lineCount(), 0);
    QVERIFY(viewOf(source)->rowTexts().isEmpty());
    // IDNO declines saving the source set, which the cut left changed.
    m_ui.queueAnswer(IDNO);
    QVERIFY(source->onCommand(ID_FILE_CLOSE));
    FrameTest::settle();

    CEquationDocument* target = newSet();
    QVERIFY(target && target != source);
    QVERIFY(frame()->executeCommand(ID_EDIT_PASTE));
    QCOMPARE(target->set().lineCount(), 1);
    const CEquation& pasted = *target->set().line(0);
    // The comparison clears disabled on a copy, showing every other field survived. The next check
    // confirms the pasted line itself is still disabled.
    QCOMPARE(*userFloat(7, 42), [&] {
        CEquation enabled = pasted;
        enabled.disabled = 0;
        return enabled;
    }());
    QCOMPARE(pasted.disabled, uint32_t(1));
    QCOMPARE(viewOf(target)->rowTexts(), QStringList { "USERFLOAT7 = 42" });
    QVERIFY(target->isModified());
}

void TestEquationView::fullUpdateMarksBrokenLines()
{
    CEquationDocument* doc = newSet();
    doc->set().insertLine(0, userFloat(1, 5));
    // A reference whose key names no parameter (table 255 has none).
    auto gone = userFloat(2, 0);
    gone->operandKind[0] = EquationSyntax::KindReference;
    // 0x0FF00001 is 267386881 in decimal, the number shown after @ in the display text.
    gone->operandValue[0] = double(0x0FF00001u);
    gone->displayText = QStringLiteral("USERFLOAT2 = @267386881");
    const CEquation before = *gone;
    doc->set().insertLine(1, std::move(gone));
    CEquationView* view = viewOf(doc);
    view->onUpdate(nullptr, 0);
    QCOMPARE(view->rowTexts(), (QStringList { "USERFLOAT1 = 5", "?" }));
    // Help on that line is about the parameter it names.
    view->setFocusedRow(1);
    QCOMPARE(view->selectedParameterKey(), std::optional<quint32>(0xFF00));
    // The broken line keeps what it holds, so saving loses nothing.
    QCOMPARE(*doc->set().line(1), before);
}

void TestEquationView::registerBrowserInsertsTheRow()
{
    // The first data item of a table with rows, at its third row.
    const ReportCatalog::Table* table = nullptr;
    // Picks the first catalog table with at least three rows, at most one offset field and at
    // least one item. It skips batch_product_data and any table whose first level key contains
    // arm_ or bay_. A single offset of 3 must then yield base plus 3.
    for (const ReportCatalog::Table& t : ReportCatalog::tables()) {
        if (t.maxRows >= 3 && t.offsetCount <= 1 && t.name != QLatin1String("batch_product_data") && !t.items.isEmpty()
            && !t.levels.value(0).keyName.contains(QLatin1String("arm_"))
            && !t.levels.value(0).keyName.contains(QLatin1String("bay_"))) {
            table = &t;
            break;
        }
    }
    QVERIFY(table);
    const quint32 base = table->items.first().code;

    CEquationDocument* doc = newSet();
    QString inserted;
    // The runner never accepts. It clears the expression, arms a handler for the browser dialog,
    // calls browseRegister, records the text and answers Rejected, so the set stays empty.
    CEquationView::setDialogRunner([&](CEquationDlg& dlg) {
        dlg.expressionEdit()->clear();
        // The handler selects the first child of the table's top-level entry, fills each enabled
        // offset field with 3 and accepts. Any other dialog is rejected.
        FrameTest::onNextDialog([&](QDialog* shown) {
            auto* browser = qobject_cast<CReportParamBrowseDlg*>(shown);
            if (!browser)
                return shown->reject();
            QTreeWidget* tree = browser->tree();
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                if (tree->topLevelItem(i)->text(0) == table->englishName)
                    tree->setCurrentItem(tree->topLevelItem(i)->child(0));
            }
            for (int f = 0; f < 2; ++f) {
                if (browser->offsetField(f)->isEnabled())
                    browser->offsetField(f)->setText(QStringLiteral("3"));
            }
            browser->accept();
        });
        dlg.browseRegister();
        inserted = dlg.expressionEdit()->text();
        return int(QDialog::Rejected);
    });
    QVERIFY(frame()->executeCommand(ID_INSERT));
    // Same format as in the dialog test: " @", seven zero-padded decimal digits, then a space.
    QCOMPARE(inserted, QStringLiteral(" @%1 ").arg(base + 3, 7, 10, QLatin1Char('0')));
    QCOMPARE(doc->set().lineCount(), 0);
}

void TestEquationView::optionsGoIntoTheSet()
{
    CEquationDocument* doc = newSet();
    // Clearing the modified flag first lets the test see whether the options dialog sets it.
    doc->setModifiedFlag(false);
    // Arms the next dialog to receive a 40-character name and a ticked disable box, then accept or
    // reject. A rejected dialog changes nothing. An accepted one stores the name cut to 32 and
    // marks the set modified.
    auto answer = [](bool accept) {
        FrameTest::onNextDialog([accept](QDialog* dlg) {
            auto* options = qobject_cast<CEquationOptionsDlg*>(dlg);
            if (options) {
                options->nameEdit()->setText(QString(40, QLatin1Char('N')));
                options->disableBox()->setChecked(true);
            }
            accept&& options ? dlg->accept() : dlg->reject();
        });
    };
    answer(false);
    QVERIFY(frame()->executeCommand(ID_DOC_OPTIONS));
    QVERIFY(doc->set().name().isEmpty());
    QVERIFY(!doc->set().disableAtDownload());
    QVERIFY(!doc->isModified());
    answer(true);
    QVERIFY(frame()->executeCommand(ID_DOC_OPTIONS));
    QCOMPARE(doc->set().name(), QString(32, QLatin1Char('N')));
    QVERIFY(doc->set().disableAtDownload());
    QVERIFY(doc->isModified());
}

void TestEquationView::saveRules()
{
    const QString dir = m_dir.filePath(QStringLiteral("save"));
    QVERIFY(QDir().mkpath(dir));

    // A new set has no file: Save asks, then saves under the chosen name.
    CEquationDocument* doc = newSet();
    doc->set().insertLine(0, userFloat(3, 9));
    // The queued file name answers the Save As prompt, so saving raises no message box.
    m_ui.queueFileName(dir + QStringLiteral("/first.tk4equ"));
    QVERIFY(frame()->executeCommand(ID_FILE_SAVE));
    QCOMPARE(m_ui.shown().size(), 0);
    QVERIFY(!doc->isModified());
    QCOMPARE(QFileInfo(doc->pathName()).fileName(), QStringLiteral("first.tk4equ"));
    const QByteArray saved = TestSupport::readFile(doc->pathName());
    QVERIFY(!saved.isEmpty());
    // Unmodified: nothing to do; modified: saved in place without asking.
    QVERIFY(frame()->executeCommand(ID_FILE_SAVE));
    // The second save changes nothing on disk; this added line plus the modified flag make the
    // third save rewrite the file in place.
    doc->set().insertLine(1, userFloat(4, 1));
    doc->setModifiedFlag(true);
    QVERIFY(frame()->executeCommand(ID_FILE_SAVE));
    QVERIFY(!doc->isModified());
    QVERIFY(TestSupport::readFile(doc->pathName()) != saved);

    // A previous-generation file opens modified, and Save asks for a new name, which
    // the document then takes.
    const QString eqx = dir + QStringLiteral("/OLD.EQX");
    // The bytes saved above are written under an .EQX name to serve as the old-format file.
    QVERIFY(TestSupport::writeFile(eqx, saved));
    auto* old = qobject_cast<CEquationDocument*>(docs()->openDocumentFile(eqx));
    QVERIFY(old);
    QVERIFY(old->isModified());
    QCOMPARE(viewOf(old)->rowTexts(), QStringList { "USERFLOAT3 = 9" });
    m_ui.queueFileName(QString()); // the user cancels the file dialog
    QVERIFY(frame()->executeCommand(ID_FILE_SAVE));
    // Cancelling the name prompt leaves the old file unchanged and the document still modified.
    QCOMPARE(TestSupport::readFile(eqx), saved);
    QVERIFY(old->isModified());
    // A name without extension gets .tk4equ appended; the .EQX file is still left as it was.
    m_ui.queueFileName(dir + QStringLiteral("/converted"));
    QVERIFY(frame()->executeCommand(ID_FILE_SAVE));
    QCOMPARE(QFileInfo(old->pathName()).fileName(), QStringLiteral("converted.tk4equ"));
    QVERIFY(!old->isModified());
    QCOMPARE(TestSupport::readFile(eqx), saved);

    // Closing a changed set asks; Cancel keeps it open, Yes saves it.
    old->setModifiedFlag(true);
    m_ui.clear();
    // The prompt names the document's current file. Cancel keeps it open; the later Yes saves it
    // and starts closing.
    m_ui.queueAnswer(IDCANCEL);
    QVERIFY(old->onCommand(ID_FILE_CLOSE));
    QCOMPARE(m_ui.texts(), QStringList { "Save changes to converted.tk4equ?" });
    QVERIFY(!old->isClosing());
    m_ui.queueAnswer(IDYES);
    QVERIFY(old->onCommand(ID_FILE_CLOSE));
    QVERIFY(old->isClosing());
}

void TestEquationView::printsToPdf()
{
    CEquationDocument* doc = newSet();
    // 60 rows: the first page holds 52, as the layout test shows, so the second page starts with
    // row 53, USERFLOAT53 = 52.
    for (int i = 0; i < 60; ++i)
        doc->set().insertLine(i, userFloat(1 + i, i));
    CEquationView* view = viewOf(doc);
    view->onUpdate(nullptr, 0);
    const QString pdf = m_dir.filePath(QStringLiteral("equations.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QVERIFY(view->printTo(printer));
    QProcess text;
    // The external PDF-to-text tool keeps the layout and marks page breaks with form feeds. If it
    // is missing or fails within 10 seconds, the test is skipped rather than failed.
    text.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    if (!text.waitForFinished(10000) || text.exitCode() != 0)
        QSKIP("pdftotext is not available");
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY(out.contains(doc->title() + QStringLiteral(" - Printed ")));
    // Two pages: the second starts with the 53rd row.
    const QStringList pages = out.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages.at(1).trimmed().startsWith(QStringLiteral("USERFLOAT53 = 52")));
}

void TestEquationView::pushThenPullThroughTheSimulator()
{
    int ftpPort = 0;
    {
        // Listening on port 0 takes a free port from the system. The probe closes at the end of
        // this block, so the simulator can bind the same port.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        ftpPort = probe.serverPort();
    }
    const QString uploads = m_dir.filePath(QStringLiteral("uploads"));
    QVERIFY(QDir().mkpath(uploads));
    SimProcess sim;
    // The simulator gets the FTP port, a 150 ms work delay per transfer and the directory where
    // uploads are stored.
    QVERIFY(sim.start({ QStringLiteral("--ftp-port"), QString::number(ftpPort), QStringLiteral("--ftp-work-ms"),
        QStringLiteral("150"), QStringLiteral("--upload-dir"), uploads }));
    frame()->settings().hostPort = sim.port();
    frame()->settings().ftpPort = ftpPort;

    CEquationDocument* doc = newSet();
    const QStringList typed { "USERFLOAT2 * 1.5", "USERFLOAT1 > 10 AND NOT TRUE" };
    for (int i = 0; i < typed.size(); ++i) {
        auto line = std::make_unique<CEquation>();
        line->resultType = uint32_t(i == 0 ? EquationSyntax::TypeUserFloat : EquationSyntax::TypeUserBool);
        line->registerNumber = uint16_t(i + 1);
        // parseLine returns 0 when the text is accepted and fills in the line from it.
        QCOMPARE(doc->set().parseLine(*line, typed.at(i)), 0);
        doc->set().insertLine(i, std::move(line));
    }
    viewOf(doc)->onUpdate(nullptr, 0);

    // A set that is not saved, or a controller that is not connected, sends nothing.
    QVERIFY(frame()->executeCommand(ID_DUMPALL));
    QCOMPARE(m_ui.texts(), QStringList { "Please save file before attempting to push it to Tarnvik." });
    m_ui.queueFileName(m_dir.filePath(QStringLiteral("pushed.tk4equ")));
    QVERIFY(doc->save());
    // The new config document becomes active, so the equation set's frame is activated again
    // before pushing; the config is not connected yet.
    auto* config = qobject_cast<CConfigDocument*>(docs()->newDocument());
    QVERIFY(config);
    frame()->mdiArea()->setActiveSubWindow(CMdiChild::framesOf(doc).first());
    QCOMPARE(frame()->activeDocument(), doc);
    m_ui.clear();
    QVERIFY(frame()->executeCommand(ID_DUMPALL));
    QCOMPARE(m_ui.texts(), QStringList { "Please connect TK4ConfigFile1 to an Tarnvik, then try again." });

    config->setIpAddress(0x7F000001);
    config->connectQuietly();
    QVERIFY(config->isConnected());
    m_ui.clear();
    bool sawTransfer = false;
    // Presses start in the transfer dialog. Any other dialog is rejected and leaves sawTransfer
    // false.
    FrameTest::onNextDialog([&](QDialog* dlg) {
        auto* transfer = qobject_cast<CFileTransferDlg*>(dlg);
        sawTransfer = transfer != nullptr;
        if (!transfer)
            return dlg->reject();
        transfer->findChild<QPushButton*>(QStringLiteral("start"))->click();
    });
    QVERIFY(doc->onCommand(ID_DUMPALL));
    QVERIFY(sawTransfer);
    QVERIFY2(m_ui.texts().contains(QStringLiteral("File transfer complete.")), qPrintable(m_ui.texts().join('|')));
    const QByteArray sent = TestSupport::readFile(uploads + QStringLiteral("/equation.cfg"));
    // The uploaded equation.cfg must match the device file compiled from the set's lines, byte for
    // byte.
    QCOMPARE(sent, EquationDeviceFile::compile(doc->set().lines(), false).bytes);

    // Pulled, the controller's set is saved under the chosen name and opens as a new set.
    const QString pulled = m_dir.filePath(QStringLiteral("pulled.tk4equ"));
    m_ui.clear();
    sawTransfer = false;
    FrameTest::onNextDialog([&](QDialog* dlg) {
        auto* transfer = qobject_cast<CFileTransferDlg*>(dlg);
        sawTransfer = transfer != nullptr;
        if (!transfer)
            return dlg->reject();
        // The file name is queued before browse is clicked, so browse picks the pulled path before
        // start runs the transfer.
        m_ui.queueFileName(pulled);
        transfer->findChild<QPushButton*>(QStringLiteral("browse"))->click();
        transfer->findChild<QPushButton*>(QStringLiteral("start"))->click();
    });
    QVERIFY(doc->onCommand(ID_READALL));
    QVERIFY(sawTransfer);
    QVERIFY2(m_ui.texts().contains(QStringLiteral("File transfer complete.")), qPrintable(m_ui.texts().join('|')));
    auto* opened = qobject_cast<CEquationDocument*>(frame()->activeDocument());
    QVERIFY(opened && opened != doc);
    QCOMPARE(QFileInfo(opened->pathName()), QFileInfo(pulled));
    QVERIFY(!opened->isModified());
    // Loads the pulled file separately to check that the new set shows one row per saved line,
    // none of them unresolved.
    CEquationDoc saved;
    QVERIFY(saved.openDocument(pulled));
    QVERIFY(saved.lineCount() > 0);
    QCOMPARE(viewOf(opened)->rowTexts().size(), saved.lineCount());
    QVERIFY(!viewOf(opened)->rowTexts().contains(QStringLiteral("?")));

    // Pulled over the file of an open set, that set shows what was pulled.
    m_ui.clear();
    // Browsing to the open set's own path makes the pull overwrite that file. That set then shows
    // the pulled rows and stays unmodified.
    FrameTest::onNextDialog([&](QDialog* dlg) {
        m_ui.queueFileName(doc->pathName());
        dlg->findChild<QPushButton*>(QStringLiteral("browse"))->click();
        dlg->findChild<QPushButton*>(QStringLiteral("start"))->click();
    });
    QVERIFY(doc->onCommand(ID_READALL));
    QVERIFY2(m_ui.texts().contains(QStringLiteral("File transfer complete.")), qPrintable(m_ui.texts().join('|')));
    QCOMPARE(viewOf(doc)->rowTexts(), viewOf(opened)->rowTexts());
    QVERIFY(!doc->isModified());
}

QTEST_MAIN(TestEquationView)
#include "tst_equationview.moc"
