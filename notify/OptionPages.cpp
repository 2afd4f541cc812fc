#include "app/POP3Main.h"

namespace nuv {

void TfrmPOP3::chkPlaySoundClick(QObject*)
{
    const bool playSound = chkPlaySound->isChecked();
    radBeep->setEnabled(playSound);
    radWaveFile->setEnabled(playSound);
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
    if (OpenWaveFileDialog.Execute())
        edtWaveFileName->setText(OpenWaveFileDialog.FileName());
}

void TfrmPOP3::btnBrowseOtherClick(QObject*)
{
    OpenWaveFileDialog.setFilter(QStringLiteral("Executable File (*.exe)|*.exe|Batch File "
                                                "(*.bat)|*.bat|Command File (*.cmd)|*.cmd"));
    OpenWaveFileDialog.setDefaultExt(QStringLiteral("exe"));
    OpenWaveFileDialog.setFileName(QString());
    OpenWaveFileDialog.setOptions(existingFilesOnly);
    if (OpenWaveFileDialog.Execute()) {
        edtOther->setText(OpenWaveFileDialog.FileName());
        MailApplication = edtOther->text();
    }
}

} // namespace nuv
