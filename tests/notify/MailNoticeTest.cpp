// SPDX-License-Identifier: GPL-3.0-or-later
#include "notify/MailNotice.h"
#include "RecordingNotifier.h"
#include "platform/core/ApplicationTitle.h"
#include "platform/pop3/Ipopct.h"

#include <gtest/gtest.h>
#include <vector>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class Headers : public pop3::DocHeaders
{
public:
    explicit Headers(std::vector<pop3::DocHeader> headers) : m_headers(std::move(headers)) {}
    int Count() const override { return int(m_headers.size()); }
    // Items are numbered from 1, so Item(1) gives the first header; Item(0) or a number past
    // Count() makes at() throw rather than read outside the vector.
    const pop3::DocHeader& Item(int i) const override { return m_headers.at(size_t(i - 1)); }

private:
    std::vector<pop3::DocHeader> m_headers;
};

struct Message
{
    QString uniqueId;
    QString messageId;
    QString line;
};

// Plays one whole check in the order the notice expects: begin, a line for each message, then
// finish, or withdraw for an empty mailbox. A message without an id still carries a Message-ID
// header, with an empty value.
void check(MailNotice& notice, const std::vector<Message>& messages)
{
    notice.begin();
    for (const Message& m : messages)
        notice.line(m.uniqueId, Headers({{u"Message-ID"_s, m.messageId}}), m.line);
    if (messages.empty())
        notice.withdraw();
    else
        notice.finish();
}

// Two mailboxes checked one after the other, and the full list of notifier calls both together
// must produce, in order.
struct TwoChecks
{
    const char* name;
    std::vector<Message> first;
    std::vector<Message> second;
    QStringList calls;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TwoChecks; failures then print the case's name.
void PrintTo(const TwoChecks& c, std::ostream* out)
{
    *out << c.name;
}

class MailNoticeOverTwoChecks : public testing::TestWithParam<TwoChecks>
{
};

// A message is known again by the server's unique id, else its Message-ID, else its line.
TEST_P(MailNoticeOverTwoChecks, TellsWhatTheLastCheckDidNotHave)
{
    const TwoChecks& c = GetParam();
    // The title must match the summary in the expected calls. It stays the same for both checks,
    // even where the second has two messages.
    setApplicationTitle(u"You have 1 message(s) waiting"_s);
    RecordingNotifier desktop;
    MailNotice notice(desktop);
    // Both checks go to the same notice, since what it remembers of the first decides what the
    // second tells.
    check(notice, c.first);
    check(notice, c.second);
    EXPECT_EQ(desktop.calls, c.calls);
}

const QString shown = u"show|You have 1 message(s) waiting|"_s;

// In the first case u1 returns with another Message-ID and line, yet only the first Hello is told.
// In the third, the spaces around <a@x> do not make it a new message.
INSTANTIATE_TEST_SUITE_P(Table, MailNoticeOverTwoChecks,
                         testing::Values(TwoChecks{"SameUniqueIdNewLine",
                                                   {{u"u1"_s, u"<a@x>"_s, u"Hello"_s}},
                                                   {{u"u1"_s, u"<b@x>"_s, u"Hello again"_s}},
                                                   {shown + u"Hello"_s}},
                                         TwoChecks{"NewUniqueIdSameLine",
                                                   {{u"u1"_s, u"<a@x>"_s, u"Hello"_s}},
                                                   {{u"u2"_s, u"<a@x>"_s, u"Hello"_s}},
                                                   {shown + u"Hello"_s, shown + u"Hello"_s}},
                                         TwoChecks{"NoUniqueIdSameMessageId",
                                                   {{{}, u"<a@x>"_s, u"Hello"_s}},
                                                   {{{}, u" <a@x> "_s, u"Other line"_s}},
                                                   {shown + u"Hello"_s}},
                                         TwoChecks{"NeitherIdSameLine",
                                                   {{{}, {}, u"Hello"_s}},
                                                   {{{}, {}, u"Hello"_s}, {{}, {}, u"News"_s}},
                                                   {shown + u"Hello"_s, shown + u"News"_s}},
                                         TwoChecks{"EmptyMailboxWithdrawsAndForgets",
                                                   {},
                                                   {{u"u1"_s, {}, u"Hello"_s}},
                                                   {u"withdraw"_s, shown + u"Hello"_s}}),
                         [](const testing::TestParamInfo<TwoChecks>& info) {
                             // GoogleTest needs these names unique and made of letters, digits and
                             // underscores.
                             return info.param.name;
                         });

// A check that ends before its messages are read (an error) leaves the last whole check as
// what the next one is compared with.
TEST(MailNotice, AnUnfinishedCheckIsNotComparedWith)
{
    RecordingNotifier desktop;
    MailNotice notice(desktop);
    check(notice, {{u"u1"_s, {}, u"Hello"_s}});
    // Neither finish nor withdraw follows, which is how a broken-off check looks to the notice.
    notice.begin();
    notice.line(u"u2"_s, Headers({}), u"News"_s);
    check(notice, {{u"u1"_s, {}, u"Hello"_s}, {u"u2"_s, {}, u"News"_s}});
    ASSERT_EQ(desktop.calls.size(), 2);
    // The bar ends the summary, so the body must be News alone; a body of Hello and News would not
    // match.
    EXPECT_TRUE(desktop.calls.last().endsWith(u"|News"_s)) << desktop.calls.last().toStdString();
}

} // namespace
