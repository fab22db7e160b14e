#!/usr/bin/env bash
# The format check first; then set-up as run.sh, and every test through
# ctest: the default build, the ASan + UBSan build of the whole suite, the
# TSan build of the threading tests and the end-to-end run, and a bounded
# run of the libFuzzer harnesses. "ctest -L utility" (graphics, app) runs one
# library's tests.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install_packages.sh
scripts/check_format.sh
scripts/setup.sh
source scripts/common.sh
source scripts/test_env.sh

jobs=$(nproc)
status=0
run_suite() {
  local folder=$1
  shift
  echo "=== ctest in $folder"
  ctest --test-dir "$folder" --output-on-failure -j "$jobs" "$@" || status=1
}

run_suite build
build_folder build-asan -DCLAVINA_SANITIZE=address
run_suite build-asan
build_folder build-tsan -DCLAVINA_SANITIZE=thread
run_suite build-tsan --no-tests=ignore
CC=clang CXX=clang++ build_folder build-fuzz -DCLAVINA_FUZZ=ON
run_suite build-fuzz --no-tests=ignore
exit $status
