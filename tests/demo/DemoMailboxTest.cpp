// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/DemoMailbox.h"
#include "demo/DemoMessages.h"
#include "tests/support/pop3/SessionDriver.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

using nuv::test::SessionDriver;

// Checks the demo mailbox from the client's side: Served puts the sample messages behind a
// loopback listener, and the tests run a POP3 check against it through the driver and look at what
// the driver recorded. This moment is shared by both sides: the samples are made from it and the
// Date assertions are measured against it.
const QDateTime now = QDateTime::currentDateTime();

// The driver is constructed from pop, so pop has to stay declared before it. Destruction runs the
// other way round and takes the mailbox down last.
struct Served
{
    nuv::demo::DemoMailbox mailbox{nuv::demo::demoMessages(now), "demo", "s3cret-demo"};
    nuv::pop3::TPOP pop;
    SessionDriver driver{pop};
    Served()
    {
        EXPECT_TRUE(mailbox.listenOnLoopback(0));
        driver.keepData = false;
    }
};

// Gives the first header with exactly this name, or a null string if there is none. A null QString
// equals an empty one, so the rows with priority "" hold for a message without X-Priority.
QString headerValue(const SessionDriver::Transfer& transfer, const QString& name)
{
    for (const nuv::pop3::DocHeader& header : transfer.headers)
        if (header.Name == name)
            return header.Value;
    return {};
}

TEST(DemoMailbox, CheckGetsEverySampleWithDecodedHeaders)
{
    Served served;
    ASSERT_TRUE(served.driver.runCheck(served.mailbox.address(), "demo", "s3cret-demo"));
    EXPECT_TRUE(served.driver.errors.isEmpty());
    EXPECT_TRUE(served.driver.events.contains("count 6"));
    // Has to stop the test on failure, since the loop below indexes six transfers.
    ASSERT_EQ(served.driver.transfers.size(), 6);

    const struct
    {
        const char* subject;
        const char* from;
        const char* priority;
    } expected[] = {
        {"Welcome to the demo mailbox", "Ada Hartmann <ada@example.org>", ""},
        {"Minutes of Tuesday's planning meeting: next steps for the spring release",
         "Carlos Mendes <carlos@example.com>", ""},
        {"Grüße aus Köln – die Fotos sind da", "Jürgen Weiß <juergen@example.net>", ""},
        {"Café et croissants à 10 h", "Élodie Girard <elodie@example.net>", ""},
        {"Urgent: certificate expires today", "Operations <ops@example.com>", "1 (Highest)"},
        {"Lunch on Friday?", "Mia Svensson <mia@example.org>", ""},
    };
    QDateTime previous;
    for (int i = 0; i < 6; ++i) {
        const SessionDriver::Transfer& message = served.driver.transfers[i];
        EXPECT_EQ(headerValue(message, "Subject"), QString::fromUtf8(expected[i].subject)) << i;
        EXPECT_EQ(headerValue(message, "From"), QString::fromUtf8(expected[i].from)) << i;
        EXPECT_EQ(headerValue(message, "X-Priority"), QString::fromUtf8(expected[i].priority)) << i;
        // Dated in the hours before now, oldest first, in the form mail readers parse.
        const QString dateText = headerValue(message, "Date");
        const QDateTime date = QDateTime::fromString(dateText, Qt::RFC2822Date);
        ASSERT_TRUE(date.isValid()) << dateText.toStdString();
        EXPECT_LE(date, now) << i;
        EXPECT_GT(date, now.addDays(-1)) << i;
        // Strictly later, so two samples dated the same second would fail. For the first message
        // previous is still null.
        EXPECT_TRUE(previous.isNull() || previous < date) << i;
        previous = date;
    }
}

TEST(DemoMailbox, WrongPasswordGetsNoMail)
{
    Served served;
    // True although the login is refused: the refusal shows in errors, not in the return value.
    ASSERT_TRUE(served.driver.runCheck(served.mailbox.address(), "demo", "guess"));
    EXPECT_FALSE(served.driver.errors.isEmpty());
    EXPECT_TRUE(served.driver.transfers.isEmpty());
}

} // namespace
