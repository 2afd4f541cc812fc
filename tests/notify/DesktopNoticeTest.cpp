// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHarness.h"

#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray configured = "[POP3Client]\nFrequency=5\nServer=mail.test\nUser=ann\n"
                              "Password=secret\nSound=None\nAnimation=True\nFrom=False\n"
                              "Date=False\nPriority=False\n";

ScriptedPop3::Message message(const QString& subject, const QString& uniqueId,
                              const QString& messageId = {})
{
    ScriptedPop3::Message m{{{u"Subject"_s, subject}}, 1, uniqueId};
    if (!messageId.isEmpty())
        m.headers.push_back({u"Message-ID"_s, messageId});
    return m;
}

void checkAgain(WindowHarness& harness, std::vector<ScriptedPop3::Message> mailbox)
{
    harness.pop().mailbox = std::move(mailbox);
    // A session left open by an error is ended by the first click, as a user's would be.
    if (harness.pop().State() != pop3::StateDisconnected) {
        harness.window().btnCheckClick(&harness.window());
        drainEvents();
    }
    harness.window().btnCheckClick(&harness.window());
    drainEvents();
}

QString shown(const QString& summary, const QString& body)
{
    return u"show|"_s + summary + u'|' + body;
}

} // namespace

// One notification per check that finds new mail, with only the new lines; none when
// nothing is new; withdrawn when a check finds no mail. The window's caption is the summary.
TEST(DesktopNotice, EachCheckTellsItsNewMailOnlyAndNoMailWithdraws)
{
    WindowHarness harness;
    harness.writeSettings(configured);
    harness.pop().mailbox = {message(u"Hello"_s, u"u1"_s), message(u"Lunch"_s, u"u2"_s)};
    TfrmPOP3& window = harness.start();
    drainEvents();
    EXPECT_EQ(window.windowTitle(), u"You have 2 message(s) waiting"_s);
    EXPECT_TRUE(window.trayIconHost().needsAttention());
    EXPECT_EQ(harness.desktop().calls,
              QStringList{shown(u"You have 2 message(s) waiting"_s, u"Hello\nLunch"_s)});

    checkAgain(harness, {message(u"Hello"_s, u"u1"_s), message(u"Lunch"_s, u"u2"_s)});
    EXPECT_EQ(harness.desktop().calls.size(), 1);

    checkAgain(harness, {message(u"Lunch"_s, u"u2"_s), message(u"News"_s, u"u3"_s)});
    EXPECT_EQ(harness.desktop().calls.last(), shown(u"You have 2 message(s) waiting"_s, u"News"_s));

    checkAgain(harness, {});
    EXPECT_EQ(harness.desktop().calls.last(), u"withdraw"_s);
    EXPECT_FALSE(window.trayIconHost().needsAttention());
    EXPECT_EQ(harness.desktop().calls.size(), 3);
}

// Without unique ids the Message-ID tells messages apart, even two with the same subject.
TEST(DesktopNotice, WithoutUniqueIdsTheMessageIdIdentifiesAMessage)
{
    WindowHarness harness;
    harness.writeSettings(configured);
    harness.pop().mailbox = {message(u"Re: plans"_s, {}, u"<a@test>"_s)};
    harness.start();
    drainEvents();

    checkAgain(harness, {message(u"Re: plans"_s, {}, u"<a@test>"_s),
                         message(u"Re: plans"_s, {}, u"<b@test>"_s)});
    EXPECT_EQ(harness.desktop().calls.last(),
              shown(u"You have 2 message(s) waiting"_s, u"Re: plans"_s));
    EXPECT_EQ(harness.desktop().calls.size(), 2);
}

// A check that broke off tells nothing, and the next whole check is compared with the last
// whole one, so its mail is not told twice.
TEST(DesktopNotice, ABrokenCheckTellsNothing)
{
    WindowHarness harness;
    harness.writeSettings(configured);
    harness.pop().mailbox = {message(u"Hello"_s, u"u1"_s)};
    harness.start();
    drainEvents();
    ASSERT_EQ(harness.desktop().calls.size(), 1);

    harness.pop().errorInMessage = 1;
    checkAgain(harness, {message(u"Hello"_s, u"u1"_s), message(u"News"_s, u"u3"_s)});
    EXPECT_EQ(harness.desktop().calls.size(), 1);

    harness.pop().errorInMessage = 0;
    checkAgain(harness, {message(u"Hello"_s, u"u1"_s), message(u"News"_s, u"u3"_s)});
    EXPECT_EQ(harness.desktop().calls.last(), shown(u"You have 2 message(s) waiting"_s, u"News"_s));
}

TEST(DesktopNotice, ItsDefaultActionOpensTheHeadersPage)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);
    window.PageControl->setCurrentWidget(window.tabAbout);
    ASSERT_FALSE(window.isVisible());

    Q_EMIT harness.desktop().defaultActionInvoked();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.PageControl->currentWidget(), window.tabHeaders);
}
