// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>
#include <QtGlobal>

class QWidget;

namespace nuv {

// Flags of NotifyIconData::uFlags: which fields an add or a modify takes.
constexpr quint32 NIF_MESSAGE = 0x1;
constexpr quint32 NIF_ICON = 0x2;
constexpr quint32 NIF_TIP = 0x4;

// The first window message number free for a program's own use; the tray callback.
constexpr quint32 WM_USER = 0x400;

// Mouse messages that the tray callback carries as its second parameter.
constexpr quint32 WM_MOUSEMOVE = 0x200;
constexpr quint32 WM_LBUTTONDOWN = 0x201;
constexpr quint32 WM_LBUTTONDBLCLK = 0x203;
constexpr quint32 WM_RBUTTONDOWN = 0x204;
constexpr quint32 WM_MBUTTONDOWN = 0x207;

// The one size of the record that the tray host accepts: its first form, 8-bit tip.
constexpr quint32 NOTIFYICONDATA_V1_SIZE = 88;

// Describes the tray icon to the tray host. All zero until the icon is added.
struct NotifyIconData
{
    quint32 cbSize = 0;
    QWidget* hWnd = nullptr;
    quint32 uID = 0;
    quint32 uFlags = 0;
    quint32 uCallbackMessage = 0;
    QIcon hIcon;
    // Zero-terminated UTF-8, at most 63 bytes of text.
    char szTip[64] = {};
};

// Puts tip into szTip, cut to 63 bytes at a character boundary, the rest zero.
void setTip(NotifyIconData& data, const QString& tip);

// The text of szTip, ready to be shown as a plain-text tool tip.
QString tipText(const NotifyIconData& data);

} // namespace nuv
