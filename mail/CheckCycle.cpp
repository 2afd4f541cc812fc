// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "mail/CheckAtOnce.h"
#include "mail/CheckFailures.h"
#include "mail/CutMessages.h"
#include "mail/HeldBoxes.h"
#include "mail/NetworkGate.h"
#include "notify/MailNotice.h"
#include "platform/core/ApplicationTitle.h"
#include "platform/core/Guard.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/oauth/TokenKeeper.h"
#include "settings/SettingsQueue.h"

#include <QLocale>
#include <QTime>
#include <QTimer>

namespace nuv {

namespace {

// Message numbers reach the client as 16 bits; a mailbox with more is read up to there.
constexpr qint32 lastRequestableMessage = 65535;

// A server that takes longer than this to answer a new connection is shown to be awaited.
constexpr int connectingNoteDelayMs = 1000;

// The box for a check without a password, and what to do about it.
QString loginErrorText(bool serverSet)
{
    return QStringLiteral("POP3 Server Login Error\n") +
           (serverSet ? QStringLiteral("Enter your password on Options... > Server Info, then "
                                       "press Update.")
                      : QStringLiteral("Enter your server, user name and password on Options... "
                                       "> Server Info, then press Update."));
}

} // namespace

void TfrmPOP3::btnCheckClick(QObject* Sender)
{
    const bool askedByUser = Sender != Timer1;
    // Settings refused at start-up are neither checked with nor reported as missing.
    if (!m_settings->trusted()) {
        m_checkAtOnce->take();
        POP3StatusBar->showMessage(QStringLiteral("Settings not trusted: check them, then Update"));
        return;
    }
    const bool browserSignIn = chkBrowserSignIn->isChecked();
    if (browserSignIn) {
        if (!signInReady(Sender))
            return;
    } else if (edtPassword->text().isEmpty()) {
        m_checkAtOnce->take();
        const bool serverSet = !edtServerName->text().isEmpty();
        showBoxesOfCheck(askedByUser, [serverSet] {
            showErrorBox(QStringLiteral("Error"), loginErrorText(serverSet));
        });
        forceDisabledState(Sender);
        // A first start: the page where the settings go.
        if (!serverSet)
            showOnPage(tabServerInfo);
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

    if (m_checkAtOnce->take())
        restartCheckTimer();
    m_failures->checkStarted(askedByUser);
    m_cutMessages->checkStarted();
    lstHeaders->clear();
    resetLineHeight();
    m_mailNotice->begin();
    setWindowTitle(QStringLiteral("Checking eMail..."));
    UpdateTrayIcon("ICON4");
    // One error stops only the session in which it happened.
    ErrorFlag = false;
    POP1->setRemoteHost(edtServerName->text());
    POP1->setUserId(edtUser->text());
    POP1->setPassword(browserSignIn ? QString() : edtPassword->text());
    POP1->setTokenSource(browserSignIn ? m_tokens.get() : nullptr);
    POP1->Connect();
    lblLastChecked->setText(QStringLiteral("Last checked at: ") +
                            QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat));
}

void TfrmPOP3::Timer1Timer(QObject* Sender)
{
    // Before start-up has read the settings and decided their trust, a tick would check with
    // none; start-up ends with a check of its own.
    if (m_startUp.holdsTicks())
        return;
    // Offline a tick could only fail; it is held back until the network returns.
    if (m_networkGate->holdTick())
        return;
    btnCheckClick(Sender);
}

void TfrmPOP3::checkAtOnce(QObject* Sender)
{
    m_checkAtOnce->request();
    // Starts the check, or ends an idle session so that it can start.
    btnCheckClick(Sender);
}

// After an Update: settings good enough to check with end a disabled state that missing
// settings forced, and a new server, user or password is checked at once.
void TfrmPOP3::checkAfterUpdate(QObject* Sender)
{
    if (chkBrowserSignIn->isChecked()) {
        signInAfterUpdate(Sender);
        return;
    }
    if (m_disabledCause.forcedInRead() || edtServerName->text().isEmpty() ||
        edtUser->text().isEmpty() || edtPassword->text().isEmpty())
        return;
    if (m_disabledCause.isForcedByMissingSettings()) {
        popTaskDisableClick(Sender);
        return;
    }
    // The client holds what the last check used.
    if (edtServerName->text() != POP1->RemoteHost() || edtUser->text() != POP1->UserId() ||
        edtPassword->text() != POP1->Password())
        checkAtOnce(Sender);
}

void TfrmPOP3::restartCheckTimer()
{
    if (!Timer1->Enabled())
        return;
    Timer1->setEnabled(false);
    Timer1->setEnabled(true);
}

void TfrmPOP3::showBoxesOfCheck(bool askedByUser, std::function<void()> boxes)
{
    if (askedByUser)
        boxes();
    else
        m_heldBoxes->showWhenNoDialog(std::move(boxes));
}

void TfrmPOP3::POP1StateChanged(QObject*, short State)
{
    m_connectingNote.stop();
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
        m_connectingNote.start(connectingNoteDelayMs);
        break;
    case pop3::StateConnected:
        POP3StatusBar->showMessage(QStringLiteral("Connected"));
        break;
    case pop3::StateDisconnected:
        if (ErrorFlag) {
            showFailedCheck();
        } else {
            POP3StatusBar->showMessage(m_cutMessages->any() ? m_cutMessages->statusText()
                                                            : QStringLiteral("Disconnected"));
            m_failures->checkSucceeded();
            m_heldBoxes->drop();
        }
        // From the event loop, once the client has finished with its own event.
        if (m_checkAtOnce->pending())
            QTimer::singleShot(0, this, [this] {
                if (m_checkAtOnce->pending())
                    guarded([this] { btnCheckClick(this); });
            });
        break;
    default:
        break;
    }
}

// The client ends a failed session itself, so nothing else would take the checking caption
// and icon away before the next check. A blinking icon would say mail is waiting, so the
// animation stops too. The error's short text stays in the status line and the tip.
void TfrmPOP3::showFailedCheck()
{
    tmrImage->setEnabled(false);
    imgAnimate->setPicture(imgIcon1->Picture());
    m_tray.setNeedsAttention(false);
    POP3StatusBar->showMessage(m_failures->shortText());
    if (popTaskDisable->isChecked()) {
        setWindowTitle(QStringLiteral("Nuv Disabled"));
        UpdateTrayIcon("ICON3");
        return;
    }
    setApplicationTitle(QStringLiteral("eMail check failed"));
    setWindowTitle(applicationTitle());
    UpdateTrayIcon("ICONERROR");
    setTip(TrayIconData, m_failures->tip(windowTitle()));
    m_tray.notify(NIM_MODIFY, TrayIconData);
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
    showMessageCount(Number);
    if (Number <= 0) {
        m_mailNotice->withdraw();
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
    m_mailNotice->finish();
    if (POP1->State() == pop3::StateConnected)
        POP1->Quit();
}

} // namespace nuv
