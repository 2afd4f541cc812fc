// SPDX-License-Identifier: GPL-3.0-or-later
#include "TpopFixtureTest.h"

#include <gtest/gtest.h>

using namespace nuv::pop3;
using namespace nuv::test;

namespace {

using Script = Pop3FixtureServer::Script;

// What the window sees of one check, to hold a pipelined check against a serial one.
struct Seen
{
    QStringList events;
    QList<SessionDriver::Transfer> transfers;
    QList<short> errors;
};

// Copies the driver's records, because the next runCheck replaces them and the serial result must
// outlive the pipelined check.
Seen seen(const SessionDriver& driver)
{
    Seen what{driver.events, driver.transfers, {}};
    for (const auto& error : driver.errors)
        what.errors.append(error.number);
    return what;
}

// Takes the serial check as the reference. A failed ASSERT leaves only this function, not the
// calling test, but it does stop the loops before they index past the end of a shorter list.
void expectSame(const Seen& pipelined, const Seen& serial)
{
    EXPECT_EQ(pipelined.events, serial.events);
    EXPECT_EQ(pipelined.errors, serial.errors);
    ASSERT_EQ(pipelined.transfers.size(), serial.transfers.size());
    for (qsizetype i = 0; i < serial.transfers.size(); ++i) {
        const auto& a = pipelined.transfers[i];
        const auto& b = serial.transfers[i];
        EXPECT_EQ(a.states, b.states) << "message " << i + 1;
        ASSERT_EQ(a.headers.size(), b.headers.size()) << "message " << i + 1;
        for (qsizetype h = 0; h < a.headers.size(); ++h) {
            EXPECT_EQ(a.headers[h].Name, b.headers[h].Name);
            EXPECT_EQ(a.headers[h].Value, b.headers[h].Value);
        }
        EXPECT_EQ(a.sha256, b.sha256) << "message " << i + 1;
        EXPECT_EQ(a.bytesTransferred, b.bytesTransferred) << "message " << i + 1;
        EXPECT_EQ(a.uniqueIdAtBegin, b.uniqueIdAtBegin) << "message " << i + 1;
    }
}

// Five messages, so a fault on message 3 has good ones on both sides and commands for 4 and 5 that
// can already be under way.
Script mailbox()
{
    Script script = goodScript();
    script.messages += "Subject: four\r\n\r\nfour\r\n";
    script.messages += "Subject: five\r\nX-Priority: 3\r\n\r\nfive\r\n";
    return script;
}

struct PipelineCase
{
    const char* name;
    std::function<void(Script&)> serve;
    bool sentAhead; // the server saw commands sent before earlier answers
};

void PrintTo(const PipelineCase& c, std::ostream* out)
{
    *out << c.name;
}

class PipelineTest : public TpopFixtureTest, public ::testing::WithParamInterface<PipelineCase>
{
};

// Runs one script twice, first without PIPELINING as the reference and then with it, and compares
// what the driver recorded. Faults are part of the comparison: an error must show up at the same
// point in both runs.
TEST_P(PipelineTest, WindowSeesWhatASerialSessionShowsAndTheNextCheckWorks)
{
    const PipelineCase& c = GetParam();
    Script script = mailbox();
    c.serve(script);

    auto& serialServer = server(script);
    ASSERT_TRUE(driver.runCheck(serialServer.address()));
    const Seen serial = seen(driver);
    // If the reference itself sent commands ahead, the comparison would prove nothing.
    for (const auto& command : serialServer.commands())
        EXPECT_FALSE(command.sentAhead) << command.line.constData();

    // Added after serve has run, because the cases assign the whole capability list and would wipe
    // it out.
    script.capabilities += "PIPELINING";
    // A server of its own, since headers kept from the serial check do not count for another
    // server. At the same address they could replace the fetches that this run is meant to
    // pipeline.
    auto& pipelinedServer = server(script);
    ASSERT_TRUE(driver.runCheck(pipelinedServer.address()))
        << driver.events.join(", ").toStdString();
    expectSame(seen(driver), serial);
    EXPECT_FALSE(driver.eventDuringCall);
    EXPECT_EQ(driver.events.last(), "state 6");
    bool ahead = false;
    for (const auto& command : pipelinedServer.commands()) {
        ahead = ahead || command.sentAhead;
        // Nothing of the log-in goes ahead of an answer.
        if (command.line.startsWith("USER") || command.line.startsWith("PASS") ||
            command.line.startsWith("CAPA") || command.line.startsWith("STAT")) {
            EXPECT_FALSE(command.sentAhead) << command.line.constData();
        }
    }
    // One command sent ahead is enough for true, while false demands that there was none at all.
    EXPECT_EQ(ahead, c.sentAhead);

    // The same client and server go on after the fault, so anything left over from the broken
    // session would disturb these events.
    Script good = mailbox();
    good.capabilities = {"TOP", "UIDL", "PIPELINING"};
    pipelinedServer.setScript(good);
    ASSERT_TRUE(driver.runCheck(pipelinedServer.address()));
    EXPECT_TRUE(driver.errors.isEmpty());
    EXPECT_EQ(driver.events, successfulEvents(5, true));
}

const PipelineCase pipelineCases[] = {
    {"HeadersOnly",
     [](Script& s) {
         s.capabilities = {"TOP", "UIDL"};
     },
     true},
    {"WholeMessages", [](Script& s) { s.capabilities = {"UIDL"}; }, true},
    {"SizesRefused",
     [](Script& s) {
         s.capabilities = {"TOP", "UIDL"};
         s.errOn = "LIST";
     },
     true},
    {"AnswersSplitAtEveryByte",
     [](Script& s) {
         s.capabilities = {"TOP", "UIDL"};
         s.oneByteAtATime = true;
     },
     true},
    // A server that must write each answer before it reads the next command.
    {"ServerReadsOneCommandAtATime",
     [](Script& s) {
         s.capabilities = {"TOP", "UIDL"};
         s.readOneCommandAtATime = true;
     },
     false},
    {"TopRefusedInTheMiddleFallsBackToRetr",
     [](Script& s) {
         // TOP 4 and TOP 5 can already be on their way when TOP 3 is refused. Their answers must
         // not disturb the order that the serial fallback to RETR shows.
         s.capabilities = {"TOP", "UIDL"};
         s.errOn = "TOP";
         s.faultOnMessage = 3;
     },
     true},
    {"RetrRefusedInTheMiddle",
     [](Script& s) {
         s.capabilities = {"UIDL"};
         s.errOn = "RETR";
         s.faultOnMessage = 3;
     },
     true},
    {"DisconnectInTheMiddle",
     [](Script& s) {
         s.capabilities = {"TOP", "UIDL"};
         s.closeAfterBytes = 30;
         s.faultOnMessage = 3;
     },
     true},
    {"HeaderBlockTooLargeInTheMiddle",
     [](Script& s) {
         s.capabilities = {"TOP", "UIDL"};
         // Index 3 is message 4, whereas faultOnMessage counts from 1. The single line of 300 *
         // 1024 = 307200 bytes is over the header limit of 262144.
         s.messages[3] = "Subject: " + QByteArray(300 * 1024, 's') + "\r\n\r\nx\r\n";
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Servers, PipelineTest, ::testing::ValuesIn(pipelineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Far more commands than one window holds: the last ones still go ahead of their answers.
TEST_F(TpopFixtureTest, LongMailboxStaysPipelinedToItsEnd)
{
    Script script = goodScript();
    script.capabilities = {"TOP", "UIDL", "PIPELINING"};
    script.messages.clear();
    // Each subject is its message number, so the last transfer shows whether answers and messages
    // still match after 3000 of them.
    for (int n = 1; n <= 3000; ++n)
        script.messages += "Subject: " + QByteArray::number(n) + "\r\n\r\nbody\r\n";
    auto& fixture = server(script);
    // Thousands of answers in one process with its server: under the sanitizers on a busy
    // machine one can wait longer than the fixture's short bound, which is not under test here.
    pop.setTimeBounds({2000, 10000, 300});

    ASSERT_TRUE(driver.runCheck(fixture.address()));
    EXPECT_EQ(driver.events, successfulEvents(3000, true));
    ASSERT_FALSE(driver.transfers.isEmpty());
    EXPECT_EQ(driver.transfers.last().headers.value(0).Value, "3000");
    // Counts the TOP commands for messages 2001 to 3000 and how many of them went ahead of an
    // answer.
    int late = 0;
    int lateAhead = 0;
    for (const auto& command : fixture.commands()) {
        if (command.line.startsWith("TOP") && command.line.split(' ')[1].toInt() > 2000) {
            ++late;
            lateAhead += command.sentAhead ? 1 : 0;
        }
    }
    // Guards the next check: exactly 1000 late commands must be found. More than 500 of them have
    // to be ahead, not all, as a command may also go out when no answer is outstanding.
    EXPECT_EQ(late, 1000);
    EXPECT_GT(lateAhead, late / 2);
}

TEST_F(TpopFixtureTest, MissingAnswerInAPipelineEndsTheSessionAndTheNextCheckWorks)
{
    Script script = mailbox();
    script.capabilities = {"TOP", "UIDL", "PIPELINING"};
    script.dropAnswerTo = "TOP 2 0";
    auto& fixture = server(script);

    ASSERT_TRUE(driver.runCheck(fixture.address()));
    // POP3 answers carry no number, so they are matched to commands by order alone. With the
    // answer to TOP 2 0 missing, the one to TOP 3 0 is taken for it, and so on down the line. The
    // last command, TOP 5 0, is left waiting until the time bound, and the error names that one.
    ASSERT_EQ(driver.errors.size(), 1);
    EXPECT_EQ(driver.errors[0].number, ErrorTimeout);
    EXPECT_TRUE(driver.errors[0].entries.join("|").contains("TOP 5 0"))
        << driver.errors[0].entries.join("|").toStdString();
    EXPECT_EQ(driver.events.last(), "state 6");

    script.dropAnswerTo.clear();
    fixture.setScript(script);
    ASSERT_TRUE(driver.runCheck(fixture.address()));
    EXPECT_EQ(driver.events, successfulEvents(5, true));
}

struct QuitCase
{
    const char* name;
    bool duringMessage; // Quit before the requested message has ended
};

void PrintTo(const QuitCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuitTest : public TpopFixtureTest, public ::testing::WithParamInterface<QuitCase>
{
};

TEST_P(QuitTest, QuitWithAnswersInFlightDropsThemAndEndsQuietly)
{
    Script script = mailbox();
    script.capabilities = {"TOP", "UIDL", "PIPELINING"};
    script.delayMs = 50; // so that answers are still on their way
    auto& fixture = server(script);
    // From here the test makes the calls itself, since runCheck would go through the whole mailbox
    // before Quit could come in between.
    driver.manual = true;
    pop.setRemoteHost(fixture.address());
    pop.setUserId("alice");
    pop.setPassword("secret");
    pop.Connect();
    // The count marks the point from which a message can be requested.
    ASSERT_TRUE(SessionDriver::waitFor([&] { return driver.events.contains("count 5"); }, 5000));
    pop.RetrieveMessage(1);
    // Without this wait Quit follows the request at once, while the delayed answer is still due.
    if (!GetParam().duringMessage) {
        ASSERT_TRUE(SessionDriver::waitFor([&] { return driver.events.contains("doc 5"); }, 5000));
    }
    pop.Quit();
    // The session ends through later events, not inside Quit, so the state has to be waited for.
    ASSERT_TRUE(SessionDriver::waitFor([&] { return pop.State() == StateDisconnected; }, 5000));

    EXPECT_TRUE(driver.errors.isEmpty());
    // Exactly one in both cases: a message cut off by Quit still gets its end event, and those
    // fetched ahead but never requested are not reported.
    EXPECT_EQ(driver.events.count("doc 5"), 1);
    EXPECT_EQ(driver.events.last(), "state 6");
    // Between messages the session ends with a QUIT command. During a message the connection ends
    // without one.
    EXPECT_EQ(fixture.verbs().contains("QUIT"), !GetParam().duringMessage);

    driver.manual = false;
    ASSERT_TRUE(driver.runCheck(fixture.address()));
    EXPECT_EQ(driver.events, successfulEvents(5, true));
}

const QuitCase quitCases[] = {{"BetweenMessages", false}, {"DuringAMessage", true}};

INSTANTIATE_TEST_SUITE_P(Moments, QuitTest, ::testing::ValuesIn(quitCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FloorCase
{
    const char* name;
    // Together with the interval this sets the rate at which the server sends: writeChunk bytes
    // every writeIntervalMs milliseconds.
    qsizetype writeChunk;
    int writeIntervalMs;
    bool cut;
};

void PrintTo(const FloorCase& c, std::ostream* out)
{
    *out << c.name;
}

class FloorTest : public TpopFixtureTest, public ::testing::WithParamInterface<FloorCase>
{
};

// Silence allowed: 2 s; floor: 200 bytes a second over 300 ms.
TEST_P(FloorTest, TrickleUnderTheFloorIsCutAndASlowLinkAboveItIsNot)
{
    const FloorCase& c = GetParam();
    Script script = mailbox();
    // Leaves four messages, hence the four in the expected events.
    script.messages.removeAt(2); // the large one
    script.capabilities = {"TOP", "UIDL", "PIPELINING"};
    script.writeChunk = c.writeChunk;
    script.writeIntervalMs = c.writeIntervalMs;
    auto& fixture = server(script);
    // The gaps between writes, 50 ms at the longest, stay far below the 2 s of silence allowed, so
    // only the floor can end the trickle.
    pop.setTimeBounds({2000, 2000, 300, 200, 300});

    ASSERT_TRUE(driver.runCheck(fixture.address(), "alice", "secret", 20000));
    if (c.cut) {
        ASSERT_EQ(driver.errors.size(), 1);
        EXPECT_EQ(driver.errors[0].number, ErrorTimeout);
        // Silence and the floor share one error number, so the text has to show which of the two
        // ended the check.
        EXPECT_TRUE(driver.errors[0].entries.join("|").contains("Fewer than 200 bytes a second"))
            << driver.errors[0].entries.join("|").toStdString();
    } else {
        EXPECT_TRUE(driver.errors.isEmpty()) << driver.events.join(", ").toStdString();
        EXPECT_EQ(driver.events, successfulEvents(4, true));
    }
}

// The floor asks for 200 * 0.3 = 60 bytes in each 300 ms. One byte every 50 ms brings about 6,
// which is cut, and 64 bytes every 10 ms bring about 1920, which pass.
const FloorCase floorCases[] = {
    {"TrickleOfOneByteEvery50Ms", 1, 50, true},
    {"SixtyFourBytesEvery10Ms", 64, 10, false},
};

INSTANTIATE_TEST_SUITE_P(Links, FloorTest, ::testing::ValuesIn(floorCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
