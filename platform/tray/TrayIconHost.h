// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/tray/NotifyIconData.h"
#include "platform/tray/StatusNotifierItem.h"
#include "platform/tray/TrayClickTranslator.h"
#include "platform/tray/TrayMenuPlacement.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>
#include <optional>

namespace nuv {

enum NotifyIconMessage : quint32
{
    NIM_ADD = 0,
    NIM_MODIFY = 1,
    NIM_DELETE = 2,
};

// The tray host for the program's one icon: an item of its own on a StatusNotifierItem
// tray, QSystemTrayIcon on an XEmbed tray. It keeps its own copy of what the icon shows, as
// a shell does: a record that does not name the added icon (size, window and identifier)
// reaches nothing and changes nothing.
class TrayIconHost : public QObject
{
    Q_OBJECT

public:
    explicit TrayIconHost(QObject* parent = nullptr);
    ~TrayIconHost() override;

    bool notify(NotifyIconMessage message, const NotifyIconData& data);

    // What the icon shows: its picture and plain-text tip, while it exists.
    bool hasIcon() const { return m_icon.has_value(); }
    QIcon icon() const;
    QString toolTip() const;
    // Whether the icon is in a tray now; it waits for a tray that is not there yet.
    bool isInTray() const { return m_statusNotifier || m_xembedIcon; }

    // The menu that the owner opens on the right-press callback. A StatusNotifierItem host
    // draws the item's menu itself on a right click and sends no callback, so that host is
    // given this very menu: its items, in their state of the moment, running their own
    // actions. An XEmbed tray is given none and sends the callback. A StatusNotifierItem
    // host that draws no menu asks for one: that is a right press too, and the menu that the
    // owner then opens goes where the host asked.
    void setContextMenu(QMenu* menu);

    // Whether mail is waiting or the icon blinks for it. A StatusNotifierItem host shows it
    // (the item's status is NeedsAttention, else Active); an XEmbed tray has no such state.
    void setNeedsAttention(bool needsAttention);
    bool needsAttention() const { return m_needsAttention; }

Q_SIGNALS:
    // The callback for a mouse event over the icon: its identifier and the mouse message.
    // Sent only when the icon was given a callback message.
    void trayIconMessage(quint32 uID, quint32 mouseMessage);
    // A host asked for the menu where no menu can open (Wayland, with no compositor that
    // can be told where to put it); the owner shows what it can instead.
    void menuUnavailable();

private:
    struct ShownIcon
    {
        QWidget* hWnd = nullptr;
        quint32 uID = 0;
        quint32 callbackMessage = 0;
        QIcon icon;
        QString toolTip;
    };

    bool names(const NotifyIconData& data) const;
    void take(const NotifyIconData& data);
    void showInTrayWhenAvailable();
    bool showAsStatusNotifier();
    void showInXEmbedTray();
    void updateTrayIcon();
    void handleActivation(QSystemTrayIcon::ActivationReason reason);
    void openMenuAt(QPoint position);

    std::optional<ShownIcon> m_icon;
    std::unique_ptr<StatusNotifierItem> m_statusNotifier;
    std::unique_ptr<QSystemTrayIcon> m_xembedIcon;
    QPointer<QMenu> m_contextMenu;
    TrayMenuPlacement m_menuPlacement;
    bool m_needsAttention = false;
    QTimer m_trayPoll;
    TrayClickTranslator m_clicks;
    QElapsedTimer m_clock;
};

} // namespace nuv
