// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on Nuv's own client against a server, or senders, bent on silencing,
// blinding or fooling it: what the user sees of each shape, and that the next check works.
#include "Pop3FixtureServer.h"
#include "QtPrinters.h"
#include "RecordingNotifier.h"
#include "WindowHarness.h"
#include "app/POP3Main.h"
#include "platform/core/ApplicationTitle.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/pop3/Pop3Errors.h"
#include "platform/pop3/TPOP.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

using Script = Pop3FixtureServer::Script;

const QByteArray date = "Sat, 2 Jan 2027 10:00:00 +0000";

QByteArray message(const QByteArray& subject, const QByteArray& from = "a@example.org")
{
    return "Subject: " + subject + "\r\nFrom: " + from + "\r\nDate: " + date + "\r\n\r\nbody\r\n";
}

// The header line of a message, all three parts shown.
QString line(const QString& subject, const QString& from = u"a@example.org"_s)
{
    return subject + u" - "_s + from + u" - "_s + QString::fromLatin1(date) + u" - 3 (Normal)"_s;
}

// The line of a message with a subject alone.
QString lineOfDefaults(const QString& subject)
{
    return subject + u" - Sender Unknown - No Date - 3 (Normal)"_s;
}

const QStringList goodLines{line(u"first"_s), line(u"second"_s), line(u"last"_s)};

Script mailbox(const QList<QByteArray>& capabilities)
{
    Script script;
    script.messages = {message("first"), message("second"), message("last")};
    script.capabilities = capabilities;
    script.dripIntervalMs = 25;
    return script;
}

QString errorBox(pop3::Pop3Error error, const QString& entry)
{
    return QString::number(error) + u" - "_s + pop3::errorDescription(error) + u"\n("_s + entry +
           u')';
}

struct HostileCase
{
    const char* name;
    std::function<void(Script&)> serve;
    QStringList lines;        // the Headers page after the check
    QStringList boxes;        // the error boxes' texts
    QString status;           // the status line after the check
    QStringList notification; // the lines of the desktop notification; empty: none
};

void PrintTo(const HostileCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostileServerFlow : public ::testing::TestWithParam<HostileCase>
{
protected:
    HostileServerFlow()
    {
        setApplicationTitle(u"No Messages"_s);
        setErrorBoxRecorder([this](const QString&, const QString& text) { boxes << text; });
    }
    ~HostileServerFlow() override
    {
        window.reset();
        setErrorBoxRecorder({});
    }

    // Starts the program on the server, which runs the first check, and waits for its end.
    void start(const Script& script)
    {
        server = std::make_unique<Pop3FixtureServer>(script);
        QFile ini(dir.filePath(u"pop3c.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[POP3Client]\nFrequency=60\nServer=" + server->address().toUtf8() +
                  "\nUser=alice\nPassword=secret\nSound=None\nFrom=True\nDate=True\n"
                  "Priority=True\n");
        ini.close();
        auto pop = std::make_unique<pop3::TPOP>();
        // Silence allowed 2 s; the floor 200 bytes a second over 300 ms, which the fixture's
        // drip of a byte every 25 ms stays under as a byte every 5 s stays under 1 KB a
        // second over 60 s.
        pop->setTimeBounds({2000, 2000, 300, 200, 300});
        client = pop.get();
        WindowServices services = testServices(std::move(pop));
        desktop = static_cast<RecordingNotifier*>(services.notifier.get());
        window = std::make_unique<TfrmPOP3>(std::move(services), ini.fileName());
        waitForTheEndOfTheCheck();
    }

    void check()
    {
        boxes.clear();
        desktop->calls.clear();
        window->popTaskCheckeMail->trigger();
        waitForTheEndOfTheCheck();
    }

    // The drip reports nothing for as long as it is let run: a check it held open would
    // outlast the wait.
    void waitForTheEndOfTheCheck()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000 && (client->State() != pop3::StateDisconnected ||
                                          window->windowTitle() == u"Checking eMail..."_s))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_EQ(client->State(), pop3::StateDisconnected);
    }

    QStringList lines() const
    {
        QStringList shown;
        for (int i = 0; i < window->lstHeaders->count(); ++i)
            shown << window->lstHeaders->item(i)->text();
        return shown;
    }

    QStringList notificationLines() const
    {
        for (const QString& call : desktop->calls) {
            if (call.startsWith(u"show|"_s))
                return call.section(u'|', 2).split(u'\n');
        }
        return {};
    }

    QTemporaryDir dir;
    std::unique_ptr<Pop3FixtureServer> server;
    pop3::TPOP* client = nullptr;
    RecordingNotifier* desktop = nullptr;
    std::unique_ptr<TfrmPOP3> window;
    QStringList boxes;
};

TEST_P(HostileServerFlow, TheUserSeesWhatTheMessagesSayAndTheNextCheckWorks)
{
    const HostileCase& c = GetParam();
    Script script = mailbox({"TOP", "UIDL"});
    c.serve(script);
    start(script);

    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(window->POP3StatusBar->currentMessage(), c.status);
    EXPECT_EQ(notificationLines(), c.notification);

    server->setScript(mailbox(script.capabilities));
    check();
    EXPECT_EQ(lines(), goodLines);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(window->POP3StatusBar->currentMessage(), u"Disconnected"_s);
}

const QString timeout = u"The server did not answer in time"_s;
const QString tooMuch = u"The server sent more than the client accepts"_s;
const QString secondCut = u"Message 2 cut: its headers are too large to read whole"_s;
const QByteArray tooManyHeaderLines =
    "Subject: cut\r\n" + QByteArray("X-Filler: f\r\n").repeated(1000) + "\r\nbody\r\n";
const QString hundredKilobytes(100 * 1024, u's');

const HostileCase hostileCases[] = {
    {"DripFromTheGreeting",
     [](Script& s) { s.dripOn = "GREETING"; },
     {},
     {errorBox(pop3::ErrorTimeout, u"Fewer than 200 bytes a second over 0.3 seconds while "
                                   u"waiting for the greeting"_s)},
     timeout,
     {}},
    {"DripOnTheSecondMessagePipelined",
     [](Script& s) {
         s.capabilities << "PIPELINING";
         s.dripOn = "TOP";
         s.faultOnMessage = 2;
     },
     {line(u"first"_s)},
     {errorBox(pop3::ErrorTimeout, u"Fewer than 200 bytes a second over 0.3 seconds while "
                                   u"waiting for the answer to TOP 2 0"_s)},
     timeout,
     {}},
    {"DripOnTheSecondMessageOneCommandAtATime",
     [](Script& s) {
         s.dripOn = "TOP";
         s.faultOnMessage = 2;
     },
     {line(u"first"_s)},
     {errorBox(pop3::ErrorTimeout, u"Fewer than 200 bytes a second over 0.3 seconds while "
                                   u"waiting for the answer to TOP 2 0"_s)},
     timeout,
     {}},
    {"EndlessBodyAfterTop",
     [](Script& s) {
         s.endlessBodyAfterTop = true;
         s.faultOnMessage = 2;
     },
     {line(u"first"_s), line(u"second"_s)},
     {errorBox(pop3::ErrorLimitExceeded, u"The answer to TOP 2 0 goes on past 524288 bytes"_s)},
     tooMuch,
     {}},
    {"TooManyHeaderLinesBetweenTwoGoodOnes",
     [](Script& s) { s.messages[1] = tooManyHeaderLines; },
     {line(u"first"_s), lineOfDefaults(u"cut"_s), line(u"last"_s)},
     {},
     secondCut,
     {line(u"first"_s), lineOfDefaults(u"cut"_s), line(u"last"_s)}},
    {"TooManyHeaderLinesThroughRetr",
     [](Script& s) {
         s.capabilities = {"UIDL"};
         s.messages[1] = tooManyHeaderLines;
     },
     {line(u"first"_s), lineOfDefaults(u"cut"_s), line(u"last"_s)},
     {},
     secondCut,
     {line(u"first"_s), lineOfDefaults(u"cut"_s), line(u"last"_s)}},
    // A line break in an encoded word forges no line; an override reverses nothing after it.
    {"SubjectsWithEncodedLineBreaksAndBidiControls",
     [](Script& s) {
         s.messages = {message("=?UTF-8?Q?Invoice=0D=0Abank@example.org_-_Now_-_1_(Highest)?="),
                       message("=?UTF-8?Q?=E2=80=AEfdp.exe?="),
                       message("=?UTF-8?B?4oGmc2FmZeKBqQ==?=", "=?UTF-8?Q?=E2=80=AEmallory?=")};
     },
     {line(u"Invoice  bank@example.org - Now - 1 (Highest)"_s), line(u"fdp.exe"_s),
      line(u"safe"_s, u"mallory"_s)},
     {},
     u"Disconnected"_s,
     {line(u"Invoice  bank@example.org - Now - 1 (Highest)"_s), line(u"fdp.exe"_s),
      line(u"safe"_s, u"mallory"_s)}},
    // The long line is listed whole; in the notification it is cut, and the rest still fit.
    {"AHundredKilobyteSubjectAndSixMore",
     [](Script& s) {
         s.messages = {message(hundredKilobytes.toLatin1())};
         for (int i = 2; i <= 7; ++i)
             s.messages << message(QByteArray::number(i));
     },
     {line(hundredKilobytes), line(u"2"_s), line(u"3"_s), line(u"4"_s), line(u"5"_s), line(u"6"_s),
      line(u"7"_s)},
     {},
     u"Disconnected"_s,
     {QString(200, u's') + u'…', line(u"2"_s), line(u"3"_s), line(u"4"_s), line(u"5"_s),
      u"…and 2 more"_s}},
};

INSTANTIATE_TEST_SUITE_P(Shapes, HostileServerFlow, ::testing::ValuesIn(hostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
