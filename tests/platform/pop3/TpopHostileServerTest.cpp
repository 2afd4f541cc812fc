// SPDX-License-Identifier: GPL-3.0-or-later
// What a server or a sender can do to a check: answers that never end, and a message whose
// headers go past their bounds between two good ones.
#include "TpopFixtureTest.h"

#include <gtest/gtest.h>

using namespace nuv::pop3;
using namespace nuv::test;

namespace {

using Script = Pop3FixtureServer::Script;

const QByteArray firstMessage = "Subject: first\r\n\r\none\r\n";
const QByteArray secondMessage = "Subject: second\r\nFrom: b@example.org\r\n\r\ntwo\r\n";
const QByteArray lastMessage = "Subject: last\r\n\r\nthree\r\n";

// A message whose header block is its subject and count - 1 lines of lineSize bytes each.
QByteArray withHeaderLines(int count, qsizetype lineSize)
{
    const QByteArray filler = "X-Filler: " + QByteArray(lineSize - 12, 'f') + "\r\n";
    return "Subject: cut\r\n" + filler.repeated(count - 1) + "\r\nbody\r\n";
}

Script between(const QByteArray& middle, const QList<QByteArray>& capabilities)
{
    Script script = goodScript();
    script.messages = {firstMessage, middle, lastMessage};
    script.capabilities = capabilities;
    return script;
}

// The subject of every message whose headers were reported, "" where it had none.
QStringList listedSubjects(const SessionDriver& driver)
{
    QStringList subjects;
    for (const auto& transfer : driver.transfers) {
        if (!transfer.states.contains(DocStateHeaders))
            continue;
        QString subject;
        for (const auto& header : transfer.headers) {
            if (header.Name == "Subject")
                subject = header.Value;
        }
        subjects << subject;
    }
    return subjects;
}

QList<short> errorNumbers(const SessionDriver& driver)
{
    QList<short> numbers;
    for (const auto& error : driver.errors)
        numbers << error.number;
    return numbers;
}

struct CutCase
{
    const char* name;
    QByteArray message;
    QList<QByteArray> capabilities;
    const char* reason;
    qsizetype headersKept;
};

void PrintTo(const CutCase& c, std::ostream* out)
{
    *out << c.name;
}

class CutMessageTest : public TpopFixtureTest, public ::testing::WithParamInterface<CutCase>
{
};

TEST_P(CutMessageTest, ABadMessageCostsOnlyItselfAtEveryCheck)
{
    const CutCase& c = GetParam();
    auto& fixture = server(between(c.message, c.capabilities));
    const bool headersOnly = c.capabilities.contains("TOP");
    // The cut message's rest is dropped: no data of it reaches the caller.
    QStringList events = successfulEvents(3, headersOnly);
    const qsizetype secondEnd = events.indexOf("doc 5") + (headersOnly ? 3 : 4);
    events.insert(secondEnd, "error 13");
    if (!headersOnly)
        events.removeAt(secondEnd - 1);

    for (int check = 1; check <= 2; ++check) {
        ASSERT_TRUE(driver.runCheck(fixture.address())) << check;
        EXPECT_EQ(driver.events, events) << check;
        ASSERT_EQ(driver.errors.size(), 1) << check;
        EXPECT_EQ(driver.errors[0].entries.join("|"), c.reason) << check;
        ASSERT_EQ(driver.transfers.size(), 3) << check;
        EXPECT_EQ(driver.transfers[1].headers.size(), c.headersKept) << check;
        EXPECT_EQ(driver.transfers[1].bytesTransferred,
                  headersOnly ? c.message.indexOf("\r\n\r\n") + 4 : c.message.size())
            << check;
        EXPECT_EQ(listedSubjects(driver),
                  (QStringList{"first", c.headersKept > 0 ? "cut" : "", "last"}))
            << check;
    }
}

const QList<QByteArray> top{"TOP", "UIDL"};
const QList<QByteArray> retr{"UIDL"};
const QList<QByteArray> pipelinedTop{"TOP", "UIDL", "PIPELINING"};
const char* const tooManyLines = "The message has more than 1000 header lines";
const char* const tooManyBytes = "The header block is larger than 262144 bytes";

const CutCase cutCases[] = {
    {"TooManyHeaderLinesThroughTop", withHeaderLines(1001, 20), top, tooManyLines, 1000},
    {"TooManyHeaderLinesThroughRetr", withHeaderLines(1001, 20), retr, tooManyLines, 1000},
    {"TooManyHeaderLinesPipelined", withHeaderLines(1001, 20), pipelinedTop, tooManyLines, 1000},
    // 300 KB in lines of 1.5 KB: the block is cut after the 171st line.
    {"HeaderBlockOverItsBytesThroughTop", withHeaderLines(200, 1536), top, tooManyBytes, 171},
    {"HeaderBlockOverItsBytesThroughRetr", withHeaderLines(200, 1536), retr, tooManyBytes, 171},
    {"OneHeaderLineLongerThanTheBlockThroughTop",
     "Subject: " + QByteArray(300 * 1024, 's') + "\r\n\r\nx\r\n", top, tooManyBytes, 0},
    {"OneHeaderLineLongerThanTheBlockPipelined",
     "Subject: " + QByteArray(300 * 1024, 's') + "\r\n\r\nx\r\n", pipelinedTop, tooManyBytes, 0},
    {"OneHeaderLineLongerThanTheBlockThroughRetr",
     "Subject: " + QByteArray(300 * 1024, 's') + "\r\n\r\nx\r\n", retr, tooManyBytes, 0},
    // Past its headers a whole message is no answer to TOP, but a RETR.
    {"LongHeaderBlockThroughRetr", withHeaderLines(400, 1536), retr, tooManyBytes, 171},
};

INSTANTIATE_TEST_SUITE_P(Messages, CutMessageTest, ::testing::ValuesIn(cutCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct EndCase
{
    const char* name;
    std::function<void(Script&)> serve;
    QList<short> errors;
    const char* entryPart; // of the last error's entries
    QStringList listed;    // subjects of the messages reported before the session ended
};

void PrintTo(const EndCase& c, std::ostream* out)
{
    *out << c.name;
}

class AnswerEndTest : public TpopFixtureTest, public ::testing::WithParamInterface<EndCase>
{
};

// Silence allowed: 2 s; floor: 200 bytes a second over 300 ms. A byte every 25 ms is the
// drip of a byte every 5 s against 1 KB a second over 60 s, at a 200th of the time.
TEST_P(AnswerEndTest, TheCheckEndsWithinItsBoundWithItsErrorAndTheNextOneWorks)
{
    const EndCase& c = GetParam();
    Script script = between(secondMessage, {});
    script.dripIntervalMs = 25;
    c.serve(script);
    auto& fixture = server(script);
    pop.setTimeBounds({2000, 2000, 300, 200, 300});

    // The drip reports nothing: a check it held open would time the driver out.
    ASSERT_TRUE(driver.runCheck(fixture.address(), "alice", "secret", 3000))
        << driver.events.join(", ").toStdString();
    EXPECT_EQ(errorNumbers(driver), c.errors);
    ASSERT_FALSE(driver.errors.isEmpty());
    const QString entries = driver.errors.last().entries.join("|");
    EXPECT_TRUE(entries.contains(c.entryPart)) << entries.toStdString();
    EXPECT_EQ(listedSubjects(driver), c.listed);
    EXPECT_EQ(driver.events.last(), "state 6");
    EXPECT_FALSE(driver.eventDuringCall);

    fixture.setScript(between(secondMessage, script.capabilities));
    ASSERT_TRUE(driver.runCheck(fixture.address()));
    EXPECT_TRUE(driver.errors.isEmpty()) << driver.events.join(", ").toStdString();
    EXPECT_EQ(listedSubjects(driver), (QStringList{"first", "second", "last"}));
}

const EndCase endCases[] = {
    {"DripFromTheGreeting",
     [](Script& s) { s.dripOn = "GREETING"; },
     {ErrorTimeout},
     "Fewer than 200 bytes a second over 0.3 seconds while waiting for the greeting",
     {}},
    {"DripOnRetr",
     [](Script& s) {
         s.dripOn = "RETR";
         s.faultOnMessage = 2;
     },
     {ErrorTimeout},
     "waiting for the answer to RETR 2",
     {"first"}},
    {"DripOnTop",
     [](Script& s) {
         s.capabilities = {"TOP", "UIDL"};
         s.dripOn = "TOP";
         s.faultOnMessage = 2;
     },
     {ErrorTimeout},
     "waiting for the answer to TOP 2 0",
     {"first"}},
    // The answers sent ahead wait behind the drip; its clock started when the one before ended.
    {"DripOnTopPipelined",
     [](Script& s) {
         s.capabilities = {"TOP", "UIDL", "PIPELINING"};
         s.dripOn = "TOP";
         s.faultOnMessage = 2;
     },
     {ErrorTimeout},
     "waiting for the answer to TOP 2 0",
     {"first"}},
    {"EndlessBodyAfterTop",
     [](Script& s) {
         s.capabilities = {"TOP", "UIDL"};
         s.endlessBodyAfterTop = true;
         s.faultOnMessage = 2;
     },
     {ErrorLimitExceeded},
     "The answer to TOP 2 0 goes on past 524288 bytes",
     {"first", "second"}},
    {"EndlessBodyAfterTopPipelined",
     [](Script& s) {
         s.capabilities = {"TOP", "UIDL", "PIPELINING"};
         s.endlessBodyAfterTop = true;
         s.faultOnMessage = 2;
     },
     {ErrorLimitExceeded},
     "The answer to TOP 2 0 goes on past 524288 bytes",
     {"first", "second"}},
    // Cut, and then still too long for a TOP answer: the check ends there.
    {"HeaderBlockPastTwiceItsBoundThroughTop",
     [](Script& s) {
         s.capabilities = {"TOP", "UIDL"};
         s.messages[1] = withHeaderLines(400, 1536);
     },
     {ErrorMessageCut, ErrorLimitExceeded},
     "The answer to TOP 2 0 goes on past 524288 bytes",
     {"first", "cut"}},
};

INSTANTIATE_TEST_SUITE_P(Servers, AnswerEndTest, ::testing::ValuesIn(endCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
