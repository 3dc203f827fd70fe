#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time; fails on any
# finding. FUZZ_SECONDS sets the time per target (20 by default), FUZZ_BUILD
# the build folder (build-fuzz). The corpus grows in FUZZ_BUILD/corpus/<target>
# from one run to the next; findings land in FUZZ_BUILD/findings/.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${FUZZ_SECONDS:-20}
build=${FUZZ_BUILD:-build-fuzz}
targets=(bmp font fire toolkit)

bash scripts/deps.sh # SDL and the asset generator's libraries

install() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "Installing $* needs root" >&2
    exit 1
  fi
  echo "Installing: $*"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq --no-install-recommends "$@" || { apt-get update -qq && apt-get install -y -qq --no-install-recommends "$@"; }
}
command -v clang++ > /dev/null || install clang
# libFuzzer's runtime comes in a package of its own, named after clang's major version.
if ! find "$(clang++ -print-resource-dir)" -name 'libclang_rt.fuzzer-*.a' 2> /dev/null | grep -q .; then
  install "libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev"
fi

CC=clang CXX=clang++ cmake -S tests/fuzz -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j"$(nproc)" --target make_seeds "${targets[@]/#/fuzz_}"

# Seeds from the generated assets: the normal build's run folder, or our own.
assets=build/run
if [ ! -f "$assets/gfx/lfont.bmp" ]; then
  assets=$build/run
  cmake --build "$build" -j"$(nproc)" --target assetgen
  for group in fonts images palette; do "$build/assetgen/assetgen" "$assets" "$group"; done
fi
"$build/make_seeds" "$assets" "$build/seeds"

# -timeout is wall-clock time per input: 30 s, because a busy machine can
# stretch an input of one CPU second well past 10 s; a hang still shows.
failed=()
mkdir -p "$build/findings"
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  log=$build/fuzz_$t.log
  if "$build/fuzz_$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$t-" "$build/corpus/$t" "$build/seeds/$t" > "$log" 2>&1; then
    echo "fuzz_$t: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1)"
  else
    failed+=("$t")
    echo "fuzz_$t FAILED:" >&2
    grep -E -A20 'ERROR|SUMMARY|runtime error' "$log" | head -40 >&2 || tail -20 "$log" >&2
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz findings in: ${failed[*]} (inputs in $build/findings/; keep each in tests/fuzz/regressions/<target>/ once fixed)" >&2
  exit 1
fi
