// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tray/TrayAvailability.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <xcb/xcb.h>

namespace nuv {

namespace {

// Finds out which kind of tray can show the program's icon. Platforms without a visible screen are
// ruled out first, then the session bus is asked for a StatusNotifier host, and an XEmbed tray is
// looked for only when there is none. Nothing is kept between calls, so the answer follows a tray
// that comes or goes, and the bus call can block for up to dbusTimeoutMs.
constexpr int dbusTimeoutMs = 1000;

bool isStatusNotifierHostRegistered()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierWatcher")
        << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, dbusTimeoutMs);
    // An error, as when no watcher runs or the time is up, counts as no host. Get wraps the
    // property in a variant, which is unpacked before the bool is read.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toBool();
}

// The X screen that DISPLAY names (":0" is screen 0, ":0.1" screen 1).
int displayScreen()
{
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype dot = display.lastIndexOf('.');
    // A dot before the colon belongs to the host name, so "a.b:0" gives screen 0.
    return dot > display.lastIndexOf(':') ? display.mid(dot + 1).toInt() : 0;
}

bool isXEmbedTrayRunning()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // The tray of an X screen owns the selection numbered after it, "_NET_SYSTEM_TRAY_S1" for
    // screen 1.
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(displayScreen());
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, name.size(), name.constData()), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    // The caller owns xcb replies, so both are freed once the result is taken; free accepts a null
    // owner.
    free(owner);
    free(atom);
    return owned;
}

} // namespace

TrayKind availableTray()
{
    // Platforms that draw on no screen a person sees have no tray, as Qt's own tray icon
    // has none there: the icon is kept, and shown nowhere.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return TrayKind::None;
    if (isStatusNotifierHostRegistered())
        return TrayKind::StatusNotifier;
    if (platform == QLatin1String("xcb") && isXEmbedTrayRunning())
        return TrayKind::XEmbed;
    return TrayKind::None;
}

} // namespace nuv
