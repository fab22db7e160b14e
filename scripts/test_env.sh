# Sourced by test.sh: the headless environment every test runs in.
# Mesa's software renderer on a virtual X server, OpenAL Soft without a
# sound card.
export LIBGL_ALWAYS_SOFTWARE=1
export LP_NUM_THREADS=0
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
export CLAVINA_RESOURCES="$PWD/resources"
if [ -z "${DISPLAY:-}" ]; then
  display_file=$(mktemp)
  # Xvfb picks a free display number and writes it to fd 3.
  # It does not reset when its last client leaves, which would close a
  # connection made meanwhile.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
  CLAVINA_XVFB_PID=$!
  trap 'kill $CLAVINA_XVFB_PID 2>/dev/null || true' EXIT
  # A busy machine may take seconds to start it: up to a minute.
  for _ in $(seq 600); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  if [ ! -s "$display_file" ]; then
    echo "Xvfb did not start within a minute." >&2
    rm -f "$display_file"
    return 1
  fi
  export DISPLAY=":$(head -n 1 "$display_file")"
  rm -f "$display_file"
fi
