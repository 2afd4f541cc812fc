// SPDX-License-Identifier: GPL-3.0-or-later
// What the notification's text becomes before it goes to a service: escaped where the service
// reads markup, freed of control characters and broken UTF-16, and cut to its bound without
// splitting an entity or a character.
#include "platform/desktop/NotificationText.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <vector>

using nuv::NotificationBodyLimit;
using nuv::NotificationSummaryLimit;

namespace {

// Runs a table of inputs through nuv::notificationBody, one test per row, and checks
// nuv::notificationSummary directly. Inputs and expected texts are built from the two limits, so
// the rows stay on the edge when a limit changes. Sizes are in UTF-16 units, as QString counts
// them: the ellipsis takes one, Pair takes two.
const QString Ellipsis = QString(QChar(0x2026));
const QString Pair = QString::fromUtf16(u"\U0001F4E7");

QString as(qsizetype count)
{
    return QString(count, 'a');
}

struct BodyCase
{
    const char* name;
    QString text;
    bool markup;
    QString expected;
};

std::vector<BodyCase> bodyCases()
{
    const qsizetype limit = NotificationBodyLimit;
    // With a limit of L, L - 3 letters and "&b" escape to L + 3 units. The cut leaves L - 1 units
    // before the ellipsis, which would end inside "&amp;", so the whole entity goes. Likewise L -
    // 2 letters, Pair and "b" make L + 1, and a cut at L - 1 would halve the pair.
    return {
        {"MarkupIsEscaped", "<b>Tom & Jerry</b>", true, "&lt;b&gt;Tom &amp; Jerry&lt;/b&gt;"},
        {"PlainIsLeftAsIs", "<b>Tom & Jerry</b>", false, "<b>Tom & Jerry</b>"},
        {"ControlsBecomeSpacesLineBreaksStay",
         QStringLiteral("a\nb\r\tc") + QChar(0) + QChar(0x1b) + QChar(0x7f) + QChar(0x85) + "d",
         true, "a\nb  c    d"},
        {"BrokenSurrogatesAreReplacedPairsKept",
         QChar(0xdc00) + Pair + QChar(0xd800) + "x" + QChar(0xd800), false,
         QChar(QChar::ReplacementCharacter) + Pair + QChar(QChar::ReplacementCharacter) + "x" +
             QChar(QChar::ReplacementCharacter)},
        {"TextOfTheLimitIsWhole", as(limit), false, as(limit)},
        {"LongerTextIsCutWithAnEllipsis", as(limit + 1), false, as(limit - 1) + Ellipsis},
        {"EscapedFormCountsAndAnEntityIsNeverCut", as(limit - 3) + "&b", true,
         as(limit - 3) + Ellipsis},
        {"EscapedTextOfTheLimitIsWhole", as(limit - 5) + "&", true, as(limit - 5) + "&amp;"},
        {"ACharacterIsNeverCut", as(limit - 2) + Pair + "b", false, as(limit - 2) + Ellipsis},
    };
}

// GoogleTest finds this overload by the argument's type and names the row in its output instead of
// dumping the struct's bytes.
void PrintTo(const BodyCase& bodyCase, std::ostream* out)
{
    *out << bodyCase.name;
}

class Body : public testing::TestWithParam<BodyCase>
{
};

TEST_P(Body, IsSafeForTheServiceAndBounded)
{
    const QString body = nuv::notificationBody(GetParam().text, GetParam().markup);
    EXPECT_EQ(body, GetParam().expected);
    // Checked apart from the expected text, so that a row expecting too long a body fails as well.
    EXPECT_LE(body.size(), NotificationBodyLimit);
}

INSTANTIATE_TEST_SUITE_P(Cases, Body, testing::ValuesIn(bodyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Summary, IsOneLineOfPlainTextCutToItsBound)
{
    // The summary takes no markup flag: "<" and "&" stay as they are. The line feed and the
    // carriage return each become a space, and the one at the end is not trimmed.
    EXPECT_EQ(nuv::notificationSummary("You have <2> & more\nwaiting\r"),
              "You have <2> & more waiting ");
    EXPECT_EQ(nuv::notificationSummary(as(NotificationSummaryLimit)), as(NotificationSummaryLimit));
    EXPECT_EQ(nuv::notificationSummary(as(10 * NotificationSummaryLimit)),
              as(NotificationSummaryLimit - 1) + Ellipsis);
}

} // namespace
