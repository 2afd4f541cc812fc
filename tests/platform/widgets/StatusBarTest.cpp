// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/StatusBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The text the status line held each time it was painted.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(nuv::StatusBar* bar) : m_bar(bar) { bar->installEventFilter(this); }
    QStringList painted;

protected:
    // Runs before the bar handles the event, so it notes the text about to be painted. Returning
    // false lets the paint go ahead as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_bar && event->type() == QEvent::Paint)
            painted << m_bar->currentMessage();
        return false;
    }

private:
    nuv::StatusBar* m_bar;
};

// Keeps the event loop turning for at least this long, so timers and posted paints get their
// chance to run.
void runEventsFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QApplication::processEvents();
}

struct ShownStatusBar : ::testing::Test
{
    void SetUp() override
    {
        // The window takes ownership of the bar here and deletes it.
        window.setStatusBar(bar);
        window.resize(420, 295);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Lets the first paints pass before a test installs its recorder, so they are not counted.
        runEventsFor(100);
    }
    QMainWindow window;
    nuv::StatusBar* bar = new nuv::StatusBar;
};

TEST_F(ShownStatusBar, ABurstOfTextsPaintsAFewTimesAndEndsOnTheLastText)
{
    PaintRecorder recorder(bar);
    for (int i = 0; i < 300; ++i) {
        bar->showMessage(QStringLiteral("Retrieving headers %1").arg(i));
        QApplication::processEvents();
    }
    // The burst may end with a paint still due; this gives it time to arrive before the last text
    // is checked.
    runEventsFor(200);
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("Retrieving headers 299"));
    ASSERT_FALSE(recorder.painted.isEmpty());
    EXPECT_EQ(recorder.painted.last(), QStringLiteral("Retrieving headers 299"));
    // QStatusBar painted every one of them at once.
    EXPECT_LT(recorder.painted.size(), 100) << recorder.painted.size() << " paints";
}

TEST_F(ShownStatusBar, ATextAfterAQuietSpellIsPaintedOnce)
{
    runEventsFor(100);
    PaintRecorder recorder(bar);
    bar->showMessage(QStringLiteral("Disconnected"));
    QElapsedTimer clock;
    clock.start();
    // Stops at the first paint or after a second, so a paint that never comes fails the comparison
    // below instead of hanging the test.
    while (recorder.painted.isEmpty() && clock.elapsed() < 1000)
        QApplication::processEvents();
    EXPECT_EQ(recorder.painted, QStringList{QStringLiteral("Disconnected")});
}

TEST_F(ShownStatusBar, TheSameTextAgainPaintsNothingAndUpdatesTurnedOffStayOff)
{
    bar->showMessage(QStringLiteral("Connected"));
    runEventsFor(100);
    PaintRecorder recorder(bar);
    bar->showMessage(QStringLiteral("Connected"));
    runEventsFor(100);
    EXPECT_TRUE(recorder.painted.isEmpty());

    // Turning updates off for the window also turns them off for its child widgets. The new text
    // must still be stored, without switching the bar's updates back on.
    window.setUpdatesEnabled(false);
    bar->showMessage(QStringLiteral("Disconnected"));
    EXPECT_FALSE(bar->updatesEnabled());
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("Disconnected"));
}

} // namespace
