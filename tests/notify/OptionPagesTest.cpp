// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHarness.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Each flag stands for a pair of widgets: the two radio buttons, and the file field with its
// Browse button.
struct SoundGroup
{
    bool radios;
    bool waveFile;
};

// One widget of each pair is returned, after checking that its partner agrees. A mismatch is
// reported at each call but does not stop the test.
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
    // The text is there to show that disabling the field does not clear it.
    window.edtWaveFileName->setText(u"/tmp/bell.wav"_s);

    window.chkPlaySound->setChecked(false);
    EXPECT_FALSE(enabledStates(window).radios);
    EXPECT_FALSE(enabledStates(window).waveFile);

    // A disabled radio button can still be checked from code. The choice made here takes effect
    // when Play Sound is switched on, which then enables the file field as well.
    window.radWaveFile->setChecked(true);
    window.chkPlaySound->setChecked(true);
    EXPECT_TRUE(enabledStates(window).radios);
    EXPECT_TRUE(enabledStates(window).waveFile);

    // Beep turns off only the file field; the radio buttons must stay enabled, or the user could
    // not switch back.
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
    // The rest of the test means nothing unless Sound=None leaves both radio buttons unchecked,
    // hence ASSERT.
    ASSERT_FALSE(window.radBeep->isChecked());
    ASSERT_FALSE(window.radWaveFile->isChecked());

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
    // Empty stands for a cancelled dialog. The answerer captures this variable by reference, so a
    // value assigned later is what the next click gets.
    std::optional<QString> answer;
    OpenFileDialog::setAnswerer([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        suffix = dialog.defaultSuffix();
        EXPECT_EQ(dialog.windowTitle(), u"POP3: Open File"_s);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        return answer;
    });

    // First round, with no answer: the field keeps its old text, while the answerer has recorded
    // how the dialog was set up.
    window.btnBrowseClick(window.btnBrowse);
    EXPECT_EQ(window.edtWaveFileName->text(), u"old.wav"_s);
    EXPECT_EQ(filters, QStringList{u"Wave File (*.wav)"_s});
    EXPECT_EQ(suffix, u"txt"_s);

    answer = u"/sounds/new.wav"_s;
    window.btnBrowseClick(window.btnBrowse);
    EXPECT_EQ(window.edtWaveFileName->text(), u"/sounds/new.wav"_s);
    // The answerer outlives the test unless it is reset, and it refers to local variables that are
    // about to go.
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

    // Cancelled, so the program to launch stays what it was before the click.
    window.btnBrowseOtherClick(window.btnBrowseOther);
    EXPECT_EQ(window.MailApplication, u"e:whatever.exe"_s);
    EXPECT_EQ(filters, (QStringList{u"Programs (*)"_s, u"All files (*)"_s}));
    // With no default suffix, QFileDialog adds nothing to a name typed without an extension, as
    // programs here usually have none.
    EXPECT_EQ(suffix, QString());

    answer = u"/usr/bin/mailer"_s;
    window.btnBrowseOtherClick(window.btnBrowseOther);
    EXPECT_EQ(window.edtOther->text(), u"/usr/bin/mailer"_s);
    EXPECT_EQ(window.MailApplication, u"/usr/bin/mailer"_s);
    OpenFileDialog::setAnswerer({});

    // A typed program takes effect only at the next write of the settings.
    window.edtOther->setText(u"/usr/bin/typed"_s);
    EXPECT_EQ(window.MailApplication, u"/usr/bin/mailer"_s);
}

TEST(OptionPages, AProgramPathTypedWithoutExtensionIsTakenAsItIs)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.start();
    // An empty file is enough: it has to exist and be executable, but it is never run.
    const QString program = harness.dirPath() + u"/mailer"_s;
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // The real dialog, typed into as a user does; a warning that it refused the name is
    // answered and the dialog cancelled, so that a refusal fails the test instead of hanging.
    bool refused = false;
    // The click below does not return until the dialog closes, so the answers must come from a
    // timer that fires inside the dialog's own event loop. Each tick deals with whichever modal
    // widget is active then.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* warning = qobject_cast<QMessageBox*>(modal)) {
            // A refusal takes two ticks: this one closes the warning, and a later one finds the
            // file dialog active again and rejects it.
            refused = true;
            warning->accept();
        } else if (auto* shown = qobject_cast<QFileDialog*>(modal)) {
            if (refused) {
                shown->reject();
                return;
            }
            // This is the object name of the name field in Qt's own file dialog; a native dialog
            // would have no such child.
            auto* name = shown->findChild<QLineEdit*>(u"fileNameEdit"_s);
            ASSERT_NE(name, nullptr);
            name->setText(program);
            // QFileDialog hides accept as protected.
            QMetaObject::invokeMethod(static_cast<QDialog*>(shown), &QDialog::accept,
                                      Qt::QueuedConnection);
        }
    });
    answer.start(10);
    window.btnBrowseOtherClick(window.btnBrowseOther);

    EXPECT_FALSE(refused);
    // Equality with the typed path shows that no extension was added.
    EXPECT_EQ(window.edtOther->text(), program);
    EXPECT_EQ(window.MailApplication, program);
}
