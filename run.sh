#!/usr/bin/env bash
# Runs the host vizmora on files (the bundled sample movie when none is given),
# building it first if needed; installs only what the native build needs. Every
# argument goes to vizmora: see ./run.sh --help.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh" --native >&2 # keeps stdout for vizmora
(
  cd "$root"
  cmake -S . -B build/linux -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/linux -j"$(nproc 2>/dev/null || echo 2)" --target vizmora tagloom >/dev/null
)
exec "$root/build/linux/bin/vizmora" "$@"
