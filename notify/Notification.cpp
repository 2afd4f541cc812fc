// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "platform/core/ApplicationTitle.h"
#include "platform/sound/Sound.h"

namespace nuv {

void TfrmPOP3::showMessageCount(qint32 Number)
{
    lblMessages->setText(QStringLiteral("Messages waiting: %1 message(s)").arg(Number));
    lblMessages->adjustSize();
    // A tray that can say so shows that mail is waiting, however the icon blinks.
    m_tray.setNeedsAttention(Number > 0);
    if (Number <= 0) {
        tmrImage->setEnabled(false);
        imgAnimate->setPicture(imgIcon1->Picture());
        setApplicationTitle(QStringLiteral("No messages."));
        setWindowTitle(applicationTitle());
        UpdateTrayIcon("ICON1");
        return;
    }
    setApplicationTitle(QStringLiteral("You have %1 message(s) waiting").arg(Number));
    setWindowTitle(applicationTitle());
    if (chkPlaySound->isChecked()) {
        if (radBeep->isChecked())
            MessageBeep();
        if (radWaveFile->isChecked())
            PlaySound(edtWaveFileName->text());
    }
}

void TfrmPOP3::enableNewMailDisplay()
{
    lstHeaders->setEnabled(true);
    tmrImage->setEnabled(chkDisplayAnimation->isChecked());
    // Without the animation nothing else would put the new-mail icon and caption into the
    // tray, which would go on showing the checking icon.
    if (!chkDisplayAnimation->isChecked())
        UpdateTrayIcon("ICON2");
}

void TfrmPOP3::tmrImageTimer(QObject*)
{
    const char* icon;
    if (imgAnimate->Tag() == imgIcon2->Tag()) {
        imgAnimate->setPicture(imgIcon1->Picture());
        imgAnimate->setTag(imgIcon1->Tag());
        icon = "ICON2";
    } else {
        imgAnimate->setPicture(imgIcon2->Picture());
        imgAnimate->setTag(imgIcon2->Tag());
        icon = "ICON1";
    }
    UpdateTrayIcon(icon);
}

} // namespace nuv
