// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "platform/core/ApplicationTitle.h"
#include "platform/dialogs/MessageBox.h"

#include <QLocale>
#include <QTime>

namespace nuv {

namespace {

// Message numbers reach the client as 16 bits; a mailbox with more is read up to there.
constexpr qint32 lastRequestableMessage = 65535;

} // namespace

void TfrmPOP3::btnCheckClick(QObject* Sender)
{
    if (edtPassword->text().isEmpty()) {
        showErrorBox(QStringLiteral("Error"), QStringLiteral("POP3 Server Login Error"));
        forceDisabledState(Sender);
        return;
    }

    const short state = POP1->State();
    if (state == pop3::StateConnected && POP1->ProtocolState() == pop3::ProtocolTransaction &&
        !POP1->Busy()) {
        // An open, idle session is ended; the next trigger starts a new check.
        POP1->Quit();
        return;
    }
    if (state != pop3::StateDisconnected)
        return;
    if (!m_settingsTrusted) {
        POP3StatusBar->showMessage(QStringLiteral("Settings not trusted: check them, then Update"));
        return;
    }

    lstHeaders->clear();
    m_newMail.beginCheck();
    setWindowTitle(QStringLiteral("Checking eMail..."));
    UpdateTrayIcon("ICON4");
    // One error stops only the session in which it happened.
    ErrorFlag = false;
    POP1->setRemoteHost(edtServerName->text());
    POP1->setUserId(edtUser->text());
    POP1->setPassword(edtPassword->text());
    POP1->Connect();
    lblLastChecked->setText(QStringLiteral("Last checked at: ") +
                            QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat));
}

void TfrmPOP3::Timer1Timer(QObject* Sender)
{
    // Offline a tick could only fail; it is held back until the network returns.
    if (holdTickWhileOffline())
        return;
    btnCheckClick(Sender);
}

void TfrmPOP3::POP1StateChanged(QObject*, short State)
{
    switch (State) {
    case pop3::StateConnecting:
        POP3StatusBar->showMessage(QStringLiteral("Connecting to POP3 Server") +
                                   POP1->RemoteHost() + QStringLiteral("..."));
        break;
    case pop3::StateResolvingHost:
        POP3StatusBar->showMessage(QStringLiteral("Resolving Host"));
        break;
    case pop3::StateHostResolved:
        POP3StatusBar->showMessage(QStringLiteral("Host Resolved"));
        break;
    case pop3::StateConnected:
        POP3StatusBar->showMessage(QStringLiteral("Connected"));
        break;
    case pop3::StateDisconnected:
        POP3StatusBar->showMessage(QStringLiteral("Disconnected"));
        // The client ends a failed session itself, so nothing else would take the checking
        // caption and icon away before the next check. A blinking icon would say mail is
        // waiting, so the animation stops too.
        if (!ErrorFlag)
            break;
        tmrImage->setEnabled(false);
        imgAnimate->setPicture(imgIcon1->Picture());
        m_tray.setNeedsAttention(false);
        if (popTaskDisable->isChecked()) {
            setWindowTitle(QStringLiteral("Nuv Disabled"));
            UpdateTrayIcon("ICON3");
            break;
        }
        setApplicationTitle(QStringLiteral("eMail check failed"));
        setWindowTitle(applicationTitle());
        UpdateTrayIcon("ICON1");
        break;
    default:
        break;
    }
}

void TfrmPOP3::POP1ProtocolStateChanged(QObject*, short ProtocolState)
{
    switch (ProtocolState) {
    case pop3::ProtocolAuthorization:
        // The values copied in when the check started, not the fields as they stand now.
        POP1->Authenticate(POP1->UserId(), POP1->Password());
        break;
    case pop3::ProtocolTransaction:
        POP3StatusBar->showMessage(QStringLiteral("Authorization successfull"));
        break;
    default:
        break;
    }
}

void TfrmPOP3::requestNextMessage()
{
    POP1->RetrieveMessage(static_cast<quint16>(NextMessage & 0xFFFF));
    --MessagesLeft;
    ++NextMessage;
    if (NextMessage > lastRequestableMessage)
        MessagesLeft = 0;
}

void TfrmPOP3::POP1RefreshMessageCount(QObject*, qint32 Number)
{
    MessagesLeft = Number;
    NextMessage = 1;
    m_checkCount = Number;
    showMessageCount(Number);
    if (Number <= 0) {
        tellDesktopOfCheck(Number);
        POP1->Quit();
        return;
    }
    requestNextMessage();
    enableNewMailDisplay();
}

void TfrmPOP3::endOfMessage()
{
    if (ErrorFlag) {
        POP3StatusBar->showMessage(QStringLiteral("Transfer Aborted"));
        return;
    }
    POP3StatusBar->showMessage(QStringLiteral("Retrieval complete"));
    if (MessagesLeft > 0) {
        requestNextMessage();
        return;
    }
    tellDesktopOfCheck(m_checkCount);
    if (POP1->State() == pop3::StateConnected)
        POP1->Quit();
}

} // namespace nuv
