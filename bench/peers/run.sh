#!/usr/bin/env bash
# Installs the peers from their registries (Debian's python3-yaswfp, npm's swf-parser
# and avm1-parser at the versions of package-lock.json), builds our side, runs every
# parser over the uncompressed corpus movies in one process each, and prints the
# medians side by side with the ratios.
# Usage: bench/peers/run.sh [REPEATS]   (environment: QUILLON_CORPUS, BUILD_DIR)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
repeats=${1:-11}
corpus=${QUILLON_CORPUS:-$root/../shared/corpus}
[ -d "$corpus" ] || corpus=/work/shared/corpus
build=${BUILD_DIR:-$root/build/release}

"$root/scripts/install-deps.sh" --peers
(cd "$here" && npm ci --no-audit --no-fund --silent)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target engine_files >/dev/null

# Uncompressed movies (signature FWS), the inflated twins included, less the excluded.
mapfile -t files < <(cd "$corpus" && find . -name '*.swf' | sed 's|^\./||' | sort |
  grep -vxF -f <(grep -v '^#' "$here/excluded.txt") |
  while read -r path; do [ "$(head -c 3 "$path")" = FWS ] && echo "$corpus/$path"; done)
echo "${#files[@]} uncompressed movies of $corpus; medians of $repeats runs each"

results=$(mktemp)
trap 'rm -f "$results"' EXIT
"$build/bin/engine_files" "$repeats" "${files[@]}" >>"$results"
node "$here/swf_parser_peer.mjs" "$repeats" "${files[@]}" >>"$results"
# Debian's Python, whose dist-packages hold yaswfp; yaswfp is slow, so fewer runs.
/usr/bin/python3 "$here/yaswfp_peer.py" "$(( (repeats + 3) / 4 ))" "${files[@]}" >>"$results"

python3 - "$results" <<'PY'
import json, sys
rows = [json.loads(line) for line in open(sys.argv[1])]
ours = rows[0]
print(f"{'parser':<16}{'wall ms':>10}{'cpu ms':>10}{'wall ratio':>12}{'cpu ratio':>11}")
for row in rows:
    print(f"{row['peer']:<16}{row['median_ms']:>10.1f}{row['median_cpu_ms']:>10.1f}"
          f"{row['median_ms'] / ours['median_ms']:>12.1f}{row['median_cpu_ms'] / ours['median_cpu_ms']:>11.1f}")
print(f"quillon engine: {ours['items']} items, {ours['items'] / ours['median_cpu_ms'] / 1000:.1f} M items/s of processor time")
PY
