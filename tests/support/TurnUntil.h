// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace nuv::test {

// Turns the event loop until done() holds; false if it still does not after ms.
bool turnUntil(const std::function<bool()>& done, int ms = 30000);

} // namespace nuv::test
