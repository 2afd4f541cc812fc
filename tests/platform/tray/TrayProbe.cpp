// SPDX-License-Identifier: GPL-3.0-or-later
// A program with one tray icon, for the tests that click it in a real tray. It prints
// "in-tray" once the icon is in a tray, then one "callback <uID> <mouse message>" line
// for each callback, in hex. Its icon has a menu for the tray to draw: "menu-opened" when
// the menu is about to show, "chose <item>" when an item runs. The probe never opens the
// menu itself. "Flip" flips the check mark of "Mark" and the enabled state of "Off".
// Lines on its standard input change the icon: "icon <resource>" shows that icon,
// "attention on|off" says whether it needs attention; "did <line>" follows each.
#include "platform/tray/LoadIcon.h"
#include "platform/tray/TrayIconHost.h"

#include <QApplication>
#include <QMenu>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QWidget window;
    nuv::TrayIconHost host;

    QMenu menu;
    menu.addAction(QStringLiteral("First"));
    QAction* off = menu.addAction(QStringLiteral("Off"));
    off->setEnabled(false);
    QAction* mark = menu.addAction(QStringLiteral("Mark"));
    mark->setCheckable(true);
    mark->setChecked(true);
    menu.addSeparator();
    QAction* flip = menu.addAction(QStringLiteral("Flip"));
    QObject::connect(flip, &QAction::triggered, [=] {
        mark->setChecked(!mark->isChecked());
        off->setEnabled(!off->isEnabled());
    });
    QObject::connect(&menu, &QMenu::aboutToShow, [] {
        std::printf("menu-opened\n");
        std::fflush(stdout);
    });
    QObject::connect(&menu, &QMenu::triggered, [](QAction* item) {
        std::printf("chose %s\n", qPrintable(item->text()));
        std::fflush(stdout);
    });
    host.setContextMenu(&menu);

    nuv::NotifyIconData data;
    data.cbSize = nuv::NOTIFYICONDATA_V1_SIZE;
    data.hWnd = &window;
    data.uID = 1;
    data.uFlags = nuv::NIF_MESSAGE | nuv::NIF_ICON | nuv::NIF_TIP;
    data.uCallbackMessage = nuv::WM_USER;
    data.hIcon = nuv::LoadIconA("TESTICON");
    nuv::setTip(data, "Nuv tray probe");
    if (data.hIcon.isNull() || !host.notify(nuv::NIM_ADD, data))
        return 1;

    QObject::connect(&host, &nuv::TrayIconHost::trayIconMessage,
                     [](quint32 uID, quint32 mouseMessage) {
                         std::printf("callback %x %x\n", uID, mouseMessage);
                         std::fflush(stdout);
                     });
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char line[256];
        if (!std::fgets(line, sizeof line, stdin)) {
            commands.setEnabled(false);
            return;
        }
        const QString command = QString::fromUtf8(line).trimmed();
        if (command.startsWith(QStringLiteral("icon "))) {
            data.uFlags = nuv::NIF_ICON;
            data.hIcon = nuv::LoadIconA(command.mid(5));
            host.notify(nuv::NIM_MODIFY, data);
        } else if (command.startsWith(QStringLiteral("attention "))) {
            host.setNeedsAttention(command.endsWith(QStringLiteral(" on")));
        }
        std::printf("did %s\n", qPrintable(command));
        std::fflush(stdout);
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (host.isInTray()) {
            watch.stop();
            std::printf("in-tray\n");
            std::fflush(stdout);
        }
    });
    watch.start(50);
    return app.exec();
}
