#!/usr/bin/env bash
# The format check first; then set-up as run.sh, and every test through
# ctest: the default build, the ASan + UBSan build of the whole suite, the
# TSan build of the threading tests and the end-to-end run, and a bounded
# run of the libFuzzer harnesses. "ctest -L utility" (graphics, app) runs one
# library's tests. Each phase's wall time is printed as it ends, and all of
# them again at the end.
set -euo pipefail
cd "$(dirname "$0")"

phase_times=()
# phase NAME COMMAND...: runs COMMAND and notes how long it took.
phase() {
  local name=$1
  shift
  local start=$SECONDS
  local result=0
  "$@" || result=$?
  local spent=$((SECONDS - start))
  phase_times+=("$(printf '%-26s %3dm%02ds' "$name" $((spent / 60)) $((spent % 60)))")
  echo "=== $name: $((spent / 60))m$((spent % 60))s"
  return $result
}
print_phase_times() {
  echo "=== Wall time of each phase"
  printf '  %s\n' "${phase_times[@]}"
  local total=$((SECONDS - test_start))
  echo "  $(printf '%-26s %3dm%02ds' total $((total / 60)) $((total % 60)))"
}
test_start=$SECONDS

phase "packages" scripts/install_packages.sh
phase "format check" scripts/check_format.sh
source scripts/common.sh
phase "build (default)" build_folder build
phase "assets" scripts/make_assets.sh
source scripts/test_env.sh

jobs=$(nproc)
status=0
run_suite() {
  local folder=$1
  shift
  echo "=== ctest in $folder"
  ctest --test-dir "$folder" --output-on-failure -j "$jobs" "$@" || status=1
}

phase "ctest (default)" run_suite build
phase "build (ASan + UBSan)" build_folder build-asan -DCLAVINA_SANITIZE=address
phase "ctest (ASan + UBSan)" run_suite build-asan
phase "build (TSan)" build_folder build-tsan -DCLAVINA_SANITIZE=thread
phase "ctest (TSan)" run_suite build-tsan --no-tests=ignore
export CC=clang CXX=clang++
phase "build (fuzz)" build_folder build-fuzz -DCLAVINA_FUZZ=ON
phase "ctest (fuzz)" run_suite build-fuzz --no-tests=ignore
print_phase_times
exit $status
