/*
 * Checks how nuv::ListBox scrolls and draws lines wider than itself. A parameterised test fills a
 * list, sets a horizontal extent and compares the scroll range with the extent less the viewport's
 * width; separate tests look at painted pixels, line height and the stored text. Each list is
 * shown and its events processed before anything is measured, because ranges and item rectangles
 * are settled by layout passes.
 */
#include "platform/widgets/ListBox.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct ExtentCase
{
    const char* name;
    // In pixels; 0 stands for no extent.
    int extent;
    int lineLength; // characters in each line of the list
    bool scrolls;   // false: no sideways range at all
    int lines = 1;  // enough lines bring up the vertical scroll bar too
};

// Eight lines of 13 pixels take 104 of the list's 121, which leaves 17 for the frame and the
// horizontal bar; that row sits close to the point where the vertical bar comes in.
const ExtentCase extentCases[] = {
    {"RangeCoversTheExtentForALongerLine", 586, 400, true},
    {"RangeCoversTheExtentForShortLines", 586, 5, true},
    {"NoExtentNoSidewaysScrollingHoweverLong", 0, 400, false},
    {"ExtentNarrowerThanTheListGivesNoRange", 100, 400, false},
    {"BothScrollBarsForManyShortLines", 586, 5, true, 40},
    {"BothScrollBarsForManyLongLines", 586, 400, true, 40},
    {"JustEnoughLinesForTheVerticalBar", 586, 30, true, 8},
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

    // Reads the width after layout, because a vertical bar narrows the viewport and so lengthens
    // the range. With a viewport of 270 pixels, an extent of 586 gives a maximum of 316.
    const int expected = row.scrolls ? row.extent - list.viewport()->width() : 0;
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), expected);
    // A value far beyond the range is clamped to the maximum.
    list.horizontalScrollBar()->setValue(100000);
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
        // The single line lies at the top, so the bottom right corner shows bare background.
        const QColor background = shot.pixelColor(shot.width() - 1, shot.height() - 1);
        bool inked = false;
        // One pixel of another colour in the last eight columns is enough.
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

} // namespace
