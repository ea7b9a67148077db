#!/usr/bin/env bash
# Builds the circuit file reader's libFuzzer target with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs it for a bounded time from the seed files in fuzz/corpus.
#   tools/fuzz.sh [seconds]     default 60; the build goes to build-fuzz/
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
cxx="$(command -v clang++-14 || command -v clang++ || true)"
if [[ -z "$cxx" ]]; then
  echo "fuzz.sh: clang++ not found (apt-get install clang-14 libclang-rt-14-dev)" >&2
  exit 1
fi

out=build-fuzz
mkdir -p "$out/obj" "$out/corpus"
flags=(-std=c++20 -g -O1 -I. -ffp-contract=off -fno-omit-frame-pointer
       -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)

# Whether obj must be compiled again: it is missing, or the source or any header it included
# (as the compiler listed them in obj.d) is newer.
stale() {
  local obj="$1" dep
  [[ -f "$obj" && -f "$obj.d" ]] || return 0
  for dep in $(sed -e 's/^[^:]*://' -e 's/\\$//' "$obj.d"); do
    [[ ! -e "$dep" || "$dep" -nt "$obj" ]] && return 0
  done
  return 1
}

# The reader with the console and circuit modules it stands on; tests and the shell stay out.
objects=()
for src in console/*.cpp circuit/*.cpp; do
  [[ "$src" == *_test.cpp ]] && continue
  obj="$out/obj/$(echo "${src%.cpp}" | tr / _).o"
  if stale "$obj"; then
    "$cxx" "${flags[@]}" -MMD -MF "$obj.d" -c "$src" -o "$obj"
  fi
  objects+=("$obj")
done
"$cxx" "${flags[@]}" -fsanitize=fuzzer fuzz/circuit_file_fuzz.cpp "${objects[@]}" \
  -o "$out/circuit_file_fuzz"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# New inputs go to build-fuzz/corpus; the seeds in fuzz/corpus are only read.
"$out/circuit_file_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -print_final_stats=1 "$out/corpus" fuzz/corpus
