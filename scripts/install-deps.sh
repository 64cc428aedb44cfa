#!/usr/bin/env bash
# Installs what the builds and tests need and the machine lacks: CMake and the native
# toolchain, GoogleTest's sources, zlib and the LZMA SDK decoder for the host, mingw-w64
# for 32-bit Windows, Wine with its 32-bit part, Xvfb, and a locale with a decimal comma for
# the label tests. Debian packages only.
#   scripts/install-deps.sh            everything that ./test.sh needs
#   scripts/install-deps.sh --native   only what the native build needs (./run.sh)
set -euo pipefail

native_only=false
[ "${1:-}" = "--native" ] && native_only=true

packages=()
want() { packages+=("$@"); }

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# Installs what want() collected; the Wine packages need the 32-bit architecture.
install_wanted() {
  [ ${#packages[@]} -gt 0 ] || return 0
  echo "Installing: ${packages[*]}"
  if [[ " ${packages[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
}

command -v cmake >/dev/null || want cmake
command -v g++ >/dev/null || want g++
command -v python3 >/dev/null || want python3
[ -f /usr/src/googletest/CMakeLists.txt ] || want googletest
[ -f /usr/include/zlib.h ] || want zlib1g-dev
[ -f /usr/include/lzma/LzmaDec.c ] || want lzma-dev

if $native_only; then
  install_wanted
  exit 0
fi

[ -f /usr/include/benchmark/benchmark.h ] || want libbenchmark-dev
command -v i686-w64-mingw32-g++-posix >/dev/null || want g++-mingw-w64-i686
command -v i686-w64-mingw32-widl >/dev/null || command -v widl >/dev/null || want mingw-w64-tools
[ -f /usr/share/i18n/locales/de_DE ] || want locales
# zlib for the Windows host, static so that no DLL sits beside it.
[ -f /usr/i686-w64-mingw32/lib/libz.a ] || want libz-mingw-w64-dev
# Fuzzing (clang with libFuzzer) and the lifecycle check under memcheck.
command -v clang++ >/dev/null || want clang
compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null || want libclang-rt-14-dev
command -v valgrind >/dev/null || want valgrind
if ! command -v wine >/dev/null || ! dpkg -s wine32:i386 >/dev/null 2>&1; then
  want wine wine32:i386
fi
# The viewer window's tests: Wine's x11 driver on a private X display.
command -v Xvfb >/dev/null || want xvfb
# The viewer page's tests: Debian's chromium, driven from Node.js by playwright-core.
command -v node >/dev/null || want nodejs
command -v npm >/dev/null || want npm
command -v chromium >/dev/null || want chromium

# --peers: the other SWF parsers that bench/peers/run.sh compares with (npm brings
# swf-parser and avm1-parser from bench/peers/package-lock.json).
if [ "${1:-}" = "--peers" ]; then
  [ -d /usr/lib/python3/dist-packages/yaswfp ] || want python3-yaswfp
fi

install_wanted

# Labels must not follow the locale; the tests prove it under one with a decimal comma.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

# playwright-core as the committed lock file pins it; it downloads no browser.
viewer_tests="$(cd "$(dirname "$0")/.." && pwd)/tests/viewer"
if ! cmp -s "$viewer_tests/package-lock.json" "$viewer_tests/node_modules/.installed-lock.json"; then
  (cd "$viewer_tests" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null &&
   cp package-lock.json node_modules/.installed-lock.json)
fi
