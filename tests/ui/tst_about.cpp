/*
 * Checks the About dialog's hidden counter on its logo. Each click adds one to a per-dialog count,
 * the counter label stays hidden through the fifth click and shows the count from the sixth, and
 * the tenth click turns on process-wide debug mode, which writes brivane4.log into the current
 * directory. The data-driven case builds a fresh dialog for each row, and only the nine-click row
 * adds the tenth click, so the next case can expect debug mode already on. cleanupTestCase closes
 * the log that debug mode opened.
 */
#include "core/app/CCommLog.h"
#include "ui/app/CAboutDlg.h"

#include "CScriptedUserInterface.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

// Debug mode is process-wide and never goes off again, so these cases run in order.
class TestAbout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void clicksCountThenSwitchDebugModeOn_data();
    void clicksCountThenSwitchDebugModeOn();
    void opensShowingDebugModeOnceItIsOn();
    void cleanupTestCase();

private:
    QTemporaryDir m_dir;
    CScriptedUserInterface m_ui;
};

void TestAbout::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QDir::setCurrent(m_dir.path());
    QVERIFY(!CCommLog::debugMode());
}

void TestAbout::clicksCountThenSwitchDebugModeOn_data()
{
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("labelShown");
    QTest::addColumn<QString>("label");
    // Five clicks still count but leave the label hidden, with "0" as its text; the sixth click is
    // the first that shows it.
    QTest::newRow("one") << 1 << false << "0";
    QTest::newRow("five stay hidden") << 5 << false << "0";
    QTest::newRow("six") << 6 << true << "6";
    QTest::newRow("nine") << 9 << true << "9";
}

void TestAbout::clicksCountThenSwitchDebugModeOn()
{
    QFETCH(int, clicks);
    CAboutDlg dlg;
    QCOMPARE(dlg.windowTitle(), QString("About Brivane for Tarnvik(r) IV"));
    dlg.show();
    for (int i = 0; i < clicks; ++i)
        QTest::mouseClick(dlg.logo(), Qt::LeftButton);
    // clickCount() is cast to int so QCOMPARE sees the same type on both sides.
    QCOMPARE(int(dlg.clickCount()), clicks);
    QTEST(!dlg.counterLabel()->isHidden(), "labelShown");
    QTEST(dlg.counterLabel()->text(), "label");
    QVERIFY(!CCommLog::debugMode());

    // Only the last row goes on to the tenth click, so debug mode stays off for the rows before
    // it.
    if (clicks == 9) {
        QTest::mouseClick(dlg.logo(), Qt::LeftButton);
        QCOMPARE(dlg.counterLabel()->text(), QString("Debug mode enabled!"));
        QVERIFY(CCommLog::debugMode());
        QVERIFY(QFile::exists(m_dir.filePath("brivane4.log")));
        // Turning debug mode on records no text in the scripted interface.
        QVERIFY(m_ui.texts().isEmpty());
    }
}

void TestAbout::opensShowingDebugModeOnceItIsOn()
{
    QVERIFY(CCommLog::debugMode());
    CAboutDlg dlg;
    QVERIFY(!dlg.counterLabel()->isHidden());
    QCOMPARE(dlg.counterLabel()->text(), QString("Debug mode enabled!"));
    // Once debug mode is on, a new dialog starts with 11 clicks and the enabled text, not hidden
    // at zero like the rows above.
    QCOMPARE(int(dlg.clickCount()), 11);
    // The license link is there for a file that does not exist here: it finds nothing.
    QCOMPARE(CAboutDlg::licenseFile(), QString());
}

void TestAbout::cleanupTestCase() { CCommLog::close(); }

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
