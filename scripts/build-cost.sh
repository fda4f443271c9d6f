#!/usr/bin/env bash
# What a cold build of `make test` costs: configures a fresh build folder,
# builds every target with the compiler cache off and prints the wall time and
# the CPU-seconds (user + system) that compiling and linking took.
#
#   scripts/build-cost.sh [--per-file] [--jobs N] [DIR] [-- cmake flags...]
#
# DIR defaults to build-cost and is removed first. --per-file also writes
# DIR/cost-per-file.txt: the CPU-seconds of every compile and link step,
# dearest first, to see which translation units and programs to work on.
set -euo pipefail
cd "$(dirname "$0")/.."

per_file=0
jobs=$(nproc)
dir=build-cost
while [[ $# -gt 0 ]]; do
  case "$1" in
    --per-file) per_file=1; shift ;;
    --jobs) jobs="$2"; shift 2 ;;
    --) shift; break ;;
    *) dir="$1"; shift ;;
  esac
done

rm -rf "$dir"
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
flags=(-DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=)
if [[ $per_file -eq 1 ]]; then
  log="$dir/cost-steps.log"
  launcher="$PWD/scripts/build-cost-step.sh"
  flags=(-DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher"
         -DCMAKE_CXX_LINKER_LAUNCHER="$launcher")
  export QUORLANE_COST_LOG="$log"
fi
export CCACHE_DISABLE=1
cmake -S . -B "$dir" -G Ninja "${flags[@]}" "$@" >/dev/null

# The shell's `time` counts the CPU time of every child that finished, the
# compilers and linkers ninja started included; configuring is left out.
TIMEFORMAT='%R %U %S'
{ time cmake --build "$dir" -j "$jobs" >"$dir/cost-build.log" 2>&1; } 2>"$dir/cost-time.txt" ||
  { tail -40 "$dir/cost-build.log"; exit 1; }
read -r wall user sys <"$dir/cost-time.txt"
wall=$(awk -v w="$wall" 'BEGIN { printf "%.0f", w }')
cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.0f", u + s }')
steps=$(grep -c '^\[' "$dir/cost-build.log" || true)
echo "build-cost: $steps steps, -j $jobs, wall ${wall} s, CPU ${cpu} s (user+sys), $(uptime | sed 's/.*load/load/')"

if [[ $per_file -eq 1 ]]; then
  sort -rn "$log" >"$dir/cost-per-file.txt"
  awk '{ s += $1; if ($2 == "link") l += $1; else c += $1 } END {
    printf "build-cost: compile %.0f s, link %.0f s (per step, summed)\n", c, l }' "$log"
  echo "build-cost: dearest steps in $dir/cost-per-file.txt"
fi
