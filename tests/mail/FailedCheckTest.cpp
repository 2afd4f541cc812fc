// SPDX-License-Identifier: GPL-3.0-or-later
// A check that ends in an error looks failed, neither still running nor idle: once the
// session is over, the caption reads "eMail check failed", the tip adds the error's short text
// and the tray shows the failed icon, or the disabled state's caption and icon while that
// holds; the status line keeps the error's short text until the next check starts.
#include "Pop3FixtureServer.h"
#include "TestCertificate.h"
#include "WindowHarness.h"
#include "platform/core/ApplicationTitle.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/TrustQuestion.h"
#include "platform/pop3/Pop3Errors.h"
#include "platform/pop3/TPOP.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Tests failed checks in two ways. First a scripted client is moved by hand through its states, so
// that the window can be looked at between the error and the end of the session, with the program
// enabled and disabled. Then the real client talks to a fixture server, which is made to refuse,
// hang up, stall or offer an untrusted certificate. There, check() runs a whole check for each
// case, while the fixture's constructor and destructor set and clear the hooks that answer in
// place of real boxes.
const QByteArray settings = "[POP3Client]\nFrequency=5\nServer=mail.test\nUser=ann\n"
                            "Password=secret\nSound=None\nAnimation=True\nFrom=True\n";

// Reports each state from StateConnecting up to and including last, stepping by number, so the
// window sees no state skipped. With StateConnecting as last it reports that one alone.
void connectUpTo(ScriptedPop3& pop, short last)
{
    for (short state = pop3::StateConnecting; state <= last; ++state)
        pop.setState(state);
}

struct ScriptedFailure
{
    const char* name;
    QString shortText;
    // Ends with the error reported but the session still open; the test itself sends
    // StateDisconnected afterwards.
    std::function<void(ScriptedPop3&)> script;
};

const ScriptedFailure scriptedFailures[] = {
    {"refused log-in", u"Log-in refused"_s,
     [](ScriptedPop3& pop) {
         connectUpTo(pop, pop3::StateConnected);
         pop.setProtocolState(pop3::ProtocolAuthorization);
         pop.reportError(pop3::ErrorLoginRefused, u"Log-in refused"_s, {u"-ERR [AUTH] no"_s});
     }},
    {"time-out while connecting", u"No answer in time"_s,
     [](ScriptedPop3& pop) {
         connectUpTo(pop, pop3::StateConnecting);
         pop.reportError(pop3::ErrorTimeout, u"No answer in time"_s, {});
     }},
    {"untrusted certificate", u"No secure connection"_s,
     [](ScriptedPop3& pop) {
         connectUpTo(pop, pop3::StateConnected);
         pop.reportError(pop3::ErrorSecureConnection, u"No secure connection"_s,
                         {u"The certificate is self-signed, and untrusted"_s});
     }},
    // Mail was found, so the icon blinks until the error.
    {"connection lost in a message", u"Connection closed"_s,
     [](ScriptedPop3& pop) {
         connectUpTo(pop, pop3::StateConnected);
         pop.setProtocolState(pop3::ProtocolAuthorization);
         pop.setProtocolState(pop3::ProtocolTransaction);
         pop.reportCount(2);
         pop.reportError(pop3::ErrorConnectionClosed, u"Connection closed"_s, {});
     }},
};

TEST(FailedCheck, AfterEachKindOfFailureTheCaptionTipAndIconSaySoOnceTheSessionEnds)
{
    for (const ScriptedFailure& failure : scriptedFailures) {
        for (const bool disabled : {false, true}) {
            SCOPED_TRACE(std::string(failure.name) + (disabled ? ", disabled" : ""));
            // Built anew for each pair of failure and disabled flag, so neither an earlier error
            // nor the disabled state carries over.
            WindowHarness harness;
            TfrmPOP3& window = harness.startRecording(settings);
            if (disabled)
                window.popTaskDisableClick(&window);
            // A check the user asks for, which runs in the disabled state too.
            window.btnCheckClick(&window);
            ASSERT_TRUE(showsIcon(window.trayIconHost().icon(), "ICON4"));

            failure.script(harness.pop());
            drainEvents();
            // Still "Checking eMail..." until the client has ended the session.
            EXPECT_EQ(window.trayIconHost().toolTip(), u"Checking eMail..."_s);
            harness.pop().setState(pop3::StateDisconnected);
            drainEvents();

            const QString caption = disabled ? u"Nuv Disabled"_s : u"eMail check failed"_s;
            EXPECT_EQ(window.windowTitle(), caption);
            // Enabled, a refused log-in gives "eMail check failed: Log-in refused"; disabled, the
            // tip is the bare caption and only the status line tells the error.
            EXPECT_EQ(window.trayIconHost().toolTip(),
                      disabled ? caption : caption + u": "_s + failure.shortText);
            const char* icon = disabled ? "ICON3" : "ICONERROR";
            EXPECT_TRUE(showsIcon(window.trayIconHost().icon(), icon));
            EXPECT_TRUE(showsIcon(window.windowIcon(), icon));
            EXPECT_EQ(window.POP3StatusBar->currentMessage(), failure.shortText);
            // Matters most for the connection lost in a message: two messages had been reported
            // before the error, and neither the image timer nor the call for attention may outlast
            // it.
            EXPECT_FALSE(window.tmrImage->Enabled());
            EXPECT_FALSE(window.trayIconHost().needsAttention());
            if (!disabled) {
                EXPECT_EQ(applicationTitle(), u"eMail check failed"_s);
            }

            // The next check runs as ever, and one without errors ends as idle.
            harness.pop().calls.clear();
            window.btnCheckClick(&window);
            EXPECT_EQ(window.trayIconHost().toolTip(), u"Checking eMail..."_s);
            connectUpTo(harness.pop(), pop3::StateConnected);
            harness.pop().setProtocolState(pop3::ProtocolTransaction);
            harness.pop().reportCount(0);
            harness.pop().setState(pop3::StateDisconnected);
            drainEvents();
            // The list was emptied before this check, so it holds this check's calls alone: with a
            // count of 0, Connect is followed directly by Quit.
            EXPECT_EQ(harness.pop().calls, (QStringList{u"Connect"_s, u"Quit"_s}));
            // Expected in the disabled pass too: a check asked for there ends with the idle tip
            // and icon, not with "Nuv Disabled".
            EXPECT_EQ(window.trayIconHost().toolTip(), u"No messages."_s);
            EXPECT_TRUE(showsIcon(window.trayIconHost().icon(), "ICON1"));
        }
    }
}

// The main window on Nuv's own client against the fixture server: the events come in the
// order the client really sends them.
class FailedCheckOnFixture : public ::testing::Test
{
protected:
    FailedCheckOnFixture()
    {
        setApplicationTitle(u"No Messages"_s);
        // The hook holds a pointer to this fixture, so it must not stay set once the fixture is
        // gone.
        setErrorBoxRecorder([this](const QString&, const QString& text) { boxes << text; });
        // The certificate is not trusted when asked.
        setTrustQuestionAnswerer([](const QString&, const QString&) { return false; });
    }
    ~FailedCheckOnFixture() override
    {
        // The window goes first, while the server it talks to and the hooks it may still call
        // exist.
        window.reset();
        setErrorBoxRecorder({});
        setTrustQuestionAnswerer({});
    }

    // Runs one check from start to end. No button is pressed, as the new window starts its first
    // check by itself. A failed ASSERT leaves only this method, and the calling test goes on.
    void check(const Pop3FixtureServer::Script& script, const QString& scheme)
    {
        server = std::make_unique<Pop3FixtureServer>(script);
        QFile ini(dir.filePath(u"pop3c.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[POP3Client]\nFrequency=60\nServer=" + (scheme + server->address()).toUtf8() +
                  "\nUser=alice\nPassword=secret\nSound=None\nAnimation=True\n");
        ini.close();
        auto pop = std::make_unique<pop3::TPOP>();
        // Far below the 10000 ms the loop waits, so a stalled server ends in the client's own
        // time-out and not in the loop giving up.
        pop->setTimeBounds({2000, 400, 300});
        // Kept before ownership moves on with the services; it is valid only as long as the window
        // that gets them.
        client = pop.get();
        window = std::make_unique<TfrmPOP3>(testServices(std::move(pop)), ini.fileName());
        QElapsedTimer clock;
        clock.start();
        // Both conditions are needed: the client can be disconnected while the window still has to
        // deal with the end of the session and shows the running caption.
        while (clock.elapsed() < 10000 && (client->State() != pop3::StateDisconnected ||
                                           window->windowTitle() == u"Checking eMail..."_s))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_EQ(client->State(), pop3::StateDisconnected);
    }

    QTemporaryDir dir;
    std::unique_ptr<Pop3FixtureServer> server;
    pop3::TPOP* client = nullptr;
    std::unique_ptr<TfrmPOP3> window;
    QStringList boxes;
};

TEST_F(FailedCheckOnFixture, EachKindOfFailureEndsAsAFailedCheck)
{
    Pop3FixtureServer::Script refused;
    // Differs from the "secret" that check() writes into the settings, so the log-in is refused.
    refused.password = "other";
    Pop3FixtureServer::Script lost;
    lost.messages = {"Subject: one\r\n\r\nbody\r\n"};
    // Less than the 22 bytes of the only message, so the connection goes before it is complete.
    lost.closeAfterBytes = 5;
    Pop3FixtureServer::Script stalled;
    // The server stays connected but silent here, which leaves the ending to the client's time
    // bounds.
    stalled.stallOn = "STAT";
    Pop3FixtureServer::Script untrusted;
    untrusted.implicitTls = true;
    untrusted.certificate = testCertificate().certificate;
    untrusted.key = testCertificate().key;
    const struct
    {
        const char* name;
        Pop3FixtureServer::Script script;
        QString scheme;
        short error;
    } cases[] = {
        {"refused log-in", refused, u""_s, pop3::ErrorLoginRefused},
        {"connection lost in a message", lost, u""_s, pop3::ErrorConnectionClosed},
        {"time-out", stalled, u""_s, pop3::ErrorTimeout},
        {"untrusted certificate", untrusted, u"pop3s://"_s, pop3::ErrorSecureConnection},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // check() does not empty the list, and last() below has to be a box of this case.
        boxes.clear();
        check(c.script, c.scheme);
        ASSERT_FALSE(boxes.isEmpty());
        // The status line and the tip name what went wrong, the box's first sentence.
        const QString shortText = window->POP3StatusBar->currentMessage();
        // Only the last box is compared, since others can come before it, as "Authorization Error"
        // does for a refused log-in.
        EXPECT_TRUE(boxes.last().startsWith(QString::number(c.error) + u" - "_s + shortText + u'.'))
            << boxes.last().toStdString();
        EXPECT_EQ(window->windowTitle(), u"eMail check failed"_s);
        // Only the start is compared, as a long short text is cut to fit the tip.
        EXPECT_TRUE(window->trayIconHost().toolTip().startsWith(u"eMail check failed: The "_s))
            << window->trayIconHost().toolTip().toStdString();
        EXPECT_LE(window->trayIconHost().toolTip().toUtf8().size(), 63);
        EXPECT_TRUE(showsIcon(window->trayIconHost().icon(), "ICONERROR"));
        EXPECT_FALSE(window->trayIconHost().needsAttention());
        EXPECT_FALSE(window->tmrImage->Enabled());
    }
}

} // namespace
