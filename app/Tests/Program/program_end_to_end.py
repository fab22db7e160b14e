#!/usr/bin/env python3
"""The real program under an Xvfb of its own.

Run 1 (standard input on a pseudo-terminal): the three path lines, the
window "Clavina v0.1.1" of 1600 x 900, the main menu at its first frame and
0.1 s later (buttons entering), then once its buttons stand in place (title
and version text),
"123456abc" typed into the seed entry shows the same as "12345 6", F to
fullscreen and back, keypad +, then Escape: status 0.
Run 2 (standard input on /dev/null): a window-close request: status 0.
Both: a clean leak report and no assertion report on the standard error but
the tolerated loop-pause warning.

The checks judge what the program shows, not how fast: each waits for the
state it looks for, with a generous bound (WAIT), so a slow or busy machine
only makes the run longer.

Usage: program_end_to_end.py <Clavina> <close_window_request> <screenshot folder>
"""
import os
import pty
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../Support"))
import xvfb  # noqa: E402
from screen import Screen, black, count, save_png, white  # noqa: E402

PROGRAM, CLOSE_HELPER, SHOTS = sys.argv[1], sys.argv[2], sys.argv[3]
SCREEN_W, SCREEN_H = 1920, 1080
RATIO = 0.625  # window pixels per UI unit at 1600 x 900
TOLERATED = {("Warning", "FSynchronisationManager->IsEmpty()")}
# How long a state may take to show before the check fails.
WAIT = 60.0
# "Piano Only" shows no caption for 0.2 s after its first update step, then
# slides in over 0.4 s; its caption is white (fully opaque) only near the
# slide's end. A screenshot taken within this time of the window's creation
# (the update steps start after it) shows the caption not yet in place.
ENTRY_UNSEEN = 0.4
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


# ---- X server ----

def start_xvfb():
    return xvfb.start_xvfb(SCREEN_W, SCREEN_H)


# ---- the program ----

def xdotool(env, *args):
    return subprocess.run(["xdotool"] + list(args), env=env, capture_output=True, text=True).stdout.strip()


def start_program(env, stdin_tty):
    out = tempfile.TemporaryFile()
    err = tempfile.TemporaryFile()
    master = None
    if stdin_tty:
        master, slave = pty.openpty()
        process = subprocess.Popen([PROGRAM, "/../../resources", "common"], stdin=slave, stdout=out, stderr=err,
                                   env=env)
        os.close(slave)
    else:
        process = subprocess.Popen([PROGRAM, "/../../resources", "common"], stdin=subprocess.DEVNULL, stdout=out,
                                   stderr=err, env=env)
    return process, out, err, master


def find_window(env, process):
    """The window's id, or None if the program ends or it does not show
    within WAIT. Notes in find_window.created_after when the last search
    that did not find it began: the window was created after that."""
    find_window.created_after = time.monotonic()
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        asked = time.monotonic()
        found = xdotool(env, "search", "--name", "^Clavina v0.1.1$")
        if found:
            return found.split()[0]
        find_window.created_after = asked
        if process.poll() is not None:
            return None
        time.sleep(0.05)
    return None


def wait_until(predicate, timeout=WAIT, poll=0.1):
    """Polls `predicate` until it answers something true or `timeout`
    seconds pass; answers its last answer."""
    deadline = time.monotonic() + timeout
    while True:
        answer = predicate()
        if answer or time.monotonic() >= deadline:
            return answer
        time.sleep(poll)


def geometry(env, window):
    """Absolute position and size of the window on the screen; None when the
    window has gone meanwhile (the program replaces it, e.g. for fullscreen)."""
    text = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True, text=True).stdout
    fields = [re.search(name + r":\s+(-?\d+)", text)
              for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
    if not all(fields):
        return None
    return tuple(int(field.group(1)) for field in fields)


def wait_first_frame(env, screen, process):
    """The first frame clears to the menu's lavender background. Answers its
    time, the window and the window's position and size then (the window
    may move or be replaced while the program starts). The pixel is polled
    every 2 ms; the window's place is looked up again every 50 ms."""
    window, placed, looked_up = None, None, 0.0
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        now = time.monotonic()
        if placed is None or now - looked_up > 0.05:
            window = find_window(env, process)
            if window is None:
                return None, None, None
            placed, looked_up = geometry(env, window), now
            if placed is None:
                continue
        x, y, w, h = placed
        r, g, b = screen.grab(x + w // 2, y + h - 20, 1, 1)[0][0:3]
        if b > 150 and r > 80 and b > r:
            return time.monotonic(), window, geometry(env, window) or placed
        time.sleep(0.002)
    return None, None, None


def wait_status(process, timeout):
    """The exit status, or None after killing a program that did not end."""
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        return None


def finish(process, out, err, what):
    status = wait_status(process, WAIT)
    out.seek(0)
    err.seek(0)
    stdout = out.read().decode(errors="replace")
    stderr = err.read().decode(errors="replace")
    check(status == 0, "%s: status 0 (got %s)" % (what, status))
    check("No leaks detected." in stdout, "%s: clean leak report" % what)
    reports = re.findall(r"/!\\ Assertion failed /!\\ \((\w+)\)\n\t[^\n]*\((.*)\)\n", stderr)
    unexpected = [r for r in reports if r not in TOLERATED]
    check(not unexpected and stderr.count("Assertion failed") == len(reports),
          "%s: no assertion report but the loop-pause warning\n%s" % (what, stderr[:3000]))
    return stdout


def ui_box(origin, ui_x, ui_y, ui_w, ui_h):
    x, y = origin
    return (x + int(ui_x * RATIO), y + int(ui_y * RATIO), int(ui_w * RATIO), int(ui_h * RATIO))


def run_with_terminal(env, screen):
    process, out, err, master = start_program(env, True)
    window = find_window(env, process)
    check(window is not None, "window \"Clavina v0.1.1\" appears")
    if window is None:
        finish(process, out, err, "terminal run")
        return
    created_after = find_window.created_after
    xdotool(env, "mousemove", "0", "0")
    appeared = time.monotonic()
    first, window, placed = wait_first_frame(env, screen, process)
    if first is not None:
        print("first frame %.3f s after the window appeared" % (first - appeared))
    check(first is not None, "a first frame is drawn")
    if first is None:
        process.kill()
        finish(process, out, err, "terminal run")
        return
    x, y, w, h = placed
    check((w, h) == (1600, 900), "window is 1600 x 900 (got %d x %d)" % (w, h))
    # The first frame is drawn with the animations as far as the update
    # steps have taken them; it is grabbed at once, before the next frame
    # replaces it.
    shots = {0.0: screen.grab(x, y, w, h)}
    grabbed = time.monotonic()
    save_png(shots[0.0], os.path.join(SHOTS, "menu_first_frame.png"))
    time.sleep(max(0.0, first + 0.1 - time.monotonic()))
    shots[0.1] = screen.grab(x, y, w, h)
    save_png(shots[0.1], os.path.join(SHOTS, "menu_0.1s.png"))

    def region(rows, box):
        bx, by, bw, bh = box
        return [row[3 * (bx - x): 3 * (bx - x + bw)] for row in rows[by - y: by - y + bh]]

    buttons = [ui_box((x, y), 960, 680 + 85 * i, 640, 80) for i in range(3)]
    title = ui_box((x, y), 780, 180, 1000, 220)
    version = ui_box((x, y), 0, 1400, 400, 40)

    def captions(rows):
        return [count(region(rows, box), white) for box in buttons]

    # The menu once its buttons' entry is over: the captions stand in place
    # and stay as they are.
    previous = [None]

    def settled():
        rows = screen.grab(x, y, w, h)
        now, before = captions(rows), previous[0]
        previous[0] = now
        return rows if all(n > 50 for n in now) and now == before else None

    shots["in place"] = wait_until(settled, poll=0.2) or screen.grab(x, y, w, h)
    save_png(shots["in place"], os.path.join(SHOTS, "menu_in_place.png"))
    late = captions(shots["in place"])
    first_shot, early = captions(shots[0.0]), captions(shots[0.1])
    check(all(n > 50 for n in late), "the three captions come to stand in place %s" % late)
    since_created = grabbed - created_after
    if since_created <= ENTRY_UNSEEN:
        check(min(first_shot[2], early[2]) < late[2] // 4,
              "\"Piano Only\" enters after the first frame (first frame %s, 0.1 s %s)" % (first_shot, early))
    else:
        print("skip \"Piano Only\" entering: the first frame was grabbed %.3f s after the window's creation, "
              "later than the %.1f s its entry shows for; only its end state is checked" % (since_created,
                                                                                             ENTRY_UNSEEN))
    check(count(region(shots["in place"], title), white) > 500 and count(region(shots["in place"], title), black) > 500,
          "the title is drawn")
    check(count(region(shots["in place"], version), black) > 30, "the version text is drawn")

    # The seed entry, typed into, then left (no caret, no hover).
    entry = ui_box((x, y), 400, 480, 640, 50)
    entry_center = (entry[0] + entry[2] // 2 - x, entry[1] + entry[3] // 2 - y)
    empty = region(screen.grab(x, y, w, h), entry)

    # The text is white; the background's lines move, so only the text's
    # pixels are compared.
    def text_mask(rows):
        return [bytes(1 if white(row[i], row[i + 1], row[i + 2]) else 0 for i in range(0, len(row), 3))
                for row in rows]

    def type_and_leave(keys, text):
        xdotool(env, "mousemove", "--window", window, str(entry_center[0]), str(entry_center[1]))
        xdotool(env, "click", "1")
        time.sleep(0.2)
        if keys:
            xdotool(env, "key", "--delay", "30", *keys)
        xdotool(env, "type", "--delay", "40", text)
        time.sleep(0.2)
        xdotool(env, "mousemove", "--window", window, "100", "800")
        xdotool(env, "click", "1")
        xdotool(env, "mousemove", "0", "0")
        # Until the entry's text stays the same for 0.3 s (frames may be slow).
        previous = None
        for _ in range(40):
            time.sleep(0.3)
            rows = screen.grab(x, y, w, h)
            mask = text_mask(region(rows, entry))
            if mask == previous:
                break
            previous = mask
        return rows, region(rows, entry)

    xdotool(env, "windowfocus", window)
    typed_rows, typed = type_and_leave([], "123456abc")
    save_png(typed_rows, os.path.join(SHOTS, "seed_typed.png"))
    reference_rows, reference = type_and_leave(["BackSpace"] * 12, "12345 6")
    save_png(reference_rows, os.path.join(SHOTS, "seed_reference.png"))
    check(text_mask(typed) != text_mask(empty), "typing changes the seed entry")
    # A background line passing behind the text turns a few of the glyphs'
    # edge pixels white or not; a different text differs in hundreds.
    typed_mask, reference_mask = text_mask(typed), text_mask(reference)
    text_pixels = sum(map(sum, typed_mask))
    differing = sum(a != b for row, other in zip(typed_mask, reference_mask) for a, b in zip(row, other))
    check(text_pixels > 50 and differing <= text_pixels // 20,
          "\"123456abc\" shows as \"12345 6\" (%d of %d text pixels differ)" % (differing, text_pixels))

    def size_becomes(size):
        """The window's size once it is `size`, or the last one seen after
        WAIT (the window may be replaced meanwhile)."""
        seen = [None]

        def reached():
            found = find_window(env, process)
            placed = geometry(env, found) if found else None
            seen[0] = placed[2:] if placed else None
            return found if seen[0] == size else None

        return wait_until(reached, poll=0.2), seen[0]

    xdotool(env, "key", "f")
    found, full = size_becomes((SCREEN_W, SCREEN_H))
    window = found or find_window(env, process) or window
    check(full == (SCREEN_W, SCREEN_H), "F: the window takes the screen's size (got %s)" % (full,))
    save_png(screen.grab(0, 0, SCREEN_W, SCREEN_H), os.path.join(SHOTS, "fullscreen.png"))
    xdotool(env, "windowfocus", window)
    xdotool(env, "key", "f")
    found, windowed = size_becomes((1600, 900))
    window = found or find_window(env, process) or window
    check(windowed == (1600, 900), "F again: 1600 x 900 (got %s)" % (windowed,))
    xdotool(env, "windowfocus", window)
    xdotool(env, "key", "KP_Add")
    time.sleep(0.2)
    xdotool(env, "key", "Escape")
    stdout = finish(process, out, err, "Escape")
    lines = stdout.splitlines()
    folder = os.path.dirname(os.path.abspath(PROGRAM))
    check(lines[:3] == ["Path: " + folder, "Ressources Path: " + folder + "/../../resources", "Common Path: common"],
          "the three path lines %s" % lines[:3])
    os.close(master)


def run_without_terminal(env, screen):
    process, out, err, _ = start_program(env, False)
    window = find_window(env, process)
    check(window is not None, "window appears with standard input on /dev/null")
    if window is not None:
        _, window, placed = wait_first_frame(env, screen, process)
    if window is not None:
        # "Random" once its entry has ended: the title glides to the top
        # (the piano screen's place); Escape brings the menu back.
        x, y, w, h = placed

        def top_whites(rows):
            return count([row[3 * int(780 * RATIO): 3 * int(1780 * RATIO)]
                          for row in rows[int(100 * RATIO): int(250 * RATIO)]], white)

        def button_whites(rows):
            return count([row[3 * int(960 * RATIO): 3 * int(1600 * RATIO)]
                          for row in rows[int(680 * RATIO): int(930 * RATIO)]], white)

        def looks(test):
            """A screenshot on which `test` holds on two in a row (what
            moves has stopped), or the last one after WAIT."""
            held, last = [0], [None]

            def steady():
                last[0] = screen.grab(x, y, w, h)
                held[0] = held[0] + 1 if test(last[0]) else 0
                return last[0] if held[0] >= 2 else None

            return wait_until(steady, poll=0.2) or last[0]

        # The buttons take clicks once their entry is over, a little after
        # they stand in place: a click that comes too early, or that a busy
        # machine loses, is made again while the buttons stay.
        looks(lambda rows: button_whites(rows) > 150)
        for _ in range(3):
            window = find_window(env, process) or window
            xdotool(env, "mousemove", "--window", window, str(int(1280 * RATIO)), str(int(720 * RATIO)))
            time.sleep(0.2)
            xdotool(env, "click", "1")
            xdotool(env, "mousemove", "0", "0")
            if wait_until(lambda: button_whites(screen.grab(x, y, w, h)) < 20, timeout=WAIT / 4, poll=0.2):
                break
        piano = looks(lambda rows: top_whites(rows) > 300 and button_whites(rows) < 20)
        save_png(piano, os.path.join(SHOTS, "piano_placeholder.png"))
        check(top_whites(piano) > 300, "\"Random\": the title moves to the piano screen's place")
        check(button_whites(piano) < 20, "\"Random\": the buttons have left")
        xdotool(env, "windowfocus", window)
        xdotool(env, "key", "Escape")
        back = looks(lambda rows: button_whites(rows) > 150)
        save_png(back, os.path.join(SHOTS, "menu_again.png"))
        check(button_whites(back) > 150, "Escape: back on the menu, its buttons in place")
        subprocess.run([CLOSE_HELPER, find_window(env, process) or window], env=env)
    finish(process, out, err, "window-close request")


def run_without_display(env):
    """No X server to reach: the program says why, ends on its own and does
    not abort inside the window library."""
    process, out, err, _ = start_program({k: v for k, v in env.items() if k != "DISPLAY"}, False)
    status = wait_status(process, 60)
    err.seek(0)
    stderr = err.read().decode(errors="replace")
    check(status == 0, "without a display: the program ends by itself, status 0 (got %s)" % status)
    check("The DISPLAY environment variable is missing" in stderr, "without a display: the reason is reported")


def main():
    os.makedirs(SHOTS, exist_ok=True)
    run_without_display(dict(os.environ))
    server, display = start_xvfb()
    try:
        env = dict(os.environ, DISPLAY=display)
        env.setdefault("ALSOFT_DRIVERS", "null")
        screen = Screen(display)
        run_with_terminal(env, screen)
        run_without_terminal(env, screen)
    finally:
        server.terminate()
        server.wait()
    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
