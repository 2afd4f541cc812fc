// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "platform/core/Guard.h"

namespace nuv {

namespace {

// The name becomes the objectName, by which findChild can find the item whatever its caption says.
// The menu owns the action, so the window's members are plain pointers that nobody deletes.
QAction* addItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

QAction* addSeparator(QMenu* menu, const char* name)
{
    QAction* separator = menu->addSeparator();
    separator->setObjectName(QString::fromLatin1(name));
    return separator;
}

} // namespace

// Runs after the option pages and their text fields exist, since it walks them, and before
// connectHandlers and AddTrayIcon, which use the items and the menu made here. Both menus are
// children of the window and are deleted with it.
void TfrmPOP3::createMenus()
{
    POP3PopupMenu = new QMenu(this);
    POP3PopupMenu->setObjectName(QStringLiteral("POP3PopupMenu"));
    popChkMail = addItem(POP3PopupMenu, "popChkMail", QStringLiteral("Check eMail"));
    popLaunch = addItem(POP3PopupMenu, "popLaunch", QStringLiteral("Launch Mail..."));
    popPreferences = addItem(POP3PopupMenu, "popPreferences", QStringLiteral("Options"));
    // The caption made here is "Disable" although the item is named popEnable. It is a plain item,
    // not a checkable one like popTaskDisable, so a click changes no check mark.
    popEnable = addItem(POP3PopupMenu, "popEnable", QStringLiteral("Disable"));
    N2 = addSeparator(POP3PopupMenu, "N2");
    popClose = addItem(POP3PopupMenu, "popClose", QStringLiteral("Close"));
    N1 = addSeparator(POP3PopupMenu, "N1");
    popAbout1 = addItem(POP3PopupMenu, "popAbout1", QStringLiteral("About"));
    // The window's menu is the only context menu: the option pages' text fields pass a right
    // click up to the window instead of opening a menu of their own.
    for (const QWidget* page : {tabNotify, tabApplications, tabServerInfo})
        for (QLineEdit* field : page->findChildren<QLineEdit*>())
            field->setContextMenuPolicy(Qt::NoContextMenu);

    // The tray icon's menu: AddTrayIcon hands it to the tray, and TrayIconMessage opens it on a
    // right press.
    PopupMenuTask = new QMenu(this);
    PopupMenuTask->setObjectName(QStringLiteral("PopupMenuTask"));
    popTaskCheckeMail = addItem(PopupMenuTask, "popTaskCheckeMail", QStringLiteral("Check eMail"));
    popTaskLaunchMail = addItem(PopupMenuTask, "popTaskLaunchMail", QStringLiteral("Launch Mail"));
    popTaskOptions = addItem(PopupMenuTask, "popTaskOptions", QStringLiteral("Options..."));
    popTaskDisable = addItem(PopupMenuTask, "popTaskDisable", QStringLiteral("Disable"));
    popTaskDisable->setCheckable(true);
    N4 = addSeparator(PopupMenuTask, "N4");
    popTaskClose = addItem(PopupMenuTask, "popTaskClose", QStringLiteral("Close"));
    N3 = addSeparator(PopupMenuTask, "N3");
    popTaskAbout = addItem(PopupMenuTask, "popTaskAbout", QStringLiteral("About"));
}

// Call once, after createMenus and once the controls, timers and POP1 exist. Each connect adds a
// connection, so a second call would make every handler run twice per event. With the window as
// context object, the connections end when it is destroyed.
void TfrmPOP3::connectHandlers()
{
    // Every handler the event loop calls runs guarded: an error ends the handler and is
    // reported, and the program goes on.
    const auto onClick = [this](QAction* item, void (TfrmPOP3::*handler)(QObject*)) {
        // item and handler are captured by value because onClick's parameters are gone by the time
        // a click arrives. The item goes to the handler as its sender, and the checked flag that
        // triggered carries is dropped.
        connect(item, &QAction::triggered, this,
                [this, item, handler] { guarded([&] { (this->*handler)(item); }); });
    };
    onClick(popChkMail, &TfrmPOP3::popChkMailClick);
    onClick(popLaunch, &TfrmPOP3::popLaunchClick);
    onClick(popPreferences, &TfrmPOP3::popPreferencesClick);
    onClick(popEnable, &TfrmPOP3::popEnableClick);
    onClick(popClose, &TfrmPOP3::popCloseClick);
    onClick(popAbout1, &TfrmPOP3::popAbout1Click);
    onClick(popTaskCheckeMail, &TfrmPOP3::popTaskCheckeMailClick);
    onClick(popTaskLaunchMail, &TfrmPOP3::popTaskLaunchMailClick);
    onClick(popTaskOptions, &TfrmPOP3::popTaskOptionsClick);
    onClick(popTaskClose, &TfrmPOP3::popTaskCloseClick);
    onClick(popTaskAbout, &TfrmPOP3::popTaskAboutClick);
    // The menu toggles a checkable item before it reports the click; popTaskDisableClick
    // does the flip itself, so the menu's toggle is undone first.
    connect(popTaskDisable, &QAction::triggered, this, [this](bool checked) {
        // setChecked emits toggled but not triggered, so this does not call the lambda again. For
        // example, a click on the unchecked item makes Qt check it and pass true;
        // setChecked(false) takes that back, and popTaskDisableClick finds the state from before
        // the click.
        popTaskDisable->setChecked(!checked);
        guarded([&] { popTaskDisableClick(popTaskDisable); });
    });

    const auto onButton = [this](QAbstractButton* button, void (TfrmPOP3::*handler)(QObject*)) {
        connect(button, &QAbstractButton::clicked, this,
                [this, button, handler] { guarded([&] { (this->*handler)(button); }); });
    };
    onButton(btnCheck, &TfrmPOP3::btnCheckClick);
    onButton(btnBrowse, &TfrmPOP3::btnBrowseClick);
    onButton(btnBrowseOther, &TfrmPOP3::btnBrowseOtherClick);
    onButton(btnUpdate, &TfrmPOP3::btnUpdateClick);

    // Check box and radio button handlers run on every change of state, also when code makes
    // it; a radio button's only when it becomes checked.
    connect(chkPlaySound, &QCheckBox::toggled, this,
            [this] { guarded([&] { chkPlaySoundClick(chkPlaySound); }); });
    // Where both radio buttons share a group, choosing radWaveFile while radBeep is checked sends
    // false here and true to the connection below, so just radWaveFileClick runs.
    connect(radBeep, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            guarded([&] { radBeepClick(radBeep); });
    });
    connect(radWaveFile, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            guarded([&] { radWaveFileClick(radWaveFile); });
    });
    connect(imgIcon1, &Image::MouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
                guarded([&] { imgIcon1MouseDown(imgIcon1, button, shift, x, y); });
            });

    connect(Timer1, &Timer::OnTimer, this, [this] { guarded([&] { Timer1Timer(Timer1); }); });
    // Single shot, so one start of the timer shows the text at most once, and stopping it before
    // it runs out keeps "Connecting..." from appearing.
    m_connectingNote.setSingleShot(true);
    connect(&m_connectingNote, &QTimer::timeout, this,
            [this] { POP3StatusBar->showMessage(QStringLiteral("Connecting...")); });
    connect(tmrImage, &Timer::OnTimer, this, [this] { guarded([&] { tmrImageTimer(tmrImage); }); });
    // TrayIconMessage chooses what to do from lParam and ignores wParam; both are passed on as
    // they came.
    connect(&m_tray, &TrayIconHost::trayIconMessage, this, [this](quint32 wParam, quint32 lParam) {
        guarded([&] { TrayIconMessage(wParam, lParam); });
    });
    // Where the tray's menu cannot open, the window's Headers page stands in for it.
    connect(&m_tray, &TrayIconHost::menuUnavailable, this,
            [this] { guarded([&] { popTaskOptionsClick(this); }); });

    connect(POP1, &pop3::Ipopct::OnStateChanged, this,
            [this](short state) { guarded([&] { POP1StateChanged(POP1, state); }); });
    connect(POP1, &pop3::Ipopct::OnProtocolStateChanged, this,
            [this](short state) { guarded([&] { POP1ProtocolStateChanged(POP1, state); }); });
    connect(POP1, &pop3::Ipopct::OnRefreshMessageCount, this,
            [this](qint32 number) { guarded([&] { POP1RefreshMessageCount(POP1, number); }); });
    // The document, and likewise the error and the certificate below, comes as a reference that is
    // not const: the handler works on the sender's own object, and the sender sees its changes
    // once the signal returns. This needs direct calls, so POP1 has to live in the window's
    // thread; a queued connection could not carry such a reference.
    connect(POP1, &pop3::Ipopct::OnDocOutput, this,
            [this](pop3::DocOutput& doc) { guarded([&] { POP1DocOutput(POP1, doc); }); });
    connect(POP1, &pop3::Ipopct::OnError, this,
            [this](pop3::ErrorEvent& error) { guarded([&] { POP1Error(POP1, error); }); });
    connect(POP1, &pop3::Ipopct::OnCertificateUntrusted, this,
            [this](pop3::UntrustedCertificate& certificate) {
                guarded([&] { POP1CertificateUntrusted(POP1, certificate); });
            });
}

} // namespace nuv
