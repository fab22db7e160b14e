#!/bin/sh
# Runs a command that keeps time against the wall clock (it records what it
# plays and judges when each note sounds) so that other work on a busy machine
# does not hold up its threads: at the lowest real-time priority (round robin)
# where the system allows it, as for root; else at a raised nice level where
# that is allowed; else as it is.
if chrt -r 1 true 2>/dev/null; then
  exec chrt -r 1 "$@"
fi
if [ "$(nice -n -10 nice 2>/dev/null)" = "-10" ]; then
  exec nice -n -10 "$@"
fi
exec "$@"
