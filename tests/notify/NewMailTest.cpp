// SPDX-License-Identifier: GPL-3.0-or-later
#include "notify/NewMail.h"
#include "platform/desktop/NotificationText.h"

#include <gtest/gtest.h>
#include <vector>

using namespace nuv;
using namespace Qt::Literals::StringLiterals;

namespace {

// A message of a check: its identity and its header line.
using Messages = std::vector<std::pair<QString, QString>>;

struct TwoChecks
{
    const char* name;
    Messages first;
    Messages second;
    QStringList newInSecond;
};

void PrintTo(const TwoChecks& c, std::ostream* out)
{
    *out << c.name;
}

QStringList check(NewMail& mail, const Messages& messages)
{
    mail.beginCheck();
    for (const auto& [identity, line] : messages)
        mail.addMessage(identity, line);
    return mail.finishCheck();
}

class NewMailAcrossChecks : public testing::TestWithParam<TwoChecks>
{
};

TEST_P(NewMailAcrossChecks, NewAreThoseTheLastWholeCheckDidNotHave)
{
    const TwoChecks& c = GetParam();
    NewMail mail;
    QStringList everyLine;
    for (const auto& message : c.first)
        everyLine << message.second;
    // The first check after start-up counts every waiting message as new.
    EXPECT_EQ(check(mail, c.first), everyLine);
    EXPECT_EQ(check(mail, c.second), c.newInSecond);
}

const Messages two{{u"uid-1"_s, u"Hello"_s}, {u"uid-2"_s, u"Lunch"_s}};

INSTANTIATE_TEST_SUITE_P(
    Table, NewMailAcrossChecks,
    testing::Values(
        TwoChecks{"SameMail", two, two, {}},
        TwoChecks{"OneNew",
                  two,
                  {{u"uid-1"_s, u"Hello"_s}, {u"uid-2"_s, u"Lunch"_s}, {u"uid-3"_s, u"News"_s}},
                  {u"News"_s}},
        TwoChecks{"OneGone", two, {{u"uid-2"_s, u"Lunch"_s}}, {}},
        TwoChecks{"GoneThenAnotherArrives",
                  two,
                  {{u"uid-2"_s, u"Lunch"_s}, {u"uid-9"_s, u"Hi"_s}},
                  {u"Hi"_s}},
        // Without unique ids the Message-ID stands in: the same line with another id is new.
        TwoChecks{"ByMessageIdWithoutUidl",
                  {{u"<a@example.org>"_s, u"Re: plans"_s}},
                  {{u"<a@example.org>"_s, u"Re: plans"_s}, {u"<b@example.org>"_s, u"Re: plans"_s}},
                  {u"Re: plans"_s}},
        TwoChecks{"EmptyMailbox", two, {}, {}}));

TEST(NewMail, AnUnfinishedCheckLeavesTheLastWholeCheckAsTheReference)
{
    NewMail mail;
    check(mail, two);
    // A check that broke off after its first message is never finished.
    mail.beginCheck();
    mail.addMessage(u"uid-1"_s, u"Hello"_s);
    EXPECT_EQ(check(mail, two), QStringList{});
}

TEST(NewMailBody, FiveLinesThenHowManyMore)
{
    EXPECT_EQ(newMailBody({u"a"_s, u"b"_s}), u"a\nb"_s);
    EXPECT_EQ(newMailBody({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}), u"1\n2\n3\n4\n5"_s);
    EXPECT_EQ(newMailBody({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s}),
              u"1\n2\n3\n4\n5\n…and 2 more"_s);
}

// However long the subjects, the count is there: each line is cut, never half a character.
TEST(NewMailBody, EachLineIsCutAt200Characters)
{
    const QString exact(200, u'x');
    const QString emoji = QString(199, u'y') + u"\U0001F600"_s;
    QStringList lines;
    for (int i = 0; i < 4; ++i)
        lines << QString(100 * 1024, u's') << exact << emoji;
    EXPECT_EQ(newMailBody(lines), QString(200, u's') + u"…\n"_s + exact + u'\n' +
                                      QString(199, u'y') + u"…\n"_s + QString(200, u's') +
                                      u"…\n"_s + exact + u"\n…and 7 more"_s);
}

// Where the service reads markup every '&' becomes "&amp;": the count still fits.
TEST(NewMailBody, FiveCutLinesAndTheCountFitTheNotificationAlsoAsMarkup)
{
    const QStringList lines(6, QString(300, u'&'));
    for (const bool markup : {false, true}) {
        const QString body = notificationBody(newMailBody(lines), markup);
        EXPECT_TRUE(body.endsWith(u"\n…and 1 more"_s)) << markup;
        EXPECT_EQ(body.count(u'\n'), 5) << markup;
    }
}

} // namespace
