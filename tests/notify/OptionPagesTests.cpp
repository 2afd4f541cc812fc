/*
 * Drives the sound and mail program options of the main window and checks which widgets become
 * enabled and which values change. Each test starts a window of its own through the harness and
 * then works its widgets directly or calls their click handlers. The browse tests install an
 * answerer that takes the user's place at the file dialog: it records the dialog's set-up and
 * returns a path, or nothing for Cancel. That answerer is shared state, so each of these tests
 * clears it before its captured variables go out of scope.
 */
#include "WindowHarness.h"

#include <QFile>
#include <QFileDialog>
#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

struct SoundGroup
{
    bool radios;
    bool waveFile;
};

// Checks that the widgets of a pair agree, so that one of them can speak for both in the result.
SoundGroup enabledStates(const TfrmPOP3& window)
{
    EXPECT_EQ(window.radBeep->isEnabled(), window.radWaveFile->isEnabled());
    EXPECT_EQ(window.edtWaveFileName->isEnabled(), window.btnBrowse->isEnabled());
    return {window.radBeep->isEnabled(), window.edtWaveFileName->isEnabled()};
}

} // namespace

TEST(OptionPages, TheSoundGroupFollowsPlaySoundAndTheChoice)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.start();
    window.edtWaveFileName->setText(u"/tmp/bell.wav"_s);

    window.chkPlaySound->setChecked(false);
    EXPECT_FALSE(enabledStates(window).radios);
    EXPECT_FALSE(enabledStates(window).waveFile);

    // The choice is made while the group is still disabled and must count once Play Sound is
    // checked.
    window.radWaveFile->setChecked(true);
    window.chkPlaySound->setChecked(true);
    EXPECT_TRUE(enabledStates(window).radios);
    EXPECT_TRUE(enabledStates(window).waveFile);

    window.radBeep->setChecked(true);
    EXPECT_TRUE(enabledStates(window).radios);
    EXPECT_FALSE(enabledStates(window).waveFile);
    EXPECT_EQ(window.edtWaveFileName->text(), u"/tmp/bell.wav"_s);

    window.radWaveFile->setChecked(true);
    EXPECT_TRUE(enabledStates(window).waveFile);
    EXPECT_EQ(window.edtWaveFileName->text(), u"/tmp/bell.wav"_s);
}

TEST(OptionPages, AfterSoundNoneCheckingPlaySoundLeavesTheFileFieldUntilWaveFileIsChosen)
{
    WindowHarness harness;
    TfrmPOP3& window =
        harness.startRecording("[POP3Client]\nFrequency=5\nPassword=x\nSound=None\n");
    ASSERT_FALSE(window.radBeep->isChecked());
    ASSERT_FALSE(window.radWaveFile->isChecked());

    // Play Sound alone frees the radio buttons; with neither chosen, the file field has no use yet
    // and stays disabled.
    window.chkPlaySound->setChecked(true);
    EXPECT_TRUE(enabledStates(window).radios);
    EXPECT_FALSE(enabledStates(window).waveFile);

    window.radWaveFile->setChecked(true);
    EXPECT_TRUE(enabledStates(window).waveFile);
}

TEST(OptionPages, BrowsingForAWaveFileSetsTheFieldOnOkOnly)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.start();
    window.edtWaveFileName->setText(u"old.wav"_s);
    QStringList filters;
    QString suffix;
    // Read by reference at each click: empty on the first, which acts as Cancel, and a path on the
    // second.
    std::optional<QString> answer;
    OpenFileDialog::setAnswerer([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        suffix = dialog.defaultSuffix();
        EXPECT_EQ(dialog.windowTitle(), u"POP3: Open File"_s);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        return answer;
    });

    window.btnBrowseClick(window.btnBrowse);
    EXPECT_EQ(window.edtWaveFileName->text(), u"old.wav"_s);
    EXPECT_EQ(filters, QStringList{u"Wave File (*.wav)"_s});
    EXPECT_EQ(suffix, u"txt"_s);

    answer = u"/sounds/new.wav"_s;
    window.btnBrowseClick(window.btnBrowse);
    EXPECT_EQ(window.edtWaveFileName->text(), u"/sounds/new.wav"_s);
    OpenFileDialog::setAnswerer({});
}

TEST(OptionPages, BrowsingForTheMailProgramChangesTheLaunchedProgramAtOnce)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.start();
    QStringList filters;
    QString suffix;
    std::optional<QString> answer;
    OpenFileDialog::setAnswerer([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        suffix = dialog.defaultSuffix();
        return answer;
    });

    // Cancelling must leave the program to launch untouched.
    window.btnBrowseOtherClick(window.btnBrowseOther);
    EXPECT_EQ(window.MailApplication, u"e:whatever.exe"_s);
    EXPECT_EQ(filters, (QStringList{u"Executable File (*.exe)"_s, u"Batch File (*.bat)"_s,
                                    u"Command File (*.cmd)"_s}));
    // QFileDialog appends the default suffix to a name typed without one, so "mailer" would become
    // "mailer.exe".
    EXPECT_EQ(suffix, u"exe"_s);

    answer = u"/usr/bin/mailer.exe"_s;
    window.btnBrowseOtherClick(window.btnBrowseOther);
    // Unlike typing, browsing changes both the field and the program in use, with no write of the
    // settings in between.
    EXPECT_EQ(window.edtOther->text(), u"/usr/bin/mailer.exe"_s);
    EXPECT_EQ(window.MailApplication, u"/usr/bin/mailer.exe"_s);
    OpenFileDialog::setAnswerer({});

    // A typed program takes effect only at the next write of the settings.
    window.edtOther->setText(u"/usr/bin/typed"_s);
    EXPECT_EQ(window.MailApplication, u"/usr/bin/mailer.exe"_s);
}
