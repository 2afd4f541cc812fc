// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace nuv::bench {

// The high-water mark of this process image's resident memory, in kilobytes (-1 when it
// cannot be read); unlike getrusage's, it does not carry over the parent's peak across exec.
long peakResidentKilobytes();

} // namespace nuv::bench
