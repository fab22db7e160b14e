#!/usr/bin/env python3
"""The real program under an Xvfb of its own, given input that a careless
user gives, which must stay harmless.

Run 1 (standard input on a pseudo-terminal): r, g and q typed on the terminal
while the main menu shows, then "Random": the keys were meant for no one and
do nothing when the piece opens (no report, no quit); q typed afterwards
quits.
Run 2 (standard input closed): "Random", then the window keeps drawing and a
window-close request ends the program.
Run 3 (standard input on /dev/null): F pressed twice 20 ms apart, five
times: each pair leaves the window as it was, 1600 x 900.
Every run: status 0, a clean leak report and no assertion report but the
tolerated loop-pause warning.
Run 4 (a resource folder that does not exist): the missing shader programs,
textures, fonts and samples are reported while they are loaded, and not
again on every frame, on the menu and on the piano screen.
Run 5 (standard input on /dev/null): on the piano screen, F and Escape sent
at once, three times: the fullscreen switch lays the window out again and
the way back to the menu draws nothing before its end, with no report.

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
from screen import Screen  # noqa: E402

PROGRAM, CLOSE_HELPER = sys.argv[1], sys.argv[2]
SCREEN_W, SCREEN_H = 1920, 1080
RATIO = 0.625  # window pixels per UI unit at 1600 x 900
RANDOM_BUTTON = (int(1280 * RATIO), int(720 * RATIO))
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

    def wait_menu(self, screen):
        """The window, once the menu draws (its frames change) and its
        buttons have had time to come in; None if it never does."""
        if not wait_for(lambda: self.window() is not None or not self.running(), 60):
            return None
        window = self.window()
        if window is None or not self.draws(screen, window, 30):
            return None
        time.sleep(1.5)  # the buttons' entry: 0.8 s at most once frames run
        return self.window()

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
    # were to act on act within a second or two; give it 5.
    time.sleep(5.0)
    check(program.running(), "terminal keys: q typed on the menu does not quit when the piece opens")
    check(not reports.unexpected(program.stderr()),
          "terminal keys: r and g typed on the menu do nothing %s" % reports.unexpected(program.stderr())[:3])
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
        time.sleep(2.0)  # the piano screen's entry
        window = program.window()
        xdotool(env, "windowfocus", "--sync", window)
        xdotool(env, "key", "--delay", "0", "f", "Escape")
        # Back on the menu: the window draws again and the buttons come in.
        time.sleep(1.0)
        check(program.window() is not None and program.draws(screen, program.window(), 30),
              "F and Escape: the menu draws again (%d)" % attempt)
        time.sleep(1.5)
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

    settled("on the menu")
    check(program.open_piece(window), "missing resources: \"Random\" opens a piece")
    settled("on the piano screen")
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
