// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/CutMessages.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace nuv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Runs one CutMessages object through four rounds of cut numbers and checks the sentence each
// leaves: singular wording for one number, "and" before the last, and for seven numbers the first
// five by name with the rest counted as "2 more".
TEST(CutMessages, TheStatusNamesTheCutMessagesAndHowManyMore)
{
    const struct
    {
        QList<qint32> numbers;
        QString status;
    } cases[] = {
        {{2}, u"Message 2 cut: its headers are too large to read whole"_s},
        {{2, 5}, u"Messages 2 and 5 cut: their headers are too large to read whole"_s},
        {{1, 2, 3, 4, 5},
         u"Messages 1, 2, 3, 4 and 5 cut: their headers are too large to read whole"_s},
        {{1, 2, 3, 4, 5, 6, 9},
         u"Messages 1, 2, 3, 4, 5 and 2 more cut: their headers are too large to read whole"_s},
    };
    CutMessages cut;
    for (const auto& c : cases) {
        // The object is shared by the rounds, so this has to forget the numbers of the round
        // before.
        cut.checkStarted();
        EXPECT_FALSE(cut.any());
        for (const qint32 number : c.numbers)
            cut.cut(number);
        EXPECT_TRUE(cut.any());
        EXPECT_EQ(cut.statusText(), c.status);
    }
}

} // namespace
