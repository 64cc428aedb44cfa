#!/usr/bin/env bash
# Installs what is missing, builds both targets (native Linux and 32-bit Windows) and
# runs every test: natively, and under Wine for Windows.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)

scripts/install-deps.sh

stamp() { date +%s; }
begin=$(stamp)

echo "== Linux: build"
cmake -S . -B build/linux -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/linux -j"$jobs"
built_linux=$(stamp)
echo "== Linux: test"
ctest --test-dir build/linux --output-on-failure -j"$jobs"
tested_linux=$(stamp)

echo "== Linux with address and undefined-behaviour checks: build and test"
cmake -S . -B build/linux-checked -DCMAKE_BUILD_TYPE=Debug -DQUILLON_SANITIZE=address,undefined >/dev/null
cmake --build build/linux-checked -j"$jobs"
ctest --test-dir build/linux-checked --output-on-failure -j"$jobs"
checked=$(stamp)

echo "== Windows (32-bit, mingw-w64): build"
cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/win32 -j"$jobs"
built_windows=$(stamp)
echo "== Windows: test under Wine"
ctest --test-dir build/win32 --output-on-failure -j"$jobs"
echo "== Windows: the viewer page is the native one, byte for byte"
tests/viewer/same_page.sh "$root/build/linux/bin/vizmora" "$root/build/win32/wine-run.sh" \
  "$root/build/win32/bin/vizmora.com" "$(cd "$root/../shared/corpus" && pwd)" "$root/build/win32/same-page"
tested_windows=$(stamp)

# Hardening: fuzz entry points, engine lifecycles under memcheck, and the same tree
# from the native and the Windows host.
corpus=$(cd "$root/../shared/corpus" && pwd)
echo "== Fuzz targets (clang, libFuzzer): build and run each for 30 s"
cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DQUILLON_FUZZ=ON \
      -DQUILLON_SANITIZE=address,undefined,fuzzer-no-link >/dev/null
cmake --build build/fuzz -j"$jobs" --target fuzz_targets
fuzz/smoke.sh build/fuzz 30 "$corpus" samples
fuzzed=$(stamp)
echo "== Engine lifecycles under memcheck"
valgrind -q --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect,possible \
         --errors-for-leak-kinds=definite,indirect,possible \
         build/linux/bin/hardening_lifecycle_host "$corpus"/edge/*.swf "$corpus"/freehep/*.swf
lifecycles=$(stamp)
echo "== One tree on both targets: vizmora natively and vizmora.com under Wine"
python3 tests/e2e/cross_target.py build/linux/bin/vizmora build/win32/wine-run.sh build/win32/bin/vizmora.com "$corpus"
compared=$(stamp)
echo "Hardening: fuzzing $((fuzzed - tested_windows)) s, memcheck $((lifecycles - fuzzed)) s," \
     "cross-target comparison $((compared - lifecycles)) s"

echo "Linux: build $((built_linux - begin)) s, tests $((tested_linux - built_linux)) s;" \
     "checked build and tests $((checked - tested_linux)) s;" \
     "Windows: build $((built_windows - checked)) s, tests $((tested_windows - built_windows)) s"
