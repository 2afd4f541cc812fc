// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariantMap>

// A menu entry as a host draws it, from its com.canonical.dbusmenu properties: its label, then
// what differs from an enabled plain entry; a separator is "---". Submenus are the caller's.
inline QString menuEntryText(const QVariantMap& properties)
{
    if (properties.value("type").toString() == "separator")
        return "---";
    QString line = properties.value("label").toString();
    if (!properties.value("enabled", true).toBool())
        line += " [disabled]";
    if (!properties.value("visible", true).toBool())
        line += " [hidden]";
    if (properties.contains("toggle-type"))
        line += QString(" [%1 %2]")
                    .arg(properties.value("toggle-type").toString(),
                         properties.value("toggle-state").toInt() == 1 ? "on" : "off");
    return line;
}
