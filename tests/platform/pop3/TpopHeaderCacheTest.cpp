// SPDX-License-Identifier: GPL-3.0-or-later
#include "TpopFixtureTest.h"

#include <gtest/gtest.h>

using namespace nuv::pop3;
using namespace nuv::test;

namespace {

using Script = Pop3FixtureServer::Script;

// The three messages of goodScript behind a server that offers TOP and UIDL. UIDL supplies the ids
// by which a later check can recognise a message, and TOP makes each real fetch visible as a TOP n
// 0 command.
Script cachedMailbox()
{
    Script script = goodScript();
    script.capabilities = {"TOP", "UIDL", "PIPELINING"};
    return script;
}

// The TOP and RETR commands the fixture received from its command number `from` on.
QList<QByteArray> fetchesOf(const Pop3FixtureServer& server, qsizetype from)
{
    // The fixture's command log runs on over successive checks, so a caller notes its size before
    // a check and passes that as from, while 0 takes the whole log.
    QList<QByteArray> lines;
    const auto& commands = server.commands();
    for (qsizetype i = from; i < commands.size(); ++i) {
        if (commands[i].line.startsWith("TOP") || commands[i].line.startsWith("RETR"))
            lines.append(commands[i].line);
    }
    return lines;
}

// Flattens each message into one string, so two checks can be compared at once. The byte count is
// part of it because a message answered from kept headers must report the same size as a fetched
// one. The headerless message gives " (2 bytes)".
QStringList headerTexts(const SessionDriver& driver)
{
    QStringList texts;
    for (const auto& transfer : driver.transfers) {
        QStringList fields;
        for (const auto& header : transfer.headers)
            fields << header.Name + ": " + header.Value;
        texts << fields.join("|") + QStringLiteral(" (%1 bytes)").arg(transfer.bytesTransferred);
    }
    return texts;
}

TEST_F(TpopFixtureTest, RepeatCheckAsksOnlyForWhatIsNewAndShowsTheSame)
{
    auto& fixture = server(cachedMailbox());
    ASSERT_TRUE(driver.runCheck(fixture.address()));
    // Copied out now, since the next runCheck starts the driver's records afresh.
    const QStringList first = headerTexts(driver);
    const QStringList firstEvents = driver.events;

    qsizetype seenCommands = fixture.commands().size();
    ASSERT_TRUE(driver.runCheck(fixture.address()));
    EXPECT_EQ(driver.events, firstEvents);
    EXPECT_EQ(headerTexts(driver), first);
    EXPECT_TRUE(fetchesOf(fixture, seenCommands).isEmpty());
    // Ids and sizes are still asked for on a repeat check, because they decide whether the kept
    // headers apply. Only the fetches drop out.
    QList<QByteArray> verbs;
    for (qsizetype i = seenCommands; i < fixture.commands().size(); ++i)
        verbs << fixture.verbs()[i];
    EXPECT_EQ(verbs, (QList<QByteArray>{"CAPA", "USER", "PASS", "STAT", "UIDL", "LIST", "QUIT"}));

    // The new message goes to the end, so messages 1 to 3 keep their numbers, ids and sizes, and
    // TOP 4 0 is the one fetch left.
    Script more = cachedMailbox();
    more.messages += "Subject: new\r\n\r\nnew\r\n";
    fixture.setScript(more);
    seenCommands = fixture.commands().size();
    ASSERT_TRUE(driver.runCheck(fixture.address()));
    EXPECT_EQ(fetchesOf(fixture, seenCommands), QList<QByteArray>{"TOP 4 0"});
    EXPECT_EQ(headerTexts(driver).mid(0, 3), first);
    EXPECT_EQ(driver.events, successfulEvents(4, true));
}

struct MissCase
{
    const char* name;
    // Changes the mailbox, or the client's view of it, between two checks.
    std::function<void(Script&, QString& host, QString& user)> change;
    // The default means that nothing kept was usable. A case gives its own list where some
    // messages still match.
    QList<QByteArray> fetches = {"TOP 1 0", "TOP 2 0", "TOP 3 0"}; // in the second check
};

void PrintTo(const MissCase& c, std::ostream* out)
{
    *out << c.name;
}

class CacheMissTest : public TpopFixtureTest, public ::testing::WithParamInterface<MissCase>
{
};

TEST_P(CacheMissTest, NothingKeptAnswersForAnotherMessageServerOrUser)
{
    const MissCase& c = GetParam();
    Script script = cachedMailbox();
    auto& fixture = server(script);
    ASSERT_TRUE(driver.runCheck(fixture.address()));

    QString host = fixture.address();
    QString user = "alice";
    c.change(script, host, user);
    // Created after the change, so that it serves the changed script. Its address is unknown until
    // then, which is why a case writes the placeholder OTHER as host.
    auto& other = server(script);
    host.replace("OTHER", other.address());
    fixture.setScript(script);
    const qsizetype seenCommands = fixture.commands().size();
    ASSERT_TRUE(driver.runCheck(host, user));

    EXPECT_TRUE(driver.errors.isEmpty()) << driver.events.join(", ").toStdString();
    // The second server has had no check before, so its log counts from 0, while the first one's
    // log still holds the first check.
    const auto& asked = host == fixture.address() ? fixture : other;
    const qsizetype from = host == fixture.address() ? seenCommands : 0;
    EXPECT_EQ(fetchesOf(asked, from), c.fetches);
    ASSERT_EQ(driver.transfers.size(), 3);
    EXPECT_EQ(driver.transfers[0].headers.value(0).Value,
              script.messages[0].contains("Other") ? "Other"
                                                   : QString::fromUtf8("Grüße aus Berlín"));
}

const MissCase missCases[] = {
    {"SameIdOtherSize",
     [](Script& s, QString&, QString&) {
         // The fixture's ids follow the message number, so the ids stay while the sizes differ:
         // message 1 shrinks, and 2 and 3 grow by 8 bytes each.
         s.messages = {"Subject: Other\r\n\r\nx\r\n", s.messages[1], s.messages[2]};
         s.messages[1] += "longer\r\n";
         s.messages[2] += "longer\r\n";
     }},
    {"AnotherUser",
     [](Script& s, QString&, QString& user) {
         s.user = "bob";
         user = "bob";
     }},
    {"AnotherServer", [](Script&, QString& host, QString&) { host = "OTHER"; }},
    {"NoUniqueIds",
     [](Script& s, QString&, QString&) {
         s.capabilities = {"TOP", "PIPELINING"};
     }},
    {"SizesRefused", [](Script& s, QString&, QString&) { s.errOn = "LIST"; }},
    // Without pipelining UIDL and LIST go one after the other; the cache works the same.
    {"ServerStopsPipelining",
     [](Script& s, QString&, QString&) {
         // Only message 1 changes its size, so messages 2 and 3 are still answered from what was
         // kept.
         s.capabilities = {"TOP", "UIDL"};
         s.messages[0] = "Subject: Other\r\n\r\n";
     },
     {"TOP 1 0"}},
};

INSTANTIATE_TEST_SUITE_P(Changes, CacheMissTest, ::testing::ValuesIn(missCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
