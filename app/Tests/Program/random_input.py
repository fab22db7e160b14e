#!/usr/bin/env python3
"""The whole program driven by seeded random input, as a careless user would.

Each seed runs the real Clavina on an Xvfb of its own, with OpenAL's null
backend and the standard input on a pseudo-terminal, for a bounded time: random
clicks (mostly on the menu's and the piano screen's buttons, the keyboard and
the progress bar), drags, held buttons, wheel turns, every bound key alone, held
or in quick bursts, typing, terminal keys and garbage bytes, window-close
requests; when the program ends it is started again. Input starts once the
window's picture moves. Each run fails on

- a sanitizer report, or an assertion report other than the loop-pause
  warning whose condition is "FSynchronisationManager->IsEmpty()" and the
  reports the program makes by design on a seed text with a trailing space or
  on a piece whose minor variants leave the keyboard (see DESIGNED_REPORTS);
- a picture that stops changing for 10 s (the lines background always moves,
  on the menu and on the piano screen) unless the program then ends within
  5 s: a picture that stands still while the program ends is a quit, which
  may take 15 s from the last change;
- a quit that takes over 15 s after a window-close request;
- an exit status other than 0, or a leak report that is not clean;
- a terminal left changed: its modes, or a non-blocking flag on the input.

The choice of events depends on the seed only, so a failing seed replays the
same events (their timing, and so the program's answers, may differ). On a
failure the seed, the replay command and the event log are printed.

Every bound is multiplied by CLAVINA_RANDOM_TIME_SCALE (the sanitized program
is slower); the test judges no speed.

Usage: random_input.py --program <Clavina> --close-helper <close_window_request>
                       [--seeds 1,2,3] [--seconds 60] [--out <folder>] [--keep-going]
"""
import argparse
import ctypes
import fcntl
import hashlib
import os
import pty
import random
import re
import signal
import subprocess
import sys
import termios
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../Support"))
import reports  # noqa: E402
import xvfb  # noqa: E402

SCREEN_W, SCREEN_H = 1920, 1080
UI_W, UI_H = 2560.0, 1440.0
TIME_SCALE = float(os.environ.get("CLAVINA_RANDOM_TIME_SCALE", "1"))
FROZEN_BOUND = 10.0 * TIME_SCALE
QUIT_BOUND = 15.0 * TIME_SCALE
START_BOUND = 60.0 * TIME_SCALE
# Besides the loop-pause warning, reports that the program makes by design on
# what random input leads to: the composer's, of a piece whose minor variants
# (M, again and again) fall below the piano's first octave or rise above its
# top, and the seed parser's, of a seed text with a trailing or a double space
# (the entry lets spaces through). They are told by their file as well.
DESIGNED_REPORTS = re.compile(r"/!\\ Assertion failed /!\\ \((?:Error\)\n\t[^\n]*/MusicGenerator\.cpp: line \d+ "
                              r"\(parOctave \+ octave > 0\)|Warning\)\n\t[^\n]*/MusicGenerator\.cpp: line \d+ "
                              r"\(FMovedKeys == 0\)\n\t - [^\n]*|Error\)\n\t[^\n]*/PatternGenerator\.cpp: line \d+ "
                              r"\(false\))\n")
SANITIZER = re.compile(r"ERROR: \w+Sanitizer|WARNING: ThreadSanitizer|runtime error:|AddressSanitizer:DEADLYSIGNAL")

# ---- where things are, in UI units (the window shows 2560 x 1440) -----------
# (name, x0, y0, x1, y1, weight)
MENU_TARGETS = [
    ("Random", 960, 680, 1600, 760, 6),
    ("Pattern Repeat", 960, 765, 1600, 845, 4),
    ("Piano Only", 960, 850, 1600, 930, 4),
    ("seed entry", 400, 480, 1037, 542, 2),
]
PIANO_TARGETS = [
    ("back arrow", 16, 16, 80, 80, 2),
    ("transport buttons", 1032, 352, 1536, 404, 10),
    ("progress bar", 330, 1332, 2230, 1340, 5),
    ("keyboard", 330, 1176, 2229, 1320, 8),
    ("music view", 331, 445, 2229, 1006, 2),
    ("Music Infos", 331, 406, 506, 443, 2),
    ("infos box", 331, 448, 560, 720, 1),
    ("sustain box", 2234, 1293, 2318, 1323, 1),
]
ANYWHERE = ("anywhere", 0, 0, 2560, 1440, 3)
TARGETS = MENU_TARGETS + PIANO_TARGETS + [ANYWHERE]
TARGET = {target[0]: target for target in TARGETS}

# Keys bound on the piano screen, the menu or anywhere, with a weight each.
BOUND_KEYS = [("space", 5), ("s", 3), ("r", 4), ("g", 4), ("m", 3), ("BackSpace", 3), ("equal", 2), ("minus", 2),
              ("0", 2), ("i", 2), ("f", 1), ("Escape", 1.2), ("KP_Add", 1), ("KP_Subtract", 1),
              ("KP_Multiply", 1)]
# Keys bound nowhere or only in the seed entry.
OTHER_KEYS = ["1", "2", "5", "9", "a", "z", "q", "Return", "KP_Enter", "Tab", "Left", "Right", "Delete", "Home",
              "F1", "ctrl+a", "shift+g", "KP_5", "plus", "Up", "Down"]
BURST_KEYS = ["space", "s", "r", "g", "m", "BackSpace", "equal", "minus", "0", "i", "f"]
TERMINAL_KEYS = [("g", 3), ("m", 2), ("p", 4), ("r", 3), ("s", 2)]


def pick(rng, weighted):
    return rng.choices([item for item, _ in weighted], [weight for _, weight in weighted])[0]


class Events:
    """The seed's stream of events. An event is drawn from the seed's
    generator alone, never from what the program shows."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.kinds = [("click", 30), ("drag", 8), ("hold", 3), ("wheel", 6), ("move", 6), ("key", 22),
                      ("other key", 5), ("burst", 6), ("key hold", 2), ("type", 3), ("terminal", 9),
                      ("terminal burst", 2), ("garbage", 4), ("terminal q", 0.8), ("close", 0.35), ("wait", 7)]

    def point(self, target=None):
        rng = self.rng
        name, x0, y0, x1, y1, _ = target or rng.choices(TARGETS, [t[5] for t in TARGETS])[0]
        return name, rng.uniform(x0, x1), rng.uniform(y0, y1)

    def interruption(self):
        """What may come while a key or a mouse button is held: nothing
        mostly, else a terminal key, a quit or a way back to the menu."""
        return self.rng.choices(["", "q", "p", "g", "r", "close", "Escape"], [12, 2, 1, 1, 1, 0.5, 1])[0]

    def next(self):
        """(kind, parameters, pause after it in seconds)."""
        rng = self.rng
        kind = pick(rng, self.kinds)
        if kind == "click":
            name, x, y = self.point()
            button = rng.choices([1, 3, 2], [10, 1, 0.5])[0]
            params = (name, x, y, button, rng.randint(1, 3) if rng.random() < 0.15 else 1)
        elif kind == "drag":
            target = rng.choices([TARGET["keyboard"], TARGET["progress bar"], ANYWHERE], [5, 4, 1])[0]
            name, x, y = self.point(target)
            steps = []
            for _ in range(rng.randint(1, 8)):
                if rng.random() < 0.1:
                    x, y = rng.uniform(-200, 2760), rng.uniform(-200, 1640)  # may leave the window
                else:
                    x, y = x + rng.uniform(-250, 250), y + rng.uniform(-60, 60)
                steps.append((x, y, rng.uniform(0, 0.15)))
            params = (name, self.point(target)[1:], steps)
        elif kind == "hold":
            params = self.point() + (rng.uniform(0.05, 2.0), self.interruption())
        elif kind == "wheel":
            target = rng.choices([TARGET["music view"], ANYWHERE], [3, 1])[0]
            params = self.point(target) + (rng.choice([4, 5, 6, 7]), rng.randint(1, 6))
        elif kind == "move":
            params = self.point()[1:]
        elif kind == "key":
            params = (pick(rng, BOUND_KEYS),)
        elif kind == "other key":
            params = (rng.choice(OTHER_KEYS),)
        elif kind == "burst":
            keys = [rng.choice(BURST_KEYS) for _ in range(rng.randint(2, 6))]
            terminal = rng.choice(["", "", "q", "p", "g", "r"])
            params = (keys, rng.randint(0, 30), terminal)
        elif kind == "key hold":
            params = (rng.choice(BURST_KEYS + ["Escape", "KP_Add"]), rng.uniform(0.2, 1.5), self.interruption())
        elif kind == "type":
            params = ("".join(rng.choice("0123456789  abc") for _ in range(rng.randint(1, 12))),)
        elif kind == "terminal":
            params = (pick(rng, TERMINAL_KEYS).encode(),)
        elif kind == "terminal burst":
            params = (bytes(ord(pick(rng, TERMINAL_KEYS)) for _ in range(rng.randint(2, 6))),)
        elif kind == "garbage":
            choices = [bytes([rng.randrange(256)]) for _ in range(rng.randint(1, 16))]
            choices += rng.sample([b"\x1b[A", b"\x1b[B", "é".encode(), b"\n", b"\x00", b"\xff", b"GMSPQ"], 2)
            rng.shuffle(choices)
            # Only the explicit quit event types q; ^C, ^Z and ^\ would signal
            # the terminal's foreground group, which a user means to stop.
            params = (bytes(b for b in b"".join(choices) if b not in b"q\x03\x1a\x1c"),)
        elif kind == "terminal q":
            params = ()
        elif kind == "close":
            params = ()
        else:
            params = (rng.uniform(0.2, 1.5),)
        pause = 0.0 if rng.random() < 0.2 else rng.expovariate(1 / 0.08)
        return kind, params, min(pause, 1.0)


# ---- the X server ------------------------------------------------------------


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """Reads the screen's pixels straight from the server."""

    def __init__(self, display):
        self.x11 = x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.POINTER(XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        self.display = x11.XOpenDisplay(display.encode())
        self.root = x11.XDefaultRootWindow(self.display)

    def digest(self, x, y, w, h):
        """A digest of the pixels of a region, or None if it cannot be read."""
        x, y = max(0, x), max(0, y)
        w, h = min(w, SCREEN_W - x), min(h, SCREEN_H - y)
        if w <= 0 or h <= 0:
            return None
        image = self.x11.XGetImage(self.display, self.root, x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return None
        data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * h)
        self.x11.XDestroyImage(image)
        return hashlib.blake2b(data, digest_size=16).digest()


# ---- one run of the program ----------------------------------------------------


class Run:
    def __init__(self, args, env, name, log):
        self.args = args
        self.env = env
        self.log = log
        self.out_path = os.path.join(args.out, name + ".stdout.txt")
        self.err_path = os.path.join(args.out, name + ".stderr.txt")
        self.master, self.slave = pty.openpty()
        self.terminal_before = termios.tcgetattr(self.slave)
        self.flags_before = fcntl.fcntl(self.slave, fcntl.F_GETFL)
        fcntl.fcntl(self.master, fcntl.F_SETFL, fcntl.fcntl(self.master, fcntl.F_GETFL) | os.O_NONBLOCK)
        # The terminal echoes what is typed; it is read away so that the
        # terminal never stops taking input.
        self.draining = True
        self.drain = threading.Thread(target=self.drain_echo, daemon=True)
        self.drain.start()
        with open(self.out_path, "w") as out, open(self.err_path, "w") as err:
            self.process = subprocess.Popen([args.program, "/../../resources", "common"], stdin=self.slave,
                                            stdout=out, stderr=err, env=env, start_new_session=True)
        self.started = time.monotonic()
        self.window = None
        self.geometry = None
        self.geometry_time = 0.0
        self.close_deadline = None
        self.last_digest = None
        self.last_change = time.monotonic()
        self.frozen_since = None
        self.ended = None
        self.err_read = 0

    def drain_echo(self):
        while self.draining:
            try:
                os.read(self.master, 4096)
            except BlockingIOError:
                time.sleep(0.02)
            except OSError:
                return

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *map(str, arguments)], env=self.env, capture_output=True,
                              text=True).stdout

    def find_window(self, timeout):
        deadline = time.monotonic() + timeout
        while True:
            ids = self.xdotool("search", "--onlyvisible", "--name", "^Clavina v0.1.1$").split()
            if ids:
                self.refresh_geometry()
                return True
            if self.process.poll() is not None or time.monotonic() >= deadline:
                return False
            time.sleep(0.1)

    def refresh_geometry(self):
        """The shown window and its place; a fullscreen switch makes a new
        window."""
        ids = self.xdotool("search", "--onlyvisible", "--name", "^Clavina v0.1.1$").split()
        if ids and ids[-1] != self.window:
            # Keys go to the focused window; without a window manager a new
            # window does not take the focus by itself.
            self.window = ids[-1]
            self.xdotool("windowfocus", self.window)
        if self.window is not None:
            values = dict(line.split("=", 1) for line in
                          self.xdotool("getwindowgeometry", "--shell", self.window).split() if "=" in line)
            try:
                self.geometry = tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
            except (KeyError, ValueError):
                pass
        self.geometry_time = time.monotonic()

    def to_screen(self, x, y):
        if self.geometry is None or time.monotonic() - self.geometry_time > 1.0:
            self.refresh_geometry()
        if self.geometry is None:
            return int(x * 0.625), int(y * 0.625)
        wx, wy, w, h = self.geometry
        return wx + int(x * w / UI_W), wy + int(y * h / UI_H)

    def terminal(self, data):
        try:
            os.write(self.master, data)
        except (BlockingIOError, OSError):
            pass

    def note_reports(self):
        """Notes in the log the reports written since the last look, so that
        the log shows which events they followed."""
        try:
            with open(self.err_path, "rb") as f:
                f.seek(self.err_read)
                data = f.read()
        except OSError:
            return
        # Whole lines only; a report's lines are written together.
        data = data[:data.rfind(b"\n") + 1]
        self.err_read += len(data)
        text = data.decode(errors="replace")
        found = reports.reports(text)
        if found or SANITIZER.search(text):
            self.log.note("  stderr: %s" % (" ".join("%s %s;" % report for report in found[:4]) +
                                              (" ..." if len(found) > 4 else "") or text.strip()[:200]))

    def wait_animation(self, screen, timeout):
        """Whether the window's picture changes within `timeout` seconds
        (the program has loaded what it plays and runs its frames)."""
        deadline = time.monotonic() + timeout
        first = None
        while time.monotonic() < deadline and self.process.poll() is None:
            self.refresh_geometry()
            digest = screen.digest(*self.geometry) if self.geometry else None
            if first is None:
                first = digest
            elif digest is not None and digest != first:
                self.last_digest, self.last_change = digest, time.monotonic()
                return True
            time.sleep(0.2)
        return False

    def watch(self, screen):
        """Follows the window's picture; answers a failure or None."""
        now = time.monotonic()
        if self.close_deadline is not None and now > self.close_deadline:
            return "the program did not end within %.0f s of a window-close request" % QUIT_BOUND
        if self.geometry is None or now - self.geometry_time > 1.0:
            self.refresh_geometry()
        if self.geometry is None:
            return None
        digest = screen.digest(*self.geometry)
        if digest is None or digest != self.last_digest:
            self.last_digest = digest
            self.last_change = now
            self.frozen_since = None
            return None
        if now - self.last_change >= FROZEN_BOUND and self.frozen_since is None:
            self.frozen_since = self.last_change
            self.log.note("the picture has not changed for %.1f s" % (now - self.last_change))
        if self.frozen_since is not None and now - self.frozen_since >= FROZEN_BOUND + 5.0 * TIME_SCALE:
            return ("the picture has not changed for %.1f s and the program has not ended"
                    % (now - self.frozen_since))
        return None

    def perform(self, kind, params):
        """Carries out one event."""
        if kind == "click":
            _, x, y, button, repeat = params
            sx, sy = self.to_screen(x, y)
            self.xdotool("mousemove", sx, sy, "click", "--repeat", repeat, "--delay", 30, button)
        elif kind == "drag":
            _, (x, y), steps = params
            sx, sy = self.to_screen(x, y)
            self.xdotool("mousemove", sx, sy, "mousedown", 1)
            for x, y, pause in steps:
                sx, sy = self.to_screen(x, y)
                self.xdotool("mousemove", max(0, sx), max(0, sy))
                time.sleep(pause)
            self.xdotool("mouseup", 1)
        elif kind == "hold":
            _, x, y, duration, interruption = params
            sx, sy = self.to_screen(x, y)
            self.xdotool("mousemove", sx, sy, "mousedown", 1)
            self.interrupt(interruption, duration)
            self.xdotool("mouseup", 1)
        elif kind == "wheel":
            _, x, y, button, repeat = params
            sx, sy = self.to_screen(x, y)
            self.xdotool("mousemove", sx, sy, "click", "--repeat", repeat, "--delay", 10, button)
        elif kind == "move":
            sx, sy = self.to_screen(*params)
            self.xdotool("mousemove", sx, sy)
        elif kind in ("key", "other key"):
            self.focus()
            self.xdotool("key", params[0])
        elif kind == "burst":
            keys, delay, terminal = params
            self.focus()
            self.xdotool("key", "--delay", delay, *keys)
            if terminal:
                self.terminal(terminal.encode())
        elif kind == "key hold":
            key, duration, interruption = params
            self.focus()
            self.xdotool("keydown", key)
            self.interrupt(interruption, duration)
            self.xdotool("keyup", key)
        elif kind == "type":
            self.focus()
            self.xdotool("type", "--delay", 20, params[0])
        elif kind in ("terminal", "terminal burst", "garbage"):
            self.terminal(params[0])
        elif kind == "terminal q":
            self.terminal(b"q")
        elif kind == "close":
            self.request_close()
        elif kind == "wait":
            time.sleep(params[0])

    def interrupt(self, interruption, duration):
        """Halfway through a hold of `duration` seconds, the interruption."""
        time.sleep(duration / 2)
        if interruption == "close":
            self.request_close()
        elif interruption == "Escape":
            self.xdotool("key", "Escape")
        elif interruption:
            self.terminal(interruption.encode())
        time.sleep(duration / 2)

    def focus(self):
        """Before a key: the focus on the window shown now."""
        if time.monotonic() - self.geometry_time > 1.0:
            self.refresh_geometry()

    def request_close(self):
        # To the window shown now.
        self.refresh_geometry()
        if self.window is None:
            return
        subprocess.run([self.args.close_helper, self.window], env=self.env, capture_output=True)
        if self.close_deadline is None:
            self.close_deadline = time.monotonic() + QUIT_BOUND

    def stop(self, timeout):
        """Waits for the end; kills the program after `timeout`. Answers the
        exit status or None."""
        try:
            status = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
            status = None
        self.ended = time.monotonic()
        return status

    def verdict(self, status):
        """The failures found once the program has ended."""
        failures = []
        with open(self.out_path, errors="replace") as f:
            stdout = f.read()
        with open(self.err_path, errors="replace") as f:
            stderr = f.read()
        if status != 0:
            failures.append("exit status %s" % status)
        sanitizer = SANITIZER.search(stderr)
        if sanitizer:
            start = stderr.rfind("\n", 0, sanitizer.start()) + 1
            failures.append("a sanitizer report:\n" + stderr[start:start + 6000])
        unexpected = reports.unexpected(DESIGNED_REPORTS.sub("", stderr))
        if unexpected:
            first = stderr.find("Assertion failed")
            failures.append("assertion reports %s:\n%s" % (sorted(set(unexpected)), stderr[max(0, first - 4):][:3000]))
        if status == 0 and "No leaks detected." not in stdout:
            tail = stdout[stdout.rfind("Leak"):][:3000] if "Leak" in stdout else stdout[-2000:]
            failures.append("no clean leak report:\n" + tail)
        if termios.tcgetattr(self.slave) != self.terminal_before:
            failures.append("the terminal's modes were left changed")
        if (fcntl.fcntl(self.slave, fcntl.F_GETFL) & os.O_NONBLOCK) != (self.flags_before & os.O_NONBLOCK):
            failures.append("the standard input was left non-blocking")
        return failures

    def close(self):
        self.draining = False
        self.drain.join()
        os.close(self.master)
        os.close(self.slave)


class Log:
    def __init__(self):
        self.started = time.monotonic()
        self.lines = []

    def note(self, text):
        self.lines.append("%8.3f  %s" % (time.monotonic() - self.started, text))

    def event(self, number, kind, params):
        def show(value):
            if isinstance(value, float):
                return "%.0f" % value if value > 5 else "%.2f" % value
            if isinstance(value, (tuple, list)):
                return "(" + " ".join(show(v) for v in value) + ")"
            return repr(value) if isinstance(value, bytes) else str(value)

        self.note("#%d %s %s" % (number, kind, " ".join(show(p) for p in params)))


# ---- a seed ------------------------------------------------------------------------


def run_seed(args, env, screen, seed):
    """Drives the program with the seed's events for args.seconds. Answers
    the failures found (the seed stops at the first failing run, unless
    args.keep_going), the number of runs and of events, the log, and where
    each failing run's part of it starts and ends."""
    events = Events(seed)
    log = Log()
    deadline = time.monotonic() + args.seconds
    event_number = 0
    runs = 0
    failing = []
    failures = []
    while time.monotonic() < deadline and (args.keep_going or not failures):
        found = len(failures)
        runs += 1
        run_start = len(log.lines)
        run = Run(args, env, "seed%d-run%d" % (seed, runs), log)
        log.note("run %d starts (pid %d)" % (runs, run.process.pid))
        if not run.find_window(START_BOUND):
            status = run.stop(QUIT_BOUND)
            failures += ["run %d: %s" % (runs, failure) for failure in
                         run.verdict(status) or ["no window within %.0f s" % START_BOUND]]
            failing.append((run_start, len(log.lines)))
            run.close()
            break
        if not run.wait_animation(screen, START_BOUND):
            alive = run.process.poll() is None
            status = run.stop(0.1)
            if alive:
                failures.append("run %d: the window shows no moving picture within %.0f s" % (runs, START_BOUND))
            failures += ["run %d: %s" % (runs, failure) for failure in run.verdict(status)]
            failing.append((run_start, len(log.lines)))
            run.close()
            break
        log.note("run %d: the picture moves %.1f s after the start" % (runs, time.monotonic() - run.started))
        last_watch = 0.0
        while run.process.poll() is None:
            now = time.monotonic()
            if now >= deadline and run.close_deadline is None:
                log.note("time is up: window-close request")
                run.request_close()
            if now - last_watch >= 0.5:
                last_watch = now
                failure = run.watch(screen)
                if failure:
                    failures.append("run %d: %s" % (runs, failure))
                    break
            if now >= deadline:
                time.sleep(0.1)
                continue
            kind, params, pause = events.next()
            event_number += 1
            log.event(event_number, kind, params)
            began = time.monotonic()
            run.perform(kind, params)
            if time.monotonic() - began > 2.0:
                log.note("(that took %.1f s)" % (time.monotonic() - began))
            run.note_reports()
            time.sleep(pause)
        status = run.stop(QUIT_BOUND)
        log.note("run %d ends: status %s" % (runs, status))
        failures += ["run %d: %s" % (runs, failure) for failure in run.verdict(status)]
        run.close()
        if len(failures) > found:
            failing.append((run_start, len(log.lines)))
    return failures, runs, event_number, log, failing


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--close-helper", required=True)
    parser.add_argument("--seeds", default="1,2,3")
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--out", default=None)
    parser.add_argument("--keep-going", action="store_true", help="go on with a seed after a failing run")
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    args.close_helper = os.path.abspath(args.close_helper)
    args.out = os.path.abspath(args.out or os.path.join(os.path.dirname(args.program), "random_input"))
    os.makedirs(args.out, exist_ok=True)
    seeds = [int(s) for s in args.seeds.split(",") if s]

    server, display = xvfb.start_xvfb(SCREEN_W, SCREEN_H)
    failed = []
    try:
        env = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1", ALSOFT_DRIVERS="null")
        screen = Screen(display)
        for seed in seeds:
            started = time.monotonic()
            failures, runs, events, log, failing = run_seed(args, env, screen, seed)
            with open(os.path.join(args.out, "seed%d.events.txt" % seed), "w") as f:
                f.write("\n".join(log.lines) + "\n")
            print("seed %d: %d runs, %d events in %.0f s: %s" % (
                seed, runs, events, time.monotonic() - started, "FAIL" if failures else "ok"), flush=True)
            if failures:
                failed.append(seed)
                print("  replay: %s --program %s --close-helper %s --seeds %d --seconds %g" % (
                    sys.argv[0], args.program, args.close_helper, seed, args.seconds))
                for failure in failures:
                    print("  FAIL " + failure.replace("\n", "\n       "))
                # The failing runs' events; the seed's whole log is in the
                # output folder.
                print("  all events: " + os.path.join(args.out, "seed%d.events.txt" % seed))
                for first, last in failing:
                    print("  event log:\n    " + "\n    ".join(log.lines[first:last]), flush=True)
    finally:
        server.terminate()
        server.wait()
    print("%d of %d seeds failed %s" % (len(failed), len(seeds), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
