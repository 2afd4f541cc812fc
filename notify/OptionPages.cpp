// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "mail/HeldBoxes.h"
#include "notify/PageColour.h"
#include "notify/ReadableBlue.h"

namespace nuv {

// Keeps the controls of the option pages in step: the sound choices enable the wave file name and
// its browse button, the browse buttons fill in a file name, and four labels take a blue that
// reads on their page. Both browse handlers use the same dialog object, so each sets filter,
// extension, name and options afresh before running it.
void TfrmPOP3::chkPlaySoundClick(QObject*)
{
    const bool playSound = chkPlaySound->isChecked();
    radBeep->setEnabled(playSound);
    radWaveFile->setEnabled(playSound);
    // With sound on and neither button checked, the file name and browse button stay as they were.
    if (!playSound || radBeep->isChecked()) {
        edtWaveFileName->setEnabled(false);
        btnBrowse->setEnabled(false);
    } else if (radWaveFile->isChecked()) {
        edtWaveFileName->setEnabled(true);
        btnBrowse->setEnabled(true);
    }
}

void TfrmPOP3::radBeepClick(QObject*)
{
    edtWaveFileName->setEnabled(radWaveFile->isChecked());
    btnBrowse->setEnabled(radWaveFile->isChecked());
}

void TfrmPOP3::radWaveFileClick(QObject* Sender)
{
    radBeepClick(Sender);
}

namespace {

constexpr int existingFilesOnly = OpenFileDialog::ofHideReadOnly | OpenFileDialog::ofPathMustExist |
                                  OpenFileDialog::ofFileMustExist;

} // namespace

void TfrmPOP3::btnBrowseClick(QObject*)
{
    OpenWaveFileDialog.setFilter(QStringLiteral("Wave File (*.wav)|*.wav"));
    OpenWaveFileDialog.setDefaultExt(QStringLiteral("txt"));
    OpenWaveFileDialog.setFileName(QString());
    OpenWaveFileDialog.setOptions(existingFilesOnly);
    OpenWaveFileDialog.setProgramsFilterIndex(0);
    // Lives until the handler returns, so it spans the whole time the dialog is up.
    const auto open = m_heldBoxes->dialogOpen();
    if (OpenWaveFileDialog.Execute())
        edtWaveFileName->setText(OpenWaveFileDialog.FileName());
}

void TfrmPOP3::btnBrowseOtherClick(QObject*)
{
    // Programs here carry no extension: the first entry lists the files the user may run,
    // and a typed name is taken as it is.
    OpenWaveFileDialog.setFilter(QStringLiteral("Programs (*)|*|All files (*)|*"));
    OpenWaveFileDialog.setDefaultExt(QString());
    OpenWaveFileDialog.setFileName(QString());
    OpenWaveFileDialog.setOptions(existingFilesOnly);
    OpenWaveFileDialog.setProgramsFilterIndex(1);
    const auto open = m_heldBoxes->dialogOpen();
    if (OpenWaveFileDialog.Execute()) {
        edtOther->setText(OpenWaveFileDialog.FileName());
        // Read back from the edit, so the setting matches the text on show; a cancelled dialog
        // changes neither.
        MailApplication = edtOther->text();
    }
}

void TfrmPOP3::colourBlueLabels()
{
    for (QLabel* label : {Label1, Label3, Label4, Label5}) {
        const QColor blue = readableBlue(pageColourBehind(PageControl, label));
        QPalette palette = label->palette();
        // Only the active and inactive groups are set, so a disabled label keeps its own colour.
        palette.setColor(QPalette::Active, QPalette::WindowText, blue);
        palette.setColor(QPalette::Inactive, QPalette::WindowText, blue);
        label->setPalette(palette);
    }
}

} // namespace nuv
