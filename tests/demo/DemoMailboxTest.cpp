#include "demo/DemoMailbox.h"
#include "demo/DemoMessages.h"
#include "tests/demo/DemoCheck.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

using nuv::test::checkMailbox;

const QDateTime now = QDateTime::currentDateTime();

struct Served
{
    nuv::demo::DemoMailbox mailbox{nuv::demo::demoMessages(now), "demo", "s3cret-demo"};
    Served() { EXPECT_TRUE(mailbox.listenOnLoopback(0)); }
};

TEST(DemoMailbox, CheckGetsEverySampleWithDecodedHeaders)
{
    Served served;
    const auto result = checkMailbox(served.mailbox.address(), "demo", "s3cret-demo");
    ASSERT_TRUE(result.finished);
    EXPECT_TRUE(result.errors.isEmpty());
    ASSERT_EQ(result.count, 6);
    ASSERT_EQ(result.headers.size(), 6);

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
        const auto& headers = result.headers[i];
        EXPECT_EQ(headers.value("Subject"), QString::fromUtf8(expected[i].subject)) << i;
        EXPECT_EQ(headers.value("From"), QString::fromUtf8(expected[i].from)) << i;
        EXPECT_EQ(headers.value("X-Priority"), QString::fromUtf8(expected[i].priority)) << i;
        // Dated in the hours before now, oldest first, in the form mail readers parse.
        const QDateTime date = QDateTime::fromString(headers.value("Date"), Qt::RFC2822Date);
        ASSERT_TRUE(date.isValid()) << headers.value("Date").toStdString();
        EXPECT_LE(date, now) << i;
        EXPECT_GT(date, now.addDays(-1)) << i;
        EXPECT_TRUE(previous.isNull() || previous < date) << i;
        previous = date;
    }
}

TEST(DemoMailbox, WrongPasswordGetsNoMail)
{
    Served served;
    const auto result = checkMailbox(served.mailbox.address(), "demo", "guess");
    ASSERT_TRUE(result.finished);
    EXPECT_FALSE(result.errors.isEmpty());
    EXPECT_TRUE(result.headers.isEmpty());
}

} // namespace
