// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <functional>
#include <utility>
#include <vector>

namespace nuv {

// Plays sounds through the process's one libcanberra context. The context lives on a
// thread of its own, so that neither connecting to the sound server nor opening a file
// ever holds up the caller's event loop.
class CanberraPlayer
{
public:
    using Properties = std::vector<std::pair<const char*, QByteArray>>;

    // Starts the sound that the properties describe and returns at once. When it cannot
    // be played, onFailure runs later on the application's thread.
    static void play(Properties properties, std::function<void()> onFailure);
};

} // namespace nuv
