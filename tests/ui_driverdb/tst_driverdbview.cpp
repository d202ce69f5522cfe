// The driver card database editor in the program: the list and its dialogs, the
// clipboard, search, printing, saving and opening, and the file transfer.
#include "core/driverdb/DriverDbClipboard.h"
#include "core/driverdb/HidCardData.h"
#include "core/filetransfer/CFtpSession.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CMdiChild.h"
#include "ui/app/CommandId.h"
#include "ui/config/CConfigDocument.h"
#include "ui/driverdb/CDriverDBDoc.h"
#include "ui/driverdb/CDriverDBEditDlg.h"
#include "ui/driverdb/CDriverDBView.h"
#include "ui/driverdb/CHIDFormatDlg.h"
#include "ui/driverdb/DriverDbPrint.h"
#include "ui/editing/CFindDialog.h"
#include "ui/filetransfer/CFileTransferDlg.h"

#include "MainFrameFixture.h"
#include "SimProcess.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QtTest>

namespace {

// Builds a card whose HID number is computed from its id by HidCardData::cardNumberText. Only the
// PIN and the first field are given, and the last two fields are left empty.
CDriverCard card(const QString& id, const QString& pin, const QString& f1 = QString())
{
    return CDriverCard { id, HidCardData::cardNumberText(id), pin, f1, QString(), QString() };
}

// Acts on every modal dialog that shows while it lives, so that a dialog that must
// not appear is seen (and closed) instead of blocking the test.
class DialogWatch {
public:
    // The timer polls every 10 ms for the active modal dialog. This works because a modal dialog's
    // own event loop keeps running timers. m_last keeps one dialog from being handled twice, and
    // as a QPointer it turns null when that dialog is deleted.
    explicit DialogWatch(std::function<void(QDialog*)> fn)
        : m_fn(std::move(fn))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dlg && dlg != m_last) {
                m_last = dlg;
                ++m_seen;
                m_fn(dlg);
            }
        });
        m_timer.start();
    }
    // The number of distinct dialogs handed to the callback so far.
    int seen() const { return m_seen; }

private:
    std::function<void(QDialog*)> m_fn;
    QTimer m_timer;
    QPointer<QDialog> m_last;
    int m_seen = 0;
};

// Lists each card as id/PIN in document order, which is the form the tests compare against.
QStringList ids(const CDriverDBDoc* doc)
{
    QStringList out;
    for (const CDriverCard& c : doc->database().cards())
        out << c.idNumber + QLatin1Char('/') + c.pin;
    return out;
}

} // namespace

class TestDriverDbView : public QObject, protected MainFrameFixture {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(setUpFrame()); }
    // Each test starts from a reset frame with m_ui installed as the user interface. The tests
    // then read messages back from it and queue answers and file names on it in place of real
    // dialogs.
    void init()
    {
        resetFrame();
        CUserInterface::install(&m_ui);
        QVERIFY(start());
    }
    void cleanup()
    {
        // Nothing may ask to be saved on the way out.
        for (CDocument* doc : docs()->documents())
            doc->setModifiedFlag(false);
        closeFrame();
        // m_ui is removed only after the frame has closed, so anything said while closing still
        // reaches it.
        CUserInterface::install(nullptr);
    }

    void addEditDelete();
    void recordAndEncodingDialogs();
    void cardLimit();
    void copyPaste_data();
    void copyPaste();
    void find();
    void columnsFollowTheWidth();
    void print();
    void saveAndOpen();
    void openTextFile();
    void fetchAndSend();

private:
    CDriverDBView* newDatabase(const QList<CDriverCard>& cards = {});
};

// Creates a database through the New command, then replaces its cards and refreshes the views.
// Returns null if the command fails or the active view is not a driver database view.
CDriverDBView* TestDriverDbView::newDatabase(const QList<CDriverCard>& cards)
{
    if (!frame()->executeCommand(ID_NEW_DRIVERDB))
        return nullptr;
    auto* view = dynamic_cast<CDriverDBView*>(frame()->activeChild()->activeView());
    if (!view)
        return nullptr;
    // cards() gives the document's list for writing, and updateAllViews is needed before the table
    // shows the new cards.
    view->doc()->cards() = cards;
    view->doc()->updateAllViews();
    return view;
}

void TestDriverDbView::addEditDelete()
{
    // A new, empty database already counts as modified and shows one row, the new-card row, in a
    // bold font whose 'i' and 'W' have the same width.
    CDriverDBView* view = newDatabase();
    QVERIFY(view);
    CDriverDBDoc* doc = view->doc();
    QVERIFY(doc->isModified());
    QCOMPARE(view->rowCount(), 1);
    QCOMPARE(view->columnCount(), 6);
    QCOMPARE(view->horizontalHeaderItem(1)->text(), QStringLiteral("HID #"));
    QVERIFY(view->showGrid());
    QVERIFY(view->font().bold());
    const QFontMetrics fm(view->font());
    QCOMPARE(fm.horizontalAdvance(QLatin1Char('i')), fm.horizontalAdvance(QLatin1Char('W')));

    // A new card on the last row: the dialog opens empty with PIN 0.
    {
        DialogWatch watch([](QDialog* dlg) {
            auto* edit = qobject_cast<CDriverDBEditDlg*>(dlg);
            QVERIFY(edit);
            QCOMPARE(edit->cardDataEdit()->text(), QString());
            QCOMPARE(edit->pinEdit()->text(), QStringLiteral("0000"));
            edit->cardDataEdit()->setText(QStringLiteral("00307000A"));
            edit->pinEdit()->setText(QStringLiteral("7"));
            edit->fieldEdit(0)->setText(QStringLiteral("J. Marsh"));
            edit->accept();
        });
        view->setCurrentCell(0, 0);
        // Return on the new-card row opens the edit dialog, which the watch fills in and accepts.
        // seen() being 1 shows that exactly one dialog came.
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(watch.seen(), 1);
    }
    QCOMPARE(doc->cards().size(), 1);
    // The PIN 7 is stored padded to four digits, and the HID number 10 is derived from the card
    // data.
    QCOMPARE(doc->cards().first(), (CDriverCard { "00307000A", "10", "0007", "J. Marsh", "", "" }));
    QCOMPARE(view->rowCount(), 2);
    QCOMPARE(view->item(0, CDriverDBView::ColHidNum)->text(), QStringLiteral("10"));
    QCOMPARE(view->item(0, CDriverDBView::ColPin)->text(), QStringLiteral("0007"));
    // After an update the new-card row is the one selected.
    QCOMPARE(view->currentRow(), 1);

    // Editing a card shows it and recomputes its number from the new data.
    {
        DialogWatch watch([](QDialog* dlg) {
            auto* edit = qobject_cast<CDriverDBEditDlg*>(dlg);
            QCOMPARE(edit->pinEdit()->text(), QStringLiteral("0007"));
            QCOMPARE(edit->fieldEdit(0)->text(), QStringLiteral("J. Marsh"));
            edit->cardDataEdit()->setText(QStringLiteral("00307000B"));
            edit->accept();
        });
        view->editRow(0);
    }
    // Changing the card data from the ...A ending to ...B moves the derived number from 10 to 11.
    QCOMPARE(doc->cards().first().hidNum, QStringLiteral("11"));

    // A card read with a stale number shows the one its data gives.
    doc->cards().append(CDriverCard { "ABC", "345", "0012", "F1", "F2", "F3" });
    doc->updateAllViews();
    QCOMPARE(view->item(1, CDriverDBView::ColHidNum)->text(), QStringLiteral("0"));

    // Delete: enabled and counted on a card, not on the new-card row.
    view->setCurrentCell(0, 0);
    view->selectRow(0);
    QVERIFY(frame()->queryCommand(ID_EDIT_CLEAR).enabled);
    QCOMPARE(frame()->statusText(CMainFrame::PaneState), QStringLiteral("Card 1 of 2"));
    // With a card selected, Delete is enabled and the status gives its place. The '.' key then
    // removes that card, as the remaining list shows.
    QTest::keyClick(view, '.');
    QCOMPARE(ids(doc), QStringList { "ABC/0012" });
    // On the new-card row there is nothing to delete: the command is disabled, the status gives
    // the card count, and the key changes nothing.
    view->setCurrentCell(view->newCardRow(), 0);
    QVERIFY(!frame()->queryCommand(ID_EDIT_CLEAR).enabled);
    QCOMPARE(frame()->statusText(CMainFrame::PaneState), QStringLiteral("1 cards"));
    QTest::keyClick(view, '.');
    QCOMPARE(doc->cards().size(), 1);
    // Several rows, the new-card row among them: every card goes.
    doc->cards() << card("1", "0001") << card("2", "0002");
    doc->updateAllViews();
    view->setCurrentCell(0, 0);
    view->selectAll();
    QVERIFY(frame()->executeCommand(ID_EDIT_CLEAR));
    QVERIFY(doc->cards().isEmpty());
}

// accept() runs the checks before closing. Each failure is reported through m_ui and leaves the
// dialog open with result 0.
void TestDriverDbView::recordAndEncodingDialogs()
{
    CDriverDBEditDlg dlg;
    dlg.show();
    // "12G" fails the hex check. The five-digit PIN would fail too, but only the first failing
    // check is reported.
    dlg.cardDataEdit()->setText(QStringLiteral("12G"));
    dlg.pinEdit()->setText(QStringLiteral("12345"));
    dlg.accept();
    // The first failing check speaks, and the dialog keeps what was typed.
    QCOMPARE(
        m_ui.texts().last(), QStringLiteral("Card data must be a valid hexadecimal string (characters 0-9, a-f only)"));
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.result(), 0);
    QCOMPARE(dlg.pinEdit()->text(), QStringLiteral("12345"));
    dlg.cardDataEdit()->clear();

    // The encoding dialog starts from 002070000 when there is no data.
    {
        // The extended field is computed and read-only: setting the card number to 1 keeps it at
        // 3, and facility 3 moves it to 2. Facility 256 is refused with a range message, and the
        // dialog stays open.
        DialogWatch watch([](QDialog* d) {
            auto* hid = qobject_cast<CHIDFormatDlg*>(d);
            QVERIFY(hid);
            QCOMPARE(hid->facilityEdit()->text(), QStringLiteral("7"));
            QCOMPARE(hid->cardNumberEdit()->text(), QStringLiteral("0"));
            QCOMPARE(hid->extendedEdit()->text(), QStringLiteral("3"));
            QVERIFY(hid->extendedEdit()->isReadOnly());
            hid->cardNumberEdit()->setText(QStringLiteral("1"));
            QCOMPARE(hid->extendedEdit()->text(), QStringLiteral("3"));
            hid->facilityEdit()->setText(QStringLiteral("256"));
            hid->accept();
            QVERIFY(hid->isVisible());
            hid->facilityEdit()->setText(QStringLiteral("3"));
            QCOMPARE(hid->extendedEdit()->text(), QStringLiteral("2"));
            hid->accept();
        });
        dlg.hidButton()->click();
        QCOMPARE(watch.seen(), 1);
    }
    QVERIFY(m_ui.texts().contains(QStringLiteral("Please enter an integer between 0 and 255.")));
    // Accepting the encoding dialog writes the encoded data back into the record dialog's
    // card-data field.
    QCOMPARE(dlg.cardDataEdit()->text(), QStringLiteral("002030001"));

    dlg.accept();
    // With the card data now valid, the PIN length check is the first one to fail.
    QCOMPARE(m_ui.texts().last(), QStringLiteral("Pin field cannot be more than 4 characters"));
    dlg.pinEdit()->setText(QStringLiteral("7"));
    // With PIN 7 and this card data, 62 characters in the third field make the record too long,
    // while 61 fit.
    dlg.fieldEdit(2)->setText(QString(62, QLatin1Char('x')));
    dlg.accept();
    QCOMPARE(m_ui.texts().last(),
        QStringLiteral("Record Too Long - Total length (ID + PIN + FIELDS 1 - 3) must be < 75 characters"));
    QVERIFY(dlg.isVisible());
    dlg.fieldEdit(2)->setText(QString(61, QLatin1Char('x')));
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The accepted card has its PIN padded and its number derived from the encoded data.
    QCOMPARE(dlg.card().pin, QStringLiteral("0007"));
    QCOMPARE(dlg.card().hidNum, QStringLiteral("1"));
}

void TestDriverDbView::cardLimit()
{
    QList<CDriverCard> cards;
    // The ids are the hex strings 0 to 3e7, so all 1000 cards have distinct, valid data.
    for (int i = 0; i < 1000; ++i)
        cards << card(QString::number(i, 16), QStringLiteral("0001"));
    CDriverDBView* view = newDatabase(cards);
    QVERIFY(view);
    // The watch rejects any dialog that appears. At 1000 cards, editing the new-card row shows a
    // message instead of the dialog, so seen() stays 0.
    DialogWatch watch([](QDialog* d) { d->reject(); });
    view->editRow(view->newCardRow());
    QCOMPARE(watch.seen(), 0);
    QCOMPARE(
        m_ui.texts().last(), QStringLiteral("Cannot add a new card. The maximum number of cards has been reached."));
    QCOMPARE(view->doc()->cards().size(), 1000);
    // One card fewer, and the row may take a new card again.
    view->doc()->cards().removeLast();
    view->doc()->updateAllViews();
    view->editRow(view->newCardRow());
    QCOMPARE(watch.seen(), 1);
}

// Each row pairs the answer queued for the conflict question with the cards expected afterwards.
// With Yes, the old 0A card is dropped and the pasted one appears at the paste point after 0B.
// With No, the old card stays and nothing is added.
void TestDriverDbView::copyPaste_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("yes replaces the previous card") << int(IDYES) << QStringList { "0B/0002", "0A/0009" };
    QTest::newRow("no keeps it") << int(IDNO) << QStringList { "0A/0001", "0B/0002" };
}

void TestDriverDbView::copyPaste()
{
    QFETCH(int, answer);
    QFETCH(QStringList, after);
    CDriverDBView* view = newDatabase({ card("0A", "0001", "x,y"), card("0B", "0002") });
    QVERIFY(view);
    CDriverDBDoc* doc = view->doc();
    // The modified flag is cleared first so that the paste's effect on it can be seen.
    doc->setModifiedFlag(false);
    view->setCurrentCell(0, 0);
    view->selectRow(0);
    QVERIFY(frame()->executeCommand(ID_EDIT_COPY));
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    // The selected card goes on the clipboard under a private format. The decoded text is its
    // length, 15, a bar and the fields joined by commas, and the raw block ends in two zero bytes.
    QVERIFY(mime->hasFormat(QStringLiteral("BrivaneDriverDbEntry")));
    QCOMPARE(DriverDbClipboard::fromBlock(mime->data(QStringLiteral("BrivaneDriverDbEntry"))),
        QStringLiteral("15|0A,0,0001,x,y,,"));
    QVERIFY(mime->data(QStringLiteral("BrivaneDriverDbEntry")).endsWith(QByteArray(2, '\0')));

    // The same card again: skipped and reported.
    view->setCurrentCell(1, 0);
    // Pasting a card that is already present skips it and reports the count, yet the document is
    // still marked modified.
    QVERIFY(frame()->executeCommand(ID_EDIT_PASTE));
    QCOMPARE(ids(doc), (QStringList { "0A/0001", "0B/0002" }));
    QCOMPARE(m_ui.texts().last(), QStringLiteral("There was 1 duplicate record skipped while pasting."));
    QVERIFY(doc->isModified());

    // Another card with the same data asks which to keep.
    auto* mimeData = new QMimeData;
    mimeData->setData(QStringLiteral("BrivaneDriverDbEntry"),
        DriverDbClipboard::toBlock(DriverDbClipboard::encode({ card("0A", "0009") })));
    QApplication::clipboard()->setMimeData(mimeData);
    m_ui.clear();
    m_ui.queueAnswer(answer);
    view->setCurrentCell(2, 0);
    view->paste();
    QCOMPARE(m_ui.shown().size(), 1);
    QVERIFY(m_ui.texts().first().startsWith(QStringLiteral("Conflicting entries were found while pasting.")));
    QCOMPARE(m_ui.shown().first().buttons, MsgButtons::YesNo);
    QCOMPARE(ids(doc), after);

    // Cut takes the selected cards away and leaves them on the clipboard.
    view->setCurrentCell(0, 0);
    view->selectRow(0);
    QVERIFY(frame()->executeCommand(ID_EDIT_CUT));
    QCOMPARE(doc->cards().size(), 1);
    QVERIFY(DriverDbClipboard::fromBlock(
        QApplication::clipboard()->mimeData()->data(QStringLiteral("BrivaneDriverDbEntry")))
                .contains(after.first().section('/', 0, 0)));
}

void TestDriverDbView::find()
{
    CDriverDBView* view
        = newDatabase({ card("0A", "0001", "Alpha"), card("0B", "0002", "beta"), card("0C", "0003", "alphabet") });
    QVERIFY(view);
    QVERIFY(frame()->executeCommand(ID_EDIT_FIND));
    CFindDialog* dlg = view->findDialog();
    QVERIFY(dlg && dlg->isVisible());
    // Find runs through the view's modeless dialog, and each click is followed by a short wait so
    // the search finishes before its results are checked.
    auto search = [&](QPushButton* button) {
        button->click();
        QTest::qWait(50);
    };
    dlg->textBox()->setEditText(QStringLiteral("Alpha"));
    dlg->backwardButton()->setChecked(true);
    // Backward from the last card reaches the first.
    search(dlg->findButton());
    QCOMPARE(view->currentRow(), 0);
    QVERIFY(view->selectionModel()->isRowSelected(0, QModelIndex()));
    // The search is case sensitive, so "alphabet" on row 2 does not match and the next backward
    // search reports Text Not Found.
    search(dlg->findNextButton());
    QCOMPARE(m_ui.texts().last(), QStringLiteral("Text Not Found"));
    // Forward with Ignore Case finds both.
    const auto radios = dlg->findChildren<QRadioButton*>();
    // Every radio button except the backward one is checked, which selects forward search within
    // the group.
    for (QRadioButton* r : radios)
        if (r != dlg->backwardButton())
            r->setChecked(true);
    dlg->ignoreCaseBox()->setChecked(true);
    dlg->textBox()->setEditText(QStringLiteral("ALPHA"));
    search(dlg->findButton());
    QCOMPARE(view->currentRow(), 0);
    search(dlg->findNextButton());
    QCOMPARE(view->currentRow(), 2);
    // From the cursor: the focused card is the first compared.
    view->setCurrentCell(1, 0);
    dlg->fromCursorBox()->setChecked(true);
    dlg->ignoreCaseBox()->setChecked(false);
    // The focused row matches at once on its PIN, so the searched text includes the PIN column.
    dlg->textBox()->setEditText(QStringLiteral("0002"));
    search(dlg->findButton());
    QCOMPARE(view->currentRow(), 1);
}

void TestDriverDbView::columnsFollowTheWidth()
{
    CDriverDBView* view = newDatabase({ card("0A", "0001") });
    QVERIFY(view);
    // Column widths are taken from the viewport width: a tenth, two sixteenths, two quarters, and
    // the rest for the last column. For a 640-pixel viewport that gives 64, 40, 40, 160, 160 and
    // 176. Two widths are tried to show the columns follow a resize.
    for (int width : { 900, 640 }) {
        frame()->resize(width + 200, 700);
        view->resize(width, 400);
        // The wait lets the resize reach the view before the widths are read.
        QTest::qWait(20);
        const int w = view->viewport()->width();
        QCOMPARE(view->columnWidth(0), w / 10);
        QCOMPARE(view->columnWidth(1), w / 16);
        QCOMPARE(view->columnWidth(2), w / 16);
        QCOMPARE(view->columnWidth(3), w / 4);
        QCOMPARE(view->columnWidth(4), w / 4);
        QCOMPARE(view->columnWidth(5), w - w / 10 - 2 * (w / 16) - 2 * (w / 4));
    }
}

void TestDriverDbView::print()
{
    QList<CDriverCard> cards;
    for (int i = 0; i < 100; ++i)
        cards << CDriverCard { QStringLiteral("00307%1").arg(i, 4, 16, QLatin1Char('0')), "0", "0001",
            QStringLiteral("Driver with a very long name %1").arg(i), "B", "C" };
    const QDateTime when(QDate(2026, 3, 5), QTime(7, 9));
    const QList<DriverDbPrint::Placed> placed = DriverDbPrint::layout(QStringLiteral("Depot"), cards, when, 10, 20);
    QCOMPARE(placed.at(0).text, QStringLiteral("Depot - March 05, 2026 07:09 "));
    QCOMPARE(placed.at(0).pos, QPointF(0, 1));
    QCOMPARE(placed.at(1).text, QStringLiteral("*** Driver Database ***"));
    QCOMPARE(placed.at(1).pos, QPointF(40, 60));
    // Six texts a card, at 0, 12, 20, 26, 46 and 66 character widths.
    const QList<DriverDbPrint::Placed> first = placed.mid(2, 6);
    QCOMPARE(first.at(0).pos, QPointF(0, 80));
    QCOMPARE(first.at(3).pos, QPointF(260, 80));
    QCOMPARE(first.at(5).pos, QPointF(660, 80));
    QCOMPARE(first.at(3).text, QStringLiteral("Driver with a very l"));
    // Fields are cut or padded to fit their column: the long name is cut to 20 characters and the
    // HID number "0" is padded with spaces to six.
    QCOMPARE(first.at(1).text, QStringLiteral("0     "));
    // Cards run from line 4 to line 50 on the first page, then from the top.
    QList<int> perPage(3, 0);
    // Every sixth text starts a card, so counting those per page gives 47 cards on page one, then
    // 51, then the last 2, for 100 in all.
    for (int i = 2; i < placed.size(); i += 6)
        ++perPage[placed.at(i).page];
    QCOMPARE(perPage, (QList<int> { 47, 51, 2 }));
    // The 48th card opens page two at the very top.
    QCOMPARE(placed.at(2 + 47 * 6).pos, QPointF(0, 0));

    CDriverDBView* view = newDatabase(cards);
    QVERIFY(view);
    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = m_dir.filePath(QStringLiteral("cards.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QVERIFY(frame()->activeChild()->printTo(printer));
    const QByteArray bytes = TestSupport::readFile(pdf);
    QVERIFY(bytes.startsWith("%PDF"));
    // Page objects are counted with any of three following characters, and the PDF must have the
    // same three pages as the layout.
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 3);
}

void TestDriverDbView::saveAndOpen()
{
    // Quotes, commas, a bar and non-Latin text are used to check that saving and reloading keep
    // them unchanged.
    CDriverDBView* view = newDatabase(
        { CDriverCard { "00307000A", "10", "0007", "O'Brien, \"Big\" | Jim", QStringLiteral("водитель"), "" } });
    QVERIFY(view);
    CDriverDBDoc* doc = view->doc();
    doc->setModifiedFlag(true);
    const QString file = m_dir.filePath(QStringLiteral("depot.tk4ddb"));
    QFile::remove(file);
    // No file yet: Save asks for a name.
    m_ui.queueFileName(file);
    QVERIFY(frame()->executeCommand(ID_FILE_SAVE));
    QVERIFY(QFileInfo::exists(file));
    QVERIFY(!doc->isModified());
    QCOMPARE(doc->title(), QStringLiteral("depot.tk4ddb"));
    QVERIFY(m_ui.statusTexts().contains(QStringLiteral("Saving document...")));
    QCOMPARE(m_ui.statusTexts().last(), QStringLiteral("Brivane Ready"));

    // Modified: the question names the file; Cancel keeps the document.
    doc->cards().first().field3 = QStringLiteral("x");
    doc->setModifiedFlag(true);
    // Cancel at the question makes saveModified return false and keeps the document modified. Yes
    // then saves it and clears the flag.
    m_ui.queueAnswer(IDCANCEL);
    QVERIFY(!doc->saveModified());
    QCOMPARE(m_ui.texts().last(), QStringLiteral("Save changes to depot.tk4ddb?"));
    QCOMPARE(m_ui.shown().last().buttons, MsgButtons::YesNoCancel);
    m_ui.queueAnswer(IDYES);
    QVERIFY(doc->saveModified());
    QVERIFY(!doc->isModified());
    const QList<CDriverCard> saved = doc->cards();
    doc->closeDocument();
    FrameTest::settle();

    // Reopening the saved file must give equal cards and an unmodified document.
    auto* again = qobject_cast<CDriverDBDoc*>(docs()->openDocumentFile(file));
    QVERIFY(again);
    QCOMPARE(again->cards(), saved);
    QVERIFY(!again->isModified());
    QCOMPARE(m_ui.statusTexts().last(), QStringLiteral("Driver Database is Ready"));

    // A file that is not a driver database is refused with its message.
    const QString text = m_dir.filePath(QStringLiteral("notes.tk4ddb"));
    // A file with the right extension but other contents is refused with a message naming its
    // absolute path, and no document is added.
    QVERIFY(TestSupport::writeFile(text, "not a database"));
    const int before = docs()->documents().size();
    QVERIFY(!docs()->openDocumentFile(text));
    QCOMPARE(m_ui.texts().last(),
        QFileInfo(text).absoluteFilePath()
            + QStringLiteral(" does not appear to be a valid Tarnvik data file... aborting."));
    QCOMPARE(docs()->documents().size(), before);
}

void TestDriverDbView::openTextFile()
{
    const QString file = m_dir.filePath(QStringLiteral("fleet.3DB"));
    QVERIFY(TestSupport::writeFile(file, "ABC,F1,F2,F3,12,345\r\nXYZ,a,b,c,1,2\r\n"));
    auto* doc = qobject_cast<CDriverDBDoc*>(docs()->openDocumentFile(file));
    QVERIFY(doc);
    QCOMPARE(doc->title(), QStringLiteral("3DBConfigFile"));
    // An imported text file starts modified, under a generic title.
    QVERIFY(doc->isModified());
    QCOMPARE(doc->cards().size(), 1);
    // The view has put the number its data gives.
    QCOMPARE(doc->cards().first(), (CDriverCard { "ABC", "0", "0012", "F1", "F2", "F3" }));
    QVERIFY(m_ui.texts().last().contains(QStringLiteral("Line 2: the raw card data \"XYZ\" is not hexadecimal")));

    // The first Save writes a database under a new name, never over the text file.
    const QByteArray textBefore = TestSupport::readFile(file);
    QVERIFY(frame()->executeCommand(ID_FILE_SAVE));
    const QString saved = m_dir.filePath(QStringLiteral("fleet.tk4ddb"));
    QVERIFY(QFileInfo::exists(saved));
    QCOMPARE(TestSupport::readFile(file), textBefore);
    QCOMPARE(doc->title(), QStringLiteral("fleet.tk4ddb"));
    QVERIFY(!doc->isFromTextFile());
    QVERIFY(docs()->recentFiles().contains(QFileInfo(saved).absoluteFilePath()));
    CDriverDatabase back;
    // Loading the saved file directly with CDriverDatabase shows it holds the same cards as the
    // document.
    QVERIFY(back.load(saved));
    QCOMPARE(back.cards(), doc->cards());
}

void TestDriverDbView::fetchAndSend()
{
    int ftpPort = 0;
    {
        // A probe server on port 0 gets a free port from the system and closes at the end of the
        // block, leaving that port for the simulator's FTP server.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        ftpPort = probe.serverPort();
    }
    SimProcess sim;
    QVERIFY(sim.start({ QStringLiteral("--ftp-port"), QString::number(ftpPort), QStringLiteral("--ftp-work-ms"),
        QStringLiteral("100") }));
    CMainFrame* f = frame();
    // The frame is pointed at the simulator's host port and at the chosen FTP port.
    f->settings().hostPort = sim.port();
    f->settings().ftpPort = ftpPort;
    auto* config = qobject_cast<CConfigDocument*>(docs()->newDocument());
    QVERIFY(config);
    // The config document is marked unmodified, so it raises no save question.
    config->setModifiedFlag(false);

    CDriverDBView* view = newDatabase({ card("00307000A", "1234") });
    QVERIFY(view);
    CDriverDBDoc* doc = view->doc();
    // Sending is refused twice before any dialog appears: first because the database has no file,
    // then because no config document is connected.
    QVERIFY(f->executeCommand(ID_DUMPALL));
    QCOMPARE(m_ui.texts().last(), QStringLiteral("Please save file before attempting to push it to Tarnvik."));
    const QString file = m_dir.filePath(QStringLiteral("send.tk4ddb"));
    m_ui.queueFileName(file);
    QVERIFY(doc->fileSave());
    QVERIFY(f->executeCommand(ID_DUMPALL));
    QCOMPARE(m_ui.texts().last(),
        QStringLiteral("Please connect ") + config->title() + QStringLiteral(" to an Tarnvik, then try again."));

    config->setIpAddress(0x7F000001);
    config->connectQuietly();
    QVERIFY(config->isConnected());

    // Send: the dialog comes with the document's file fixed.
    {
        // For a send, the transfer dialog shows the document's path with Browse disabled, and
        // Start begins the upload.
        DialogWatch watch([&](QDialog* dlg) {
            auto* transfer = qobject_cast<CFileTransferDlg*>(dlg);
            QVERIFY(transfer);
            QCOMPARE(transfer->findChild<QLineEdit*>(QStringLiteral("path"))->text(), doc->pathName());
            QVERIFY(!transfer->findChild<QPushButton*>(QStringLiteral("browse"))->isEnabled());
            transfer->findChild<QPushButton*>(QStringLiteral("start"))->click();
        });
        QVERIFY(f->executeCommand(ID_DUMPALL));
        QCOMPARE(watch.seen(), 1);
    }
    QVERIFY2(m_ui.texts().contains(QStringLiteral("File transfer complete.")), qPrintable(m_ui.texts().join('|')));
    {
        CFtpSession ftp;
        // The sent file is downloaded back under the name it was sent as and must match the saved
        // file byte for byte.
        QVERIFY(ftp.open(
            { QStringLiteral("127.0.0.1"), ftpPort, QStringLiteral("ftpuser"), QStringLiteral("4837Tolvin") }));
        QByteArray kept;
        QVERIFY(ftp.download(QStringLiteral("newddb.tk4ddb"), [&](const char* data, qsizetype n) {
            kept.append(data, n);
            return true;
        }));
        QCOMPARE(kept, TestSupport::readFile(file));
    }

    // Fetch: the controller's cards are saved where the user says and opened.
    m_ui.clear();
    const QString fetched = m_dir.filePath(QStringLiteral("fromdevice.tk4ddb"));
    {
        // For a fetch, Browse takes the queued file name, and after the transfer the fetched file
        // is opened as the active document.
        DialogWatch watch([&](QDialog* dlg) {
            auto* transfer = qobject_cast<CFileTransferDlg*>(dlg);
            QVERIFY(transfer);
            m_ui.queueFileName(fetched);
            transfer->findChild<QPushButton*>(QStringLiteral("browse"))->click();
            transfer->findChild<QPushButton*>(QStringLiteral("start"))->click();
        });
        QVERIFY(f->executeCommand(ID_READALL));
        QCOMPARE(watch.seen(), 1);
    }
    QVERIFY2(m_ui.texts().contains(QStringLiteral("File transfer complete.")), qPrintable(m_ui.texts().join('|')));
    auto* opened = qobject_cast<CDriverDBDoc*>(f->activeDocument());
    QVERIFY(opened);
    QCOMPARE(QFileInfo(opened->pathName()), QFileInfo(fetched));
    // Only a lower bound on the fetched card count is checked.
    QVERIFY(opened->cards().size() >= 5);
    config->closeDocument();
}

QTEST_MAIN(TestDriverDbView)
#include "tst_driverdbview.moc"
