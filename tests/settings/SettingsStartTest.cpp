// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHarness.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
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
