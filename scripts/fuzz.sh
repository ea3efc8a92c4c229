#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a few seconds on its seed corpus.
# Any crash, leak or sanitizer report fails the run. The corpus in the repository is only read.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-5}"
build=build/fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVOLIX_FUZZ=ON -DVOLIX_BENCH=OFF -DBUILD_TESTING=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null

targets=()
for src in fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$src" .cpp)")
done
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

for t in "${targets[@]}"; do
    mkdir -p "$work/$t"
    if [ -d "fuzz/corpus/$t" ]; then
        cp -r "fuzz/corpus/$t/." "$work/$t/"
    fi
    echo "== fuzz $t (${seconds}s)"
    if ! "$build/fuzz/$t" -max_total_time="$seconds" -rss_limit_mb=2048 -artifact_prefix="$work/" \
        "$work/$t" >"$work/$t.log" 2>&1; then
        tail -n 60 "$work/$t.log"
        echo "fuzz target $t failed" >&2
        exit 1
    fi
    grep -E "^Done|stat::number_of_executed_units" "$work/$t.log" | tail -n 1 || true
done
