#!/usr/bin/env bash
# The JavaScript tests against the package's native modules (the add-on and
# the counters) built with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang), loaded into Node.js with the sanitizer runtime preloaded: a use
# after free or an overflow on a path that only JavaScript reaches ends the
# run. The sanitized modules take the place of build/Release in a copy of
# the work tree, so the package's own loader finds them as it finds any
# build from source.
# Needs a development build (build/dev: the fake NVML, the bench helpers).
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD"

CC=clang CXX=clang++ cmake -S . -B build/asan-addon -DSYSTEM_INFO_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_MODULE_LINKER_FLAGS=-shared-libasan >/dev/null
modules=(system_info_node system_info_counters)
cmake --build build/asan-addon --target "${modules[@]}" --parallel >/dev/null

stage="$(mktemp -d "${TMPDIR:-/tmp}/system-info-sanitized-XXXXXX")"
trap 'rm -rf "$stage"' EXIT
git ls-files -z | grep -zv '^test/fixtures/' | xargs -0 cp --parents -t "$stage"
ln -s "$root/test/fixtures" "$stage/test/fixtures"
ln -s "$root/node_modules" "$stage/node_modules"
mkdir -p "$stage/build/Release"
ln -s "$root/build/dev" "$stage/build/dev"
for module in "${modules[@]}"; do cp "build/asan-addon/$module.node" "$stage/build/Release/"; done

# Node.js itself is not built for leak checking, so leaks are not reported;
# every other error aborts.
cd "$stage"
LD_PRELOAD="$(clang -print-file-name=libclang_rt.asan-x86_64.so)" \
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  node --test test/js/*.test.js
