// SPDX-License-Identifier: GPL-3.0-or-later
#include "FifoGuard.h"
#include "TurnUntil.h"
#include "WindowHarness.h"
#include "platform/dialogs/InputBox.h"
#include "platform/dialogs/MessageBox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray configured = "[POP3Client]\nFrequency=5\nServer=mail.test\nUser=ann\n"
                              "Password=hunter2\n";

void setMode(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

bool connected(WindowHarness& harness)
{
    return harness.pop().calls.contains(u"Connect"_s);
}

} // namespace

// Another user who can change the settings could point Server at a host of theirs; no
// check sends the password until the user has saved the settings, which makes them theirs.
TEST(SettingsStart, AFileOthersCanChangeIsReportedAndNoCheckRunsUntilASave)
{
    WindowHarness harness;
    harness.writeSettings(configured);
    setMode(harness.settingsPath(), 0666);
    harness.pop().autoRun = false;
    TfrmPOP3& window = harness.start();

    ASSERT_EQ(harness.boxes.size(), 1);
    EXPECT_TRUE(harness.boxes[0].startsWith(u"Error|Other users can change "_s +
                                            harness.settingsPath() + u"."_s))
        << harness.boxes[0].toStdString();
    EXPECT_FALSE(connected(harness));
    EXPECT_EQ(window.edtPassword->text(), u"hunter2"_s);
    window.btnCheckClick(&window);
    EXPECT_FALSE(connected(harness));
    EXPECT_EQ(window.POP3StatusBar->currentMessage(),
              u"Settings not trusted: check them, then Update"_s);

    window.btnUpdateClick(&window);
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(harness.settingsPath()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    window.btnCheckClick(&window);
    EXPECT_TRUE(connected(harness));
    EXPECT_EQ(harness.boxes.size(), 1);
}

TEST(SettingsStart, AnOwnerOnlyFileStartsAsEver)
{
    WindowHarness harness;
    harness.startRecording(configured);
    EXPECT_TRUE(harness.boxes.isEmpty());
    EXPECT_TRUE(connected(harness));
}

// What a killed save left beside the file goes at the next start; other files stay.
TEST(SettingsStart, LeftoversOfAKilledSaveAreRemovedAtStartUp)
{
    WindowHarness harness;
    const QString dir = harness.dirPath();
    for (const char* name : {".pop3c.ini.a1B2c3", ".pop3c.ini.bak", ".pop3c.ini.a1B2c", "other"}) {
        QFile file(dir + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[POP3Client]\nPassword=nuv-sealed:1:x\n");
    }
    harness.startRecording(configured);
    EXPECT_EQ(
        QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        (QStringList{u".pop3c.ini.a1B2c"_s, u".pop3c.ini.bak"_s, u"other"_s, u"pop3c.ini"_s}));
}

namespace {

// Holds the event loop as a box or prompt left open for a while does: the check timer,
// at its laid-out second, would tick meanwhile.
void keepOpenForAWhile()
{
    QElapsedTimer open;
    open.start();
    turnUntil([&open] { return open.elapsed() >= 1500; }, 3000);
}

} // namespace

// A box of start-up's read stays open past the timer's first second (here the report of a
// Frequency that is no number, which ends the read there): no tick checks meanwhile, so
// the log-in error that start-up's own check then gives comes once, after that box.
TEST(StartUpOrder, NoTickChecksBeforeTheSettingsAreRead)
{
    WindowHarness harness;
    harness.pop().autoRun = false;
    harness.writeSettings("[POP3Client]\nFrequency=ab\nServer=mail.test\nUser=ann\n");
    setErrorBoxRecorder([&harness](const QString&, const QString& text) {
        harness.boxes << text.section(u'\n', 0, 0);
        if (harness.boxes.size() == 1)
            keepOpenForAWhile();
    });
    harness.start();

    EXPECT_EQ(harness.boxes,
              (QStringList{u"'ab' is not a valid integer value"_s, u"POP3 Server Login Error"_s}));
}

// The box about untrusted settings stays open past the timer's first second: it is the only
// box, Nuv is not left disabled, and a save lets the checks run.
TEST(StartUpOrder, UntrustedSettingsShowOneBoxAndASaveStartsTheChecks)
{
    WindowHarness harness;
    harness.pop().autoRun = false;
    harness.writeSettings(configured);
    setMode(harness.settingsPath(), 0666);
    setErrorBoxRecorder([&harness](const QString& title, const QString& text) {
        harness.boxes << title + u'|' + text;
        keepOpenForAWhile();
    });
    TfrmPOP3& window = harness.start();

    ASSERT_EQ(harness.boxes.size(), 1) << harness.boxes.join(u"; "_s).toStdString();
    EXPECT_TRUE(harness.boxes[0].contains(u"Other users can change"_s));
    EXPECT_FALSE(window.popTaskDisable->isChecked());
    EXPECT_NE(window.windowTitle(), u"Nuv Disabled"_s);
    EXPECT_FALSE(connected(harness));

    window.btnUpdateClick(&window);
    EXPECT_TRUE(connected(harness)) << "the save did not start a check";
    EXPECT_EQ(harness.boxes.size(), 1);
}

// Something other than a settings file in its place says what it is, with no false log-in
// error and no wait on a pipe; once it is gone, a save ends the disabled state and checks.
TEST(StartUpOrder, ASettingsPathThatIsNoFileSaysWhatItIs)
{
    struct Case
    {
        const char* name;
        const char* what;
        std::function<bool(const QString&)> make;
    };
    const Case cases[] = {
        {"folder", "is a folder, not a regular file",
         [](const QString& path) { return QDir().mkdir(path); }},
        {"pipe", "is a named pipe (FIFO), not a regular file", makeFifo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowHarness harness;
        harness.pop().autoRun = false;
        ASSERT_TRUE(c.make(harness.settingsPath()));
        std::optional<FifoWatchdog> watchdog(std::in_place, harness.settingsPath());
        TfrmPOP3& window = harness.start();
        EXPECT_FALSE(watchdog->fired()) << "start-up waited on the settings path";
        watchdog.reset();

        ASSERT_EQ(harness.boxes.size(), 1) << harness.boxes.join(u"; "_s).toStdString();
        EXPECT_TRUE(harness.boxes[0].startsWith(u"Error|"_s + harness.settingsPath() + u' ' +
                                                QString::fromUtf8(c.what) + u'.'))
            << harness.boxes[0].toStdString();
        EXPECT_FALSE(harness.boxes[0].contains(u"Login Error"_s));
        EXPECT_TRUE(harness.prompts.isEmpty());
        EXPECT_FALSE(connected(harness));

        // Saving over it is refused with what is wrong.
        window.edtServerName->setText(u"mail.test"_s);
        window.edtUser->setText(u"ann"_s);
        window.edtPassword->setText(u"hunter2"_s);
        window.chkSavePassword->setChecked(true);
        window.btnUpdate->click();
        ASSERT_EQ(harness.boxes.size(), 2);
        EXPECT_TRUE(harness.boxes[1].contains(u"Unable to write to "_s + harness.settingsPath() +
                                              u"\nIt is "_s))
            << harness.boxes[1].toStdString();
        EXPECT_FALSE(connected(harness));

        ASSERT_EQ(::remove(QFile::encodeName(harness.settingsPath()).constData()), 0);
        window.btnUpdate->click();
        EXPECT_EQ(harness.boxes.size(), 2);
        EXPECT_FALSE(window.popTaskDisable->isChecked());
        EXPECT_TRUE(connected(harness));
    }
}
