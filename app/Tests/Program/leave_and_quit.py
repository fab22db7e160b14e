#!/usr/bin/env python3
"""The real program left and ended at awkward moments, under an Xvfb of its
own with the standard input on a pseudo-terminal.

Each case is a sequence a hasty user makes, repeated so that it lands in the
few milliseconds where the work items of the piano screen are still on their
way while the screen goes:
- music keys, then the terminal q at once ("Random" playing);
- the mouse held down on key 48 of "Piano Only", then the terminal q or a
  window-close request;
- transport keys, mouse notes and the bar's play/pause with Escape in the
  middle, back to the menu and in again, several visits in one run;
- Escape on the menu, then a click on "Random" while the program ends.
Every run must end with status 0, a clean leak report, no sanitizer report
and no assertion report but the tolerated loop-pause warning (none that
cannot be read whole either).

Usage: leave_and_quit.py <Clavina> <close_window_request> [rounds [case...]],
cases among keys, held, visits and menu (all by default).
Waits are for states (a line on the standard output, a pixel, a keyboard
that stands still), each with a generous bound; CLAVINA_E2E_TIME_SCALE
stretches the bounds.
"""
import os
import pty
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../Support"))
import reports  # noqa: E402
import xvfb  # noqa: E402
from screen import Screen  # noqa: E402

PROGRAM, CLOSE_HELPER = sys.argv[1], sys.argv[2]
ROUNDS = int(sys.argv[3]) if len(sys.argv) > 3 else 4
CASES = sys.argv[4:] or ["keys", "held", "visits", "menu"]
TIME_SCALE = float(os.environ.get("CLAVINA_E2E_TIME_SCALE", "1"))
UI = 0.625  # window pixels per UI unit at 1600 x 900
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def wait_for(predicate, timeout, poll=0.02):
    deadline = time.monotonic() + timeout * TIME_SCALE
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(poll)
    return predicate()


# Places in window pixels.
RANDOM = (1280 * UI, 720 * UI)
PIANO_ONLY = (1280 * UI, 890 * UI)


def white_key_x(key):
    white = sum(1 for k in range(key) if k % 12 not in (1, 4, 6, 9, 11))
    return 206 + (white + 0.5) * 1187 / 52.0


KEY_48 = (white_key_x(48), 800)
# The keyboard of "Piano Only" once it has slid in: (x, y, width, height).
KEYBOARD = (206, 737, 1188, 101)


def largest_change(before, after):
    """The largest change of one colour channel between two grabs."""
    return max(max(abs(a - b) for a, b in zip(row, other)) for row, other in zip(before, after))


class Program:
    def __init__(self, display):
        self.display = display
        self.env = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1")
        self.env.setdefault("ALSOFT_DRIVERS", "null")
        self.out = tempfile.TemporaryFile()
        self.err = tempfile.TemporaryFile()
        master, slave = pty.openpty()
        self.terminal = master
        self.process = subprocess.Popen([PROGRAM, "/../../resources", "common"], stdin=slave, stdout=self.out,
                                        stderr=self.err, env=self.env, start_new_session=True)
        os.close(slave)
        self.window = None
        self.origin = (0, 0)
        self.screen = None

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, capture_output=True,
                              text=True).stdout.strip()

    def find_window(self):
        def found():
            ids = self.xdotool("search", "--onlyvisible", "--name", "^Clavina v0.1.1$").split()
            self.window = ids[-1] if ids else None
            return self.window is not None or self.process.poll() is not None

        wait_for(found, 60)
        if self.window is not None:
            wait_for(lambda: self.place() != (0, 0), 5)
        return self.window is not None

    def place(self):
        values = dict(line.split("=") for line in self.xdotool("getwindowgeometry", "--shell", self.window).split()
                      if "=" in line)
        if "X" in values:
            self.origin = (int(values["X"]), int(values["Y"]))
        return self.origin

    def at(self, point):
        return str(self.origin[0] + int(point[0])), str(self.origin[1] + int(point[1]))

    def click(self, point):
        self.xdotool("mousemove", *self.at(point), "click", "1")

    def grab(self, box):
        """RGB rows of a box of the window (x, y, width, height in window
        pixels), or None."""
        if self.screen is None:
            self.screen = Screen(self.display)
        x, y = self.at(box[:2])
        return self.screen.grab(int(x), int(y), int(box[2]), int(box[3]))

    def pixel(self, point):
        """The colour of one window pixel."""
        rows = self.grab((point[0], point[1], 1, 1))
        return tuple(rows[0]) if rows else (0, 0, 0)

    def stdout(self):
        self.out.seek(0)
        return self.out.read().decode(errors="replace")

    def stderr(self):
        self.err.seek(0)
        return self.err.read().decode(errors="replace")

    def terminal_key(self, text):
        os.write(self.terminal, text.encode())

    def menu_shown(self):
        # A menu button's caption is white on its dark face.
        return self.find_caption(RANDOM)

    def find_caption(self, point):
        return any(min(self.pixel((point[0] + dx, point[1]))) >= 240 for dx in range(-120, 121, 6))

    def open_piece(self, button):
        """Clicks the menu button until the piano screen has composed its
        first piece (a new "Created in " line)."""
        before = self.stdout().count("Created in ")
        for _ in range(6):
            self.click(button)
            if wait_for(lambda: self.stdout().count("Created in ") > before or self.process.poll() is not None, 10):
                return self.process.poll() is None
        return False

    def open_piano_only(self):
        """Clicks "Piano Only" until key 48 is drawn white where the menu was
        lavender (the keyboard slides in meanwhile)."""
        for _ in range(6):
            self.click(PIANO_ONLY)
            if wait_for(lambda: min(self.pixel(KEY_48)) >= 200 or self.process.poll() is not None, 10):
                return self.process.poll() is None
        return False

    def keyboard_still(self):
        """Whether the keyboard comes to stand still: two grabs of it with a
        new frame between them (the window's picture changed: its lines
        background always moves) in which no channel changed by more than 8.
        The keys let a fifth of the background through: the lines passing
        behind them change them by 4 at most; the slide and the fade change
        them by more."""
        whole = (0, 0, 1600, 900)
        last = [None]

        def still():
            window, keys = self.grab(whole), self.grab(KEYBOARD)
            before, last[0] = last[0], (window, keys)
            return (before is not None and None not in (window, keys) + before and window != before[0] and
                    largest_change(before[1], keys) <= 8)

        return wait_for(still, 30, poll=0.1)

    def hold_key_48(self):
        """Holds the mouse down on key 48 until the key lights: its colour
        moves far from the unlit one, further than the lines behind it move
        it. The keyboard takes the mouse from the frame after its slide ends,
        which may come a moment after it stands still: a press it was not
        yet taking is made again. Answers how many presses it took, or None
        if the key never lit."""
        unlit = self.pixel(KEY_48)

        def lit():
            return max(abs(a - b) for a, b in zip(self.pixel(KEY_48), unlit)) > 40

        for attempt in range(3):
            if attempt > 0:
                self.xdotool("mouseup", "1")
            self.xdotool("mousemove", *self.at(KEY_48), "mousedown", "1")
            if wait_for(lambda: lit() or self.process.poll() is not None, 3):
                return attempt + 1 if self.process.poll() is None else None
        return None

    def back_on_menu(self):
        return wait_for(lambda: self.menu_shown() or self.process.poll() is not None, 30)

    def finish(self, what):
        try:
            status = self.process.wait(timeout=60 * TIME_SCALE)
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = self.process.wait()
        os.close(self.terminal)
        stdout, stderr = self.stdout(), self.stderr()
        unexpected = reports.unexpected(stderr)
        sanitizer = re.findall(r"(ERROR: AddressSanitizer: [\w-]+|runtime error: [^\n]*)", stderr)
        clean = (status == 0 and "No leaks detected." in stdout and not unexpected and not sanitizer)
        detail = "" if clean else "\n      status %s, reports %s, sanitizer %s\n%s" % (
            status, unexpected[:4], sanitizer[:2], stderr[:1500])
        return check(clean, what + detail)


def music_keys_then_terminal_q(display, round_):
    """Transport keys on the window and q on the terminal at the same moment."""
    program = Program(display)
    if not check(program.find_window(), "window appears"):
        return program.finish("music keys, then q")
    if not check(program.open_piece(RANDOM), "\"Random\" plays"):
        return program.finish("music keys, then q")
    program.xdotool("windowfocus", program.window)
    keys = subprocess.Popen(["xdotool", "key", "--delay", "5", "r", "r", "r", "g", "r", "s", "space"],
                            env=program.env)
    time.sleep(0.01 * (round_ % 3))
    program.terminal_key("q")
    keys.wait()
    program.finish("round %d: r r r g and the terminal q at once" % round_)


def held_key_then_quit(display, round_):
    """The mouse holds key 48 of the piano alone when the terminal q (even
    rounds) or a window-close request (odd rounds) comes."""
    program = Program(display)
    if not check(program.find_window(), "window appears"):
        return program.finish("held key, then q")
    if not check(program.open_piano_only(), "\"Piano Only\" shows the keyboard"):
        return program.finish("held key, then q")
    began = time.monotonic()
    check(program.keyboard_still(), "round %d: the keyboard stands still (%.2f s after key 48 turned white)" % (
        round_, time.monotonic() - began))
    presses = program.hold_key_48()
    check(presses is not None, "round %d: the held key lights (presses: %s)" % (round_, presses))
    way = "the terminal q" if round_ % 2 == 0 else "a window-close request"
    if round_ % 2 == 0:
        program.terminal_key("q")
    else:
        subprocess.run([CLOSE_HELPER, program.window], env=program.env)
    status = wait_for(lambda: program.process.poll() is not None, 60)
    program.xdotool("mouseup", "1")
    check(status, "round %d: the program ends while the key is held" % round_)
    program.finish("round %d: key 48 held and %s" % (round_, way))


def commands_at_screen_change(display):
    """Several visits of one run, each left by Escape in the middle of a burst
    of player commands, mouse notes and clicks on the bar."""
    program = Program(display)
    if not check(program.find_window(), "window appears"):
        return program.finish("commands at a screen change")
    bar = (800, 873)
    # The keys after Escape in a burst are dispatched in the frame that
    # pauses the loops, their commands posted while the screen starts to go.
    # None: mouse notes and the bar's play/pause instead of keys.
    bursts = [
        ["g", "Escape", "r", "space", "s"],
        None,
        ["m", "Escape", "BackSpace", "minus", "equal", "0"],
        ["g", "space", "Escape", "g", "r", "m"],
    ]
    for visit in range(ROUNDS):
        if not check(program.back_on_menu() and program.open_piece(RANDOM), "visit %d: \"Random\" plays" % visit):
            break
        program.xdotool("windowfocus", program.window)
        burst = bursts[visit % len(bursts)]
        if burst is not None:
            program.xdotool("key", burst[0], "sleep", "0.03", "key", "--delay", "2", *burst[1:])
        else:
            # Mouse notes and the bar's play/pause, then Escape at once.
            program.xdotool("mousemove", *program.at(KEY_48), "mousedown", "1", "mousemove",
                            *program.at((white_key_x(50), 800)), "mouseup", "1", "mousemove", *program.at(bar),
                            "click", "1", "key", "Escape")
        if not check(program.back_on_menu(), "visit %d: back on the menu" % visit):
            break
    program.xdotool("key", "Escape")
    program.finish("%d visits left in the middle of player commands" % ROUNDS)


def escape_then_random(display, round_):
    """Escape on the menu, then a click on "Random" while the program ends."""
    program = Program(display)
    if not check(program.find_window(), "window appears"):
        return program.finish("Escape, then \"Random\"")
    check(wait_for(program.menu_shown, 60), "the menu shows its buttons")
    program.xdotool("mousemove", *program.at(RANDOM))
    program.xdotool("windowfocus", program.window)
    delay = (0.0, 0.1, 0.3, 0.6)[round_ % 4]
    program.xdotool("key", "Escape", "sleep", str(delay), "click", "1")
    program.finish("round %d: Escape, then a click on \"Random\" %.1f s later" % (round_, delay))


def main():
    server, display = xvfb.start_xvfb(1920, 1080)
    # The server may take connections a little after it has named its display.
    env = dict(os.environ, DISPLAY=display)
    wait_for(lambda: subprocess.run(["xdotool", "getdisplaygeometry"], env=env, capture_output=True).returncode
             == 0, 10)
    try:
        for round_ in range(ROUNDS if "keys" in CASES else 0):
            music_keys_then_terminal_q(display, round_)
        for round_ in range(ROUNDS if "held" in CASES else 0):
            held_key_then_quit(display, round_)
        if "visits" in CASES:
            commands_at_screen_change(display)
        for round_ in range(ROUNDS if "menu" in CASES else 0):
            escape_then_random(display, round_)
    finally:
        server.terminate()
        server.wait()
    print("%d checks failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
