#!/usr/bin/env bash
# Checks the Debian package as a distribution would: scripts/check-package.sh [--install]
# [build folder] (default build/). Builds it with scripts/package.sh, then, installing
# nothing:
#   - its files: all under /usr and /etc, owned by root, no folder of the build machine;
#     the game's command in /usr/games, every command's manual page, the copyright file
#     and changelog; the peer directory's program, link, unit and options file;
#   - its control files: the options file is a conffile; no maintainer script enables or
#     starts the directory service (an administrator does: systemctl enable --now), nor
#     runs ldconfig (the cipher library is private to the programs beside it); each
#     dependency is named once;
#   - the unit, unpacked, with systemd-analyze verify;
#   - lintian (apt-get install lintian): its findings are printed, and an error fails.
# With --install (as root): installs the package with apt-get, asks the installed
# kestrun-directory for --help and once on a loopback port, removes the package (the
# options file stays, as a conffile does) and purges it (the options file goes).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
install=0
if [[ ${1:-} == --install ]]; then
  install=1
  shift
fi
build=${1:-$root/build}

"$root/scripts/package.sh" "$build" >/dev/null
deb=$(ls "$build"/package/kestrun_*_*.deb)
echo "package: $deb"
failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

# The file list.
listing=$(dpkg-deb --contents "$deb")
paths=$(awk '{print $6}' <<<"$listing")
for path in ./usr/lib/kestrun/kestrun-directory ./usr/bin/kestrun-directory \
  ./usr/lib/systemd/system/kestrun-directory.service ./etc/default/kestrun-directory \
  ./usr/games/kestrun ./usr/bin/loomvale ./usr/bin/loomvale-lookup \
  ./usr/share/man/man6/kestrun.6.gz ./usr/share/man/man1/loomvale.1.gz \
  ./usr/share/man/man1/loomvale-lookup.1.gz ./usr/share/man/man1/kestrun-directory.1.gz \
  ./usr/share/doc/kestrun/changelog.gz ./usr/share/doc/kestrun/copyright; do
  grep -qxF "$path" <<<"$paths" || fail "not in the package: $path"
done
outside=$(grep -vE '^\./(usr|etc)?(/|$)' <<<"$paths" || true)
[[ -z $outside ]] || fail "outside /usr and /etc: $outside"
owners=$(awk '$2 != "root/root" {print $2, $6}' <<<"$listing")
[[ -z $owners ]] || fail "not owned by root: $owners"
if dpkg-deb --fsys-tarfile "$deb" | tar -xO --wildcards './usr/lib/systemd/*' './etc/*' |
  grep -qF "$build"; then
  fail "a folder of the build machine in the unit or the options file"
fi

# The control files.
control=$(mktemp -d)
trap 'rm -rf "$control"' EXIT
dpkg-deb --control "$deb" "$control/DEBIAN"
grep -qxF /etc/default/kestrun-directory "$control/DEBIAN/conffiles" ||
  fail "the options file is not a conffile"
if grep -lsE 'systemctl|deb-systemd' "$control"/DEBIAN/{preinst,postinst,prerm,postrm}; then
  fail "a maintainer script starts or enables the directory service"
fi
if grep -lsE 'ldconfig' "$control"/DEBIAN/{preinst,postinst,prerm,postrm}; then
  fail "a maintainer script runs ldconfig"
fi
twice=$(dpkg-deb --field "$deb" Depends | tr ',' '\n' | awk '{print $1}' | sort | uniq -d)
[[ -z $twice ]] || fail "named twice in Depends: $twice"

# The unit in the unpacked tree, naming the program there.
tree=$control/tree
dpkg-deb --extract "$deb" "$tree"
if command -v systemd-analyze >/dev/null; then
  mkdir "$control/units"
  sed "s#/usr/lib/kestrun/#$tree/usr/lib/kestrun/#" \
    "$tree/usr/lib/systemd/system/kestrun-directory.service" \
    >"$control/units/kestrun-directory.service"
  systemd-analyze verify --man=no "$control/units/kestrun-directory.service" ||
    fail "systemd-analyze verify"
else
  echo "systemd-analyze is not installed: the unit is not verified"
fi

# lintian.
if command -v lintian >/dev/null; then
  findings=$(lintian --tag-display-limit 0 "$deb" 2>/dev/null || true)
  [[ -z $findings ]] && echo "lintian: no findings" || echo "$findings"
  errors=$(grep '^E:' <<<"$findings" || true)
  [[ -z $errors ]] || fail "lintian reports errors: $errors"
else
  echo "lintian is not installed (apt-get install lintian): not run"
fi
[[ $install == 1 ]] || { [[ $failed == 0 ]] && echo "package checks passed"; exit $failed; }

# Installed, removed, purged.
apt-get install -y "$deb" >/dev/null
/usr/bin/kestrun-directory --help | grep -q -- --redis || fail "kestrun-directory --help"
for page in man6/kestrun.6.gz man1/loomvale.1.gz man1/loomvale-lookup.1.gz \
  man1/kestrun-directory.1.gz; do
  [[ -f /usr/share/man/$page ]] || fail "manual page not installed: $page"
done
log=$control/directory.log
/usr/bin/kestrun-directory --port 0 --bind 127.0.0.1 2>"$log" &
program=$!
for _ in $(seq 50); do
  grep -q 'listening on' "$log" && break
  sleep 0.1
done
port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log")
if [[ -z $port ]] || ! curl -sf "http://127.0.0.1:$port/" >/dev/null; then
  fail "the installed directory does not answer: $(cat "$log")"
fi
kill "$program"
wait "$program" || true
apt-get remove -y kestrun >/dev/null
[[ -f /etc/default/kestrun-directory ]] || fail "removing took the options file"
[[ ! -e /usr/lib/kestrun ]] || fail "removing left /usr/lib/kestrun"
apt-get purge -y kestrun >/dev/null
[[ ! -e /etc/default/kestrun-directory ]] || fail "purging left the options file"
[[ $failed == 0 ]] && echo "package checks passed, installed and removed"
exit $failed
