// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "platform/tray/LoadIcon.h"

#include <QCursor>

namespace nuv {

// Fills the TrayIconData that UpdateTrayIcon and RemoveTrayIcon use again, so it has to run before
// them: they set neither hWnd nor uID, the pair that says which icon they mean.
void TfrmPOP3::AddTrayIcon()
{
    TrayIconData.cbSize = NOTIFYICONDATA_V1_SIZE;
    TrayIconData.hWnd = this;
    TrayIconData.uID = 1;
    TrayIconData.uCallbackMessage = WM_USER;
    TrayIconData.hIcon = windowIcon();
    setTip(TrayIconData, QStringLiteral("No messages"));
    TrayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    // A tray that draws the icon's menu itself shows the one that a right press opens.
    m_tray.setContextMenu(PopupMenuTask);
    m_tray.notify(NIM_ADD, TrayIconData);
}

void TfrmPOP3::UpdateTrayIcon(const char* iconName)
{
    setWindowIcon(LoadIconA(QString::fromLatin1(iconName)));
    TrayIconData.hIcon = windowIcon();
    // The tip is read from the window title, so a caller that changes both sets the title before
    // this call.
    setTip(TrayIconData, windowTitle());
    TrayIconData.uFlags = NIF_ICON | NIF_TIP;
    m_tray.notify(NIM_MODIFY, TrayIconData);
}

void TfrmPOP3::RemoveTrayIcon()
{
    TrayIconData.uFlags = 0;
    m_tray.notify(NIM_DELETE, TrayIconData);
}

void TfrmPOP3::TrayIconMessage(quint32, quint32 lParam)
{
    switch (lParam) {
    case WM_RBUTTONDOWN: {
        // lParam holds the mouse message alone, without a position, so the menu opens where the
        // pointer is now.
        const QPoint cursor = QCursor::pos();
        activateWindow();
        PopupMenuTask->popup(cursor);
        break;
    }
    case WM_LBUTTONDBLCLK:
        btnCheckClick(this);
        break;
    default:
        break;
    }
}

} // namespace nuv
