// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/network/SystemNetworkState.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

// Runs the network state of this process's system bus and tells its test on stdout what it
// says, one a line: "ready online" or "ready offline" at the start, then "online", "offline"
// and "woke" as they come. It ends when its stdin does.

namespace {

void say(const QByteArray& line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    nuv::SystemNetworkState network;
    QObject::connect(&network, &nuv::NetworkState::onlineChanged,
                     [](bool online) { say(online ? "online" : "offline"); });
    QObject::connect(&network, &nuv::NetworkState::woke, [] { say("woke"); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    say(network.online() ? "ready online" : "ready offline");
    return QCoreApplication::exec();
}
