// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace nuv::demo {

// What the demo mailbox keeps between runs, in a file of the build tree readable by its
// owner only: where it listened and the password it accepts, sealed like the one in the
// settings file, so that no password lies on disk in the clear.
struct DemoState
{
    QString address;  // "127.0.0.1:port"; empty before the first run
    QString password; // empty when absent or when this account's key no longer unseals it
};

DemoState readDemoState(const QString& path);
// The address alone, without touching the key stores.
QString readDemoAddress(const QString& path);
// Raises FrameworkError when the file cannot be written or no key store keeps a key.
void writeDemoState(const QString& path, const DemoState& state);

// The port of an address "127.0.0.1:port", 0 when the text is not one.
quint16 loopbackPort(const QString& address);
QString loopbackAddress(quint16 port);

} // namespace nuv::demo
