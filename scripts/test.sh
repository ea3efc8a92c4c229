#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: a normal build and a build
# with AddressSanitizer and UndefinedBehaviorSanitizer (any report fails the run). The tree is
# also compiled with clang, without a third run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
# One link per 3 GB of free memory: the sanitizer build's test links take over 2 GB each.
available_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)
link_jobs=$(( available_kb / (3 * 1024 * 1024) ))
[ "$link_jobs" -ge 1 ] || link_jobs=1
[ "$link_jobs" -le "$jobs" ] || link_jobs=$jobs
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

echo "== normal build"
cmake -S . -B build/normal -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOLIX_LINK_JOBS="$link_jobs" >/dev/null
cmake --build build/normal -j "$jobs"
ctest --test-dir build/normal -j "$jobs" --output-on-failure --no-tests=error

echo "== clang build (compile only)"
# The whole tree must compile with clang as well; its tests already ran in the normal build, and
# the links are skipped to keep the time down. No debug information: the objects are only a check,
# and it keeps the disk the three builds need down.
CC=clang CXX=clang++ cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=None >/dev/null
mapfile -t objects < <(ninja -C build/clang -t targets all | awk -F: '/\.o: / {print $1}')
ninja -C build/clang -j "$jobs" "${objects[@]}"

if [ -x scripts/fuzz.sh ]; then
    echo "== fuzz targets"
    scripts/fuzz.sh
fi

echo "== sanitizer build"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOLIX_SANITIZE=ON -DVOLIX_BENCH=OFF -DVOLIX_LINK_JOBS="$link_jobs" >/dev/null
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan -j "$jobs" --output-on-failure --no-tests=error
