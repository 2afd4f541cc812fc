// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHarness.h"

#include "platform/core/Guard.h"
#include "platform/network/ConnectivityWatch.h"

#include <QApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

// Runs the main window with the network and sleep watches of this process's system bus and
// answers its test on stdout. Commands on stdin, one a line: "tick" (the check timer fires),
// "check" (the user's menu command), "report"; each is carried out once the client is idle
// and answered "done checks=N boxes=M" (sessions started, error boxes shown). "online" and
// "offline" are printed as the network comes and goes, after the window has seen it.

using namespace nuv;
using namespace nuv::test;

namespace {

void say(const QByteArray& line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

void waitUntilIdle(TfrmPOP3& window)
{
    while (window.POP1->State() != pop3::StateDisconnected) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    WindowHarness harness;
    harness.writeSettings("[POP3Client]\nFrequency=5\nServer=mail.test\nUser=ann\n"
                          "Password=secret\nSound=None\n");
    TfrmPOP3& window = harness.start();
    // Made after the window's own, so that its news comes after the window has had it.
    ConnectivityWatch network;
    QObject::connect(&network, &ConnectivityWatch::onlineChanged,
                     [](bool online) { say(online ? "online" : "offline"); });

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, got);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QByteArray command = pending.left(end);
            pending.remove(0, end + 1);
            waitUntilIdle(window);
            if (command == "tick")
                guarded([&] { window.Timer1Timer(window.Timer1); });
            else if (command == "check")
                guarded([&] { window.popChkMailClick(window.popChkMail); });
            waitUntilIdle(window);
            say("done checks=" + QByteArray::number(harness.pop().calls.count(u"Connect")) +
                " boxes=" + QByteArray::number(harness.boxes.size()));
        }
    });
    waitUntilIdle(window);
    say(network.online() ? "ready online" : "ready offline");
    return app.exec();
}
