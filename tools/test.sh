#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build, the
# tests built with AddressSanitizer and UndefinedBehaviorSanitizer (all but the
# two below), and a short run of each fuzz target. "--quick" runs the plain
# build's tests only.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
build
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
[[ "${1:-}" == "--quick" ]] && exit 0

echo "== Tests built with sanitizers"
# The benchmarks are only run by hand, and the plain build keeps them compiling.
build "$ROOT/build-sanitize" -DRENDOLIA_SANITIZE=ON -DRENDOLIA_BENCHMARKS=OFF
# Left out here, as the plain stage runs them: tst_frontsources spends its time in ffmpeg's
# conversions and tst_install in packaging, neither of which the sanitizers see into; the
# front's rewriting and the program they drive are checked here by tst_converterfront and
# the window's tests.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions="$ROOT/tools/lsan.supp":print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$ROOT/build-sanitize" --output-on-failure -j"$(nproc)" -E '^(tst_frontsources.*|tst_install)$'

echo "== Fuzz targets"
fuzz="$ROOT/build-fuzz"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DRENDOLIA_BENCHMARKS=OFF -DRENDOLIA_FUZZ=ON >/dev/null
targets=(fuzz_language fuzz_update fuzz_framesize fuzz_progress fuzz_reservation fuzz_front fuzz_liststate)
cmake --build "$fuzz" -j"$(nproc)" --target "${targets[@]}"
for target in "${targets[@]}"; do
    corpus="$fuzz/corpus/${target#fuzz_}"
    mkdir -p "$corpus"
    if ! ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$ROOT/tools/lsan.supp":print_suppressions=0 \
        "$fuzz/fuzz/$target" -max_total_time="${FUZZ_SECONDS:-20}" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$fuzz/$target-" "$corpus" "$ROOT/fuzz/corpus/${target#fuzz_}" >"$fuzz/$target.log" 2>&1
    then
        tail -n 40 "$fuzz/$target.log"
        echo "$target found a fault; the input is in $fuzz/$target-*"
        exit 1
    fi
    tail -n 1 "$fuzz/$target.log"
done
