// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tray/DBusTrayTypes.h"

#include <QDBusMetaType>
#include <QIcon>
#include <QImage>
#include <QtEndian>

namespace nuv {

// Converts the tray's value types to and from their D-Bus form, and an icon's pictures to the
// pixels sent in it. Registration hands Qt D-Bus the stream operators below, which it then calls
// when a value of these types is sent or read. The two operators of a type must handle the same
// fields in the same order, since that order is the signature on the bus. StatusNotifierItem
// registers the types in its constructor, before it exports anything.
void registerDBusTrayTypes()
{
    qDBusRegisterMetaType<SniImage>();
    qDBusRegisterMetaType<SniImageList>();
    qDBusRegisterMetaType<SniToolTip>();
    qDBusRegisterMetaType<DBusMenuLayout>();
    qDBusRegisterMetaType<DBusMenuItem>();
    qDBusRegisterMetaType<DBusMenuItemList>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<DBusMenuEventList>();
}

SniImageList sniImages(const QIcon& icon)
{
    SniImageList images;
    for (const QSize& size : icon.availableSizes()) {
        // ARGB32 holds each pixel as one 32-bit value with alpha not premultiplied, so the copy
        // below can work in whole quint32 values.
        const QImage picture = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (picture.isNull())
            continue;
        SniImage image{picture.width(), picture.height(), {}};
        // A 16 x 16 picture takes 16 * 16 * 4 = 1024 bytes. Widening the first factor keeps the
        // product out of int.
        image.pixels.resize(qsizetype(picture.width()) * picture.height() * 4);
        auto* out = reinterpret_cast<uchar*>(image.pixels.data());
        for (int y = 0; y < picture.height(); ++y) {
            const auto* row = reinterpret_cast<const quint32*>(picture.constScanLine(y));
            // Row y starts at y * width * 4, so row 2 of a picture 16 wide starts at byte 128. On
            // a little-endian machine this turns the bytes B, G, R, A into A, R, G, B.
            qToBigEndian<quint32>(row, picture.width(), out + qsizetype(y) * picture.width() * 4);
        }
        images << image;
    }
    return images;
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniImage& image)
{
    argument.beginStructure();
    argument << image.width << image.height << image.pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniImage& image)
{
    argument.beginStructure();
    argument >> image.width >> image.height >> image.pixels;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.images << toolTip.title << toolTip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.images >> toolTip.title >> toolTip.text;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayout& layout)
{
    argument.beginStructure();
    argument << layout.id << layout.properties;
    // A D-Bus signature cannot contain itself, so the children travel as variants. Sending each
    // one comes back to this operator, down to entries without children, which still write an
    // empty array.
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const DBusMenuLayout& child : layout.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayout& layout)
{
    argument.beginStructure();
    argument >> layout.id >> layout.properties;
    // The list is emptied first, or reading into a used layout would add to its old children.
    layout.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        DBusMenuLayout entry;
        // The variant holds the child's structure still undecoded, as a QDBusArgument, and
        // extracting it calls this operator again for the next level.
        qvariant_cast<QDBusArgument>(child.variant()) >> entry;
        layout.children << entry;
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

} // namespace nuv
