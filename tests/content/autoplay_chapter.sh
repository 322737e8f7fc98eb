#!/usr/bin/env bash
# Plays levels with the automatic player and prints a table of results. Each level tries seeds
# 1 to 5 in turn until one wins (W won, L lost, - unfinished or failed run); levels run in
# parallel. Exits non-zero when a run fails, a level is won by none of its seeds, or a log
# warns of a missing component class, object template or data asset. "--autoplay=screen
# --window 1280x720" as more options lets the screen player play instead.
#   tests/content/autoplay_chapter.sh [path/to/velmora] [jobs, 0 for every core] [first level] [last level]
#                                     [more options for every run, e.g. --frame-rate 144]
set -u
bin="${1:-build/velmora}"
jobs="${2:-0}"
[ "$jobs" -gt 0 ] 2>/dev/null || jobs="$(nproc)"
first="${3:-0}"
last="${4:-83}"
shift $(($# < 4 ? $# : 4))
more="$*"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

play() {
  local level="$1" bin="$2" out="$3" more="$4"
  local row="" status=0 won=0
  for seed in 1 2 3 4 5; do
    local dir="$out/l${level}s${seed}"
    mkdir -p "$dir"
    # Bounded: a level ends within minutes of game time; headless frames run faster than real time.
    timeout 900 "$bin" --headless --level "$level" --autoplay --seed "$seed" --data-dir "$dir" \
      --log "$dir/log" --seconds 1500 $more >/dev/null 2>&1
    local rc=$? r="-"
    if [ "$rc" -eq 0 ]; then
      if grep -q "Level $level won" "$dir/log"; then r="W"; elif grep -q "Level $level lost" "$dir/log"; then r="L"; fi
    fi
    [ "$r" = - ] && status=1
    local missing
    missing="$(grep -m1 -E '^\[warn\] (No component class named|No object template|No data asset)' "$dir/log")"
    if [ -n "$missing" ]; then
      r="${r}!"
      status=1
      echo "$missing" >"$out/missing$level"
    fi
    row+="$r "
    if [ "${r:0:1}" = W ]; then won=1; break; fi
  done
  echo "$level $won $status $row" >"$out/result$level"
}
export -f play

seq "$first" "$last" | xargs -P "$jobs" -I{} bash -c 'play {} "$@"' _ "$bin" "$out" "$more"

status=0
printf "level  won  seeds played (! a missing class, template or asset)\n"
for l in $(seq "$first" "$last"); do
  if ! read -r _ won st row <"$out/result$l"; then
    printf "%5d  no result\n" "$l"
    status=1
    continue
  fi
  printf "%5d  %3s  %s\n" "$l" "$([ "$won" = 1 ] && echo yes || echo NO)" "$row"
  [ -f "$out/missing$l" ] && sed 's/^/       /' "$out/missing$l"
  [ "$won" = 1 ] || status=1
  [ "$st" = 0 ] || status=1
done
exit $status
