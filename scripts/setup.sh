#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: install what is missing (Debian 12,
# as root), configure and build the default build, make the assets.
# Quick when nothing changed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_packages.sh

source scripts/common.sh
build_folder build
scripts/make_assets.sh
