/*
 * Exercises translation documents and their table view inside a main-frame fixture. It covers
 * creating and editing rows, searching, importing an old binary file and migrating an old
 * database. It also covers the save prompt, the options dialog, and pushing and pulling through
 * the simulator's file transfer. A scripted user interface installed in init answers message boxes
 * and file dialogs from queued answers and records the texts it was shown. FrameTest::onNextDialog
 * supplies a callback for the next modal dialog. init resets and starts the frame before every
 * slot; cleanup closes it and uninstalls the interface, so no test sees another's documents.
 */
#include "core/app/CAppSettings.h"
#include "core/translation/CTranslation.h"
#include "core/translation/TranslationSearch.h"
#include "ui/app/CBusyState.h"
#include "ui/app/CDocManager.h"
#include "ui/app/CMainFrame.h"
#include "ui/app/CMdiChild.h"
#include "ui/app/CommandId.h"
#include "ui/config/CConfigDocument.h"
#include "ui/editing/CFindDialog.h"
#include "ui/filetransfer/CFileTransferDlg.h"
#include "ui/translation/CTextEditDlg.h"
#include "ui/translation/CTransOptionsDlg.h"
#include "ui/translation/CTransView.h"
#include "ui/translation/CTranslationDocument.h"

#include "CScriptedUserInterface.h"
#include "MainFrameFixture.h"
#include "MiniDb.h"
#include "SimProcess.h"
#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>

#include <cstring>

namespace {

// Returns the first view of the first frame showing doc, or nullptr when doc has no frame or that
// view is not a CTransView.
CTransView* viewOf(CDocument* doc)
{
    const QList<CMdiChild*> frames = CMdiChild::framesOf(doc);
    return frames.isEmpty() ? nullptr : dynamic_cast<CTransView*>(frames.first()->views().value(0));
}

// The rows whose original or translation hold text, by the list's own order.
int rowOf(const CTranslation& t, const QString& original)
{
    // Only the original text is compared, exactly; the first matching index is returned, or -1
    // when no row matches.
    for (int i = 0; i < t.count(); ++i) {
        if (t.literals()[size_t(i)].original == original)
            return i;
    }
    return -1;
}

} // namespace

class TestTransView : public QObject, public MainFrameFixture {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(setUpFrame()); }
    void init()
    {
        resetFrame();
        CUserInterface::install(&m_ui);
        QVERIFY(start());
    }
    void cleanup()
    {
        closeFrame();
        CUserInterface::install(nullptr);
    }

    void newTranslationShowsEveryLiteral();
    void editingMarksModified();
    void search_data();
    void search();
    void serviceWordCapitalises();
    void lgxIsNeverOverwritten();
    void migratedFileOpensInItsOwnWindow();
    void saveQuestion();
    void options();
    void pushAndPull();

private:
    CTranslationDocument* newTranslation();
};

CTranslationDocument* TestTransView::newTranslation()
{
    // The command's result is not checked; a null return from this helper means no translation
    // became the active document.
    frame()->executeCommand(ID_NEW_TRANSLATION);
    return qobject_cast<CTranslationDocument*>(frame()->activeDocument());
}

void TestTransView::newTranslationShowsEveryLiteral()
{
    CTranslationDocument* doc = newTranslation();
    QVERIFY(doc);
    // A new translation starts out modified, since it has never been saved.
    QVERIFY(doc->isModified());
    CTransView* view = viewOf(doc);
    QVERIFY(view);
    QCOMPARE(view->rowCount(), doc->core()->count());
    QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Original"));
    QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Translation"));
    QCOMPARE(view->columnWidth(0), 410);
    QCOMPARE(view->columnWidth(1), 410);
    QCOMPARE(view->currentRow(), 0);
    QCOMPARE(view->item(0, 0)->text(), QStringLiteral("Load Arm Layout"));
}

void TestTransView::editingMarksModified()
{
    CTranslationDocument* doc = newTranslation();
    QVERIFY(doc);
    CTransView* view = viewOf(doc);
    const QString path = m_dir.filePath("edit.tk4lang");
    // The unnamed document makes fileSave ask for a name, which the scripted interface answers
    // with path.
    m_ui.queueFileName(path);
    QVERIFY(doc->fileSave());
    QVERIFY(!doc->isModified());

    // OK takes the text; a text with a line break comes back as it was.
    doc->core()->setTranslation(2, QStringLiteral("zwei\nZeilen"));
    FrameTest::onNextDialog([](QDialog* dlg) {
        auto* edit = qobject_cast<CTextEditDlg*>(dlg);
        QVERIFY(edit);
        QCOMPARE(edit->originalEdit()->text(), QStringLiteral("Load Arm Layout"));
        QVERIFY(edit->originalEdit()->isReadOnly());
        edit->translationEdit()->setText(QStringLiteral("Anordnung der Verladearme"));
        dlg->accept();
    });
    view->editRow(0);
    QCOMPARE(doc->core()->literals()[0].translation, QStringLiteral("Anordnung der Verladearme"));
    QCOMPARE(view->item(0, 1)->text(), QStringLiteral("Anordnung der Verladearme"));
    QVERIFY(doc->isModified());

    QVERIFY(doc->fileSave());
    // Accepting without touching the text keeps row 2's line break intact.
    FrameTest::onNextDialog([](QDialog* dlg) { dlg->accept(); });
    view->editRow(2);
    QCOMPARE(doc->core()->literals()[2].translation, QStringLiteral("zwei\nZeilen"));

    // Cancel still counts as an edit.
    QVERIFY(doc->fileSave());
    FrameTest::onNextDialog([](QDialog* dlg) {
        qobject_cast<CTextEditDlg*>(dlg)->translationEdit()->setText(QStringLiteral("thrown away"));
        dlg->reject();
    });
    view->editRow(1);
    // The rejected text is discarded and row 1's translation stays empty, yet the document is
    // still marked modified.
    QCOMPARE(doc->core()->literals()[1].translation, QString());
    QVERIFY(doc->isModified());

    // So does a character typed in the list, and Enter edits the current row.
    QVERIFY(doc->fileSave());
    QTest::keyClick(view, Qt::Key_X);
    QVERIFY(doc->isModified());
    QVERIFY(doc->fileSave());
    view->setCurrentCell(3, 0);
    bool edited = false;
    FrameTest::onNextDialog([&](QDialog* dlg) {
        edited = qobject_cast<CTextEditDlg*>(dlg)->originalEdit()->text() == doc->core()->literals()[3].original;
        dlg->reject();
    });
    // Return opens the edit dialog for current row 3; the callback confirms it by comparing that
    // row's original.
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(edited);
}

void TestTransView::search_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("selected"); // row selected (or last match) beforehand; -2: the last row
    QTest::addColumn<QString>("found"); // original text of the row found; empty: "Text Not Found"

    using namespace TranslationSearch;
    QTest::newRow("first down") << int(FindFirst) << "Pulse Inputs" << false << false << 0 << "Pulse Inputs";
    // Searching upward from row 0 reaches a different row whose original contains the same text,
    // so matching is by substring.
    QTest::newRow("first up") << int(FindFirst) << "Pulse Inputs" << false << true << 0 << "Independent Pulse Inputs";
    QTest::newRow("case matters") << int(FindFirst) << "pulse inputs" << false << false << 0 << QString();
    QTest::newRow("ignore case") << int(FindFirst) << "pulse inputs" << true << false << 0 << "Pulse Inputs";
    // The text lives only in the translation column; the found row is still named by its original.
    QTest::newRow("in the translation") << int(FindFirst) << "Bereit" << false << false << 0 << "Digital Outputs";
    QTest::newRow("up from the last row reaches the first")
        << int(FindFromSelection) << "Load Arm Layout" << false << true << -2 << "Load Arm Layout";
    QTest::newRow("down from the last row past it")
        << int(FindFromSelection) << "Load Arm Layout" << false << false << -2 << QString();
    QTest::newRow("next down after the only match")
        << int(FindNext) << "Load Arm Layout" << false << false << 0 << QString();
    QTest::newRow("part of the service word is a plain search")
        << int(FindFirst) << "TOGGLECAPS" << false << false << 0 << QString();
}

void TestTransView::search()
{
    QFETCH(int, request);
    QFETCH(QString, text);
    QFETCH(bool, ignoreCase);
    QFETCH(bool, up);
    QFETCH(int, selected);
    QFETCH(QString, found);
    CTranslationDocument* doc = newTranslation();
    QVERIFY(doc);
    CTranslation* t = doc->core();
    t->setTranslation(rowOf(*t, "Digital Outputs"), QStringLiteral("Bereit"));
    CTransView* view = viewOf(doc);
    // The -2 marker is turned into the index of the last row.
    const int row = selected == -2 ? view->rowCount() - 1 : selected;
    view->setCurrentCell(row, 0);
    // Find next walks on from the last match: the first row here.
    view->onFindRequest(TranslationSearch::FindFirst, QStringLiteral("Load Arm Layout"), false, false);
    QCOMPARE(CTransView::lastMatch(), 0);
    // The priming search moved the selection, so the chosen start row is restored.
    view->setCurrentCell(row, 0);
    // Clears recorded texts, so only this search's message is checked.
    m_ui.clear();

    view->onFindRequest(request, text, ignoreCase, up);
    if (found.isEmpty()) {
        QCOMPARE(m_ui.texts(), QStringList { "Text Not Found" });
        // A failed search leaves the selection where it was.
        QCOMPARE(view->currentRow(), row);
    } else {
        QVERIFY(m_ui.texts().isEmpty());
        QCOMPARE(view->currentRow(), rowOf(*t, found));
        QCOMPARE(CTransView::lastMatch(), rowOf(*t, found));
    }
}

void TestTransView::serviceWordCapitalises()
{
    CTranslationDocument* doc = newTranslation();
    QVERIFY(doc);
    doc->core()->setTranslation(0, QStringLiteral("Verladearme"));
    CTransView* view = viewOf(doc);
    view->showFind();
    CFindDialog* find = view->findDialog();
    QVERIFY(find);
    // Typing the full service word upper-cases the text in both columns instead of searching, and
    // shows no message. The last search_data row shows a shorter part of it is searched as plain
    // text.
    find->textBox()->setEditText(QStringLiteral("TOGGLECAPSNOWXY"));
    find->findButton()->click();
    // QTRY is used because the click goes through the find dialog.
    QTRY_COMPARE(view->item(0, 0)->text(), QStringLiteral("LOAD ARM LAYOUT"));
    QCOMPARE(view->item(0, 1)->text(), QStringLiteral("VERLADEARME"));
    QVERIFY(m_ui.texts().isEmpty());
}

void TestTransView::lgxIsNeverOverwritten()
{
    // An old file: its header, then every entry of the old list translated alike.
    QByteArray bytes(113, '\0');
    const float version = 12.0f;
    std::memcpy(bytes.data() + 4, &version, 4);
    for (int i = 0; i < 4575; ++i)
        bytes += QByteArray("\x06") + "Bereit";
    const QString lgx = m_dir.filePath("depot.LGX");
    QVERIFY(TestSupport::writeFile(lgx, bytes));

    // An old file opens as a modified document whose proposed name drops the extension, so saving
    // must choose a new file.
    auto* doc = qobject_cast<CTranslationDocument*>(docs()->openDocumentFile(lgx));
    QVERIFY(doc);
    QVERIFY(doc->isModified());
    QCOMPARE(doc->proposedName(), m_dir.filePath("depot"));
    // Cancelling Save As leaves the path unchanged, and the command still reports it was handled.
    m_ui.queueFileName(QString()); // the user cancels Save As
    QVERIFY(frame()->executeCommand(ID_FILE_SAVE));
    QCOMPARE(doc->pathName(), lgx);
    QVERIFY(frame()->executeCommand(ID_FILE_SAVE)); // the file dialog's proposal is taken
    QCOMPARE(doc->pathName(), m_dir.filePath("depot.tk4lang"));
    QVERIFY(!doc->isModified());
    // The old file keeps exactly its original bytes.
    QCOMPARE(TestSupport::readFile(lgx), bytes);
    // The rows saved with the imported text must number what the import reports as matched.
    QCOMPARE(
        MiniDb::fileValue(m_dir.filePath("depot.tk4lang"), "SELECT COUNT(*) FROM core_literals WHERE user = 'Bereit'"),
        QString::number(doc->core()->lastImport().matched));

    // Saved again under its own name, and a file without changes is left alone.
    doc->core()->setTranslation(0, QStringLiteral("x"));
    // The flag is set by hand, so the save below is sure to write.
    doc->setModifiedFlag(true);
    QVERIFY(frame()->executeCommand(ID_FILE_SAVE));
    QVERIFY(!doc->isModified());
    QCOMPARE(MiniDb::fileValue(doc->pathName(), "SELECT user FROM core_literals WHERE core_literals_id = 1"),
        QStringLiteral("x"));

    // A file that has gone is asked for again.
    const QString gone = doc->pathName();
    QVERIFY(QFile::remove(gone));
    // With the flag cleared, the question below is raised only because the file is missing.
    doc->setModifiedFlag(false);
    const QString elsewhere = m_dir.filePath("elsewhere.tk4lang");
    m_ui.queueFileName(elsewhere);
    QVERIFY(doc->fileSave());
    QCOMPARE(doc->pathName(), elsewhere);
    QVERIFY(QFile::exists(elsewhere));
}

void TestTransView::migratedFileOpensInItsOwnWindow()
{
    const QString path = m_dir.filePath("old.tk4lang");
    QVERIFY(!TestSupport::writableCopy(TestSupport::defaultConfigPath(), path).isEmpty());
    // Marks the copy with an older revision and gives the first literal a recognisable
    // translation.
    QVERIFY(MiniDb::exec(path,
        "UPDATE core_revisions SET brivane_revision = 66304; UPDATE core_literals SET user = 'Alt' WHERE "
        "core_literals_id = 1"));
    // Opening returns no document here, yet after events settle the file is shown in a window of
    // its own.
    QVERIFY(!docs()->openDocumentFile(path));
    FrameTest::settle();
    auto* doc = qobject_cast<CTranslationDocument*>(frame()->activeDocument());
    QVERIFY(doc);
    QCOMPARE(doc->pathName(), path);
    QVERIFY(!doc->isModified());
    QCOMPARE(doc->core()->literals()[0].translation, QStringLiteral("Alt"));
    // Only the migrated document is open; the copy kept under a new name does not open a second
    // one.
    QCOMPARE(docs()->documents().size(), 1);
    QVERIFY(QFile::exists(m_dir.filePath("old-1_3.tk4lang")));
}

void TestTransView::saveQuestion()
{
    CTranslationDocument* doc = newTranslation();
    QVERIFY(doc);
    // Cancel makes saveModified return false and writes nothing.
    m_ui.queueAnswer(IDCANCEL);
    QVERIFY(!doc->saveModified());
    QCOMPARE(m_ui.texts(), QStringList { "Save changes to " + doc->title() + "?" });
    const QString path = m_dir.filePath("question.tk4lang");
    m_ui.queueAnswer(IDYES);
    m_ui.queueFileName(path);
    QVERIFY(doc->saveModified());
    QVERIFY(QFile::exists(path));
    QVERIFY(!doc->isModified());
}

void TestTransView::options()
{
    CTranslationDocument* doc = newTranslation();
    QVERIFY(doc);
    doc->setModifiedFlag(false);
    FrameTest::onNextDialog([](QDialog* dlg) {
        auto* options = qobject_cast<CTransOptionsDlg*>(dlg);
        QVERIFY(options);
        QCOMPARE(options->nameEdit()->text(), QStringLiteral("New Translation"));
        QCOMPARE(options->characterSetBox()->count(), 6);
        QCOMPARE(options->characterSetBox()->itemText(5), QStringLiteral("Chinese (936 - GB2312 subset)"));
        options->nameEdit()->setText(QStringLiteral("Depot Nord"));
        options->characterSetBox()->setCurrentIndex(2);
        dlg->accept();
    });
    QVERIFY(frame()->executeCommand(ID_DOC_OPTIONS));
    QCOMPARE(doc->core()->name(), QStringLiteral("Depot Nord"));
    // The character set is stored as the index chosen in the box.
    QCOMPARE(doc->core()->characterSet(), 2);
    QVERIFY(doc->isModified());
}

void TestTransView::pushAndPull()
{
    // Listening on port 0 lets the system pick a free port; the probe closes at the end of the
    // scope so the simulator can bind that port.
    int ftpPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        ftpPort = probe.serverPort();
    }
    const QString uploads = m_dir.filePath("uploads");
    QVERIFY(QDir().mkpath(uploads));
    SimProcess sim;
    QVERIFY(sim.start(
        { "--ftp-port", QString::number(ftpPort), "--ftp-work-ms", "100", "--upload-dir", uploads, "--trace" }));
    frame()->settings().hostPort = sim.port();
    frame()->settings().ftpPort = ftpPort;

    CTranslationDocument* doc = newTranslation();
    QVERIFY(doc);
    frame()->updateCommandUI();
    // With no connected configuration document, push and pull are both disabled.
    QVERIFY(!frame()->action(ID_DUMPALL)->isEnabled());
    QVERIFY(!frame()->action(ID_READALL)->isEnabled());

    auto* config = qobject_cast<CConfigDocument*>(docs()->newDocument());
    QVERIFY(config);
    config->setIpAddress(0x7F000001);
    config->connectQuietly();
    QVERIFY(config->isConnected());
    // Creating the configuration document made it active, so the translation's frame is shown
    // again before the command state is read.
    docs()->showFrame(CMdiChild::framesOf(doc).first());
    FrameTest::settle();
    frame()->updateCommandUI();
    QVERIFY(frame()->action(ID_DUMPALL)->isEnabled());
    QVERIFY(frame()->action(ID_READALL)->isEnabled());

    // A modified translation is not pushed.
    m_ui.clear();
    QVERIFY(frame()->executeCommand(ID_DUMPALL));
    // A translation with unsaved changes is refused with this message instead of being
    // transferred.
    QCOMPARE(m_ui.texts(), QStringList { "Please save file before attempting to push it to Tarnvik." });

    const QString path = m_dir.filePath("push.tk4lang");
    doc->core()->setTranslation(0, QStringLiteral("Verladearme"));
    m_ui.queueFileName(path);
    QVERIFY(doc->fileSave());
    m_ui.clear();
    FrameTest::onNextDialog([](QDialog* dlg) {
        auto* transfer = qobject_cast<CFileTransferDlg*>(dlg);
        QVERIFY(transfer);
        transfer->findChild<QPushButton*>(QStringLiteral("start"))->click();
    });
    QVERIFY(frame()->executeCommand(ID_DUMPALL));
    QVERIFY2(m_ui.texts().contains(QStringLiteral("File transfer complete.")), qPrintable(m_ui.texts().join('|')));
    QVERIFY(sim.frames().join('|').contains("DC1"));
    // The upload may still carry its temporary name when checked, so either name counts.
    QTRY_VERIFY(QFile::exists(uploads + "/newtrans.tk4lang") || QFile::exists(uploads + "/newtrans.tk4lang.tmp"));

    // Pull: the controller's translation lands in the chosen file and opens.
    const QString pulled = m_dir.filePath("pulled.tk4lang");
    m_ui.clear();
    FrameTest::onNextDialog([&](QDialog* dlg) {
        auto* transfer = qobject_cast<CFileTransferDlg*>(dlg);
        QVERIFY(transfer);
        // The name is queued before Browse is clicked, so the browse dialog takes it.
        m_ui.queueFileName(pulled);
        transfer->findChild<QPushButton*>(QStringLiteral("browse"))->click();
        transfer->findChild<QPushButton*>(QStringLiteral("start"))->click();
    });
    QVERIFY(frame()->executeCommand(ID_READALL));
    QVERIFY2(m_ui.texts().contains(QStringLiteral("File transfer complete.")), qPrintable(m_ui.texts().join('|')));
    FrameTest::settle();
    auto* opened = qobject_cast<CTranslationDocument*>(frame()->activeDocument());
    QVERIFY(opened);
    QCOMPARE(QFileInfo(opened->pathName()).fileName(), QStringLiteral("pulled.tk4lang"));
    // The pulled text differs from the one pushed, so it did not come from the local document.
    QCOMPARE(opened->core()->literals()[0].translation, QStringLiteral("Verladearm-Anordnung"));

    // Offline: neither is offered.
    docs()->showFrame(CMdiChild::framesOf(config).first());
    // Offline acts on the configuration document, so its frame is activated first.
    QVERIFY(frame()->executeCommand(ID_OFFLINE));
    docs()->showFrame(CMdiChild::framesOf(doc).first());
    frame()->updateCommandUI();
    QVERIFY(!frame()->action(ID_DUMPALL)->isEnabled());
    QVERIFY(!frame()->action(ID_READALL)->isEnabled());
}

QTEST_MAIN(TestTransView)
#include "tst_transview.moc"
