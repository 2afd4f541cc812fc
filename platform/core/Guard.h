// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <utility>

namespace nuv {

// Shows an error that reached the event loop: the standard error box captioned with the
// application title.
void showDefaultErrorReport(const char* what);

// Runs one event handler. An error raised in it ends the handler, is shown by the default
// error report, and the program goes on; no exception unwinds into Qt's own frames.
template <class Handler> void guarded(Handler&& handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        showDefaultErrorReport(e.what());
    } catch (...) {
        showDefaultErrorReport(nullptr);
    }
}

} // namespace nuv
