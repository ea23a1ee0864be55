#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kestrun from its program folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/build.sh"
exec "$root/build/bin/Kestrun"
