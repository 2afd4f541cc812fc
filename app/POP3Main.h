// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/DisabledCause.h"
#include "app/StartUpOrder.h"
#include "app/WindowServices.h"
#include "platform/dialogs/OpenFileDialog.h"
#include "platform/oauth/OAuthEndpoints.h"
#include "platform/protect/PasswordSealer.h"
#include "platform/timer/Timer.h"
#include "platform/tray/NotifyIconData.h"
#include "platform/tray/TrayIconHost.h"
#include "ui_POP3Main.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace nuv {

class BrowserSignIn;
class CertificatePrompt;
class CheckAtOnce;
class CheckFailures;
class CutMessages;
class HeldBoxes;
class IniFile;
class MailNotice;
class NetworkGate;
class SettingsQueue;
class TokenKeeper;

// The main window: the single holder of the program's state. Every handler is one of its
// methods; they are defined in the folder of their subsystem (app/, settings/, mail/,
// notify/). The controls of the layout are members under their layout names.
class TfrmPOP3 : public QWidget, public Ui::TfrmPOP3
{
    Q_OBJECT
public:
    // The services and the settings file are handed in, so that tests can put a scripted
    // client, fakes of the desktop's services and a file of their own in their place.
    // Creating the window runs FormCreate.
    TfrmPOP3(WindowServices services, const QString& settingsPath);
    ~TfrmPOP3() override;

    // Own fields, in this order.
    ::nuv::IniFile* IniFile =
        nullptr; // exists only while one read or one write of the settings runs
    QString MailApplication;
    bool ErrorFlag = false;
    qint32 MessagesLeft = 0;
    qint32 NextMessage = 0;
    NotifyIconData TrayIconData;

    // Components placed on the window besides the layout's controls.
    pop3::Ipopct* POP1;
    QMenu* POP3PopupMenu;
    QMenu* PopupMenuTask;
    OpenFileDialog OpenWaveFileDialog;
    Timer* Timer1;
    Timer* tmrImage;

    // Window menu items, in menu order.
    QAction* popChkMail;
    QAction* popLaunch;
    QAction* popPreferences;
    QAction* popEnable;
    QAction* N2;
    QAction* popClose;
    QAction* N1;
    QAction* popAbout1;

    // Tray menu items, in menu order.
    QAction* popTaskCheckeMail;
    QAction* popTaskLaunchMail;
    QAction* popTaskOptions;
    QAction* popTaskDisable;
    QAction* N4;
    QAction* popTaskClose;
    QAction* N3;
    QAction* popTaskAbout;

    // Start-up and lifetime.
    void FormCreate(QObject* Sender);
    void FormClose(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void popTaskDisableClick(QObject* Sender);

    // The tray icon.
    void AddTrayIcon();
    void UpdateTrayIcon(const char* iconName);
    void RemoveTrayIcon();
    void TrayIconMessage(quint32 wParam, quint32 lParam);

    // Menu commands.
    void popTaskCheckeMailClick(QObject* Sender);
    void popTaskLaunchMailClick(QObject* Sender);
    void popTaskOptionsClick(QObject* Sender);
    void popTaskCloseClick(QObject* Sender);
    void popTaskAboutClick(QObject* Sender);
    void popChkMailClick(QObject* Sender);
    void popLaunchClick(QObject* Sender);
    void popPreferencesClick(QObject* Sender);
    void popEnableClick(QObject* Sender);
    void popCloseClick(QObject* Sender);
    void popAbout1Click(QObject* Sender);

    // Settings.
    void ReadUserInfo(QObject* Sender);
    void UpdateUserInfo();
    void btnUpdateClick(QObject* Sender);
    // Signing in by browser, on the Server Info page.
    void chkBrowserSignInClick(QObject* Sender);
    void btnCancelSignInClick(QObject* Sender);

    // The mail check cycle, the header list and error reports.
    void btnCheckClick(QObject* Sender);
    void Timer1Timer(QObject* Sender);
    void POP1StateChanged(QObject* Sender, short State);
    void POP1ProtocolStateChanged(QObject* Sender, short ProtocolState);
    void POP1RefreshMessageCount(QObject* Sender, qint32 Number);
    void POP1DocOutput(QObject* Sender, pop3::DocOutput& DocOutput);
    void POP1Error(QObject* Sender, pop3::ErrorEvent& Error);
    // After the error box for a certificate no authority vouches for: may the user trust it?
    void POP1CertificateUntrusted(QObject* Sender, pop3::UntrustedCertificate& Certificate);

    // Notification, option pages and the About page.
    void tmrImageTimer(QObject* Sender);
    void chkPlaySoundClick(QObject* Sender);
    void radBeepClick(QObject* Sender);
    void radWaveFileClick(QObject* Sender);
    void btnBrowseClick(QObject* Sender);
    void btnBrowseOtherClick(QObject* Sender);
    void imgIcon1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                           int X, int Y);
    void RollCredits();

    // The tray icon object, for tests and the real-window checks.
    TrayIconHost& trayIconHost() { return m_tray; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createMenus();
    // The headings of the option pages in a blue that reads on the page's colour.
    void colourBlueLabels();
    void connectHandlers();
    void forceDisabledState(QObject* Sender);
    void showOnPage(QWidget* page);
    void readPassword(const QString& value, QObject* Sender);
    void askForPassword(QObject* Sender);
    void applySound(const QString& sound);
    void readSignIn(const QString& value);
    void readOAuthKeys();
    void writeSignIn();
    bool hasSignIn() const;
    // Whether a check can log in by token; else it has started the sign-in or said why not.
    bool signInReady(QObject* Sender);
    void signInAfterUpdate(QObject* Sender);
    void startBrowserSignIn(QObject* Sender);
    void endBrowserSignIn(const QString& status);
    void keepRefreshToken();
    void signInEnded(bool duringCheck);
    void showSignInState();
    void connectSignIn();
    void checkSettingsTrust();
    void requestNextMessage();
    void endOfMessage();
    // A check that an action calls for: now, or once the open session has ended.
    void checkAtOnce(QObject* Sender);
    void checkAfterUpdate(QObject* Sender);
    void restartCheckTimer();
    // Boxes of a check: those of a timed check wait while a dialog is open.
    void showBoxesOfCheck(bool askedByUser, std::function<void()> boxes);
    void showFailedCheck();
    void fitLineHeight(const QString& line);
    void resetLineHeight();
    void showMessageCount(qint32 Number);
    void enableNewMailDisplay();
    void connectDesktopNotifier();
    void connectNetworkGate();

    QString m_settingsPath;
    TrayIconHost m_tray;
    WindowServices m_services;
    PasswordSealer m_passwords;
    DisabledCause m_disabledCause;
    StartUpOrder m_startUp;
    // The objects that do the window's work beyond its controls, made with it.
    std::unique_ptr<SettingsQueue> m_settings;
    std::unique_ptr<CheckAtOnce> m_checkAtOnce;
    std::unique_ptr<CheckFailures> m_failures;
    std::unique_ptr<CutMessages> m_cutMessages;
    std::unique_ptr<HeldBoxes> m_heldBoxes;
    std::unique_ptr<CertificatePrompt> m_certificatePrompt;
    std::unique_ptr<MailNotice> m_mailNotice;
    std::unique_ptr<NetworkGate> m_networkGate;
    // An account that signs in by browser: its keys, its tokens, the sign-in under way.
    OAuthKeys m_oauthKeys;
    bool m_signInStored = false; // the file names SignIn or holds a refresh token
    std::unique_ptr<TokenKeeper> m_tokens;
    std::unique_ptr<BrowserSignIn> m_signIn;
    // Shows that the connection is still being made when the server is slow to answer.
    QTimer m_connectingNote;
    // Last, so that it goes first: its last events still find everything they use.
    std::unique_ptr<pop3::Ipopct> m_client;
};

} // namespace nuv
