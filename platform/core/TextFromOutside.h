// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace nuv {

// Characters in text that a server or a sender chose, which would make it show as something
// else than what it says: a line break or another control starts a line of its own or hides
// text, and the bidi embedding, override and isolate characters reorder what follows them,
// our own words included.

// C0 and C1 controls and DEL.
constexpr bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

// The controls, and the Unicode line and paragraph separators.
constexpr bool isControlOrLineBreak(char32_t c)
{
    return isControl(c) || c == 0x2028 || c == 0x2029;
}

// LRE, RLE, PDF, LRO, RLO and LRI, RLI, FSI, PDI.
constexpr bool isBidiEmbeddingOrIsolate(char32_t c)
{
    return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// The marks ALM, LRM and RLM: they reorder only what stands next to them.
constexpr bool isBidiMark(char32_t c)
{
    return c == 0x061c || c == 0x200e || c == 0x200f;
}

} // namespace nuv
