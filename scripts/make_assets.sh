#!/usr/bin/env bash
# Makes the generated assets below resources/ (kept out of git): piano
# samples, fonts and textures. Each maker skips work that is up to date.
set -euo pipefail
cd "$(dirname "$0")/.."
for maker in scripts/assets/*; do
  [ -x "$maker" ] || continue
  "$maker" resources
done
