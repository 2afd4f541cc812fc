// SPDX-License-Identifier: GPL-3.0-or-later
// The body in lines that a narrow popup shows whole: long lines break at spaces, long words at
// their joints or where the line is full, entities and characters stay whole, and breaks
// inside words stop where the body would pass its bound.
#include "platform/desktop/NotificationLines.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <vector>

using nuv::NotificationLineLength;
using nuv::notificationLines;

namespace {

// A table of bodies goes through notificationLines() one by one, and each result is compared with
// the exact text expected. Most cases are built from NotificationLineLength, so they stay on the
// edge of a full line if that length changes; the two with written-out text have to be adapted by
// hand. Pair is one character that takes two UTF-16 units.
const QString Pair = QString::fromUtf16(u"\U0001F4E7");
// Far above the size of the bodies that use it, so that the bound plays no part in their breaks.
constexpr qsizetype Roomy = 4096;

struct LinesCase
{
    const char* name;
    QString body;
    bool markup;
    qsizetype limit;
    QString expected;
};

std::vector<LinesCase> linesCases()
{
    constexpr qsizetype N = NotificationLineLength;
    const QString full(N, 'a');
    // In the last two cases the bound decides. N + 8, a space and 10 make N + 19, so no break can
    // be added, but the space can still turn into one without adding length. With 3 * N characters
    // and a bound of 3 * N + 1 there is room for one break, so the remaining 2 * N stay together.
    return {
        {"ShortLinesStayAsTheyAre", "Hello - Ada\nSecond line", false, Roomy,
         "Hello - Ada\nSecond line"},
        {"ALineOfTheLengthIsWhole", full, false, Roomy, full},
        {"ASpaceJustPastAFullLineBecomesTheBreak", full + " b", false, Roomy, full + "\nb"},
        {"LongLinesBreakAtTheirLastSpaceThatFits",
         "Minutes of Tuesday's planning meeting: next steps for the spring release - Carlos", false,
         Roomy,
         "Minutes of Tuesday's\nplanning meeting: next\nsteps for the spring\nrelease - Carlos"},
        {"ALongWordBreaksAfterItsLastJoint", "From <carlos.mendes@engineering.example.com>", false,
         Roomy, "From\n<carlos.mendes@\nengineering.example.com>"},
        {"AWordWithoutJointsBreaksWhereTheLineIsFull", QString(N + 8, 'x'), false, Roomy,
         QString(N, 'x') + "\n" + QString(8, 'x')},
        {"AnEntityCountsAsOneAndIsNeverSplit", QString(N - 1, 'x') + "&lt;&gt;y", true, Roomy,
         QString(N - 1, 'x') + "&lt;\n&gt;y"},
        {"WithoutMarkupAnAmpersandIsOneCharacter", QString(N - 1, 'x') + "&lt;", false, Roomy,
         QString(N - 1, 'x') + "&\nlt;"},
        {"ASurrogatePairIsOneCharacterAndNeverSplit", QString(N - 1, 'x') + Pair + Pair, false,
         Roomy, QString(N - 1, 'x') + Pair + "\n" + Pair},
        {"LineBreaksGivenStayAndEachLineFoldsAlone", "a\n" + full + " b\n\nc", false, Roomy,
         "a\n" + full + "\nb\n\nc"},
        {"AtTheBoundWordsStayWholeButSpacesStillBreak",
         QString(N + 8, 'x') + " " + QString(10, 'y'), false, N + 19,
         QString(N + 8, 'x') + "\n" + QString(10, 'y')},
        {"TheBoundAllowsAsManyWordBreaksAsItHasRoomFor", QString(3 * N, 'x'), false, 3 * N + 1,
         QString(N, 'x') + "\n" + QString(2 * N, 'x')},
    };
}

void PrintTo(const LinesCase& linesCase, std::ostream* out)
{
    *out << linesCase.name;
}

class Lines : public testing::TestWithParam<LinesCase>
{
};

TEST_P(Lines, AreWhatANarrowPopupShowsWhole)
{
    const LinesCase& linesCase = GetParam();
    EXPECT_EQ(notificationLines(linesCase.body, linesCase.markup, linesCase.limit),
              linesCase.expected);
}

// The names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(NotificationLines, Lines, testing::ValuesIn(linesCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
