/*
 * Checks that the download error log window follows the process-wide CDownloadLog. New entries,
 * document title changes and clearing all reach a view that is already open, without showing it
 * again. The log is cleared first because it is shared through instance() rather than created per
 * test.
 */
#include "core/app/CDownloadLog.h"
#include "ui/transfer/CErrorLogView.h"

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

class TestErrorLog : public QObject {
    Q_OBJECT

private slots:
    void followsTheLogAndCopies();
};

void TestErrorLog::followsTheLogAndCopies()
{
    CDownloadLog& log = CDownloadLog::instance();
    log.clear();
    log.setDocumentTitle("north.tk4");
    log.add("Unable to read Arm 1 1 Permissive 1 Type (DV arm_config permissive_1_type ) : Invalid Command");

    QMdiArea area;
    CErrorLogView* view = CErrorLogView::show(&area);
    QVERIFY(view);
    // A second show returns the same view and adds no second subwindow.
    QCOMPARE(CErrorLogView::show(&area), view); // one per program
    QCOMPARE(area.subWindowList().size(), 1);
    QCOMPARE(area.subWindowList().first()->windowTitle(), QStringLiteral("Download Error Log - north.tk4"));
    QVERIFY(view->isHeaderHidden());
    QCOMPARE(view->columnWidth(0), 1500);

    // The stored row loses the trailing newline but keeps the space before it.
    log.add("Unable to set Bay A Bay Name to X \n");
    log.add("Could Not Get Security Level for System Directory Terminal Name: Value out of Range");
    QCOMPARE(view->topLevelItemCount(), 3);
    QCOMPARE(view->topLevelItem(1)->text(0), QStringLiteral("Unable to set Bay A Bay Name to X "));

    view->topLevelItem(0)->setSelected(true);
    view->topLevelItem(2)->setSelected(true);
    view->copy();
    // copy writes each selected row in row order, each followed by CRLF.
    QCOMPARE(QApplication::clipboard()->text(),
        view->topLevelItem(0)->text(0) + "\r\n" + view->topLevelItem(2)->text(0) + "\r\n");

    // Ctrl+A in the view selects all three rows.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(view->selectedItems().size(), 3);

    log.setDocumentTitle("south.tk4");
    QCOMPARE(area.subWindowList().first()->windowTitle(), QStringLiteral("Download Error Log - south.tk4"));
    log.clear();
    QCOMPARE(view->topLevelItemCount(), 0);
    // Opened before any transfer the log names no document.
    log.setDocumentTitle(QString());
    QCOMPARE(area.subWindowList().first()->windowTitle(), QStringLiteral("Download Error Log"));
}

QTEST_MAIN(TestErrorLog)
#include "tst_errorlog.moc"
