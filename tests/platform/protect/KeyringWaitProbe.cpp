// SPDX-License-Identifier: GPL-3.0-or-later
// A program with a tray icon that calls the keyring while its icon may be clicked, for the
// test whose keyring never answers. It prints "in-tray" once the icon is in a tray; then, on
// a line "store" or "load" on standard input, prints "waiting" and makes that one call to
// the keyring item ITEM, which gives up after TIMEOUT_MS. Meanwhile it prints
// "callback <uID> <mouse message>" (hex) for each tray callback. Once the call has returned
// it prints
//   result=<stored|refused|key|none> elapsed_ms=<n> ticks=<n> posted=<0|1>
// and ends: ticks counts the timeouts of a 1 ms timer during the call, and posted tells
// whether an event posted just before the call was handled before it returned.
//
//   nuv_keyring_wait_probe ITEM TIMEOUT_MS
#include "platform/protect/SecretServiceKeyStore.h"
#include "platform/tray/TrayIconHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Makes the one call and reports what the event loop did meanwhile.
QString callKeyring(const QString& call, const QString& item, std::chrono::milliseconds timeout)
{
    int ticks = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(1);
    bool posted = false;
    QMetaObject::invokeMethod(
        &ticker, [&posted] { posted = true; }, Qt::QueuedConnection);

    nuv::SecretServiceKeyStore store(item, timeout);
    QElapsedTimer clock;
    clock.start();
    const QString result = call == u"store"
                               ? (store.storeKey(nuv::SealKey::random()) ? "stored" : "refused")
                               : (store.loadKey() ? "key" : "none");
    return QStringLiteral("result=%1 elapsed_ms=%2 ticks=%3 posted=%4")
        .arg(result)
        .arg(clock.elapsed())
        .arg(ticks)
        .arg(posted ? 1 : 0);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: nuv_keyring_wait_probe ITEM TIMEOUT_MS\n");
        return 2;
    }
    const QString item = args[1];
    const std::chrono::milliseconds timeout(args[2].toInt());

    QWidget window;
    nuv::TrayIconHost host;
    QPixmap picture(32, 32);
    picture.fill(Qt::darkGreen);
    nuv::NotifyIconData data;
    data.cbSize = nuv::NOTIFYICONDATA_V1_SIZE;
    data.hWnd = &window;
    data.uID = 1;
    data.uFlags = nuv::NIF_MESSAGE | nuv::NIF_ICON | nuv::NIF_TIP;
    data.uCallbackMessage = nuv::WM_USER;
    data.hIcon = QIcon(picture);
    nuv::setTip(data, "Nuv keyring wait probe");
    if (!host.notify(nuv::NIM_ADD, data))
        return 1;
    QObject::connect(
        &host, &nuv::TrayIconHost::trayIconMessage, [](quint32 uID, quint32 mouseMessage) {
            say(QStringLiteral("callback %1 %2").arg(uID, 0, 16).arg(mouseMessage, 0, 16));
        });

    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (host.isInTray()) {
            watch.stop();
            say("in-tray");
        }
    });
    watch.start(50);

    QByteArray input;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::exit(2);
            return;
        }
        input.append(buffer, got);
        if (!input.contains('\n'))
            return;
        commands.setEnabled(false);
        const QString call = QString::fromLatin1(input.left(input.indexOf('\n')));
        if (call != u"store" && call != u"load") {
            QCoreApplication::exit(2);
            return;
        }
        say("waiting");
        say(callKeyring(call, item, timeout));
        QCoreApplication::exit(0);
    });
    return app.exec();
}
