// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace nuv {

// Whether the network is up, as NetworkManager sees it. Where NetworkManager does not run
// (no system bus, or no such service on it), the network counts as up for good.
class ConnectivityWatch : public QObject
{
    Q_OBJECT
public:
    explicit ConnectivityWatch(QObject* parent = nullptr);

    // False only while NetworkManager reports no connection at all; a local or site-wide
    // connection counts, since a mail server may be inside that network.
    bool online() const { return m_online; }

Q_SIGNALS:
    void onlineChanged(bool online);

private:
    void setOnline(bool online);

    bool m_online = true;
};

} // namespace nuv
