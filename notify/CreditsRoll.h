// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

namespace nuv {

// The ten credit rows, each 27 characters, centred by blanks.
inline constexpr std::array<const char*, 10> creditRows = {
    "           Nuv 0.5         ", "  Nuv POP3 Mail Notifier   ", "  Built with C++ and Qt 6  ",
    " uses Nuv's own POP3 client", "                           ", "            from           ",
    "          Nuv Team         ", "       Copyright 2026      ", "                           ",
    "                           ",
};

// Frames of the roll for a text height h: the rows enter from below the box and move up
// one pixel a frame until the last row has left it; none when that is a negative count.
constexpr int creditFrameCount(int h)
{
    return 10 * h + 101 > 0 ? 10 * h + 101 : 0;
}

// Top of row r (1 to 10) in frame k (from 0), in the paint box's coordinates.
constexpr int creditRowTop(int k, int r, int h)
{
    return 100 - k + (r - 1) * h;
}

} // namespace nuv
