// SPDX-License-Identifier: GPL-3.0-or-later
#include "notify/NewMail.h"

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

} // namespace
