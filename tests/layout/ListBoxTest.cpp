#include "platform/widgets/ListBox.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

struct ExtentCase
{
    const char* name;
    int extent;
    int lineLength; // characters in the one line of the list
    bool scrolls;   // false: no sideways range at all
};

const ExtentCase extentCases[] = {
    {"RangeCoversTheExtentForALongerLine", 586, 400, true},
    {"RangeCoversTheExtentForShortLines", 586, 5, true},
    {"NoExtentNoSidewaysScrollingHoweverLong", 0, 400, false},
    {"ExtentNarrowerThanTheListGivesNoRange", 100, 400, false},
};

class ListBoxExtent : public ::testing::TestWithParam<ExtentCase>
{
};

TEST_P(ListBoxExtent, HorizontalRangeIsTheExtentLessTheVisibleWidth)
{
    const ExtentCase& row = GetParam();
    nuv::ListBox list;
    list.setGeometry(0, 0, 293, 121);
    list.addItem(QString(row.lineLength, QLatin1Char('W')));
    list.setHorizontalExtent(row.extent);
    list.show();
    QApplication::processEvents();

    const int expected = row.scrolls ? row.extent - list.viewport()->width() : 0;
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), expected);
    list.horizontalScrollBar()->setValue(100000);
    EXPECT_EQ(list.horizontalScrollBar()->value(), expected);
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
