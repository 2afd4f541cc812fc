#pragma once

namespace nuv {

// Whether a tray is there to take an icon: a StatusNotifierItem host or an XEmbed tray.
// Qt looks for the StatusNotifierItem host only once per process and keeps the answer, so
// a host that starts after the first look would never be used; this looks afresh each
// time, and Qt is asked only once a tray is there.
bool isTrayAvailable();

} // namespace nuv
