#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build tree for a short while from fresh seeds, so
# that a change that breaks an entry point or one of its checks fails the test run.
# The targets are those the build lists in fuzz-targets.txt; the single-tag target
# starts from the tags of the seed files, every other one from the files themselves.
#
# usage: fuzz/smoke.sh BUILD_DIR SECONDS SWF_DIR...
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)

seeds=$build/seeds
rm -rf "$seeds" "$build/smoke"
python3 "$here/make_seeds.py" "$seeds" "$@"
mkdir -p "$build/artifacts"

seeds_of() {
  case "$1" in
    tag_fuzz) echo "$seeds/tags" ;;
    *) echo "$seeds/files" ;;
  esac
}

while read -r target; do
  [ -n "$target" ] || continue
  work=$build/smoke/$target
  mkdir -p "$work"
  echo "-- $target: ${seconds} s"
  if ! "$build/bin/$target" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "$work" "$(seeds_of "$target")" \
       >"$build/smoke/$target.log" 2>&1; then
    tail -n 40 "$build/smoke/$target.log"
    echo "$target failed; its log: $build/smoke/$target.log" >&2
    exit 1
  fi
  grep -E '^#[0-9]+ +DONE|stat::number_of_executed_units' "$build/smoke/$target.log" || true
done <"$build/fuzz-targets.txt"
