// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHarness.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Gives the names in file order, from every section. A line counts only with something before its
// first equals sign: "Frequency=5" has it at 9 and gives "Frequency", while "[POP3Client]" has
// none and is skipped.
QStringList keysInOrder(const QByteArray& text)
{
    QStringList keys;
    for (const QByteArray& line : text.split('\n'))
        if (const qsizetype eq = line.indexOf('='); eq > 0)
            keys << QString::fromUtf8(line.left(eq));
    return keys;
}

const QByteArray configured = "[POP3Client]\nFrequency=5\nServer=mail.test\nUser=ann\n"
                              "Password=hunter2\n";

} // namespace

// There is no settings file at first, so keys the test does not set are written from the window's
// defaults, such as Frequency=10 and Sound=Beep.
TEST(UpdateUserInfo, AFirstCloseWritesAllElevenKeysInOrderOwnerOnlyWithThePasswordSealed)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.start();
    window.popTaskOptions->trigger();
    window.edtServerName->setText(u"pop.test"_s);
    window.edtPassword->setText(u"hunter2"_s);
    window.chkSavePassword->setChecked(true);

    // Closing the window is enough to write the settings; Update is not pressed.
    window.close();

    const QByteArray text = harness.readSettings();
    EXPECT_TRUE(text.startsWith("[POP3Client]"));
    EXPECT_EQ(keysInOrder(text), (QStringList{u"Frequency"_s, u"Application"_s, u"Server"_s,
                                              u"User"_s, u"Password"_s, u"Sound"_s, u"Animation"_s,
                                              u"Deletion"_s, u"From"_s, u"Date"_s, u"Priority"_s}));
    EXPECT_FALSE(text.contains("hunter2"));
    EXPECT_TRUE(text.contains("Frequency=10\n"));
    EXPECT_TRUE(text.contains("Sound=Beep\n"));
    struct stat status = {};
    ASSERT_EQ(stat(QFile::encodeName(harness.settingsPath()).constData(), &status), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // The sealed password comes back at the next start.
    harness.destroy();
    // A second harness starts from the text the first one wrote. The empty prompt list shows that
    // the password was unsealed, not asked for.
    WindowHarness again;
    EXPECT_EQ(again.startRecording(text).edtPassword->text(), u"hunter2"_s);
    EXPECT_TRUE(again.prompts.isEmpty());
}

TEST(UpdateUserInfo, APlainPasswordIsSealedAtTheNextWrite)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);
    EXPECT_EQ(window.edtPassword->text(), u"hunter2"_s);
    // Writes without reading back, unlike the Update button, so the controls keep what they held.
    window.UpdateUserInfo();
    EXPECT_FALSE(harness.readSettings().contains("hunter2"));
}

TEST(UpdateUserInfo, SoundIsWrittenFromPlaySoundAndTheChoice)
{
    WindowHarness harness;
    // Sound=None leaves both radio buttons unchecked, which the second step below needs.
    TfrmPOP3& window = harness.startRecording(configured + "Sound=None\n");
    window.edtWaveFileName->setText(u"/s/ding.wav"_s);

    window.UpdateUserInfo();
    // With Play Sound off, None is written even though a file name has been typed.
    EXPECT_TRUE(harness.readSettings().contains("Sound=None\n"));
    // Play Sound checked with neither choice: the file name, here the one typed.
    window.chkPlaySound->setChecked(true);
    window.UpdateUserInfo();
    EXPECT_TRUE(harness.readSettings().contains("Sound=/s/ding.wav\n"));
    window.radBeep->setChecked(true);
    window.UpdateUserInfo();
    EXPECT_TRUE(harness.readSettings().contains("Sound=Beep\n"));
}

// The section being written stands between others, so text on both sides of it must survive the
// write.
TEST(UpdateUserInfo, OtherSectionsAndCommentsAreKept)
{
    WindowHarness harness;
    harness
        .startRecording("; my settings\n[Other]\nkey=value\n\n" + configured +
                        "; trailing note\n[Last]\nx=1\n")
        .UpdateUserInfo();
    const QByteArray text = harness.readSettings();
    for (const char* kept :
         {"; my settings\n", "[Other]\nkey=value\n", "; trailing note", "[Last]\nx=1\n"})
        EXPECT_TRUE(text.contains(kept)) << kept;
}

TEST(UpdateButton, WritesThenReadsBack)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);

    // 99 is out of range but is written as typed. Only the read that follows turns it into 10, so
    // the file and the control differ until the next write.
    window.edtFrequency->setText(u"99"_s);
    window.btnUpdate->click();
    EXPECT_TRUE(harness.readSettings().contains("Frequency=99\n"));
    EXPECT_EQ(window.edtFrequency->text(), u"10"_s);
    EXPECT_EQ(window.Timer1->Interval(), 600000);

    // No Sound key was given, so Beep is chosen; the typed name is not written, and the read after
    // the write finds Beep.
    window.edtWaveFileName->setText(u"kept?"_s);
    window.btnUpdate->click();
    EXPECT_EQ(window.edtWaveFileName->text(), QString()); // Beep empties the file name

    window.chkSavePassword->setChecked(false);
    // Must be queued before the click: the write stores .not_saved, and the read in the same click
    // then asks for the password.
    harness.passwordAnswers.push_back(u"typed"_s);
    window.btnUpdate->click();
    EXPECT_TRUE(harness.readSettings().contains("Password=.not_saved\n"));
    EXPECT_EQ(harness.prompts.size(), 1);
    EXPECT_EQ(window.edtPassword->text(), u"typed"_s);
}

// The empty Frequency is written too, and the read after it stops there and disables the checks.
// The server name typed stays in its control.
TEST(UpdateButton, AnEmptyFrequencyDisablesAndASaveOfGoodSettingsEndsOnlyThatDisabledState)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.startRecording(configured);

    window.edtFrequency->clear();
    window.edtServerName->setText(u"typed.test"_s);
    window.btnUpdate->click();
    EXPECT_TRUE(window.popTaskDisable->isChecked());
    EXPECT_EQ(window.edtServerName->text(), u"typed.test"_s);

    // Missing settings caused it: good ones end it, and check at once.
    harness.pop().calls.clear();
    window.edtFrequency->setText(u"5"_s);
    window.btnUpdate->click();
    EXPECT_FALSE(window.popTaskDisable->isChecked());
    EXPECT_TRUE(window.Timer1->Enabled());
    // The calls were cleared above, so this one Connect comes from the save itself, not from
    // start-up.
    EXPECT_EQ(harness.pop().calls, QStringList{u"Connect"_s});
    EXPECT_EQ(harness.pop().RemoteHost(), u"typed.test"_s);

    // One the user chose stays.
    window.popTaskDisable->trigger();
    // The settings are as good as before, so only the origin of the disabled state differs: a save
    // does not undo the user's own choice.
    window.btnUpdate->click();
    EXPECT_TRUE(window.popTaskDisable->isChecked());
    EXPECT_FALSE(window.Timer1->Enabled());
}
