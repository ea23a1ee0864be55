#!/usr/bin/env bash
# Configures and builds the suite into build/; the program folder is build/bin.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/fetch-cedict.sh" "$root/build/cedict" ||
  echo "build: Loomvale's word list is skipped; Loomvale starts without dict.bsd" >&2
. "$root/scripts/ccache-env.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    "${launcher[@]}" >/dev/null
cmake --build "$root/build" --parallel "$(nproc)"
