#!/usr/bin/env bash
# Runs every fuzz target at once for SECONDS, each in FORKS processes (default
# 1), on a working copy of its seed corpus under BUILD_DIR/fuzz-runs; the
# seeds in fuzz/corpus stay as they are. Fails when any target finds a crash,
# a leak, a hang (an input that runs longer than 10 s) or a failed check.
# Usage: fuzz/run_fuzzers.sh BUILD_DIR SECONDS [FORKS]
set -uo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS [FORKS]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
forks=${3:-1}
seeds=$(cd "$(dirname "$0")" && pwd)/corpus
work="$build/fuzz-runs"
targets=(fuzz_line_reader fuzz_reference_table fuzz_compile fuzz_dos_name fuzz_round_trip fuzz_po2kvat)

rm -rf "$work"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
  options=(-max_total_time="$seconds" -timeout=10 -close_fd_mask=1 -print_final_stats=1
           -artifact_prefix="$work/$target/artifacts/")
  if [ "$forks" -gt 1 ]; then options+=(-fork="$forks"); fi
  "$build/fuzz/$target" "${options[@]}" "$work/$target/corpus" "$seeds/$target" >"$work/$target.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}" && [ -z "$(ls -A "$work/$target/artifacts")" ]; then
    rate=$(grep -E '^stat::average_exec_per_sec|exec/s' "$work/$target.log" | tail -1)
    echo "$target: no finding in ${seconds}s ($rate)"
  else
    status=1
    echo "$target: FINDING, see $work/$target.log and $work/$target/artifacts" >&2
    tail -n 40 "$work/$target.log" >&2
  fi
done
exit $status
