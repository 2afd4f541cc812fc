// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/DemoState.h"

#include "platform/ini/IniFile.h"
#include "platform/protect/PasswordSealer.h"

namespace nuv::demo {

namespace {

// Stores the demo's address and sealed password in one ini section, and converts between a port
// and its address text. Both conversions share loopbackPrefix, so loopbackPort reads back what
// loopbackAddress writes.
const QString section = QStringLiteral("DemoMailbox");
const QString addressKey = QStringLiteral("Address");
const QString passwordKey = QStringLiteral("Password");
const QString loopbackPrefix = QStringLiteral("127.0.0.1:");

} // namespace

DemoState readDemoState(const QString& path)
{
    const IniFile file(path);
    DemoState state;
    state.address = readDemoAddress(path);
    // A password that cannot be unsealed becomes empty, which makes serve choose a new one.
    state.password =
        unsealPassword(file.ReadString(section, passwordKey, QString())).value_or(QString());
    return state;
}

QString readDemoAddress(const QString& path)
{
    return IniFile(path).ReadString(section, addressKey, QString());
}

void writeDemoState(const QString& path, const DemoState& state)
{
    IniFile file(path);
    file.WriteString(section, addressKey, state.address);
    file.WriteString(section, passwordKey, sealPassword(state.password));
}

quint16 loopbackPort(const QString& address)
{
    if (!address.startsWith(loopbackPrefix))
        return 0;
    bool ok = false;
    const uint port = address.sliced(loopbackPrefix.size()).toUInt(&ok);
    return ok && port <= 65535 ? quint16(port) : 0;
}

QString loopbackAddress(quint16 port)
{
    return loopbackPrefix + QString::number(port);
}

} // namespace nuv::demo
