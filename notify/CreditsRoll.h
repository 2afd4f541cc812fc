// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <array>

namespace nuv {

// The ten credit rows, each 27 characters, centred by blanks, each short enough to fit the
// box in the widest face that stands in for Arial (DejaVu Sans).
inline constexpr std::array<const char*, 10> creditRows = {
    "           Nuv 0.5         ", "     Nuv Mail Notifier     ", "      Built with Qt 6      ",
    "    its own POP3 client    ", "                           ", "            from           ",
    "          Nuv Team         ", "       Copyright 2026      ", "                           ",
    "                           ",
};

// The rows' face: Arial, 20 points, or the face the desktop puts in its place.
inline QFont creditsFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(20);
    return font;
}

// Where the rows' text starts in the paint box, and the box's width that clips them.
inline constexpr int creditRowLeft = 20;
inline constexpr int creditBoxWidth = 328;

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
