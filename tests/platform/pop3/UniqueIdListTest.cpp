// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/UniqueIdList.h"

#include <gtest/gtest.h>

using namespace nuv::pop3;

namespace {

// ids has one element per message in each row, and an empty element stands for a message left
// without a usable id.
struct ListingCase
{
    const char* name;
    qint64 messages;
    QList<QByteArray> lines;
    QList<QByteArray> ids; // message n at n - 1
};

void PrintTo(const ListingCase& c, std::ostream* out)
{
    *out << c.name;
}

class UniqueIdListing : public ::testing::TestWithParam<ListingCase>
{
};

// Only TooMany is ruled out per line, so a row may hold bad lines but no more lines than messages.
// What became of them shows in the finished list.
TEST_P(UniqueIdListing, KeepsOnlyIdsThatNameOneMessage)
{
    const ListingCase& c = GetParam();
    UniqueIdList list(c.messages);
    for (const QByteArray& line : c.lines)
        ASSERT_NE(list.addLine(line), UniqueIdList::Result::TooMany) << line.constData();
    EXPECT_EQ(list.finish(), c.ids);
}

// The longest id accepted, made of the highest printable ASCII character; one character more and
// the id is dropped.
const QByteArray longest(70, '~');

// With "1 same" and "2 same" both messages lose the id, as it could mean either. With "1 a" and "1
// b" message 1 gets none, while "2 c" is kept. The line with a NUL needs its length of 7 given, or
// it would end at the NUL.
const ListingCase listingCases[] = {
    {"WellFormed", 3, {"1 a", "3 c", "2 !#-~"}, {"a", "!#-~", "c"}},
    {"LongestAndOneTooLong", 2, {"1 " + longest, "2 " + longest + "x"}, {longest, ""}},
    {"OutsidePrintableAscii",
     5,
     {"1 a b", "2 caf\xc3\xa9", "3 tab\there", "4 del\x7f", QByteArray("5 nul\0x", 7)},
     {"", "", "", "", ""}},
    {"NumberOrIdMissing", 4, {"1", "2 ", " 3 c", "4x"}, {"", "", "", ""}},
    {"NumberOutOfRange", 3, {"0 zero", "4 four", "2 two"}, {"", "two", ""}},
    {"NotADecimalNumber", 2, {"+1 a", "0x2 b"}, {"", ""}},
    {"SharedIdNamesNoMessage", 3, {"1 same", "2 same", "3 c"}, {"", "", "c"}},
    {"MessageListedTwice", 3, {"1 a", "1 b", "2 c"}, {"", "c", ""}},
    {"RunsOfSpacesAndTrailingBlanks", 2, {"1   a  ", "2 b\t"}, {"a", "b"}},
    {"NoMessages", 0, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Lines, UniqueIdListing, ::testing::ValuesIn(listingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The huge count must not size the list: it stops at 65535, so that message sits at the last
// index, 65534. The ten-digit number would not even fit 32 bits and must not wrap round to a valid
// one.
TEST(UniqueIdList, HoldsOnlyWhatASixteenBitRequestCanName)
{
    UniqueIdList list(2'000'000'000);
    EXPECT_EQ(list.addLine("65536 unreachable"), UniqueIdList::Result::Ignored);
    EXPECT_EQ(list.addLine("9999999999 unreachable"), UniqueIdList::Result::Ignored);
    EXPECT_EQ(list.addLine("65535 last"), UniqueIdList::Result::Added);
    const QList<QByteArray> ids = list.finish();
    ASSERT_EQ(ids.size(), UniqueIdList::maxMessageNumber);
    EXPECT_EQ(ids.last(), "last");
}

// Lines are counted, not ids: the ignored "junk" uses up the second place, so "2 b" is too many
// although message 2 has no id yet.
TEST(UniqueIdList, MoreLinesThanMessagesIsTooMany)
{
    UniqueIdList list(2);
    EXPECT_EQ(list.addLine("1 a"), UniqueIdList::Result::Added);
    EXPECT_EQ(list.addLine("junk"), UniqueIdList::Result::Ignored);
    EXPECT_EQ(list.addLine("2 b"), UniqueIdList::Result::TooMany);
}

} // namespace
