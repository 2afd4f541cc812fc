// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/ListBox.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Lets layout passes and the scroll ranges, which follow added lines a moment later, run.
void settle()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 100)
        QApplication::processEvents();
}

QStringList numberedLines(int from, int to)
{
    QStringList lines;
    for (int i = from; i < to; ++i)
        lines << QStringLiteral("line %1 of the list, long enough to pass the edge").arg(i);
    return lines;
}

// A list as the window has it: 293 x 121 with an extent of 586, inside `window`.
nuv::ListBox* windowList(QWidget* window, int left = 0)
{
    auto* list = new nuv::ListBox(window);
    list->setGeometry(left, 0, 293, 121);
    list->setHorizontalExtent(586);
    return list;
}

int firstVisibleRow(const nuv::ListBox& list)
{
    return list.indexAt({5, 1}).row();
}

// What the screen shows of a widget: what was last painted and flushed, not a fresh
// rendering, so a part that was never repainted shows as it was.
QImage onScreen(const QWidget* widget)
{
    const QPoint at = widget->mapTo(widget->window(), QPoint());
    return widget->window()
        ->screen()
        ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage();
}

struct ExtentCase
{
    const char* name;
    int extent;
    int lineLength;  // characters in each line of the list
    bool scrolls;    // false: no sideways range at all
    int lines = 1;   // enough lines bring up the vertical scroll bar too
    int removed = 0; // lines taken away once shown
};

const ExtentCase extentCases[] = {
    {"RangeCoversTheExtentForALongerLine", 586, 400, true},
    {"RangeCoversTheExtentForShortLines", 586, 5, true},
    {"NoExtentNoSidewaysScrollingHoweverLong", 0, 400, false},
    {"ExtentNarrowerThanTheListGivesNoRange", 100, 400, false},
    {"BothScrollBarsForManyShortLines", 586, 5, true, 40},
    {"BothScrollBarsForManyLongLines", 586, 400, true, 40},
    {"JustEnoughLinesForTheVerticalBar", 586, 30, true, 8},
    // Once either bar is gone there is room for everything: neither stays.
    {"ListThatShrinksToFitDropsBothBars", 285, 30, false, 20, 11},
};

void PrintTo(const ExtentCase& c, std::ostream* out)
{
    *out << c.name;
}

class ListBoxExtent : public ::testing::TestWithParam<ExtentCase>
{
};

TEST_P(ListBoxExtent, HorizontalRangeIsTheExtentLessTheVisibleWidth)
{
    const ExtentCase& row = GetParam();
    nuv::ListBox list;
    list.setGeometry(0, 0, 293, 121);
    for (int i = 0; i < row.lines; ++i)
        list.addItem(QString(row.lineLength, QLatin1Char('W')));
    list.setHorizontalExtent(row.extent);
    list.show();
    QApplication::processEvents();
    if (row.removed > 0) {
        for (int i = 0; i < row.removed; ++i)
            delete list.takeItem(0);
        settle();
    }

    const int expected = row.scrolls ? row.extent - list.viewport()->width() : 0;
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), expected);
    list.horizontalScrollBar()->setValue(100000);
    EXPECT_EQ(list.horizontalScrollBar()->value(), expected);
    // One press of the arrow covers a whole line's width.
    list.horizontalScrollBar()->setValue(0);
    list.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(list.horizontalScrollBar()->value(), expected);

    // Settled: no layout pass starts another one.
    QSignalSpy ranges(list.horizontalScrollBar(), &QScrollBar::rangeChanged);
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 100)
        QApplication::processEvents();
    EXPECT_EQ(ranges.count(), 0);
}

// Lines wider than the list are drawn up to its right edge, extent or none.
TEST(ListBox, LongLinesReachTheRightEdge)
{
    for (int extent : {0, 100, 586}) {
        SCOPED_TRACE(extent);
        nuv::ListBox list;
        list.setGeometry(0, 0, 293, 121);
        list.addItem(QString(400, QLatin1Char('W')));
        list.setHorizontalExtent(extent);
        list.show();
        QApplication::processEvents();

        const QImage shot = list.viewport()->grab().toImage();
        const QRect line = list.visualItemRect(list.item(0));
        const QColor background = shot.pixelColor(shot.width() - 1, shot.height() - 1);
        bool inked = false;
        for (int x = shot.width() - 8; x < shot.width(); ++x)
            for (int y = line.top(); y <= line.bottom(); ++y)
                inked = inked || shot.pixelColor(x, y) != background;
        EXPECT_TRUE(inked);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ListBoxExtent, ::testing::ValuesIn(extentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ListBox, LinesAreThirteenPixelsHighAndKeptAsPlainText)
{
    nuv::ListBox list;
    list.setGeometry(0, 0, 293, 121);
    list.addItems({"<b>first</b>", "second &amp; third"});
    list.show();
    QApplication::processEvents();
    for (int i = 0; i < list.count(); ++i)
        EXPECT_EQ(list.visualItemRect(list.item(i)).height(), 13) << i;
    EXPECT_EQ(list.visualItemRect(list.item(1)).top(),
              list.visualItemRect(list.item(0)).top() + 13);
    EXPECT_EQ(list.item(0)->text(), "<b>first</b>");
}

// At the end of the vertical range the last line is the lowest whole line in view.
TEST(ListBox, VerticalRangeEndsWithTheLastLineWholeAtTheBottom)
{
    const struct
    {
        int lines;
        int height;
    } cases[] = {{5, 121}, {9, 121}, {40, 121}, {40, 100}, {200, 60}};
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.lines << " lines, height " << row.height);
        QWidget window;
        nuv::ListBox* list = windowList(&window);
        list->resize(293, row.height);
        list->addItems(numberedLines(0, row.lines));
        window.show();
        settle();

        QScrollBar* bar = list->verticalScrollBar();
        bar->setValue(bar->maximum());
        const QRect last = list->visualItemRect(list->item(row.lines - 1));
        const int bottom = list->viewport()->height() - 1;
        if (row.lines * 13 <= list->viewport()->height()) {
            EXPECT_EQ(bar->maximum(), 0);
        } else {
            EXPECT_LE(last.bottom(), bottom);
            EXPECT_GT(last.bottom() + list->ItemHeight(), bottom);
        }
    }
}

// The keys as QListView handles them in this list, from the first line on.
TEST(ListBox, KeysMoveTheCurrentLineAndScrollByWholeLines)
{
    const struct
    {
        Qt::Key key;
        int current;
        int firstVisible;
    } steps[] = {{Qt::Key_Down, 1, 0},      {Qt::Key_Down, 2, 0},       {Qt::Key_Down, 3, 0},
                 {Qt::Key_PageDown, 10, 3}, {Qt::Key_PageDown, 17, 10}, {Qt::Key_End, 39, 32},
                 {Qt::Key_PageUp, 32, 32},  {Qt::Key_Up, 31, 31},       {Qt::Key_PageUp, 24, 24},
                 {Qt::Key_Right, 24, 24},   {Qt::Key_Home, 0, 0}};
    QWidget window;
    nuv::ListBox* list = windowList(&window);
    list->addItems(numberedLines(0, 40));
    window.show();
    settle();
    list->setCurrentRow(0);
    for (const auto& step : steps) {
        // QTest::toString hands over a new[] array.
        const std::unique_ptr<char[]> keyName(QTest::toString(step.key));
        SCOPED_TRACE(keyName.get());
        QTest::keyClick(list, step.key);
        EXPECT_EQ(list->currentRow(), step.current);
        EXPECT_EQ(list->selectedItems(), QList<QListWidgetItem*>{list->item(step.current)});
        EXPECT_EQ(firstVisibleRow(*list), step.firstVisible);
    }
}

TEST(ListBox, AClickPicksTheLineUnderTheMouse)
{
    const struct
    {
        int lines;
        int firstVisible;
        int y;
        int picked; // -1: none
    } cases[] = {{40, 0, 1, 0}, {40, 10, 30, 12}, {40, 32, 103, 39}, {3, 0, 60, -1}};
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message()
                     << row.lines << " lines from " << row.firstVisible << ", y " << row.y);
        QWidget window;
        nuv::ListBox* list = windowList(&window);
        list->addItems(numberedLines(0, row.lines));
        window.show();
        settle();
        list->verticalScrollBar()->setValue(row.firstVisible);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, {20, row.y});
        QList<QListWidgetItem*> selected;
        if (row.picked >= 0) {
            EXPECT_EQ(list->currentRow(), row.picked);
            selected << list->item(row.picked);
        }
        EXPECT_EQ(list->selectedItems(), selected);
    }
}

// A press on a line half in view scrolls it fully into view a moment later, unless the user
// scrolls away first.
TEST(ListBox, ScrollingAfterAPressCancelsTheScrollToThePressedLine)
{
    for (bool scrollAway : {false, true}) {
        SCOPED_TRACE(scrollAway ? "scrolled away" : "left alone");
        QWidget window;
        nuv::ListBox* list = windowList(&window);
        list->addItems(numberedLines(0, 40));
        window.show();
        settle();
        const int halfShown = list->viewport()->height() / 13;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          {20, list->viewport()->height() - 1});
        ASSERT_EQ(list->currentRow(), halfShown);
        if (scrollAway)
            list->verticalScrollBar()->setValue(20);
        QTest::qWait(QApplication::doubleClickInterval() + 300);
        EXPECT_EQ(firstVisibleRow(*list), scrollAway ? 20 : 1);
    }
}

// Lines scrolled up and sideways are drawn as the same lines at the top of a list would be.
TEST(ListBox, AScrolledListDrawsItsLinesFromTheFirstInView)
{
    QWidget window;
    nuv::ListBox* scrolled = windowList(&window);
    nuv::ListBox* reference = windowList(&window, 300);
    scrolled->addItems(numberedLines(0, 40));
    reference->addItems(numberedLines(5, 40));
    window.show();
    settle();
    scrolled->verticalScrollBar()->setValue(5);
    for (nuv::ListBox* list : {scrolled, reference})
        list->horizontalScrollBar()->setValue(100);
    settle();
    EXPECT_EQ(firstVisibleRow(*scrolled), 5);
    EXPECT_EQ(onScreen(scrolled->viewport()), onScreen(reference->viewport()));
}

// Lines added while the list is on screen, one per turn of the event loop as a check adds
// them, end in the picture of a list given the same lines at once, scroll bars included;
// so does a list cleared and filled again.
TEST(ListBox, LinesAddedWhileShownLookAsIfAddedAtOnce)
{
    const struct
    {
        const char* name;
        int before; // lines before the change
        bool clear;
        int added;
        bool atTheEnd = false; // scrolled to the end first
        int height = 121;      // 112: the top of the line below the last shows too
    } cases[] = {{"IntoAnEmptyList", 0, false, 12},
                 {"BelowAFullView", 20, false, 20},
                 {"BelowTheEndOfAScrolledList", 21, false, 3, true, 112},
                 {"AfterAClear", 40, true, 5}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QWidget window;
        nuv::ListBox* list = windowList(&window);
        nuv::ListBox* reference = windowList(&window, 300);
        for (nuv::ListBox* shown : {list, reference}) {
            shown->setFocusPolicy(Qt::NoFocus);   // no focus frame in one picture only
            shown->setAlternatingRowColors(true); // shows where each line's row is drawn
            shown->resize(293, row.height);
        }
        list->addItems(numberedLines(0, row.before));
        window.show();
        settle();
        if (row.atTheEnd || row.clear) {
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
            settle();
        }
        if (row.clear) {
            list->setCurrentRow(row.before - 1);
            list->clear();
        }
        const int from = row.clear ? 0 : row.before;
        for (const QString& line : numberedLines(from, from + row.added)) {
            list->addItem(line);
            QApplication::processEvents();
        }
        reference->addItems(numberedLines(0, from + row.added));
        settle();
        reference->verticalScrollBar()->setValue(list->verticalScrollBar()->value());
        settle();
        EXPECT_EQ(onScreen(list), onScreen(reference));
    }
}

// New lines never scroll the view: a list showing its end keeps showing the same lines,
// and the range grows so that the new end can be reached.
TEST(ListBox, LinesAddedAtTheEndLeaveTheViewWhereItIs)
{
    QWidget window;
    nuv::ListBox* list = windowList(&window);
    list->addItems(numberedLines(0, 40));
    window.show();
    settle();
    QScrollBar* bar = list->verticalScrollBar();
    bar->setValue(bar->maximum());
    const int firstVisible = firstVisibleRow(*list);
    ASSERT_GT(firstVisible, 0);

    list->addItems(numberedLines(40, 45));
    settle();
    EXPECT_EQ(firstVisibleRow(*list), firstVisible);
    EXPECT_GE(list->visualItemRect(list->item(44)).top(), list->viewport()->height());
    bar->setValue(bar->maximum());
    EXPECT_EQ(firstVisibleRow(*list), firstVisible + 5);
    EXPECT_LT(list->visualItemRect(list->item(44)).bottom(), list->viewport()->height());
}

} // namespace
