#!/usr/bin/env bash
# Start-up to the first painted board and memory at rest, Kestrun against a bare Qt
# window, alternating runs in one go. Needs a display; starts Xvfb when there is none.
# Usage: bench/startup/startup_bench.sh [runs] [build folder]
set -euo pipefail
runs=${1:-7}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${2:-$root/build}
kestrun=$build/bin/Kestrun
bare=$build/bench/startup/bare_window
[[ -x $kestrun && -x $bare ]] || { echo "build first: scripts/build.sh" >&2; exit 1; }

if [[ -z ${DISPLAY:-} ]]; then
  Xvfb :97 -screen 0 1280x1024x24 >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null' EXIT
  export DISPLAY=:97
  sleep 1
fi
# A settings file that is past its first start, so no first-start message appears.
ini=$build/bin/Kestrun.ini
[[ -f $ini ]] && cp "$ini" "$ini.bench-saved"
printf '[Public]\nInstallation=BENCH\nEnginsCount=0\nShowStoneOrder=1\n' > "$ini"

# One start of a program with its arguments: prints "<ms to first paint> <resident KiB after
# a second at rest> <processor ms to first paint>".
measure() {
  local out start pid paint
  out=$(mktemp)
  start=$(date +%s%3N)
  KESTRUN_FIRST_PAINT_PROBE=1 "$@" >"$out" 2>/dev/null &
  pid=$!
  for _ in $(seq 1 500); do
    grep -q first-paint "$out" && break
    sleep 0.01
  done
  paint=$(awk '/first-paint/ {print $2}' "$out")
  cpu=$(awk '/first-paint/ {print $3}' "$out")
  sleep 1
  local rss
  rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
  kill $pid; wait $pid 2>/dev/null || true
  rm -f "$out"
  echo "$((paint - start)) $rss $cpu"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

load=$(cut -d' ' -f1-3 /proc/loadavg)
k_ms=(); k_kb=(); k_cpu=(); b_ms=(); b_kb=(); b_cpu=(); t_ms=(); t_cpu=()
for i in $(seq 1 "$runs"); do
  read -r ms kb cpu < <(measure "$kestrun"); k_ms+=("$ms"); k_kb+=("$kb"); k_cpu+=("$cpu")
  read -r ms kb cpu < <(measure "$bare"); b_ms+=("$ms"); b_kb+=("$kb"); b_cpu+=("$cpu")
  read -r ms kb cpu < <(measure "$bare" --one-line); t_ms+=("$ms"); t_cpu+=("$cpu")
done
rm -f "$ini"
[[ -f $ini.bench-saved ]] && mv "$ini.bench-saved" "$ini"

km=$(printf '%s\n' "${k_ms[@]}" | median); bm=$(printf '%s\n' "${b_ms[@]}" | median)
kk=$(printf '%s\n' "${k_kb[@]}" | median); bk=$(printf '%s\n' "${b_kb[@]}" | median)
kc=$(printf '%s\n' "${k_cpu[@]}" | median); bc=$(printf '%s\n' "${b_cpu[@]}" | median)
tm=$(printf '%s\n' "${t_ms[@]}" | median); tc=$(printf '%s\n' "${t_cpu[@]}" | median)
echo "runs: $runs (medians); load average before: $load"
echo "first paint:      Kestrun ${km} ms   bare Qt window ${bm} ms   ratio $(awk -v a="$km" -v b="$bm" 'BEGIN {printf "%.2f", a/b}')"
echo "processor time:   Kestrun ${kc} ms   bare Qt window ${bc} ms   ratio $(awk -v a="$kc" -v b="$bc" 'BEGIN {printf "%.2f", a/b}')  (to the first paint; hardly stretched by a busy machine)"
echo "one line of text: bare Qt window with one status line ${tm} ms (ratio $(awk -v a="$tm" -v b="$bm" 'BEGIN {printf "%.2f", a/b}') to the bare window), processor ${tc} ms"
echo "memory at rest:   Kestrun ${kk} KiB  bare Qt window ${bk} KiB  ratio $(awk -v a="$kk" -v b="$bk" 'BEGIN {printf "%.2f", a/b}')"
echo "Kestrun runs (ms): ${k_ms[*]}"
