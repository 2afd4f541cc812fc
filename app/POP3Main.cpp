// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "app/WindowFonts.h"
#include "mail/CertificatePrompt.h"
#include "mail/CheckAtOnce.h"
#include "mail/CheckFailures.h"
#include "mail/CutMessages.h"
#include "mail/HeldBoxes.h"
#include "mail/NetworkGate.h"
#include "notify/MailNotice.h"
#include "platform/core/Guard.h"
#include "platform/dialogs/DialogOwner.h"
#include "platform/ini/AtomicReplace.h"
#include "platform/ini/IniFile.h"
#include "platform/oauth/BrowserSignIn.h"
#include "platform/oauth/TokenKeeper.h"
#include "platform/protect/KeyFileStore.h"
#include "platform/tray/LoadIcon.h"
#include "settings/SettingsQueue.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QScreen>

namespace nuv {

TfrmPOP3::TfrmPOP3(WindowServices services, const QString& settingsPath)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_settingsPath(settingsPath), m_services(std::move(services)),
      m_passwords(std::move(m_services.keyStores)), m_settings(std::make_unique<SettingsQueue>()),
      m_checkAtOnce(std::make_unique<CheckAtOnce>()), m_failures(std::make_unique<CheckFailures>()),
      m_cutMessages(std::make_unique<CutMessages>()), m_heldBoxes(std::make_unique<HeldBoxes>()),
      m_certificatePrompt(std::make_unique<CertificatePrompt>(*m_heldBoxes)),
      m_mailNotice(std::make_unique<MailNotice>(*m_services.notifier)),
      m_networkGate(std::make_unique<NetworkGate>(*m_services.network, m_services.wakeCheckDelay)),
      m_tokens(std::make_unique<TokenKeeper>()), m_client(std::move(m_services.client))
{
    setupUi(this);
    setFixedSize(420, 295);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Message boxes and the password prompt block this window while open, start-up's too.
    setDialogOwner(this);
    POP1 = m_client.get();
    Timer1 = new Timer(true, 1000, this);
    tmrImage = new Timer(false, 1000, this);
    OpenWaveFileDialog.setTitle(QStringLiteral("POP3: Open File"));
    fitWindowFont(this);
    // Labels sized to their text take the width the fallback font needs.
    for (QLabel* label : {Label10, xLabel, yLabel, lblMessages})
        label->adjustSize();
    imgIcon1->setPicture(QPixmap(QStringLiteral(":/icons/ICON1-32.xpm")));
    imgIcon2->setPicture(QPixmap(QStringLiteral(":/icons/ICON2-32.xpm")));

    createMenus();
    connectHandlers();
    connectSignIn();
    connectDesktopNotifier();
    connectNetworkGate();
    guarded([this] { FormCreate(this); });
}

TfrmPOP3::~TfrmPOP3()
{
    guarded([this] { FormDestroy(this); });
}

void TfrmPOP3::FormCreate(QObject* Sender)
{
    ErrorFlag = false;
    MailApplication = QStringLiteral("e:whatever.exe");
    lstHeaders->setHorizontalExtent(2 * lstHeaders->width());
    // A read that fails (a Frequency that is no integer) is reported, and start-up goes on
    // with the settings as far as the read got, so that the tray icon is always added.
    // What a killed save left beside the settings file and the key file goes first.
    nuv::IniFile(m_settingsPath).RemoveLeftovers();
    removeLeftoverReplacements(KeyFileStore(KeyFileStore::userDirectory()).filePath());
    checkSettingsTrust();
    guarded([&] { m_settings->inTurn([this, Sender] { ReadUserInfo(Sender); }); });
    m_startUp.settingsSettled();
    imgAnimate->setPicture(imgIcon1->Picture());
    setWindowIcon(LoadIconA(QStringLiteral("ICON1")));
    AddTrayIcon();
    tmrImageTimer(this);
    btnCheckClick(Sender);
}

void TfrmPOP3::FormClose(QObject*)
{
    m_settings->inTurn([this] {
        UpdateUserInfo();
        if (POP1->State() == pop3::StateConnected)
            POP1->Quit();
        hide();
    });
}

void TfrmPOP3::FormDestroy(QObject*)
{
    RemoveTrayIcon();
}

void TfrmPOP3::popTaskDisableClick(QObject* Sender)
{
    popTaskDisable->setChecked(!popTaskDisable->isChecked());
    m_disabledCause.chosenByUser(popTaskDisable->isChecked());
    if (popTaskDisable->isChecked()) {
        Timer1->setEnabled(false);
        m_tray.setNeedsAttention(false);
        setWindowTitle(QStringLiteral("Nuv Disabled"));
        UpdateTrayIcon("ICON3");
    } else {
        Timer1->setEnabled(true);
        setWindowTitle(QStringLiteral("No message(s)"));
        UpdateTrayIcon("ICON1");
        // Checking again, the user wants to know now, not an interval later.
        checkAtOnce(Sender);
    }
}

// Whatever the state was, the result is the disabled state with its caption and icon.
void TfrmPOP3::forceDisabledState(QObject* Sender)
{
    popTaskDisable->setChecked(false);
    popTaskDisableClick(Sender);
    m_disabledCause.forcedByMissingSettings();
}

void TfrmPOP3::closeEvent(QCloseEvent* event)
{
    // Closing only hides the window; the program ends through the Close commands. A failed
    // settings write leaves the window open and shown.
    event->ignore();
    guarded([this] { FormClose(this); });
}

void TfrmPOP3::contextMenuEvent(QContextMenuEvent* event)
{
    POP3PopupMenu->popup(event->globalPos());
}

void TfrmPOP3::showEvent(QShowEvent* event)
{
    // Laid out and styled only now, the pages show the colour the blue must stand out from.
    colourBlueLabels();
    QWidget::showEvent(event);
}

void TfrmPOP3::changeEvent(QEvent* event)
{
    // The desktop may switch between a light and a dark theme while the program runs. The
    // window hears of it before its pages, so the blue is chosen once they have changed too.
    if (isVisible() &&
        (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
        QMetaObject::invokeMethod(
            this, [this] { guarded([this] { colourBlueLabels(); }); }, Qt::QueuedConnection);
    QWidget::changeEvent(event);
}

} // namespace nuv
