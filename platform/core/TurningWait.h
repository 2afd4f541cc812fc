// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace nuv {

namespace detail {
void runTurning(const std::function<void()>& work);
}

// Runs work to its end on a thread of its own while the application's event loop goes on
// handling events (timers, sockets, tray clicks), then returns what work returned or throws
// what it threw. Waits may nest: a handler that runs during the wait can start another, and
// each returns once its own work has finished. On any other thread than the application's,
// or without a QCoreApplication, work simply runs in place. work must not need the calling
// thread, which is busy waiting for it.
template <class Work> std::invoke_result_t<Work&> waitTurning(Work&& work)
{
    using Result = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<Result>) {
        detail::runTurning([&] { work(); });
    } else {
        std::optional<Result> result;
        detail::runTurning([&] { result.emplace(work()); });
        return std::move(*result);
    }
}

} // namespace nuv
