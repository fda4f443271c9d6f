#!/usr/bin/env bash
# Compiler and linker launcher of `scripts/build-cost.sh --per-file`: runs one
# step and appends its CPU-seconds, its kind and its output to the cost log.
TIMEFORMAT='%U %S'
out=unknown
kind=compile
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  [[ "${args[i]}" == -o ]] && out="${args[i + 1]}"
done
[[ " $* " == *" -c "* ]] || kind=link
{ t=$( { time "$@" 2>&3 1>&4; } 2>&1 ); rc=$?; } 3>&2 4>&1
read -r user sys <<<"$(tail -1 <<<"$t")"
awk -v u="$user" -v s="$sys" -v k="$kind" -v o="$out" 'BEGIN { printf "%.2f %s %s\n", u + s, k, o }' >>"$QUORLANE_COST_LOG"
exit $rc
