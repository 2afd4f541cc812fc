#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One stage per label: the tests of a ctest preset that carry it, one label after another.
# Meant to run inside scripts/with-test-services, whose services the tests share.
#   scripts/lib/label-stages.sh PRESET JOBS LABEL...
set -euo pipefail
preset=$1 jobs=$2
shift 2
# shellcheck source=stages.sh
. "$(dirname "$0")/stages.sh"
for label in "$@"; do
    stage "$label" ctest --preset "$preset" -L "^$label\$" -j "$jobs"
done
