#!/usr/bin/env python3
"""The real program under an Xvfb of its own, given input that a careless
user gives, which must stay harmless.

Run 1 (standard input on a pseudo-terminal): r, g and q typed on the terminal
while the main menu shows, then "Random": the keys were meant for no one and
do nothing when the piece opens: one piece is composed, it plays on from its
start (the progress bar's fill starts near its left end and only grows), no
report, no quit; q typed afterwards quits.
Run 2 (standard input closed): "Random", then the window keeps drawing and a
window-close request ends the program.
Run 3 (standard input on /dev/null): F pressed twice 20 ms apart, five
times: each pair leaves the window as it was, 1600 x 900.
Every run: status 0, a clean leak report and no assertion report but the
tolerated loop-pause warning.
Run 4 (a resource folder that does not exist): the missing samples, shader
programs and fonts are reported by name while the program starts and the
menu loads, the missing textures while the piano screen loads, and none of
it again on every frame.
Run 5 (standard input on /dev/null): on the piano screen, F and Escape sent
at once, three times: the fullscreen switch lays the window out again and
the menu comes back with its buttons, with no report.

Waits are for states, with generous bounds; nothing assumes how fast the
machine is.

Usage: stray_input.py <Clavina> <close_window_request>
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
from screen import Screen, count, white  # noqa: E402

PROGRAM, CLOSE_HELPER = sys.argv[1], sys.argv[2]
SCREEN_W, SCREEN_H = 1920, 1080
RATIO = 0.625  # window pixels per UI unit at 1600 x 900
RANDOM_BUTTON = (int(1280 * RATIO), int(720 * RATIO))
# Places in UI units: the window shows 2560 x 1440 of them, windowed or not.
UI_W, UI_H = 2560.0, 1440.0
MENU_BUTTONS = [(960, 680 + 85 * i, 640, 80) for i in range(3)]
# The progress bar's middle row; the piano screen's panels leave this row
# to the bar alone.
BAR_ROW = (330, 1336, 1900, 1)
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def wait_for(predicate, timeout, poll=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(poll)
    return predicate()


def ui_region(place, ui_x, ui_y, ui_w, ui_h):
    """A region given in UI units, in screen pixels of the window at place
    (x, y, width, height)."""
    x, y, w, h = place
    return (x + int(ui_x * w / UI_W), y + int(ui_y * h / UI_H), max(1, int(ui_w * w / UI_W)),
            max(1, int(ui_h * h / UI_H)))


def bar_fill(rows):
    """The width of the progress bar's fill in pixels, from its middle row;
    None unless the bar stands in place (every pixel of the row is the
    bar's: fill or rest, both half opaque over the background)."""
    row = rows[0]
    fill = rest = 0
    for i in range(0, len(row), 3):
        r, g, b = row[i], row[i + 1], row[i + 2]
        if g - r > 40 and b < 230:
            fill += 1
        elif r < 110 and abs(g - r) < 15 and b < 170:
            rest += 1
    return fill if fill + rest >= len(row) // 3 - 2 else None


def xdotool(env, *args):
    return subprocess.run(["xdotool"] + list(args), env=env, capture_output=True, text=True).stdout.strip()


class Program:
    """The program with its standard output and error in files; stdin is
    "tty" (a pseudo-terminal, kept in self.terminal), "null" or "closed"."""

    def __init__(self, env, stdin, resources="/../../resources"):
        self.env = env
        self.out = tempfile.TemporaryFile()
        self.err = tempfile.TemporaryFile()
        self.terminal = None
        command = [PROGRAM, resources, "common"]
        if stdin == "tty":
            self.terminal, slave = pty.openpty()
            self.process = subprocess.Popen(command, stdin=slave, stdout=self.out, stderr=self.err, env=env)
            os.close(slave)
        elif stdin == "closed":
            self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.out, stderr=self.err,
                                            env=env, preexec_fn=lambda: os.close(0))
        else:
            self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.out, stderr=self.err,
                                            env=env)

    def read(self, stream):
        stream.seek(0)
        return stream.read().decode(errors="replace")

    def stdout(self):
        return self.read(self.out)

    def stderr(self):
        return self.read(self.err)

    def running(self):
        return self.process.poll() is None

    def window(self):
        found = xdotool(self.env, "search", "--name", "^Clavina v0.1.1$")
        return found.split()[0] if found else None

    def geometry(self, window):
        """(x, y, width, height) of the window on the screen, or None."""
        text = subprocess.run(["xwininfo", "-id", window], env=self.env, capture_output=True, text=True).stdout
        fields = [re.search(name + r":\s+(-?\d+)", text) for name in
                  ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
        return tuple(int(f.group(1)) for f in fields) if all(fields) else None

    def place(self):
        """(x, y, width, height) of the window shown now, or None."""
        window = self.window()
        return self.geometry(window) if window is not None else None

    def menu_captions(self, screen):
        """The white pixels of the captions where the menu puts its three
        buttons, in the window as it is now (windowed or fullscreen); None
        without a window."""
        place = self.place()
        rows = [screen.grab(*ui_region(place, *button)) for button in MENU_BUTTONS] if place else [None]
        return [count(r, white) for r in rows] if all(r is not None for r in rows) else None

    def wait_menu_buttons(self, screen, timeout):
        """Whether the menu's three buttons come to stand in place within the
        timeout: their captions show where the menu puts them, the same on
        two grabs in a row. The piano screen shows no caption there."""
        seen = [None]

        def in_place():
            before, seen[0] = seen[0], self.menu_captions(screen)
            return seen[0] is not None and all(n > 50 for n in seen[0]) and seen[0] == before

        return wait_for(in_place, timeout, poll=0.2)

    def wait_menu(self, screen):
        """The window, once the menu's buttons stand in place; None if they
        never do."""
        if not wait_for(lambda: self.window() is not None or not self.running(), 60):
            return None
        return self.window() if self.wait_menu_buttons(screen, 60) else None

    def bar_fill(self, screen):
        """The progress bar's fill in pixels, or None while the bar is not in
        place (or there is no window)."""
        place = self.place()
        rows = screen.grab(*ui_region(place, *BAR_ROW)) if place else None
        return bar_fill(rows) if rows else None

    def draws(self, screen, window, timeout):
        """Whether two grabs of the window differ within the timeout (the
        lines background moves on every screen)."""
        place = self.geometry(window)
        if place is None:
            return False
        first = screen.digest(*place)
        return wait_for(lambda: screen.digest(*place) != first, timeout, poll=0.2)

    def click(self, window, position):
        xdotool(self.env, "mousemove", "--window", window, str(position[0]), str(position[1]))
        xdotool(self.env, "click", "1")
        xdotool(self.env, "mousemove", "0", "0")

    def piece_opened(self):
        return "Generated in " in self.stdout()

    def open_piece(self, window):
        """Clicks "Random" until a piece is composed (a click made while
        the menu's buttons are still coming in does nothing)."""
        for _ in range(6):
            self.click(window, RANDOM_BUTTON)
            if wait_for(self.piece_opened, 10):
                return True
        return False

    def open_another_piece(self):
        """Clicks "Random", where it is in the window as it is now (windowed
        or fullscreen), until one more piece is composed."""
        pieces = self.stdout().count("Generated in ")
        for _ in range(6):
            window = self.window()
            place = self.geometry(window) if window is not None else None
            if place is not None:
                self.click(window, (int(1280 * place[2] / 2560), int(720 * place[3] / 1440)))
                if wait_for(lambda: self.stdout().count("Generated in ") > pieces, 10):
                    return True
        return False

    def finish(self, what, timeout=30):
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            status = None
        if self.terminal is not None:
            os.close(self.terminal)
        check(status == 0, "%s: status 0 (got %s)" % (what, status))
        check("No leaks detected." in self.stdout(), "%s: clean leak report" % what)
        unexpected = reports.unexpected(self.stderr())
        check(not unexpected, "%s: no assertion report but the loop-pause warning %s" % (what, unexpected[:5]))


def terminal_keys_typed_on_the_menu(env, screen):
    program = Program(env, "tty")
    window = program.wait_menu(screen)
    if not check(window is not None, "terminal keys: the menu shows"):
        program.process.kill()
        program.finish("terminal keys")
        return
    # Typed as a user types: no line end, one key at a time.
    for key in b"rgq":
        os.write(program.terminal, bytes([key]))
        time.sleep(0.1)
    check(program.open_piece(window), "terminal keys: \"Random\" opens a piece")
    # The reader runs from the piece's load on, every update step: keys it
    # were to act on act within a second or two. The progress bar is watched
    # from when it stands in place, for 5 s and until the piece has played 2 s
    # past its lead-in (the fill stays at 0 meanwhile): g would compose a
    # second piece and r would play this one again, each sending the fill
    # back left.
    fills, moved = [], None
    if wait_for(lambda: program.bar_fill(screen) is not None or not program.running(), 60):
        started = time.monotonic()
        while program.running() and time.monotonic() < started + 60:
            fills.append(program.bar_fill(screen))
            shown = [fill for fill in fills if fill is not None]
            if moved is None and shown and shown[-1] != shown[0]:
                moved = time.monotonic()
            if moved is not None and time.monotonic() >= max(started + 5.0, moved + 2.0):
                break
            time.sleep(0.25)
    check(program.running(), "terminal keys: q typed on the menu does not quit when the piece opens")
    composed = program.stdout().count("Generated in ")
    check(composed == 1, "terminal keys: g typed on the menu composes nothing: one piece (got %d)" % composed)
    shown = [fill for fill in fills if fill is not None]
    place = program.place()
    width = ui_region(place, *BAR_ROW)[2] if place else 0
    check(len(shown) >= 2 and shown[0] <= width // 8 and shown[-1] > shown[0] and
          all(later >= earlier - 1 for earlier, later in zip(shown, shown[1:])),
          "terminal keys: r typed on the menu does nothing: the piece plays on from its start "
          "(fill of the %d-pixel bar, every 0.25 s: %s)" % (width, shown))
    check(not reports.unexpected(program.stderr()),
          "terminal keys: r and g typed on the menu make no report %s" % reports.unexpected(program.stderr())[:3])
    os.write(program.terminal, b"q")
    check(wait_for(lambda: not program.running(), 30), "terminal keys: q typed on the piano screen quits")
    program.finish("terminal keys")


def standard_input_closed(env, screen):
    program = Program(env, "closed")
    window = program.wait_menu(screen)
    if not check(window is not None, "input closed: the menu shows"):
        program.process.kill()
        program.finish("input closed")
        return
    check(program.open_piece(window), "input closed: \"Random\" opens a piece")
    time.sleep(2.0)  # the terminal reader has run many steps
    for attempt in range(3):
        window = program.window() or window
        check(program.draws(screen, window, 10), "input closed: the window keeps drawing (%d)" % attempt)
        time.sleep(0.5)
    subprocess.run([CLOSE_HELPER, window], env=env)
    program.finish("input closed")


def fast_fullscreen_presses(env, screen):
    program = Program(env, "null")
    window = program.wait_menu(screen)
    if not check(window is not None, "fast F: the menu shows"):
        program.process.kill()
        program.finish("fast F")
        return
    for attempt in range(5):
        before = program.window()
        xdotool(env, "windowfocus", "--sync", before)
        xdotool(env, "key", "--delay", "20", "f", "f")

        # Each press makes a new window: the pair ends in a window other than
        # the first, back to 1600 x 900, and it stays so.
        def windowed_again():
            now = program.window()
            return now is not None and now != before and (program.geometry(now) or (0, 0, 0, 0))[2:] == (1600, 900)

        back = wait_for(windowed_again, 15, poll=0.1)
        if back:
            time.sleep(1.0)
            back = windowed_again()
        now = program.window()
        size = program.geometry(now)[2:] if now else None
        check(back, "fast F: two presses 20 ms apart leave the window at 1600 x 900 (%d; got %s)" % (attempt, size))
        if not back and size is not None and size != (1600, 900):
            xdotool(env, "windowfocus", "--sync", now)
            xdotool(env, "key", "f")
            wait_for(lambda: (program.geometry(program.window() or now) or (0, 0, 0, 0))[2:] == (1600, 900), 15)
    subprocess.run([CLOSE_HELPER, program.window() or window], env=env)
    program.finish("fast F")


def fullscreen_and_escape_at_once(env, screen):
    program = Program(env, "null")
    window = program.wait_menu(screen)
    if not check(window is not None, "F and Escape: the menu shows"):
        program.process.kill()
        program.finish("F and Escape")
        return
    for attempt in range(3):
        if not check(program.open_another_piece(), "F and Escape: \"Random\" opens a piece (%d)" % attempt):
            break
        # The piano screen has come in once its progress bar stands in place.
        check(wait_for(lambda: program.bar_fill(screen) is not None, 60),
              "F and Escape: the piano screen shows its progress bar (%d)" % attempt)
        window = program.window()
        xdotool(env, "windowfocus", "--sync", window)
        xdotool(env, "key", "--delay", "0", "f", "Escape")
        check(program.wait_menu_buttons(screen, 60), "F and Escape: the menu comes back with its buttons (%d; "
              "captions' white pixels %s)" % (attempt, program.menu_captions(screen)))
    subprocess.run([CLOSE_HELPER, program.window() or window], env=env)
    program.finish("F and Escape")


def missing_resources(env):
    program = Program(env, "null", "/no-such-folder")
    found = wait_for(lambda: program.window() is not None or not program.running(), 60)
    window = program.window()
    if not check(found and window is not None, "missing resources: the window appears"):
        program.process.kill()
        program.process.wait()
        return

    def settled(what):
        """The reports stop coming: none in 3 s, within 60 s of waiting."""
        counts = [len(reports.reports(program.stderr()))]

        def quiet():
            time.sleep(3.0)
            counts.append(len(reports.reports(program.stderr())))
            return counts[-1] == counts[-2]

        check(wait_for(quiet, 60, poll=0) and program.running(),
              "missing resources: %s, the reports stop (counts %s)" % (what, counts[-4:]))

    def named(text, kinds, what):
        """The reports in text name missing files of each kind (by ending)."""
        files = [message for message in reports.messages(text) if "/no-such-folder/" in message]
        for kind, ending in kinds:
            check(any(name.endswith(ending) for name in files),
                  "missing resources: %s, the reports name the missing %s files (%d reports name files of the "
                  "folder)" % (what, kind, len(files)))

    settled("on the menu")
    on_menu = program.stderr()
    # The samples are loaded at the start, the shader programs and fonts
    # with the menu; the piano screen adds its textures.
    named(on_menu, [("shader", ".glsl"), ("font", ".ttf"), ("sample", ".wav")], "at the start and the menu's load")
    check(program.open_piece(window), "missing resources: \"Random\" opens a piece")
    settled("on the piano screen")
    named(program.stderr()[len(on_menu):], [("texture", ".png")], "at the piano screen's load")
    subprocess.run([CLOSE_HELPER, program.window() or window], env=env)
    try:
        status = program.process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        program.process.kill()
        status = program.process.wait()
    check(status == 0, "missing resources: a window-close request ends it, status 0 (got %s)" % status)


def main():
    server, display = xvfb.start_xvfb(SCREEN_W, SCREEN_H)
    try:
        env = dict(os.environ, DISPLAY=display)
        env.setdefault("ALSOFT_DRIVERS", "null")
        screen = Screen(display)
        terminal_keys_typed_on_the_menu(env, screen)
        standard_input_closed(env, screen)
        fast_fullscreen_presses(env, screen)
        missing_resources(env)
        fullscreen_and_escape_at_once(env, screen)
    finally:
        server.terminate()
        server.wait()
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
