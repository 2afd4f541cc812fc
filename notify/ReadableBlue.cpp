// SPDX-License-Identifier: GPL-3.0-or-later
#include "notify/ReadableBlue.h"

#include <cmath>

namespace nuv {

namespace {

// Picks a blue by measured contrast: colours become luminances, two luminances become a ratio, and
// the blue is shifted step by step until its ratio with the page reaches this threshold.
constexpr double enough = 4.5;

double luminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double one = luminance(a) + 0.05;
    const double other = luminance(b) + 0.05;
    return one > other ? one / other : other / one;
}

QColor readableBlue(const QColor& page)
{
    const QColor blue(0, 0, 255);
    // On white, 1.05 / 0.1222 is about 8.6 and pure blue stays; on black, 0.1222 / 0.05 is about
    // 2.4 and the search starts.
    if (contrastRatio(blue, page) >= enough)
        return blue;
    // Towards white where white stands out more than black, else towards black; each step
    // keeps the hue blue.
    const bool lighten = contrastRatio(Qt::white, page) > contrastRatio(Qt::black, page);
    QColor candidate = blue;
    // Step 255 is plain white or black, and the better of the two reaches over 4.5 on any page, so
    // the search ends with a colour that passes.
    for (int step = 1; step <= 255; ++step) {
        candidate = lighten ? QColor(step, step, 255) : QColor(0, 0, 255 - step);
        if (contrastRatio(candidate, page) >= enough)
            break;
    }
    return candidate;
}

} // namespace nuv
