// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/MessageSizeList.h"

#include <gtest/gtest.h>

using namespace nuv::pop3;

namespace {

// Feeds lines of a message number and a size to a list made for a fixed number of messages. Each
// line's result is checked, then the sizes from finish(): message n stands at index n - 1, with -1
// where no size is known.
TEST(MessageSizeList, KeepsSizesOfWellFormedLinesOnly)
{
    const struct
    {
        QByteArray line;
        MessageSizeList::Result result;
    } lines[] = {
        {"1 120", MessageSizeList::Result::Added},
        {"  2\t\t 4500  extra words ", MessageSizeList::Result::Added},
        {"3", MessageSizeList::Result::Ignored},
        {"3 ", MessageSizeList::Result::Ignored},
        {"3 12x", MessageSizeList::Result::Ignored},
        {"+3 12", MessageSizeList::Result::Ignored},
        {"3 12345678901", MessageSizeList::Result::Ignored},
        {"0 5", MessageSizeList::Result::Ignored},
        {"21 5", MessageSizeList::Result::Ignored},
        {"4\v9999999999", MessageSizeList::Result::Added},
        {"5 0", MessageSizeList::Result::Added},
        {"5 1", MessageSizeList::Result::Ignored}, // listed twice: no size known
        {"5 2", MessageSizeList::Result::Ignored},
        {"", MessageSizeList::Result::Ignored},
    };
    // Room for 20 messages puts 0 and 21 out of range, and the 14 lines stay below the limit on
    // lines.
    MessageSizeList list(20);
    for (const auto& l : lines)
        EXPECT_EQ(int(list.addLine(l.line)), int(l.result)) << l.line.constData();
    // Message 5 was added with size 0, but its second line turned that into -1.
    EXPECT_EQ(list.finish(), (QList<qint64>{120, 4500, -1, 9999999999, -1, -1, -1, -1, -1, -1,
                                            -1,  -1,   -1, -1,         -1, -1, -1, -1, -1, -1}));
}

TEST(MessageSizeList, MoreLinesThanMessagesIsTooMany)
{
    MessageSizeList list(1);
    EXPECT_EQ(list.addLine("1 10"), MessageSizeList::Result::Added);
    // Message 2 is out of range as well, yet the excess of lines is what gets reported.
    EXPECT_EQ(list.addLine("2 10"), MessageSizeList::Result::TooMany);
}

} // namespace
