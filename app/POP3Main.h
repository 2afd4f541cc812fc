// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/DisabledCause.h"
#include "mail/CheckAtOnce.h"
#include "mail/CheckFailures.h"
#include "mail/HeldBoxes.h"
#include "notify/NewMail.h"
#include "platform/desktop/DesktopNotifier.h"
#include "platform/dialogs/OpenFileDialog.h"
#include "platform/network/ConnectivityWatch.h"
#include "platform/network/SleepWatch.h"
#include "platform/pop3/Ipopct.h"
#include "platform/timer/Timer.h"
#include "platform/tray/NotifyIconData.h"
#include "platform/tray/TrayIconHost.h"
#include "ui_POP3Main.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

namespace nuv {

class IniFile;

// The main window: the single holder of the program's state. Every handler is one of its
// methods; they are defined in the folder of their subsystem (app/, settings/, mail/,
// notify/). The controls of the layout are members under their layout names.
class TfrmPOP3 : public QWidget, public Ui::TfrmPOP3
{
    Q_OBJECT
public:
    // The POP3 client and the settings file are handed in, so that tests can put a scripted
    // client and a file of their own in their place. Creating the window runs FormCreate.
    TfrmPOP3(std::unique_ptr<pop3::Ipopct> client, const QString& settingsPath);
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

    // Where new mail is told to the desktop; the session's notification service unless a
    // test puts another in its place.
    void setDesktopNotifier(std::unique_ptr<DesktopNotifier> notifier);
    DesktopNotifier& desktopNotifier() { return *m_desktopNotifier; }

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
    void inSettingsTurn(std::function<void()> access);
    void takeSettingsTurn();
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
    static std::unique_ptr<DesktopNotifier> sessionDesktopNotifier();
    void noteMessageForDesktop(quint16 number, const pop3::DocHeaders& headers,
                               const QString& headerLine);
    void tellDesktopOfCheck(qint32 count);

    QString m_settingsPath;
    // False from a start-up that found a settings file others can change until a save.
    bool m_settingsTrusted = true;
    // The running access to the settings first, then those waiting for it.
    std::deque<std::function<void()>> m_settingsTurns;
    TrayIconHost m_tray;
    std::unique_ptr<pop3::Ipopct> m_client;
    std::unique_ptr<DesktopNotifier> m_desktopNotifier;
    NewMail m_newMail;
    qint32 m_checkCount = 0;
    // Each "server fingerprint" the user was asked to trust since start-up.
    QSet<QString> m_certificatesAsked;
    DisabledCause m_disabledCause;
    CheckAtOnce m_checkAtOnce;
    CheckFailures m_failures;
    HeldBoxes m_heldBoxes;
    // Shows that the connection is still being made when the server is slow to answer.
    QTimer m_connectingNote;

    // Offline and sleep: the timer's ticks are held back while the network is down; its
    // return after a held tick, and a wake from sleep, each check once.
    bool holdTickWhileOffline();
    std::unique_ptr<ConnectivityWatch> watchConnectivity();
    std::unique_ptr<SleepWatch> watchSleep();
    void connectivityChanged(bool online);
    bool m_tickHeld = false;
    QTimer m_wakeCheck;
    // Made with the window, after the fields their handlers use.
    std::unique_ptr<ConnectivityWatch> m_connectivity = watchConnectivity();
    std::unique_ptr<SleepWatch> m_sleep = watchSleep();
};

} // namespace nuv
