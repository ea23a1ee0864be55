#!/usr/bin/env bash
# Builds the Debian package: scripts/package.sh [build folder]  (default build/)
# The package lands in <build folder>/package/kestrun_<version>_amd64.deb.
#
# scripts/package.sh --check [build folder] also installs the package with apt-get
# (root), starts Kestrun and Loomvale from /usr/games and /usr/bin offscreen as the user
# nobody, each
# ending itself after its first paint, checks that their settings went to the user's
# configuration folder, and removes the package again.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi
build=${1:-$root/build}

# Only what is installed is built: the package does not wait for the tests.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target kestrun_installed
rm -f "$build"/package/kestrun_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/package/kestrun_*_*.deb)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
[[ $check == 1 ]] || exit 0

apt-get install -y "$deb"
home=$(mktemp -d)
chown nobody:nogroup "$home"
trap 'rm -rf "$home"' EXIT
start() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups -- env -u XDG_RUNTIME_DIR \
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    QT_QPA_PLATFORM=offscreen KESTRUN_QUIT_AFTER_FIRST_PAINT=1 \
    timeout 60 "$1"
  echo "started and ended: $1"
}
start /usr/games/kestrun
start /usr/bin/loomvale
for file in Kestrun.ini Loomvale.ini; do
  [[ -f $home/.config/kestrun/$file ]] || { echo "missing: ~/.config/kestrun/$file" >&2; exit 1; }
done
grep -q '^rntms=11' "$home/.config/kestrun/Kestrun.ini"
if [[ -n $(find /usr/lib/kestrun -newer "$deb" -type f) ]]; then
  echo "written into /usr/lib/kestrun:" >&2
  find /usr/lib/kestrun -newer "$deb" -type f >&2
  exit 1
fi
echo "settings in the user's folder: $(ls "$home/.config/kestrun")"
apt-get remove -y kestrun
