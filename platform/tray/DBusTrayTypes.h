// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

class QIcon;

namespace nuv {

// One picture of a StatusNotifierItem's icon, (iiay): ARGB32 pixels in network byte order.
struct SniImage
{
    int width = 0;
    int height = 0;
    QByteArray pixels;

    bool operator==(const SniImage&) const = default;
};
using SniImageList = QList<SniImage>;

// A StatusNotifierItem's tool tip, (sa(iiay)ss): icon name, pictures, title and text.
struct SniToolTip
{
    QString iconName;
    SniImageList images;
    QString title;
    QString text;
};

// A menu entry with its entries below it, as a dbusmenu layout answers: (ia{sv}av), each
// child a variant holding the same structure.
struct DBusMenuLayout
{
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayout> children;
};

// One entry's properties, (ia{sv}).
struct DBusMenuItem
{
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemList = QList<DBusMenuItem>;

// What a menu host tells about an entry, (isvu): "clicked", "opened", "closed", ...
struct DBusMenuEvent
{
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

// Makes the types above known to Qt D-Bus; needed before any is sent or received.
void registerDBusTrayTypes();

// The pictures of the icon, one for each size it holds.
SniImageList sniImages(const QIcon& icon);

QDBusArgument& operator<<(QDBusArgument& argument, const SniImage& image);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniImage& image);
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& toolTip);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayout& layout);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayout& layout);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event);

} // namespace nuv

Q_DECLARE_METATYPE(nuv::SniImage)
Q_DECLARE_METATYPE(nuv::SniToolTip)
Q_DECLARE_METATYPE(nuv::DBusMenuLayout)
Q_DECLARE_METATYPE(nuv::DBusMenuItem)
Q_DECLARE_METATYPE(nuv::DBusMenuEvent)
