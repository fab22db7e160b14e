#!/usr/bin/env python3
"""Start-up time of the real program under an Xvfb of its own: from exec to
the first drawn frame (the 88 samples loaded first), against the same
program told to quit at once (a window-close request as soon as its window
exists: exec to exit). Medians of several runs.

Usage: startup_bench.py <Clavina> <close_window_request> [runs]
"""
import os
import statistics
import subprocess
import sys
import time

sys.argv = [sys.argv[0], sys.argv[1], sys.argv[2], "/tmp"] + sys.argv[3:]
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../app/Tests/Program"))
import program_end_to_end as e2e  # noqa: E402

RUNS = int(sys.argv[4]) if len(sys.argv) > 4 else 5


def main():
    server, display = e2e.start_xvfb()
    env = dict(os.environ, DISPLAY=display, ALSOFT_DRIVERS=os.environ.get("ALSOFT_DRIVERS", "null"))
    screen = e2e.Screen(display)
    to_frame, to_quit = [], []
    try:
        for _ in range(RUNS):
            start = time.monotonic()
            process, out, err, _ = e2e.start_program(env, False)
            first, window, _ = e2e.wait_first_frame(env, screen, process)
            to_frame.append(first - start)
            e2e.xdotool(env, "windowfocus", window)
            e2e.xdotool(env, "key", "Escape")
            process.wait(timeout=30)
        for _ in range(RUNS):
            start = time.monotonic()
            process, out, err, _ = e2e.start_program(env, False)
            window = e2e.find_window(env, process)
            subprocess.run([e2e.CLOSE_HELPER, window], env=env)
            process.wait(timeout=30)
            to_quit.append(time.monotonic() - start)
    finally:
        server.terminate()
        server.wait()
    frame, quit_now = statistics.median(to_frame), statistics.median(to_quit)
    print("exec to first frame: median %.3f s over %d runs %s" % (frame, RUNS, ["%.3f" % t for t in to_frame]))
    print("exec to exit, told to quit at once: median %.3f s %s" % (quit_now, ["%.3f" % t for t in to_quit]))
    print("ratio: %.2f" % (frame / quit_now))


if __name__ == "__main__":
    main()
