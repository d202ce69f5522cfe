/*
 * Exercises the progress window through its public calls and checks its title, text, bar, cancel
 * state and the process-wide busy flag. Each test either builds a CProgressWnd at once with a
 * parent and title, or builds it empty and calls create() later. It then drives the window with
 * setRange, setPos, setText, pump, cancel, reset or destroyWindow and reads the results back.
 * BusyFlag and the CBusyState signal are shared by the whole process, so each test depends on
 * every earlier window having given up its share when it was destroyed. For pump(), events are
 * posted just beforehand so that it has queued work to process.
 */
#include "core/app/BusyFlag.h"
#include "ui/app/CBusyState.h"
#include "ui/app/CProgressWnd.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

class TestProgressWnd : public QObject {
    Q_OBJECT

private slots:
    void titlePercentage_data();
    void titlePercentage();
    void emptyRangeHidesOnlyTheBar();
    void nothingBeforeCreation();
    void textIsCut();
    void escapeCancelsAndLaterPumpsReturnAtOnce();
    void cancelButton();
    void otherWindowsStayWhilePumping();
    void busyWhileAWindowExists();
    void resetClearsAndHides();
};

// Each row gives a range, a position and the title expected. The percentage is pos * 100 / (upper
// - lower), truncated, and pos is not reduced by lower: 5 in 10..20 gives 5/10 = 50%, and 2 in
// 0..3 gives 66. A span of zero or below gives 0% instead of dividing.
void TestProgressWnd::titlePercentage_data()
{
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("title");
    QTest::newRow("half way") << 0 << 100 << 50 << "Copy [50%]";
    QTest::newRow("not offset by the lower bound") << 10 << 20 << 5 << "Copy [50%]";
    QTest::newRow("start") << 0 << 200 << 0 << "Copy [0%]";
    QTest::newRow("rounds down") << 0 << 3 << 2 << "Copy [66%]";
    QTest::newRow("past the end") << 0 << 10 << 15 << "Copy [150%]";
    QTest::newRow("empty range gives 0") << 7 << 7 << 7 << "Copy [0%]";
    QTest::newRow("reversed range gives 0") << 20 << 10 << 15 << "Copy [0%]";
}

// The window starts with the plain title, and the bracketed percentage appears only after setPos.
// pos() reports the position as given, even when it lies outside the range.
void TestProgressWnd::titlePercentage()
{
    QFETCH(int, lower);
    QFETCH(int, upper);
    QFETCH(int, pos);
    CProgressWnd wnd(nullptr, "Copy");
    QCOMPARE(wnd.windowTitle(), QString("Copy"));
    wnd.setRange(lower, upper);
    wnd.setPos(pos);
    QTEST(wnd.windowTitle(), "title");
    QCOMPARE(wnd.pos(), pos);
}

// An empty title falls back to "Progress". A 0..0 range hides only the bar and leaves the text and
// cancel button visible. A real range shows the bar again.
void TestProgressWnd::emptyRangeHidesOnlyTheBar()
{
    CProgressWnd wnd(nullptr, QString());
    QCOMPARE(wnd.windowTitle(), QString("Progress"));
    wnd.setText("Reading");
    wnd.setRange(0, 0);
    QVERIFY(!wnd.isBarShown());
    QVERIFY(!wnd.findChild<QLabel*>("progressText")->isHidden());
    QVERIFY(!wnd.findChild<QPushButton*>("progressCancel")->isHidden());
    wnd.setRange(0, 10);
    QVERIFY(wnd.isBarShown());
}

// Before create() there is no window: setPos is dropped, so pos stays 0, the title is empty, and
// the busy flag rises only once create() runs.
void TestProgressWnd::nothingBeforeCreation()
{
    CProgressWnd wnd;
    QVERIFY(!BusyFlag::isSet());
    wnd.setPos(40);
    QCOMPARE(wnd.pos(), 0);
    QCOMPARE(wnd.windowTitle(), QString());
    wnd.create(nullptr, "Late");
    QVERIFY(BusyFlag::isSet());
    wnd.setPos(40);
    QCOMPARE(wnd.windowTitle(), QString("Late [40%]"));
}

// A 600-character text is stored cut down to 511 characters.
void TestProgressWnd::textIsCut()
{
    CProgressWnd wnd(nullptr, "T");
    wnd.setText(QString(600, 'x'));
    QCOMPARE(wnd.text().size(), 511);
}

void TestProgressWnd::escapeCancelsAndLaterPumpsReturnAtOnce()
{
    QWidget other;
    other.show();
    CProgressWnd wnd(nullptr, "T");
    // Outside a pump, another window's Escape is that window's own.
    QTest::keyClick(&other, Qt::Key_Escape);
    QVERIFY(!wnd.cancelled());
    // While the operation pumps, an Escape typed anywhere cancels it.
    QCoreApplication::postEvent(&other, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // The key event was posted, not sent, so it is still queued when pump runs and is handled
    // inside it. The first argument is what lets Escape cancel: the second window below, pumped
    // with false, stays uncancelled.
    wnd.pump(true, true);
    QVERIFY(wnd.cancelled());

    // Once cancelled, pumping no longer runs events.
    bool ran = false;
    // A zero-delay timer would fire on the next event pass. ran staying false shows that pump
    // returns without processing events once the window is cancelled.
    QTimer::singleShot(0, &other, [&] { ran = true; });
    wnd.pump();
    QVERIFY(!ran);

    CProgressWnd ignoring(nullptr, "T");
    QCoreApplication::postEvent(&other, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    ignoring.pump(false, true);
    QVERIFY(!ignoring.cancelled());
}

void TestProgressWnd::cancelButton()
{
    CProgressWnd wnd(nullptr, "T");
    QVERIFY(!wnd.cancelled());
    QTest::mouseClick(wnd.findChild<QPushButton*>("progressCancel"), Qt::LeftButton);
    QVERIFY(wnd.cancelled());
    // Closing the window asks the operation to stop but leaves the window to it.
    CProgressWnd closing(nullptr, "T");
    // close() is refused, returning false, but it still sets cancelled, so the operation's own
    // loop decides when the window goes away.
    QVERIFY(!closing.close());
    QVERIFY(closing.cancelled());
}

void TestProgressWnd::otherWindowsStayWhilePumping()
{
    // A window closed while the operation pumps must survive: the operation may be
    // working on it (a close that was only eaten still deleted it).
    auto* other = new QWidget;
    other->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> guard(other);
    other->show();
    CProgressWnd wnd(nullptr, "T");
    bool closed = true;
    // The lambda runs inside pump and records what close() returned. Flushing DeferredDelete
    // afterwards runs any deleteLater the close would have queued, so a live guard proves the
    // widget was never scheduled for deletion.
    QTimer::singleShot(0, other, [&] { closed = other->close(); });
    wnd.pump(true, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!closed);
    QVERIFY(guard);
    QVERIFY(guard->isVisible());
    // The close was refused, so the test still owns the widget and deletes it itself.
    delete guard;
}

void TestProgressWnd::busyWhileAWindowExists()
{
    // The spy records every busyChanged emission from the single CBusyState instance.
    QSignalSpy spy(&CBusyState::instance(), &CBusyState::busyChanged);
    {
        // The flag rises with the first window and falls only when the last one is gone.
        // busyChanged fires once for each change of state, not once per window.
        CProgressWnd first(nullptr, "A");
        QVERIFY(BusyFlag::isSet());
        {
            CProgressWnd second(nullptr, "B");
            QVERIFY(BusyFlag::isSet());
        }
        // A nested window's end (a pull inside a macro) leaves the outer one's work busy.
        QVERIFY(BusyFlag::isSet());
    }
    QVERIFY(!BusyFlag::isSet());
    // One signal as busy starts, one as it ends.
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.first().first().toBool(), true);

    CProgressWnd wnd(nullptr, "C");
    // destroyWindow gives up the busy share and hides the window while the object itself lives on.
    wnd.destroyWindow();
    QVERIFY(!BusyFlag::isSet());
    QVERIFY(!wnd.isVisible());
}

void TestProgressWnd::resetClearsAndHides()
{
    // reset() returns text, position and the cancel state to their starting values and also hides
    // the window.
    CProgressWnd wnd(nullptr, "T");
    wnd.setText("x");
    wnd.setPos(30);
    wnd.cancel();
    wnd.reset();
    QCOMPARE(wnd.text(), QString());
    QCOMPARE(wnd.pos(), 0);
    QVERIFY(!wnd.cancelled());
    QVERIFY(!wnd.isVisible());
}

QTEST_MAIN(TestProgressWnd)
#include "tst_progresswnd.moc"
