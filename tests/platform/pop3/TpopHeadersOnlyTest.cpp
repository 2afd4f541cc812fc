// SPDX-License-Identifier: GPL-3.0-or-later
#include "TpopFixtureTest.h"

#include <gtest/gtest.h>

using namespace nuv::pop3;
using namespace nuv::test;

namespace {

using Script = Pop3FixtureServer::Script;

// The fetching commands the server saw, in order.
QList<QByteArray> fetches(const Pop3FixtureServer& server)
{
    QList<QByteArray> lines;
    for (const auto& command : server.commands()) {
        if (command.line.startsWith("TOP") || command.line.startsWith("RETR"))
            lines.append(command.line);
    }
    return lines;
}

// Bytes up to and including the blank line that ends the headers. The large message gives 13 + 4 =
// 17. A message that starts with the blank line needs its own branch: the search finds nothing in
// the headerless one, and -1 + 4 would make 3 instead of 2.
qint32 headerBlockSize(const QByteArray& message)
{
    return qint32(message.startsWith("\r\n") ? 2 : message.indexOf("\r\n\r\n") + 4);
}

struct FetchCase
{
    const char* name;
    std::function<void(Script&)> offer;
    QList<QByteArray> fetches;
    // Kept apart from wholeMessages because a server may answer TOP with the whole message: the
    // caller then gets no data event, yet all the bytes are counted.
    bool headersOnly;   // no data events
    bool wholeMessages; // the server sent every message whole
};

void PrintTo(const FetchCase& c, std::ostream* out)
{
    *out << c.name;
}

class FetchTest : public TpopFixtureTest, public ::testing::WithParamInterface<FetchCase>
{
};

TEST_P(FetchTest, TopWhereOfferedElseRetrWithTheSameEventsAndHeaders)
{
    const FetchCase& c = GetParam();
    Script script = goodScript();
    // Runs before the server is created, because the server is built from the script as it stands
    // at that point.
    c.offer(script);
    auto& fixture = server(script);

    ASSERT_TRUE(driver.runCheck(fixture.address()));

    EXPECT_TRUE(driver.errors.isEmpty()) << driver.events.join(", ").toStdString();
    EXPECT_EQ(fetches(fixture), c.fetches);
    EXPECT_EQ(driver.events, successfulEvents(3, c.headersOnly));
    EXPECT_FALSE(driver.eventDuringCall);
    ASSERT_EQ(driver.transfers.size(), 3);
    const auto& first = driver.transfers[0].headers;
    // The subject is folded over two lines and encoded in two character sets, and must still
    // arrive as one header with one decoded value.
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].Name, "Subject");
    EXPECT_EQ(first[0].Value, QString::fromUtf8("Grüße aus Berlín"));
    EXPECT_EQ(first[1].Value, "Alice <alice@example.org>");
    // A message without headers still has its transfer, so the ones after it keep their places.
    EXPECT_TRUE(driver.transfers[1].headers.isEmpty());
    ASSERT_EQ(driver.transfers[2].headers.size(), 1);
    EXPECT_EQ(driver.transfers[2].headers[0].Value, "1");
    for (int i = 0; i < 3; ++i) {
        const auto& transfer = driver.transfers[i];
        const QByteArray& message = script.messages[i];
        EXPECT_EQ(transfer.dataSize == 0, c.headersOnly) << i + 1;
        // For the large message this is 17 bytes when only its headers were sent and 100019 when
        // it came whole.
        EXPECT_EQ(transfer.bytesTransferred,
                  c.wholeMessages ? message.size() : headerBlockSize(message))
            << i + 1;
    }
}

// Defined above the table because objects in one source file are initialised in the order of their
// definitions, and the table copies these lists.
const QList<QByteArray> tops{"TOP 1 0", "TOP 2 0", "TOP 3 0"};
const QList<QByteArray> retrs{"RETR 1", "RETR 2", "RETR 3"};

const FetchCase fetchCases[] = {
    {"CapaWithTop",
     [](Script& s) {
         s.capabilities = {"TOP", "UIDL"};
     },
     tops, true, false},
    {"CapaWithoutTop", [](Script& s) { s.capabilities = {"UIDL"}; }, retrs, false, true},
    {"NoCapa", [](Script& s) { s.answerCapa = false; }, retrs, false, true},
    {"TopRefusedFallsBackForThatMessageAndTheRest",
     [](Script& s) {
         // The refused message is asked for again with RETR, so message 1 appears twice in the
         // log. Messages 2 and 3 go straight to RETR without another try at TOP.
         s.capabilities = {"TOP"};
         s.errOn = "TOP";
     },
     QList<QByteArray>{"TOP 1 0"} + retrs, false, true},
    {"TopOverStls",
     [](Script& s) {
         s.offerStls = true;
         s.capabilities = {"TOP"};
     },
     tops, true, false},
    // What the server listed before the handshake no longer counts after it.
    {"TopListedOnlyBeforeStls",
     [](Script& s) {
         s.offerStls = true;
         s.plainOnlyCapabilities = {"TOP"};
     },
     retrs, false, true},
    // A body the client did not ask for is read to its end and dropped.
    {"TopAnsweredWithTheWholeMessage",
     [](Script& s) {
         s.capabilities = {"TOP"};
         s.topSendsWholeMessage = true;
     },
     tops, true, true},
};

INSTANTIATE_TEST_SUITE_P(Capabilities, FetchTest, ::testing::ValuesIn(fetchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TpopFixtureTest, UniqueIdsComeFromOneListingAndLastUntilTheNextConnect)
{
    Script script = goodScript();
    script.capabilities = {"TOP", "UIDL"};
    auto& fixture = server(script);

    ASSERT_TRUE(driver.runCheck(fixture.address()));

    // One UIDL and one LIST serve the whole mailbox and come before the first fetch, so each id is
    // already known when its message begins.
    EXPECT_EQ(fixture.verbs(), (QList<QByteArray>{"CAPA", "USER", "PASS", "STAT", "UIDL", "LIST",
                                                  "TOP", "TOP", "TOP", "QUIT"}));
    EXPECT_EQ(driver.events, successfulEvents(3, true));
    ASSERT_EQ(driver.transfers.size(), 3);
    for (int n = 1; n <= 3; ++n) {
        const QString id = QStringLiteral("fixture-%1").arg(n);
        EXPECT_EQ(driver.transfers[n - 1].uniqueIdAtBegin, id);
        EXPECT_EQ(driver.transfers[n - 1].uniqueIdAtEnd, id);
    }
    // The ids can still be read after the session has ended. Numbers count from 1, and one outside
    // 1 to 3 gives an empty id.
    EXPECT_EQ(pop.UniqueId(3), "fixture-3");
    EXPECT_EQ(pop.UniqueId(0), "");
    EXPECT_EQ(pop.UniqueId(4), "");

    // The second check gets no listing, so an id left over from the first would show up here.
    script.capabilities = {"TOP"};
    fixture.setScript(script);
    ASSERT_TRUE(driver.runCheck(fixture.address()));
    EXPECT_EQ(driver.transfers.value(0).uniqueIdAtBegin, "");
}

struct UniqueIdCase
{
    const char* name;
    std::function<void(Script&)> serve;
    QStringList ids; // message n at n - 1
};

void PrintTo(const UniqueIdCase& c, std::ostream* out)
{
    *out << c.name;
}

class UniqueIdTest : public TpopFixtureTest, public ::testing::WithParamInterface<UniqueIdCase>
{
};

TEST_P(UniqueIdTest, TheCheckRunsAsEverWhateverTheListingHolds)
{
    const UniqueIdCase& c = GetParam();
    Script script = goodScript();
    script.capabilities = {"TOP", "UIDL"};
    // Runs after the default capabilities are set, so a case can replace them. TOP stays offered
    // in every case, which is why the expected events are those of headers only.
    c.serve(script);
    auto& fixture = server(script);

    ASSERT_TRUE(driver.runCheck(fixture.address()));

    EXPECT_TRUE(driver.errors.isEmpty()) << driver.events.join(", ").toStdString();
    EXPECT_EQ(driver.events, successfulEvents(3, true));
    QStringList ids;
    for (const auto& transfer : driver.transfers)
        ids << transfer.uniqueIdAtBegin;
    EXPECT_EQ(ids, c.ids);
}

// An id of 71 characters is one over the 70 that POP3 permits, and an id shared by messages 2 and
// 3 can identify neither, so all three come out empty. A bad line costs only itself: after
// "nonsense", the line "2 two" still gives message 2 its id.
const UniqueIdCase uniqueIdCases[] = {
    {"NotOffered", [](Script& s) { s.capabilities = {"TOP"}; }, {"", "", ""}},
    {"Refused", [](Script& s) { s.errOn = "UIDL"; }, {"", "", ""}},
    {"OutOfShapeOrSharedIdsAreDropped",
     [](Script& s) { s.uidlListing = "1 " + QByteArray(71, 'a') + "\r\n2 same\r\n3 same\r\n"; },
     {"", "", ""}},
    {"MissingAndBadLinesLeaveTheOthers",
     [](Script& s) { s.uidlListing = "nonsense\r\n2 two\r\n"; },
     {"", "two", ""}},
};

INSTANTIATE_TEST_SUITE_P(Listings, UniqueIdTest, ::testing::ValuesIn(uniqueIdCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
