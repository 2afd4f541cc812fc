// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/POP3Main.h"

#include "platform/core/Guard.h"

namespace nuv {

namespace {

// After a wake the network needs a moment to come back; a check at once would only fail.
constexpr int wakeCheckDelayMs = 5000;

} // namespace

std::unique_ptr<ConnectivityWatch> TfrmPOP3::watchConnectivity()
{
    auto watch = std::make_unique<ConnectivityWatch>();
    connect(watch.get(), &ConnectivityWatch::onlineChanged, this,
            [this](bool online) { guarded([&] { connectivityChanged(online); }); });
    return watch;
}

std::unique_ptr<SleepWatch> TfrmPOP3::watchSleep()
{
    m_wakeCheck.setSingleShot(true);
    m_wakeCheck.setInterval(wakeCheckDelayMs);
    connect(&m_wakeCheck, &QTimer::timeout, this, [this] {
        // Only the timer checks by itself: a disabled one wakes to no check.
        if (Timer1->Enabled())
            guarded([this] { Timer1Timer(Timer1); });
    });
    auto watch = std::make_unique<SleepWatch>();
    connect(watch.get(), &SleepWatch::woke, &m_wakeCheck, qOverload<>(&QTimer::start));
    return watch;
}

bool TfrmPOP3::holdTickWhileOffline()
{
    if (m_connectivity->online())
        return false;
    m_tickHeld = true;
    return true;
}

void TfrmPOP3::connectivityChanged(bool online)
{
    if (!online || !m_tickHeld)
        return;
    // However many ticks were held back, the network's return makes up for them with one.
    m_tickHeld = false;
    if (Timer1->Enabled())
        btnCheckClick(Timer1);
}

} // namespace nuv
