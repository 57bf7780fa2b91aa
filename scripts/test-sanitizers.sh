#!/usr/bin/env bash
# Builds and runs the sanitizer checks with clang:
#   build-asan/  AddressSanitizer + UndefinedBehaviorSanitizer: every unit test, then each fuzz
#                target for a fixed time on its seed corpus in fuzz/corpus/;
#   build-tsan/  ThreadSanitizer: the concurrency test.
# Fails on any failed test, crash, leak, timeout or sanitizer report. ZINDO_FUZZ_SECONDS sets the
# time per fuzz target (60 by default). Builds take the shared build lock, as every build here does.
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds="${ZINDO_FUZZ_SECONDS:-60}"
fuzz_targets=(StateBlobFuzz PresetFileFuzz WavetableFileFuzz EventStreamFuzz)
lock="${ZINDO_BUILD_LOCK:-/tmp/zindo-build.lock}"

# Debug builds hash the working folder into ccache's keys; the base folder keeps a fresh clone
# elsewhere from compiling everything again.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
export ASAN_OPTIONS="detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

stage_start=0
begin_stage() { stage_start=$(date +%s); echo "== $1"; }
end_stage() { echo "== $1: $(($(date +%s) - stage_start)) s"; }

configure() {
    local folder=$1 sanitizer=$2
    shift 2
    if [ ! -f "$folder/build.ninja" ]; then
        flock "$lock" cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
            -DZINDO_SANITIZER="$sanitizer" -DZINDO_BUILD_BENCH=OFF "$@"
    fi
}

# Runs the unit tests in two shards side by side, one per core.
run_sharded() {
    local binary=$1 pids=() failed=0
    for shard in 0 1; do
        # Each shard gets its own virtual screen for the editor tests; xvfb-run -a picks a free
        # display number, which two calls in the same instant could both pick.
        GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=$shard xvfb-run -a -s "-screen 0 1920x1080x24" \
            "$binary" --gtest_brief=1 > "$binary.shard$shard.log" 2>&1 &
        pids+=($!)
        sleep 3
    done
    for shard in 0 1; do
        if ! wait "${pids[$shard]}"; then
            failed=1
            cat "$binary.shard$shard.log"
        else
            tail -n 3 "$binary.shard$shard.log"
        fi
    done
    return $failed
}

# Runs one fuzz target for the fixed time on a scratch copy of its corpus (new inputs never land
# in the repository) and prints libFuzzer's closing figures.
run_fuzzer() {
    local target=$1 work=$2
    mkdir -p "$work/$target"
    if ! "build-asan/fuzz/$target" "$work/$target" "fuzz/corpus/$target" \
            -max_total_time="$fuzz_seconds" -timeout=60 -rss_limit_mb=3072 -print_final_stats=1 \
            -artifact_prefix="$work/$target-" > "$work/$target.log" 2>&1; then
        echo "$target FAILED:"
        tail -n 60 "$work/$target.log"
        return 1
    fi
    local runs last
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target.log" | grep -o '[0-9]*$')
    last=$(grep -E '^#[0-9]+' "$work/$target.log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+')
    echo "$target: $runs executions, $last"
}

begin_stage "ASan/UBSan build"
configure build-asan address -DZINDO_FUZZ=ON
flock "$lock" cmake --build build-asan --target ZindoTests "${fuzz_targets[@]}"
end_stage "ASan/UBSan build"

begin_stage "ASan/UBSan unit tests"
run_sharded build-asan/tests/ZindoTests
end_stage "ASan/UBSan unit tests"

begin_stage "fuzzing, ${fuzz_seconds} s per target"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Two targets at a time, one per core.
failed=0
for pair in "0 1" "2 3"; do
    read -r a b <<< "$pair"
    run_fuzzer "${fuzz_targets[$a]}" "$work" > "$work/result$a" 2>&1 &
    first=$!
    run_fuzzer "${fuzz_targets[$b]}" "$work" > "$work/result$b" 2>&1 &
    second=$!
    wait "$first" || failed=1
    wait "$second" || failed=1
    cat "$work/result$a" "$work/result$b"
done
[ "$failed" -eq 0 ]
end_stage "fuzzing, ${fuzz_seconds} s per target"

begin_stage "TSan build"
configure build-tsan thread
flock "$lock" cmake --build build-tsan --target ZindoTests
end_stage "TSan build"

begin_stage "TSan concurrency test"
build-tsan/tests/ZindoTests --gtest_filter='ProcessorConcurrency.*:EditorConcurrency.*:UserWavetableConcurrency.*'
end_stage "TSan concurrency test"
