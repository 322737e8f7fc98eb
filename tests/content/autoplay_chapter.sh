#!/usr/bin/env bash
# Plays every level of chapter one with the automatic player for five seeds, in parallel, and
# prints a table of results (W won, L lost, - unfinished or failed run). Exits non-zero when a
# run fails or a level is won by none of its seeds.
#   tests/content/autoplay_chapter.sh [path/to/velmora] [jobs]
set -u
bin="${1:-build/velmora}"
jobs="${2:-$(nproc)}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

run() {
  local level="$1" seed="$2" bin="$3" out="$4"
  local dir="$out/l${level}s${seed}"
  mkdir -p "$dir"
  # Bounded: a level ends within minutes of game time; headless frames run faster than real time.
  timeout 900 "$bin" --headless --level "$level" --autoplay --seed "$seed" --data-dir "$dir" \
    --log "$dir/log" --seconds 1500 >/dev/null 2>&1
  local rc=$?
  local r="-"
  if [ "$rc" -eq 0 ]; then
    if grep -q "Level $level won" "$dir/log"; then r="W"; elif grep -q "Level $level lost" "$dir/log"; then r="L"; fi
  fi
  echo "$level $seed $r $rc" >"$dir/result"
}
export -f run

for l in $(seq 0 27); do for s in 1 2 3 4 5; do echo "$l $s"; done; done |
  xargs -P "$jobs" -n 2 bash -c 'run "$0" "$1" "'"$bin"'" "'"$out"'"'

status=0
printf "level  seeds 1-5  wins\n"
for l in $(seq 0 27); do
  row="" wins=0
  for s in 1 2 3 4 5; do
    read -r _ _ r rc <"$out/l${l}s${s}/result"
    row+="$r "
    [ "$r" = W ] && wins=$((wins + 1))
    [ "$r" = - ] && status=1
  done
  printf "%5d  %s  %d\n" "$l" "$row" "$wins"
  [ "$wins" -eq 0 ] && status=1
done
exit $status
