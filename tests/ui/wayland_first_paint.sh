#!/usr/bin/env bash
# Kestrun on a Wayland desktop at scale 2: under a headless weston it paints its board
# and ends cleanly. Skipped (77) where weston is not installed or cannot start.
#
#   wayland_first_paint.sh <Kestrun program>
set -u
program=$1
command -v weston >/dev/null || { echo "weston is not installed"; exit 77; }

runtime=$(mktemp -d)
chmod 700 "$runtime"
# A first start writes the settings beside a build's program: put back what was there.
ini="$(dirname "$program")/Kestrun.ini"
saved=""
if [[ -f $ini ]]; then
  saved=$runtime/saved.ini
  cp "$ini" "$saved"
fi
socket=kestrun-test-$$
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket="$socket" --scale=2 \
  --idle-time=0 >"$runtime/weston.log" 2>&1 &
weston=$!
cleanup() {
  kill "$weston" 2>/dev/null
  wait "$weston" 2>/dev/null
  if [[ -n $saved ]]; then cp "$saved" "$ini"; else rm -f "$ini"; fi
  rm -rf "$runtime"
}
trap cleanup EXIT

for _ in $(seq 1 200); do
  [[ -S $runtime/$socket ]] && break
  sleep 0.05
done
if [[ ! -S $runtime/$socket ]]; then
  echo "weston did not start:"
  cat "$runtime/weston.log"
  exit 77
fi

out=$(env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
  KESTRUN_QUIT_AFTER_FIRST_PAINT=1 KESTRUN_FIRST_PAINT_PROBE=1 timeout 60 "$program" 2>&1)
status=$?
echo "$out"
if [[ $status -ne 0 ]]; then
  echo "Kestrun ended with $status"
  exit 1
fi
if ! grep -q '^first-paint ' <<<"$out"; then
  echo "Kestrun painted nothing"
  exit 1
fi
