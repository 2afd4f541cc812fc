// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHarness.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Holds no display settings, so a test can append its own values without giving a key twice. It
// must stay above configured, which is built from it: within one file, globals are initialised
// from top to bottom.
const QByteArray base = "[POP3Client]\nFrequency=5\nServer=mail.test\nUser=ann\n"
                        "Password=secret\nSound=None\n";
const QByteArray configured = base + "Animation=True\nDeletion=True\nFrom=True\nDate=True\n"
                                     "Priority=True\n";

// Carries no date and no priority header, which is why the expected list lines read "No Date" and
// "3 (Normal)".
ScriptedPop3::Message message(const QString& subject)
{
    return {{{u"Subject"_s, subject}, {u"From"_s, u"ann@test"_s}}, 2};
}

QStringList linesOf(const ListBox* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// The scripted client records each call as text with its arguments; these are the user and
// password from the settings above.
const QString login = u"Authenticate(ann,secret)"_s;

} // namespace

TEST(CheckFlow, AnEmptyMailboxIsQuitFromTheCountAndShowsTheIdleState)
{
    WindowHarness harness;
    harness.writeSettings(configured);
    TfrmPOP3& window = harness.start();
    drainEvents();

    // With no message there is no last message to end the session, so the Quit can only come from
    // the handling of the count.
    EXPECT_EQ(harness.pop().calls, (QStringList{u"Connect"_s, login, u"Quit"_s}));
    EXPECT_EQ(window.lblMessages->text(), u"Messages waiting: 0 message(s)"_s);
    EXPECT_EQ(window.windowTitle(), u"No messages."_s);
    EXPECT_TRUE(showsIcon(window.trayIconHost().icon(), "ICON1"));
    EXPECT_EQ(window.trayIconHost().toolTip(), u"No messages."_s);
    EXPECT_FALSE(window.tmrImage->Enabled());
    // Compared as images, because this checks the pixels, whichever picture objects hold them.
    EXPECT_EQ(window.imgAnimate->Picture().toImage(), window.imgIcon1->Picture().toImage());
    EXPECT_EQ(window.POP3StatusBar->currentMessage(), u"Disconnected"_s);
    EXPECT_FALSE(window.lstHeaders->isEnabled());
}

TEST(CheckFlow, ThreeMessagesAreFetchedOnceEachInOrderThenQuit)
{
    WindowHarness harness;
    harness.writeSettings(configured);
    // The mailbox has to be filled before start(), which already runs the first check.
    harness.pop().mailbox = {message(u"one"_s), message(u"two"_s), message(u"three"_s)};
    TfrmPOP3& window = harness.start();
    drainEvents();

    // One request is made at a time: the count of 3 leads to message 1, the end of each message to
    // the next, and the end of the third to Quit.
    EXPECT_EQ(harness.pop().calls,
              (QStringList{u"Connect"_s, login, u"RetrieveMessage(1)"_s, u"RetrieveMessage(2)"_s,
                           u"RetrieveMessage(3)"_s, u"Quit"_s}));
    EXPECT_EQ(linesOf(window.lstHeaders),
              (QStringList{u"one - ann@test - No Date - 3 (Normal)"_s,
                           u"two - ann@test - No Date - 3 (Normal)"_s,
                           u"three - ann@test - No Date - 3 (Normal)"_s}));
    EXPECT_TRUE(window.lstHeaders->isEnabled());
    EXPECT_EQ(window.lblMessages->text(), u"Messages waiting: 3 message(s)"_s);
    EXPECT_EQ(window.windowTitle(), u"You have 3 message(s) waiting"_s);
    EXPECT_TRUE(window.tmrImage->Enabled());
    EXPECT_EQ(window.POP3StatusBar->currentMessage(), u"Disconnected"_s);

    // The next check clears the list and fills it again.
    harness.pop().mailbox = {message(u"four"_s)};
    window.btnCheckClick(&window);
    drainEvents();
    // A list that was not cleared would hold four lines here, the three old ones and this one.
    EXPECT_EQ(linesOf(window.lstHeaders), QStringList{u"four - ann@test - No Date - 3 (Normal)"_s});
}

TEST(CheckFlow, WithoutTheAnimationTheTrayShowsTheNewMailIconAndCaption)
{
    WindowHarness harness;
    // Only the sender is switched on besides the subject, and the animation is off, so the tray
    // icon stays fixed and can be compared.
    harness.writeSettings(base + "Animation=False\nFrom=True\n");
    harness.pop().mailbox = {message(u"one"_s)};
    TfrmPOP3& window = harness.start();
    drainEvents();

    EXPECT_FALSE(window.tmrImage->Enabled());
    EXPECT_TRUE(showsIcon(window.trayIconHost().icon(), "ICON2"));
    EXPECT_EQ(window.trayIconHost().toolTip(), u"You have 1 message(s) waiting"_s);
}

TEST(CheckFlow, ANegativeCountIsShownAndEndsTheSession)
{
    WindowHarness harness;
    harness.writeSettings(configured);
    // The start has to finish a harmless check of its own first; its calls are then cleared so
    // that only the reaction to the negative count is left.
    harness.pop().reportedCount = 0;
    TfrmPOP3& window = harness.start();
    drainEvents();
    harness.pop().calls.clear();
    // From here the scripted client no longer plays a session by itself, so the recorded Quit is
    // the window's own doing.
    harness.pop().autoRun = false;

    window.POP1RefreshMessageCount(window.POP1, -2);

    EXPECT_EQ(harness.pop().calls, QStringList{u"Quit"_s});
    // The label prints the number as it was given, while the title treats -2 like 0 and says there
    // are none.
    EXPECT_EQ(window.lblMessages->text(), u"Messages waiting: -2 message(s)"_s);
    EXPECT_EQ(window.windowTitle(), u"No messages."_s);
}

TEST(CheckFlow, TheLastMessageEndingAfterTheConnectionWentDoesNotQuit)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);
    harness.pop().calls.clear();

    // The count of 1 makes the window request message 1, which is then still on its way when the
    // connection goes. A Quit after that would be sent to a closed session, and would show up in
    // the calls.
    window.POP1RefreshMessageCount(window.POP1, 1);
    harness.pop().setState(pop3::StateDisconnected);
    harness.pop().deliverMessage(message(u"only"_s));
    drainEvents();

    EXPECT_EQ(harness.pop().calls, QStringList{u"RetrieveMessage(1)"_s});
    EXPECT_EQ(window.POP3StatusBar->currentMessage(), u"Retrieval complete"_s);
}

TEST(CheckFlow, NoMessageBeyondTheSixteenBitNumbersIsRequested)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);
    // The client must count as connected, or the window would leave out the Quit that this test
    // expects at the end.
    harness.pop().setState(pop3::StateConnected);
    window.POP1RefreshMessageCount(window.POP1, 70000);
    // Puts the window right at the limit instead of delivering tens of thousands of messages
    // first.
    window.NextMessage = 65535;
    // Leaves 4466 messages to go, far from zero, so the session cannot end here because the
    // mailbox ran out.
    window.MessagesLeft = 70000 - 65534;
    harness.pop().calls.clear();

    harness.pop().deliverMessage(message(u"65534"_s));
    drainEvents();
    harness.pop().deliverMessage(message(u"65535"_s));
    drainEvents();

    // 65535 is the highest unsigned 16-bit number. The next one, 65536, would wrap round to 0, so
    // the window quits although messages are left.
    EXPECT_EQ(harness.pop().calls, (QStringList{u"RetrieveMessage(65535)"_s, u"Quit"_s}));
}

TEST(CheckFlow, AnErrorStopsOnlyItsOwnSessionAndTheNextChecksRunWhole)
{
    WindowHarness harness;
    harness.writeSettings(configured);
    harness.pop().mailbox = {message(u"one"_s), message(u"two"_s), message(u"three"_s)};
    harness.pop().errorInMessage = 2;
    TfrmPOP3& window = harness.start();
    drainEvents();

    // The error comes inside message 2: neither message 3 nor a Quit follows, and the session
    // stays open.
    EXPECT_EQ(harness.pop().calls,
              (QStringList{u"Connect"_s, login, u"RetrieveMessage(1)"_s, u"RetrieveMessage(2)"_s}));
    EXPECT_EQ(harness.boxes, QStringList{u"Error|12 - Connection lost"_s});
    EXPECT_EQ(window.POP3StatusBar->currentMessage(), u"Transfer Aborted"_s);

    // The idle open session is quit by the next trigger; the one after runs a whole check.
    harness.pop().errorInMessage = 0;
    harness.pop().calls.clear();
    window.Timer1Timer(window.Timer1);
    drainEvents();
    EXPECT_EQ(harness.pop().calls, QStringList{u"Quit"_s});
    window.Timer1Timer(window.Timer1);
    drainEvents();
    // The calls were not cleared after the last trigger, so the first entry is still its Quit and
    // is skipped.
    EXPECT_EQ(harness.pop().calls.mid(1),
              (QStringList{u"Connect"_s, login, u"RetrieveMessage(1)"_s, u"RetrieveMessage(2)"_s,
                           u"RetrieveMessage(3)"_s, u"Quit"_s}));
    // The broken session had already listed message one; a count of 3 and not 4 shows that the new
    // check began with an empty list.
    EXPECT_EQ(window.lstHeaders->count(), 3);
}

TEST(CheckFlow, ARefusedLoginShowsBothBoxesAndACorrectedPasswordWorksNext)
{
    WindowHarness harness;
    harness.writeSettings(configured);
    harness.pop().refuseLogin = true;
    TfrmPOP3& window = harness.start();
    drainEvents();

    EXPECT_EQ(harness.boxes, (QStringList{u"Error|Authorization Error"_s,
                                          u"Error|-1 - Log-in refused\n(-ERR wrong)"_s}));
    // The refusal itself sends no Quit.
    EXPECT_FALSE(harness.pop().calls.contains(u"Quit"_s));

    harness.pop().refuseLogin = false;
    harness.pop().mailbox = {message(u"one"_s)};
    harness.pop().calls.clear();
    // The password is only typed in, without pressing Update, and the next check must still log in
    // with it.
    window.edtPassword->setText(u"right"_s);
    window.popTaskCheckeMail->trigger();
    drainEvents();
    EXPECT_EQ(harness.pop().calls, (QStringList{u"Connect"_s, u"Authenticate(ann,right)"_s,
                                                u"RetrieveMessage(1)"_s, u"Quit"_s}));
}

TEST(CheckFlow, StatusTextsFollowTheSession)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);
    const struct
    {
        short state;
        QString text;
    } states[] = {{1, u"Connecting to POP3 Servermail.test..."_s},
                  {2, u"Resolving Host"_s},
                  {3, u"Host Resolved"_s},
                  {4, u"Connected"_s},
                  {5, u"Connected"_s},
                  {6, u"Disconnected"_s}};
    for (const auto& row : states) {
        // The handler is called directly with each number, so the texts are tested without a
        // session behind them. States 4 and 5 share one text.
        window.POP1StateChanged(window.POP1, row.state);
        EXPECT_EQ(window.POP3StatusBar->currentMessage(), row.text) << row.state;
    }
    window.POP1ProtocolStateChanged(window.POP1, pop3::ProtocolTransaction);
    EXPECT_EQ(window.POP3StatusBar->currentMessage(), u"Authorization successfull"_s);
}

TEST(CheckFlow, AServerSlowToAnswerTheConnectionShowsThatItIsAwaited)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);
    harness.pop().setState(pop3::StateHostResolved);
    drainEvents();
    EXPECT_EQ(window.POP3StatusBar->currentMessage(), u"Host Resolved"_s);
    // The text comes only after a delay without any further state change, so draining the events
    // once is not enough and the test has to wait for it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window.POP3StatusBar->currentMessage() == u"Connecting..."_s; }, 3000));

    // A connection made in time goes on to its own text, and nothing comes after it.
    harness.pop().setState(pop3::StateConnected);
    drainEvents();
    // Both states follow each other with no events processed between them, as with a server that
    // answers quickly.
    harness.pop().setState(pop3::StateHostResolved);
    harness.pop().setState(pop3::StateConnected);
    drainEvents();
    // Gives a delay left over from the resolved host time to run out. If the connection had not
    // called it off, "Connecting..." would replace "Connected".
    QTest::qWait(1500);
    EXPECT_EQ(window.POP3StatusBar->currentMessage(), u"Connected"_s);
}
