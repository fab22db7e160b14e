#!/usr/bin/env bash
# Installs what is missing, builds, makes the assets and starts Clavina
# (under Xvfb when there is no display).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh

program=build/app/Clavina
if [ ! -x "$program" ]; then
  echo "The build made no $program." >&2
  exit 1
fi
# The resource folder is the executable's folder with this text appended.
arguments=("/../../resources" "common")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$program" "${arguments[@]}"
fi
exec "$program" "${arguments[@]}"
