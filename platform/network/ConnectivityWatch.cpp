// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConnectivityWatch.h"

#include <QNetworkInformation>

namespace nuv {

namespace {

bool isOnline(QNetworkInformation::Reachability reachability)
{
    // Unknown is what a backend says before it knows, and while NetworkManager connects or
    // sleeps: holding checks back then would only lose them.
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

} // namespace

ConnectivityWatch::ConnectivityWatch(QObject* parent) : QObject(parent)
{
    // By name, so that no other backend's guess stands in for NetworkManager's own report.
    // The instance is the process's one; loading it again is harmless.
    if (!QNetworkInformation::loadBackendByName(u"networkmanager"))
        return;
    QNetworkInformation* information = QNetworkInformation::instance();
    m_online = isOnline(information->reachability());
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                setOnline(isOnline(reachability));
            });
}

void ConnectivityWatch::setOnline(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    Q_EMIT onlineChanged(online);
}

} // namespace nuv
