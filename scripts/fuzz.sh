#!/usr/bin/env bash
# The fuzz build (clang, its own folder build-fuzz/) and its runs.
#   scripts/fuzz.sh build            configure once and build every target
#   scripts/fuzz.sh check            build, then run every target once over
#                                    each of its seeds (what the tests run)
#   scripts/fuzz.sh list             the target names
#   scripts/fuzz.sh seeds            build, then write fuzz/corpus/ anew with
#                                    the project's own writers
#   scripts/fuzz.sh NAME [SECONDS]   search with one target (default 60 s),
#                                    niced; inputs that add coverage go to
#                                    build-fuzz/corpus/NAME/, crashes to
#                                    build-fuzz/findings/NAME/
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi

build_targets() {
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}"
  if [ ! -f "$build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja >/dev/null
  fi
  cmake --build "$build" --parallel "$(nproc)"
}

targets() {
  sed -n 's/^add_fuzz_target(\([a-z_]*\) .*/\1/p' "$root/fuzz/CMakeLists.txt"
}

case "${1:-check}" in
  build)
    build_targets
    ;;
  check)
    build_targets
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300
    ;;
  list)
    targets
    ;;
  seeds)
    build_targets
    for t in $(targets); do rm -rf "${root:?}/fuzz/corpus/$t"; done
    "$build/bin/fuzz_make_seeds" "$root/fuzz/corpus"
    # New seed files are picked up by the next configure.
    cmake "$build" >/dev/null
    ;;
  *)
    name="$1"
    seconds="${2:-60}"
    if ! targets | grep -qx "$name"; then
      echo "fuzz: no target '$name'; one of:" $(targets) >&2
      exit 2
    fi
    build_targets
    mkdir -p "$build/corpus/$name" "$build/findings/$name"
    # The committed seeds are read too; new inputs go to the first folder.
    exec nice -n 10 "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/findings/$name/" \
      "$build/corpus/$name" "$root/fuzz/corpus/$name"
    ;;
esac
