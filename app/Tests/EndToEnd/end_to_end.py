#!/usr/bin/env python3
"""The whole program as a person uses it.

Runs the real Clavina on its own Xvfb (Mesa's software renderer), with
OpenAL Soft's wave backend recording what is played and the standard input on
a pseudo-terminal, drives it with xdotool and checks each step by screenshot
regions, standard output, the recording and the exit status. Screenshots of
the last run stay in the output folder.
"""
import argparse
import ctypes
import os
import pty
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import wave

# The matched filter's small fits are quicker on one thread, and leave the
# other cores to the program.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
import numpy as np  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../Support"))
import reports  # noqa: E402
import xvfb  # noqa: E402

# The window is 1600 x 900 pixels showing the 2560 x 1440 UI space.
WIN_W, WIN_H = 1600, 900
UI = WIN_W / 2560.0
RATE = 44100
# The mixer's period in frames: a note starts within a few milliseconds of
# the player's step.
PERIOD = 128
# The program's resource folder, relative to its own directory.
RESOURCES = "/../../resources"
FAILURES = []
FIGURES = {}
STARTED = time.monotonic()
# Slower builds (the sanitizers) stretch every wait on the program.
TIME_SCALE = float(os.environ.get("CLAVINA_E2E_TIME_SCALE", "1"))


def check(condition, what):
    print("%5.1f s  " % (time.monotonic() - STARTED) + ("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        FAILURES.append(what)
    return condition


# ---- the X server and the window ------------------------------------------


class Display:
    def __init__(self):
        self.server, self.name = xvfb.start_xvfb(1920, 1080)
        env = dict(os.environ, DISPLAY=self.name)
        wait_for(lambda: subprocess.run(["xdotool", "getdisplaygeometry"], env=env, capture_output=True).returncode
                 == 0, 10)

    def close(self):
        self.server.terminate()
        self.server.wait()


class Program:
    def __init__(self, args, display, recording, name):
        self.display = display
        self.out_dir = args.out
        self.name = name
        conf = os.path.join(args.work, name + ".conf")
        with open(conf, "w") as f:
            f.write("[general]\nchannels=stereo\nsample-type=int16\nfrequency=%d\nperiod_size=%d\nperiods=2\n"
                    "[wave]\nfile=%s\n" % (RATE, PERIOD, recording))
        self.recording = recording
        self.env = dict(os.environ, DISPLAY=display.name, LIBGL_ALWAYS_SOFTWARE="1", ALSOFT_DRIVERS="wave",
                        ALSOFT_CONF=conf)
        master, slave = pty.openpty()
        self.terminal = master
        self.stdout_path = os.path.join(args.out, name + ".stdout.txt")
        self.stderr_path = os.path.join(args.out, name + ".stderr.txt")
        self.started = time.monotonic()
        self.process = subprocess.Popen([args.program, RESOURCES, "common"], stdin=slave,
                                        stdout=open(self.stdout_path, "w"), stderr=open(self.stderr_path, "w"),
                                        env=self.env, cwd=args.work, start_new_session=True)
        os.close(slave)
        self.window = None
        self.origin = (0, 0)
        self.size = (WIN_W, WIN_H)
        self.find_window(60 * TIME_SCALE)

    def find_window(self, timeout=10):
        """The visible window; the program makes a new one when it toggles fullscreen."""
        self.window = None
        deadline = time.monotonic() + timeout
        while self.window is None and time.monotonic() < deadline:
            ids = self.xdotool("search", "--onlyvisible", "--name", "^Clavina v0.1.1$").split()
            if ids:
                self.window = ids[-1]
            else:
                time.sleep(0.05)
        if self.window:
            # The server centres the window once it is mapped.
            wait_for(lambda: self.refresh_origin() != (0, 0) or self.size != (WIN_W, WIN_H), 5)
        return self.window

    def refresh_origin(self):
        if self.window is None:
            return self.origin
        geometry = self.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=") for line in geometry.split() if "=" in line)
        if "X" not in values:
            return self.origin
        self.origin = (int(values.get("X", 0)), int(values.get("Y", 0)))
        self.size = (int(values.get("WIDTH", WIN_W)), int(values.get("HEIGHT", WIN_H)))
        return self.origin

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True, text=True).stdout

    def click(self, x, y, button=1):
        """x, y in window pixels."""
        self.refresh_origin()
        self.xdotool("mousemove", str(self.origin[0] + int(x)), str(self.origin[1] + int(y)), "click", str(button))

    def move(self, x, y):
        self.refresh_origin()
        self.xdotool("mousemove", str(self.origin[0] + int(x)), str(self.origin[1] + int(y)))

    def wake(self):
        """Moves the mouse a little over the background: the music panel
        shows its controls and its speed label only while the mouse moves."""
        self.wakes = getattr(self, "wakes", 0) + 1
        self.move(100 + self.wakes % 2, 500)

    def key(self, *keys):
        self.xdotool("key", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "40", text)

    def terminal_key(self, text):
        os.write(self.terminal, text.encode())

    def shot(self, name=None):
        self.refresh_origin()
        raw = subprocess.run(["import", "-display", self.display.name, "-window", "root", "-depth", "8", "ppm:-"],
                             env=self.env, capture_output=True).stdout
        image = Image(raw, self.origin)
        image.raw = raw
        if name:
            self.save(image, name)
        return image

    def grab(self, box):
        """The window pixels of `box` read straight from the X server: much
        quicker than a screenshot, to follow an animation."""
        if not hasattr(self, "x11"):
            self.x11 = x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
            x11.XOpenDisplay.restype = ctypes.c_void_p
            x11.XDefaultRootWindow.restype = ctypes.c_ulong
            x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
            x11.XGetImage.restype = ctypes.POINTER(XImage)
            x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                      ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
            x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
            self.connection = x11.XOpenDisplay(self.display.name.encode())
        self.refresh_origin()
        x0, y0, x1, y1 = box
        image = self.x11.XGetImage(self.connection, self.x11.XDefaultRootWindow(self.connection), self.origin[0] + x0,
                                   self.origin[1] + y0, x1 - x0, y1 - y0, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return Image(b"", (0, 0))
        rows = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * (y1 - y0))
        self.x11.XDestroyImage(image)
        # 24-bit visuals keep a pixel in 4 bytes, blue first.
        pixels = np.frombuffer(rows, np.uint8).reshape(y1 - y0, -1)[:, :4 * (x1 - x0)].reshape(y1 - y0, x1 - x0, 4)
        return Image.of(pixels[:, :, 2::-1], (-x0, -y0))

    def save(self, image, name):
        path = os.path.join(self.out_dir, "%s-%s.png" % (self.name, name))
        subprocess.run(["convert", "ppm:-", path], input=image.raw)

    def click_until(self, x, y, predicate, tries=4, timeout=5):
        """Clicks at x, y until `predicate` holds: a screen that is still
        coming in may not take the click yet."""
        for _ in range(tries):
            self.click(x, y)
            if wait_for(predicate, timeout):
                return True
        return False

    def shot_when(self, name, predicate, timeout, steady=2, wake=False):
        """The first screenshot on which `predicate` holds, and has held on
        `steady` screenshots in a row (an animation has finished); the last
        one taken if it never does within `timeout` seconds. With `wake`, the
        mouse moves before each one."""
        deadline = time.monotonic() + timeout * TIME_SCALE
        held = 0
        while True:
            if wake:
                self.wake()
            image = self.shot()
            held = held + 1 if predicate(image) else 0
            if held >= steady or time.monotonic() >= deadline:
                break
            time.sleep(0.1)
        if name:
            self.save(image, name)
        return image

    def stdout(self):
        with open(self.stdout_path, errors="replace") as f:
            return f.read()

    def stderr(self):
        with open(self.stderr_path, errors="replace") as f:
            return f.read()

    def wait(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
            return None

    def request_close(self):
        """What a window manager's close button sends: WM_DELETE_WINDOW."""
        x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

        # A window that has just gone must not end the test through Xlib's
        # default error handler.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.error_handler = handler_type(lambda display, error: 0)
        x11.XSetErrorHandler.argtypes = [handler_type]
        x11.XSetErrorHandler(self.error_handler)
        self.find_window(5)
        if self.window is None:
            return
        connection = x11.XOpenDisplay(self.display.name.encode())
        event = ClientMessage()
        event.type = 33  # ClientMessage
        event.window = int(self.window)
        event.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        event.format = 32
        event.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        event.data[1] = 0
        x11.XSendEvent(connection, int(self.window), 0, 0, ctypes.byref(event))
        x11.XFlush(connection)
        x11.XCloseDisplay(connection)


# ---- screenshots ----------------------------------------------------------


class XImage(ctypes.Structure):
    """The leading fields of Xlib's XImage."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Image:
    @staticmethod
    def of(rgb, origin):
        """An image of `rgb` pixels whose window origin is at `origin`."""
        image = Image(b"", origin)
        image.rgb = rgb
        return image

    def __init__(self, ppm, origin):
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+\d+\s", ppm)
        width, height = (int(header.group(1)), int(header.group(2))) if header else (0, 0)
        data = ppm[header.end():header.end() + 3 * width * height] if header else b""
        if len(data) != 3 * width * height:
            width = height = 0
            data = b""
        self.rgb = np.frombuffer(data, np.uint8).reshape(height, width, 3)
        self.origin = origin

    def colours(self, x0, y0, x1, y1):
        """RGB values of window pixels in [x0, x1) x [y0, y1)."""
        ox, oy = self.origin
        return self.rgb[max(0, oy + int(y0)):max(0, oy + int(y1)), max(0, ox + int(x0)):max(0, ox + int(x1))].astype(
            np.float64)

    def region(self, *box):
        """Luminances of window pixels in the box."""
        return self.colours(*box) @ np.array([0.299, 0.587, 0.114])

    def spread(self, *box):
        values = self.region(*box)
        return float(values.std()) if values.size else 0.0

    def changed(self, other, box, threshold=8.0):
        """Share of the box's pixels whose luminance differs by more than
        `threshold` between the two screenshots."""
        a, b = self.region(*box), other.region(*box)
        if not a.size or a.shape != b.shape:
            return 1.0
        return float(np.mean(np.abs(a - b) > threshold))

    def differs(self, other, box, threshold=8.0):
        return self.changed(other, box, threshold) > 1 / 400.0

    def contrast(self, *box):
        """Share of the box's pixels far from its median luminance: text (light
        glyphs with dark borders) has many, a plain or striped area few."""
        values = self.region(*box)
        return float(np.mean(np.abs(values - np.median(values)) > 60)) if values.size else 0.0

    def bar_position(self):
        """How far the progress bar is filled, 0 to 1: its played part is blue,
        the rest grey."""
        row = self.colours(BAR_X0, BAR_Y, BAR_X1, BAR_Y + 1)
        if not row.size:
            return 0.0
        filled = np.nonzero((row[0, :, 1] - row[0, :, 0] > 40) & (row[0, :, 2] > 150))[0]
        return (filled[-1] + 1) / float(BAR_X1 - BAR_X0) if filled.size else 0.0


# Window-pixel boxes of the piano screen (generated music).
KEYBOARD = (380, 735, 1220, 825)
VIEW = (380, 300, 1220, 600)
BACK_ARROW = (10, 10, 50, 50)
BAR_Y = 835
BAR_X0, BAR_X1 = 206, 1394
BAR = (BAR_X0, BAR_Y - 1, BAR_X1, BAR_Y + 2)
TRANSPORT_ROW = (640, 215, 960, 260)
PLAY_PAUSE = (645, 222, 676, 253)
SPEED_LABEL = (1250, 240, 1394, 278)
TIMER_LABEL = (1290, 840, 1394, 860)
SUSTAIN_LABEL = (1396, 806, 1450, 828)
INFOS_BOX = (207, 280, 403, 495)
TITLE = (450, 60, 1150, 240)
MENU_BUTTON = (640, 430, 960, 470)
SEED_FIELD = (250, 300, 250 + int(640 * UI), 340)


def menu_shown(image):
    return image.spread(*MENU_BUTTON) > 20 and image.spread(*KEYBOARD) < 10


def same_text(a, b, box):
    """Whether two screenshots show the same text in `box`: of the pixels that
    belong to glyphs in either, few differ (a caret may blink)."""
    la, lb = a.region(*box), b.region(*box)
    if not la.size or la.shape != lb.shape:
        return False
    glyphs = (np.abs(la - np.median(la)) > 40) | (np.abs(lb - np.median(lb)) > 40)
    return glyphs.sum() > 20 and np.mean(np.abs(la - lb)[glyphs] > 40) < 0.15


# ---- the recording --------------------------------------------------------

# Levels of the recording, in 16-bit steps of one channel. Half a second of a
# playing piece mostly peaks above PLAYING (from about 2000 in its quiet
# stretches to 20000 in its loud chords; the checks wait for such a half
# second); a note's attack has begun once a sample passes ONSET; a silent mix
# holds only the output's dither, a step or two, well below SILENT.
PLAYING = 3400
ONSET = 1100
SILENT = 40
# What no_attack lets a level that only decays wobble by, on the two
# channels' sum: the beats of the notes ringing on, far below an attack.
ATTACK_FLOOR = 460.0


# What the file may seem to lag behind real time though it keeps up: its
# writer's buffer (4096 bytes, 1024 frames) and one mixing period.
LAG_GRAIN_MS = 1000.0 * (1024 + PERIOD) / RATE


class Recording:
    """The wave backend's file, read while it grows."""

    def __init__(self, path):
        self.path = path
        # (time, frames) at each look at the file's length: how far the
        # writer kept up with real time.
        self.looks = []

    def frames(self):
        """The stereo frames recorded so far, as an (n, 2) array."""
        with open(self.path, "rb") as f:
            data = f.read()
        start = data.find(b"data")
        body = data[start + 8:] if start >= 0 else b""
        body = body[:len(body) - len(body) % 4]
        return np.frombuffer(body, "<i2").reshape(-1, 2)

    def mix(self):
        """The two channels summed: what the matched filter looks into."""
        return self.frames().astype(np.float64).sum(axis=1)

    def length(self):
        """Frames recorded so far."""
        try:
            size = os.path.getsize(self.path)
        except OSError:
            return 0
        frames = max(0, (size - 68) // 4)
        self.looks.append((time.monotonic(), frames))
        return frames

    def lag(self, frame):
        """How far, in ms, the file's writer was behind real time when it
        wrote `frame`, against the looks at its length: the most it kept up
        is taken as on time. The mixer writes as much as real time asks for;
        starved of the processor on a busy machine it falls behind, then
        catches up in a burst, and a note started meanwhile lands in the file
        that much too early. The file grows by whole buffers, so a lag of up
        to one buffer (LAG_GRAIN) shows on any look."""
        looks = [(t, n) for t, n in self.looks if n > 0]
        if len(looks) < 2 or frame > looks[-1][1]:
            return 0.0
        behind = [1000.0 * ((t - looks[0][0]) - (n - looks[0][1]) / RATE) for t, n in looks]
        least = min(behind)
        after = next(i for i, (_, n) in enumerate(looks) if n >= frame)
        return max(behind[max(0, after - 1)], behind[after]) - least

    def level(self, first, last):
        """Peak magnitude between two frame positions."""
        part = self.frames()[max(0, first):max(0, last)]
        return int(np.abs(part.astype(np.int32)).max()) if part.size else 0

    def first_sound(self, after, limit=30):
        """The first frame from `after` on where anything sounds."""
        loud = np.nonzero(np.abs(self.frames()[after:].astype(np.int32)).max(axis=1) > limit)[0]
        return after + int(loud[0]) if loud.size else None


def longest_gap(frames):
    """The longest run of digital silence, in seconds, between sounds."""
    silent = ~np.any(frames != 0, axis=1)
    sounding = np.nonzero(~silent)[0]
    if sounding.size < 2:
        return 0.0
    return float(np.diff(sounding).max() - 1) / RATE


def no_attack(mix, first, last, rise=1.3, floor=ATTACK_FLOOR):
    """Whether the level between two frames only falls: no 10 ms stretch is
    louder than `rise` times the loudest of the 50 ms before it. What still
    sounds during a pause (notes held by the pedal, released ones fading)
    only decays; a note that starts shows as such a rise."""
    envelope = [float(np.sqrt(np.mean(mix[i:i + RATE // 100] ** 2))) for i in range(first, last, RATE // 100)]
    return all(envelope[i] <= rise * max(envelope[i - 5:i]) + floor for i in range(5, len(envelope)))


# ---- finding the piano's notes in the recording ---------------------------

NOTE_NAMES = ["A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"]
# The matched filter: silence, then the beginning of a key's sample. The
# silent part makes a lag after the true start score lower (the note's own
# sound then falls into it), so that a low note's period does not repeat the
# peak.
LEAD = int(0.020 * RATE)
HEAD = int(0.040 * RATE)
# Notes that still ring are fitted with a gain per stretch of this length
# (their release fades them step by step) and taken out before matching.
STRETCH = int(0.025 * RATE)
RINGING = 10 * RATE
# A peak is clear when it stands this much above the best score more than
# LEAD away within the search, and above this floor: a quiet note among
# loud ones that ring scores low, but no other lag scores near it.
CLEAR_MARGIN = 1.1
CLEAR_PEAK = 0.2
# The update loop makes up a stall of up to this long with quicker steps;
# after a longer one it goes on from where it is, and the steps it missed are
# not made up: the piece's time line then lies that much later from there on.
CATCH_UP_MS = 100.0
# How far the notes looked for at once may stray from a time line that fits
# them all, in frames: about half an update step.
JOINT_SLACK = int(0.006 * RATE)


class Piano:
    """The piano's samples, one per key and played without pitch change: key
    0 is "A1.wav", each name followed by its octave, the octave counted from
    C."""

    def __init__(self, folder):
        self.folder = folder
        self.samples = {}

    def sample(self, key):
        if key not in self.samples:
            name = NOTE_NAMES[key % 12] + str((key + 9) // 12 + 1) + ".wav"
            with wave.open(os.path.join(self.folder, name)) as f:
                width, channels = f.getsampwidth(), f.getnchannels()
                data = f.readframes(f.getnframes())
            values = (np.frombuffer(data, "<i2") if width == 2 else np.frombuffer(data, np.uint8) - 128.0)
            self.samples[key] = values.astype(np.float64).reshape(-1, channels).mean(axis=1)
        return self.samples[key]

    def scores(self, segment, key):
        """The matched filter's normalised score for `key`'s sample starting
        at each frame of `segment` from LEAD on (score i: a start at LEAD + i)."""
        template = np.concatenate([np.zeros(LEAD), self.sample(key)[:HEAD]])
        if len(segment) < len(template):
            return np.zeros(0)
        if len(segment) > 8 * len(template):
            # A long stretch: the correlation through the FFT is much quicker.
            size = 1 << int(len(segment) + len(template)).bit_length()
            dots = np.fft.irfft(np.fft.rfft(segment, size) * np.conj(np.fft.rfft(template, size)), size)
            dots = dots[:len(segment) - len(template) + 1]
        else:
            dots = np.correlate(segment, template, "valid")
        energy = np.concatenate([[0.0], np.cumsum(segment ** 2)])
        energy = energy[len(template):len(template) + len(dots)] - energy[:len(dots)]
        return dots / np.sqrt(np.maximum(energy, 1e-9)) / max(1e-9, np.linalg.norm(template))

    def time_line(self, mix, notes, low, high):
        """The piece's start (the frame of its time 0) between the frames `low`
        and `high` that the notes (time, key, ...) fit best together, and how
        well: the sum over the notes of each one's best score within
        JOINT_SLACK of its place. A note alone may fit a time line one repeat
        of its key away as well as the true one; the notes together fit the
        true one best."""
        total = np.zeros(max(1, high - low + 1))
        for t, key, *_ in notes:
            first = low + int(round(t * RATE)) - JOINT_SLACK
            last = high + int(round(t * RATE)) + JOINT_SLACK
            if first - LEAD < 0 or last + HEAD > len(mix):
                continue
            score = np.maximum(self.scores(mix[first - LEAD:last + HEAD + 1], key), 0.0)[:last - first + 1]
            if len(score) < 2 * JOINT_SLACK + len(total):
                continue
            windows = np.lib.stride_tricks.sliding_window_view(score, 2 * JOINT_SLACK + 1)
            total += windows.max(axis=1)[:len(total)]
        best = int(np.argmax(total))
        return low + best, float(total[best]), total

    def locate(self, mix, key, expected, search, others=()):
        """Where `key`'s sample starts in `mix` within `search` frames of
        `expected`: (frame, normalised correlation peak, whether the peak is
        clear). `others` are (key, frame) of notes already placed, whose
        sound is taken out first."""
        first = max(0, expected - search - LEAD)
        last = min(len(mix), expected + search + HEAD)
        segment = mix[first:last]
        if len(segment) < LEAD + HEAD + 1:
            return expected, 0.0, False
        columns = []
        for other, start in others:
            if start >= last or start < first - RINGING:
                continue
            sound = np.zeros(len(segment))
            begin = max(start, first)
            part = self.sample(other)[begin - start:last - start]
            sound[begin - first:begin - first + len(part)] = part
            for piece in range(0, len(segment), STRETCH):
                column = np.zeros(len(segment))
                column[piece:piece + STRETCH] = sound[piece:piece + STRETCH]
                if column.any():
                    columns.append(column)
        if columns:
            fit = np.stack(columns, axis=1)
            normal = fit.T @ fit
            normal += np.eye(len(columns)) * (1e-9 * np.trace(normal) / len(columns))
            segment = segment - fit @ np.linalg.solve(normal, fit.T @ segment)
        score = self.scores(segment, key)
        best = int(np.argmax(score))
        away = np.abs(np.arange(len(score)) - best) > LEAD
        runner_up = float(score[away].max()) if away.any() else 0.0
        peak = float(score[best])
        return first + best + LEAD, peak, peak >= CLEAR_PEAK and peak >= CLEAR_MARGIN * runner_up

    def follow(self, mix, notes, first_frame, first_search, ringing=()):
        """Places the notes (time, key, volume, ...) in `mix`, the first expected
        within `first_search` frames of `first_frame`. The piece's start is
        where the first dozen notes fit best together; then, the loudest of a
        chord first, each note is placed near where the last clear peaks put
        the start (the search follows a clock that drifts, so that the drift
        shows in the errors instead of losing the notes), and once more
        against all the others and the `ringing` (key, frame) of notes struck
        before. Where three notes in a row are not found, the time line is
        looked for again up to a second later, and taken if the next dozen
        notes fit it clearly better: a stall of the update loop longer than it
        makes up moves the rest of the piece later. Returns the frames,
        whether each peak was clear, and for each note the number of its
        stretch of time line with the moves between them in frames."""
        first = int(first_frame - notes[0][0] * RATE)
        start = self.time_line(mix, notes[:12], first - first_search, first + first_search)[0]
        frames = [None] * len(notes)
        clear = [False] * len(notes)
        stretch = [0] * len(notes)
        moves = []
        order = sorted(range(len(notes)), key=lambda i: (notes[i][0], -notes[i][2]))
        anchors = [start]
        position = 0
        missed = 0
        while position < len(order):
            i = order[position]
            t, key, *_ = notes[i]
            expected = int(statistics.median(anchors[-4:]) + t * RATE)
            others = [(notes[j][1], frames[j]) for j in range(len(notes)) if j != i and frames[j] is not None]
            frames[i], _, clear[i] = self.locate(mix, key, expected, int(0.040 * RATE), list(ringing) + others)
            stretch[i] = len(moves)
            missed = 0 if clear[i] else missed + 1
            if clear[i]:
                anchors.append(frames[i] - t * RATE)
            if missed and missed % 3 == 0:
                back = position - 2
                line = int(statistics.median(anchors[-4:]))
                ahead = [notes[j] for j in order[back:back + 12]]
                later, fit, total = self.time_line(mix, ahead, line - LEAD, line + int(1.0 * TIME_SCALE * RATE))
                if later - line > LEAD and fit > 1.5 * max(float(total[LEAD]), 1e-9):
                    moves.append(later - line)
                    anchors = [later]
                    for j in order[back:position + 1]:
                        frames[j], clear[j] = None, False
                    position, missed = back, 0
                    continue
            position += 1
        for i in order:
            t, key, *_ = notes[i]
            others = [(notes[j][1], frames[j]) for j in range(len(notes)) if j != i and frames[j] is not None]
            frames[i], _, clear[i] = self.locate(mix, key, frames[i], int(0.040 * RATE), list(ringing) + others)
        return frames, clear, stretch, moves


def onset_errors(notes, frames):
    """Each note's onset error in ms once the constant latency between the
    program's clock and the recording is taken out: the median over the notes
    of heard minus scheduled time is the piece's start in the recording."""
    starts = [frame / RATE - t for (t, *_), frame in zip(notes, frames)]
    start = statistics.median(starts)
    return [1000.0 * (s - start) for s in starts], start


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * share))] if ordered else float("nan")


# A note starts on the first update step at or after its time, so it is late
# by up to one step (10 ms); notes due on the step grid itself fall on either
# side of a step as their times round. The mixer then starts the source at
# its next period (2.9 ms). So "within 10 ms" reads: each note
# lies within one update step, plus that period, of the piece's time line,
# which is its scheduled time shifted by the median latency. A sanitized
# program runs its steps and its mixer late more often, so the build names
# its own bound (CLAVINA_E2E_ONSET_MS); its clock must still keep time. Under
# the thread sanitizer the update thread misses steps by tens of ms, so the
# build says "none": the notes are looked for and their errors shown, but
# their timing is not judged there.
ONSET_BOUND = os.environ.get("CLAVINA_E2E_ONSET_MS", "10")
ONSET_TOLERANCE_MS = None if ONSET_BOUND == "none" else float(ONSET_BOUND) + 1000.0 * PERIOD / RATE


def covers(recording, notes, first_frame, first_search):
    """Waits until the recording reaches past the last of `notes`, the first
    expected within `first_search` frames of `first_frame`."""
    wait_for(lambda: recording.length() >= first_frame + first_search + int((notes[-1][0] - notes[0][0] + 0.5) * RATE),
             notes[-1][0] - notes[0][0] + first_search / RATE + 10, poll=0.2)


def piece_follows(piano, recording, notes, first_frame, first_search, what, ringing=(), hidden=None, mix=None):
    """Checks that the notes are heard on the piece's time line: all but one
    in ten of them (two in a short list) found with a clear peak within the
    tolerance. The few allowed are a quiet note hidden among loud ones that
    ring, and a note that the recording itself displaces by less than the
    looks at its length show; `hidden` allows another share. Notes that start
    while the recording is seen to lag behind real time are not judged, but
    at least half of them must be. Returns the errors of the notes found and
    the piece's start in seconds. With `mix`, the notes are looked for in
    that earlier copy of the recording."""
    if mix is None:
        covers(recording, notes, first_frame, first_search)
        mix = recording.mix()
    frames, clear, stretch, moves = piano.follow(mix, notes, first_frame, first_search, ringing)
    # A note that starts while the recording lags behind real time lands in
    # it early by the lag: where it lies in the recording says nothing of the
    # program's timing, so it is not judged.
    lags = [recording.lag(frame) if recording is not None else 0.0 for frame in frames]
    judged = [lag <= LAG_GRAIN_MS for lag in lags]
    if not all(judged):
        print("      %d of %d notes start while the recording lags behind real time (up to %.0f ms): not judged" % (
            judged.count(False), len(notes), max(lags)))
    found = [(note, frame, part) for note, frame, c, part, j in zip(notes, frames, clear, stretch, judged) if c and j]
    # Each stretch of the time line has its own start: the last one is where
    # the piece stands at the end of the notes.
    errors, start = [], 0.0
    for part in range(len(moves) + 1):
        placed = [(note, frame) for note, frame, p in found if p == part]
        if placed:
            more, start = onset_errors(*zip(*placed))
            errors += more
    print("      errors (ms): " + " ".join("%.1f" % e for e in errors))
    for part, move in enumerate(moves):
        first = min(i for i, p in enumerate(stretch) if p == part + 1)
        print("      the time line moves %.1f ms later from the note at %.2f s on" % (1000.0 * move / RATE,
                                                                                     notes[first][0]))
    if ONSET_TOLERANCE_MS is None:
        print("      %s: %d of %d notes found; their timing is not judged in this build" % (
            what, len(found), len(notes)))
        return errors, start
    # The update loop makes up a shorter stall: a move that could not come
    # from a longer one is a fault of the player's clock.
    if moves:
        check(all(1000.0 * move / RATE >= CATCH_UP_MS - ONSET_TOLERANCE_MS for move in moves),
              "%s: the time line moves later only by a stall that the update loop does not make up (%s; at least "
              "%.0f ms)" % (what, " ".join("%.1f ms" % (1000.0 * move / RATE) for move in moves),
                            CATCH_UP_MS - ONSET_TOLERANCE_MS))
    on_time = sum(1 for e in errors if abs(e) <= ONSET_TOLERANCE_MS)
    count = judged.count(True)
    check(count >= len(notes) // 2 and on_time >= count - (max(2, count // 10) if hidden is None else int(count * hidden)),
          "%s: %d of %d notes found within %.1f ms of the piece's time line (%d found)" % (
              what, on_time, count, ONSET_TOLERANCE_MS, len(found)))
    return errors, start


# ---- the steps ------------------------------------------------------------


def wait_for(predicate, timeout, poll=0.05):
    deadline = time.monotonic() + timeout * TIME_SCALE
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(poll)
    return predicate()


def timing_lines(text):
    return len(re.findall(r"^Generated in ", text, re.M)), len(re.findall(r"^Created in ", text, re.M))


def silent_after(recording, delay, window=0.3, limit=SILENT):
    """Whether the recording is silent from `delay` seconds after now on."""
    mark = recording.length()
    target = mark + int((delay + window) * RATE)
    wait_for(lambda: recording.length() >= target, delay + window + 3)
    level = recording.level(mark + int(delay * RATE), target)
    print("      level %d after %.2f s" % (level, delay))
    return level <= limit


def end_report(program, what):
    err = program.stderr()
    out = program.stdout()
    check("No leaks detected." in out or "No leaks detected." in err, what + ": clean leak report")
    unexpected = reports.unexpected(err)
    check(not unexpected, what + ": no assertion report but the loop-pause warning %s" % unexpected[:3])
    check("ERROR: " not in err and "WARNING: ThreadSanitizer" not in err, what + ": no sanitizer report")


def schedule(args, seed, algorithm):
    """The notes (time, key, volume, duration) of the piece the program
    composes, in playing order; a chord's notes share a time."""
    out = subprocess.run([args.schedule, seed, str(algorithm)], capture_output=True, text=True).stdout
    return [(float(t), int(k), float(v), float(d)) for _, t, k, v, d in
            (line.split() for line in out.splitlines() if line.startswith("note "))]


def controls_shown(image):
    return image.spread(*PLAY_PAUSE) > 20


def play_pause_button(program, predicate=lambda image: True):
    """A screenshot on which the transport buttons are fully shown (the play/
    pause button looks the same on two in a row) and `predicate` holds."""
    previous = [None]

    def settled(image):
        held = (controls_shown(image) and previous[0] is not None
                and not image.differs(previous[0], PLAY_PAUSE, 30) and predicate(image))
        previous[0] = image
        return held

    return program.shot_when(None, settled, 5, steady=1, wake=True)


def pauses(program, recording, press, what):
    """Pauses with `press`: the play/pause button shows the play icon, and
    from 0.1 s after the press no note starts. Returns the screenshot of the
    button before and the frame of the press."""
    playing = play_pause_button(program)
    mark = recording.length()
    press()
    paused = play_pause_button(program, lambda image: image.differs(playing, PLAY_PAUSE, 30))
    check(paused.differs(playing, PLAY_PAUSE, 30), what + ": the button shows the play icon")
    wait_for(lambda: recording.length() >= mark + int(1.0 * RATE), 5)
    check(no_attack(recording.mix(), mark + int(0.1 * RATE), mark + int(1.0 * RATE)),
          what + ": from 0.1 s after it no note starts")
    return playing, mark


def continues(program, playing, what):
    again = play_pause_button(program, lambda image: not image.differs(playing, PLAY_PAUSE, 30))
    check(not again.differs(playing, PLAY_PAUSE, 30), what + ": the button shows the pause icon again")


def restarts(program, recording, press, notes, what):
    """After `press` the piece starts again from its beginning (after its
    lead-in): its first notes follow the schedule."""
    mark = recording.length()
    press()
    check(wait_for(lambda: recording.first_sound(mark, ONSET) is not None, 15), what + ": the piece sounds again")
    heard = recording.first_sound(mark, ONSET)
    if heard is not None:
        piece_follows(program.piano, recording, notes[:8], heard, int(0.1 * RATE), what)


def main_run(args, display):
    recording_path = os.path.join(args.work, "main.wav")
    recording = Recording(recording_path)
    t0 = time.monotonic()
    program = Program(args, display, recording_path, "main")
    program.piano = Piano(os.path.join(os.path.dirname(args.program) + RESOURCES, "Assets", "Sounds"))
    if not check(program.window is not None, "the window \"Clavina v0.1.1\" opens"):
        program.wait(1)
        return
    FIGURES["exec to window (s)"] = time.monotonic() - t0
    menu = program.shot_when("01-menu", menu_shown, 30)
    check(menu_shown(menu), "the menu shows its buttons")

    # 1. The seed, then "Random": the buttons leave and the title glides to
    # its place above the piano screen while that comes in.
    program.click(250 + 320 * UI, 300 + 20)
    program.type("12345 6")
    seeded = program.shot_when("01-seed", lambda image: image.differs(menu, SEED_FIELD), 10)
    check(seeded.differs(menu, SEED_FIELD), "the typed seed shows in its field")
    program.click(WIN_W / 2, WIN_H / 2)
    clicked = time.monotonic()
    titles = [program.grab(TITLE)]
    looked = [time.monotonic()]
    while time.monotonic() < clicked + 6 * TIME_SCALE and not (
            len(titles) > 10 and not any(image.differs(titles[-1], TITLE, 50) for image in titles[-10:-1])
            and titles[-1].differs(menu, TITLE, 50)):
        time.sleep(0.02)
        titles.append(program.grab(TITLE))
        looked.append(time.monotonic())
    between = [image for image in titles if image.differs(menu, TITLE, 50) and image.differs(titles[-1], TITLE, 50)]
    # The glide lasts half a second. A machine that took longer than that
    # between the last look at the menu's title and the first one past it
    # may have missed it whole: then only where the title ends is checked.
    moved = [i for i, image in enumerate(titles) if image.differs(menu, TITLE, 50)]
    unseen = 0.0
    if moved:
        unseen = looked[moved[0]] - (looked[moved[0] - 1] if moved[0] else clicked)
    if not between and unseen > 0.5:
        print("      skip the glide: %.2f s between the last look at the menu's title and the first past it, "
              "longer than the glide; only where the title ends is checked" % unseen)
        check(titles[-1].differs(menu, TITLE, 50), "\"Random\": the title comes to its new place")
    else:
        check(titles[-1].differs(menu, TITLE, 50) and between,
              "\"Random\": the title glides to its new place (%d of %d looks on the way)" % (len(between),
                                                                                                  len(titles)))
    check(wait_for(lambda: "Created in " in program.stdout(), 10), "\"Random\" composes: the timing lines appear")
    out = program.stdout()
    check("Properties: 12345" in out and "Bass: 6" in out, "the report shows the typed seed \"12345 6\"")
    check(timing_lines(out) == (1, 1), "one \"Generated in \" and one \"Created in \" line")

    def piano_screen_in(image):
        return (image.spread(*KEYBOARD) > 25 and image.spread(*BACK_ARROW) > 10 and controls_shown(image)
                and image.region(*BAR).mean() < 120 and image.contrast(*TIMER_LABEL) > 0.05
                and image.spread(*SUSTAIN_LABEL) > 15 and image.spread(*MENU_BUTTON) < menu.spread(*MENU_BUTTON) / 2)

    piano = program.shot_when("02-piano", piano_screen_in, 30, wake=True)
    check(piano.spread(*MENU_BUTTON) < menu.spread(*MENU_BUTTON) / 2, "the menu buttons leave")
    check(piano.spread(*KEYBOARD) > 25, "the keyboard comes in")
    check(piano.spread(*BACK_ARROW) > 10, "the back arrow is shown")
    check(controls_shown(piano) and piano.spread(*TRANSPORT_ROW) > 15, "the row of transport buttons comes in")
    check(piano.region(*BAR).mean() < 120, "the progress bar comes in")
    check(piano.contrast(*TIMER_LABEL) > 0.05 and piano.spread(*SUSTAIN_LABEL) > 15,
          "the timer and \"Sustain\" labels come in")

    # 2. The piece sounds and its onsets follow the schedule.
    # No screenshot is taken while the notes checked play: grabbing the
    # screen holds up the X server, and the program's steps were seen to
    # stall with it.
    check(wait_for(lambda: recording.first_sound(0, ONSET) is not None, 15), "after the lead-in the piece sounds")
    FIGURES["click to first note (s)"] = time.monotonic() - clicked
    notes = schedule(args, "12345 6", 0)
    if not check(len(notes) >= 50, "the schedule of the piece is known (%d notes)" % len(notes)):
        program.wait(1)
        return
    heard = recording.first_sound(0, ONSET)
    # The notes are looked for in copies of the recording while the piece is
    # paused or stopped: on a slow or busy machine looking takes long, and the
    # piece would play on meanwhile, maybe to its end.
    covers(recording, notes[:50], heard, int(0.1 * RATE))
    first_mix = recording.mix()
    falling = program.shot("03-playing")
    falling2 = program.shot_when("04-playing", lambda image: image.differs(falling, VIEW), 5, steady=1)
    check(falling.differs(falling2, VIEW), "notes fall in the view")
    shutil.copy(os.path.join(args.out, "main-04-playing.png"), os.path.join(args.out, "piano-screen.png"))

    # 3. The transport keys. A pause holds the notes the player holds; notes
    # held by the pedal and released ones fading ring on through it.
    playing, mark = pauses(program, recording, lambda: program.key("space"), "Space pauses")
    program.save(program.shot(), "05-paused")
    continued = recording.length()
    program.key("space")
    # The piece goes on a key's way after the press, which a busy machine
    # draws out; the pause came a key's way after its press too. Where the
    # notes go on is looked for this far either side of where equal ways
    # would put them: the dozen notes together tell it.
    search = int((0.25 + 0.25 * TIME_SCALE) * RATE)

    def after_pause(start):
        """The notes looked for after the continue, where the first is
        expected, and the pause's place on the piece's time line, for the
        piece's start at `start` in the recording. The notes looked for start
        half a second on, clear of the held notes that resume at once."""
        paused_at = mark / RATE - start
        upcoming = [note for note in notes if note[0] > paused_at + 0.5][:12]
        return upcoming, continued + int((upcoming[0][0] - paused_at) * RATE), paused_at

    # The first sound is the first note, near enough to know how long to
    # record for (a few notes more).
    upcoming, first_frame, _ = after_pause(heard / RATE - notes[0][0])
    covers(recording, upcoming, first_frame, search + 2 * RATE)
    continued_mix = recording.mix()
    continues(program, playing, "Space continues")
    program.shot_when(None, lambda image: image.bar_position() > 0.05, 10)
    # The bar moves on while the key is on its way and each screenshot is
    # taken: where it would be without the key follows from its speed,
    # measured over a second before.
    bar = []
    for _ in range(2):
        looked = time.monotonic()
        bar.append((looked, program.shot().bar_position()))
        time.sleep(max(0.0, looked + 1.0 - time.monotonic()))
    (t1, p1), (t2, p2) = bar
    speed = (p2 - p1) / (t2 - t1)
    program.key("BackSpace")
    positions = []
    deadline = time.monotonic() + 10 * TIME_SCALE
    while True:
        looked = time.monotonic()
        measure_back = program.shot()
        positions.append((measure_back.bar_position(), p2 + speed * (looked - t2)))
        if positions[-1][0] < positions[-1][1] - 0.01 or time.monotonic() >= deadline:
            break
        time.sleep(0.1)
    program.save(measure_back, "07-back-a-measure")
    check(positions[-1][0] < positions[-1][1] - 0.01,
          "Backspace goes back a measure: the bar moves back from where it would be (%s)" % (
              " ".join("%.3f for %.3f" % p for p in positions)))
    program.key("s")
    check(silent_after(recording, 1.5), "S stops: the release fades to silence")

    # Stopped: the notes are looked for now, in the copies of the recording.
    errors, start = piece_follows(program.piano, recording, notes[:50], heard, int(0.1 * RATE),
                                  "the first 50 notes sound at their times", mix=first_mix)
    FIGURES["onset error p50 (ms)"] = percentile([abs(e) for e in errors], 0.5)
    FIGURES["onset error p99 (ms)"] = percentile([abs(e) for e in errors], 0.99)
    upcoming, first_frame, paused_at = after_pause(start)
    # What was struck before the pause rings on where it was (the pedal's
    # notes, the released ones fading); the notes the player held resume with
    # the piece, shifted by as long as the pause lasted, which the notes
    # found a first time tell.
    struck = [(key, int((start + t) * RATE)) for t, key, *_ in notes if paused_at - 10 < t <= paused_at]
    held = [(key, int((start + t) * RATE)) for t, key, _, held in notes if t <= paused_at < t + held + 0.1]
    frames, clear, stretch, _ = program.piano.follow(continued_mix, upcoming, first_frame, search, struck)
    found = [(note, frame) for note, frame, c, part in zip(upcoming, frames, clear, stretch) if c and part == 0]
    if found:
        shift = onset_errors(*zip(*found))[1] - start
        struck += [(key, frame + int(shift * RATE)) for key, frame in held]
    # A note held at the pause that the pedal then keeps rings on shifted
    # and long, less well fitted, and hides the notes near it: a third of the
    # notes may stay hidden. How well notes keep their times is the first 50
    # notes' check; this one shows the piece goes on along its time line.
    piece_follows(program.piano, recording, upcoming, first_frame, search,
                  "Space continues: the piece's next notes follow", struck, hidden=1 / 3,
                  mix=continued_mix)
    restarts(program, recording, lambda: program.key("r"), notes, "R restarts the piece")
    before = timing_lines(program.stdout())
    program.key("g")
    check(wait_for(lambda: timing_lines(program.stdout()) == (before[0] + 1, before[1] + 1), 5),
          "G composes anew: new timing lines")
    program.key("m")
    check(wait_for(lambda: timing_lines(program.stdout())[0] == before[0] + 2, 5), "M composes the minor variant")

    # The speed keys: = faster, - slower, 0 back to normal, shown by the speed
    # label above the view's right end (empty at normal speed).
    def speed_label(name, predicate):
        return program.shot_when(name, lambda image: controls_shown(image) and predicate(image), 5, wake=True)

    normal = speed_label("06-speed-normal", lambda image: True)
    check(normal.contrast(*SPEED_LABEL) < 0.01, "at normal speed the speed label is empty")
    program.key("equal")
    faster = speed_label("06-speed-faster", lambda image: image.contrast(*SPEED_LABEL) > 0.02)
    check(faster.contrast(*SPEED_LABEL) > 0.02, "= speeds up: the speed label shows")
    program.key("minus")
    program.key("minus")
    slower = speed_label("06-speed-slower", lambda image: image.contrast(*SPEED_LABEL) > 0.02 and image.differs(
        faster, SPEED_LABEL, 40))
    check(slower.contrast(*SPEED_LABEL) > 0.02 and slower.differs(faster, SPEED_LABEL, 40),
          "- twice slows down: the speed label changes")
    program.key("0")
    reset = speed_label("06-speed-reset", lambda image: image.contrast(*SPEED_LABEL) < 0.01)
    check(reset.contrast(*SPEED_LABEL) < 0.01, "0 goes back to normal speed: the speed label is empty again")

    before_infos = program.shot("10-before-infos")
    program.key("i")
    infos = program.shot_when("11-infos", lambda image: image.differs(before_infos, INFOS_BOX, 20) and image.contrast(
        *INFOS_BOX) > 0.03, 10)
    print("      infos box contrast %.3f, before %.3f" % (infos.contrast(*INFOS_BOX), before_infos.contrast(*INFOS_BOX)))
    check(infos.differs(before_infos, INFOS_BOX, 20) and infos.contrast(*INFOS_BOX) > 0.03,
          "I opens the infos box with its description text")
    program.key("i")
    closed = program.shot_when("11-infos-closed", lambda image: image.contrast(*INFOS_BOX) < 0.01, 10)
    check(closed.contrast(*INFOS_BOX) < 0.01, "I again closes the infos box")

    # 4. The progress bar and the wheel. On a slow machine the piece may have
    # played to its end by now: R starts it again, and once the bar shows the
    # start and the piece sounds, the bar is clicked. Sound alone does not
    # tell that R has been taken: what played before may still ring, and a
    # click that came before the restart would be undone by it.
    program.key("r")
    program.shot_when(None, lambda image: image.bar_position() <= 0.005, 15, steady=1)
    wait_for(lambda: recording.level(recording.length() - RATE // 2, recording.length()) > PLAYING, 15)
    program.click(BAR_X0 + (BAR_X1 - BAR_X0) * 0.25, BAR_Y)
    seek = program.shot_when("12-seek", lambda image: abs(image.bar_position() - 0.25) < 0.02, 10, steady=1)
    check(abs(seek.bar_position() - 0.25) < 0.02, "a click at a quarter of the bar seeks there (%.3f)" %
          seek.bar_position())
    check(wait_for(lambda: recording.level(recording.length() - RATE // 2, recording.length()) > PLAYING, 8)
          and program.shot_when(None, lambda image: image.bar_position() > seek.bar_position() + 0.005, 5,
                                steady=1).bar_position() > seek.bar_position() + 0.005,
          "after the seek the piece plays on")
    program.move(800, 450)
    before_zoom = program.shot("13-before-zoom")
    program.xdotool("click", "--repeat", "3", "4")
    zoom = program.shot_when("14-zoom", lambda image: image.differs(before_zoom, VIEW), 10, steady=1)
    check(zoom.differs(before_zoom, VIEW), "the wheel over the view zooms")

    # 5. The terminal keys.
    playing, _ = pauses(program, recording, lambda: program.terminal_key("p"), "terminal p pauses")
    mark = recording.length()
    program.terminal_key("p")
    continues(program, playing, "terminal p continues")
    # The piece may go on through a rest: its next note starts within a few
    # seconds wherever the seek left it.
    check(wait_for(lambda: not no_attack(recording.mix(), mark, recording.length()), 4, poll=0.2),
          "terminal p continues: a note starts")
    program.terminal_key("s")
    check(silent_after(recording, 1.5), "terminal s stops")
    program.terminal_key("r")
    check(wait_for(lambda: recording.level(recording.length() - RATE // 2, recording.length()) > PLAYING, 15),
          "terminal r restarts")
    before = timing_lines(program.stdout())
    program.terminal_key("g")
    check(wait_for(lambda: timing_lines(program.stdout()) == (before[0] + 1, before[1] + 1), 5),
          "terminal g composes anew")
    program.terminal_key("m")
    check(wait_for(lambda: timing_lines(program.stdout())[0] == before[0] + 2, 5), "terminal m composes the minor")
    program.terminal_key("GMSPQ")
    # What the terminal keys would start shows within this time.
    time.sleep(0.5 * TIME_SCALE)
    check(timing_lines(program.stdout())[0] == before[0] + 2 and program.process.poll() is None,
          "upper-case terminal keys do nothing")

    # 8. Fullscreen while the piece plays.
    mark = recording.length()
    program.key("f")
    wait_for(lambda: program.find_window(1) and program.size != (WIN_W, WIN_H), 15)
    # The sound is watched over at least a second in each mode.
    time.sleep(1.0)
    program.shot_when("15-fullscreen", lambda image: True, 1, steady=1)
    program.key("f")
    wait_for(lambda: program.find_window(1) and program.size == (WIN_W, WIN_H) and program.origin != (0, 0), 15)
    time.sleep(1.0)
    gap = longest_gap(recording.frames()[mark:])
    check(gap <= 0.010 + 0.002, "F and F again: no gap in the sound longer than one update step (%.1f ms)"
          % (gap * 1000))

    # 6. Escape back to the menu, the seed kept.
    program.key("Escape")
    check(silent_after(recording, 1.5), "Escape: the music falls silent within the release fade")
    back = program.shot_when("16-back-to-menu", lambda image: menu_shown(image), 30)
    check(back.spread(*KEYBOARD) < piano.spread(*KEYBOARD) / 2, "the menu is back without the keyboard")
    check(same_text(back, seeded, SEED_FIELD), "the menu is back with the seed \"12345 6\" kept")

    # 7. "Pattern Repeat" with an empty seed, then "Piano Only".
    def clear_seed():
        program.click(250 + 320 * UI, 300 + 20)
        program.key("ctrl+a")
        for _ in range(12):
            program.key("BackSpace")
        return program.shot_when("17-seed-cleared", lambda image: image.differs(back, SEED_FIELD), 3, steady=1)

    for _ in range(5):
        if clear_seed().differs(back, SEED_FIELD):
            break
    created = program.stdout().count("Created in ")
    program.click(WIN_W / 2, WIN_H / 2 + 85 * UI)
    check(wait_for(lambda: program.stdout().count("Created in ") > created, 10), "\"Pattern Repeat\" composes")
    check(wait_for(lambda: recording.level(recording.length() - RATE // 2, recording.length()) > PLAYING, 15),
          "\"Pattern Repeat\" plays")
    tail = program.stdout()[-600:]
    check("Properties: 12345\n" not in tail, "\"Pattern Repeat\" without a seed plays a different piece")
    program.shot("17-pattern-repeat")
    program.key("Escape")
    program.shot_when("17-back-to-menu", menu_shown, 30)
    program.click_until(WIN_W / 2, WIN_H / 2 + 170 * UI, lambda: program.shot().spread(*KEYBOARD) > 25)
    only = program.shot_when("18-piano-only", lambda image: image.spread(*KEYBOARD) > 25 and image.spread(
        *VIEW) < 8 and image.spread(*MENU_BUTTON) < menu.spread(*MENU_BUTTON) / 2, 30)
    check(only.spread(*KEYBOARD) > 25 and only.spread(*VIEW) < 8, "\"Piano Only\": the keyboard without music panel")
    key_x, key_y = white_key_position(48), 800
    mark = recording.length()
    check(program.click_until(key_x, key_y, lambda: recording.level(mark, recording.length()) > PLAYING),
          "a click on key 48 sounds it")
    frame, _, clear = program.piano.locate(recording.mix(), 48, (mark + recording.length()) // 2,
                                           (recording.length() - mark) // 2)
    check(clear, "what the click sounds is key 48's sample")
    program.xdotool("mousedown", "1")
    lit = program.shot_when("19-key-lit", lambda image: image.differs(only, key_box(48), threshold=15), 10, steady=1)
    program.xdotool("mouseup", "1")
    check(lit.differs(only, key_box(48), threshold=15), "the pressed key lights")
    drag_over_keys(program, recording, only)

    # 9. A window-close request ends the program.
    program.request_close()
    status = program.wait(30)
    check(status == 0, "a window-close request ends the program with status 0 (%s)" % status)
    end_report(program, "first run")


def is_white(key):
    return key % 12 not in (1, 4, 6, 9, 11)


def white_key_position(key):
    """Window x of the white key `key` (0 = lowest A)."""
    x0, x1 = 366 - 160, 1553 - 160
    white = sum(1 for k in range(key) if is_white(k))
    return x0 + (white + 0.5) * (x1 - x0) / 52.0


def key_box(key):
    x = white_key_position(key)
    return (x - 8, 780, x + 8, 820)


DRAG_PEAK = 0.6


def drag_over_keys(program, recording, unlit):
    """A drag along white keys: each lights while the mouse is on it, and
    each sounds, one after the other."""
    keys = [k for k in range(40, 52) if is_white(k)]
    marks = []
    lit = []
    program.move(white_key_position(keys[0]), 800)
    for i, key in enumerate(keys):
        marks.append(recording.length())
        if i:
            program.move(white_key_position(key), 800)
        else:
            program.xdotool("mousedown", "1")
        image = program.shot_when(None, lambda image: image.differs(unlit, key_box(key), threshold=15), 3, steady=1)
        lit.append(image.differs(unlit, key_box(key), threshold=15))
    program.xdotool("mouseup", "1")
    marks.append(recording.length())
    wait_for(lambda: recording.length() >= marks[-1] + int(0.5 * RATE), 5)
    check(all(lit), "a drag lights each key it passes (%d of %d)" % (sum(lit), len(keys)))
    mix = recording.mix()
    found = []
    for i, key in enumerate(keys):
        # The key sounds after the mouse reaches it and before it lights,
        # which the next move waited for.
        first, last = marks[i] - int(0.01 * RATE), marks[i + 1] + int(0.01 * RATE)
        frame, peak, clear = program.piano.locate(mix, key, (first + last) // 2, (last - first) // 2,
                                                  list(zip(keys, [f for f, _ in found])))
        print("      key %d: %.3f s after the move, peak %.2f" % (key, (frame - marks[i]) / RATE, peak))
        # The window is only as long as one key's turn: a high peak in it is
        # the key, even when the key before still rings close to it.
        found.append((frame, clear or peak >= DRAG_PEAK))
    frames = [f for f, _ in found]
    check(all(c for _, c in found) and frames == sorted(frames),
          "a drag sounds the keys it passes in order (%d of %d found)" % (sum(c for _, c in found), len(keys)))


def quit_run(args, display):
    recording_path = os.path.join(args.work, "quit.wav")
    program = Program(args, display, recording_path, "quit")
    if not check(program.window is not None, "second run: the window opens"):
        program.wait(1)
        return
    program.shot_when("01-menu", menu_shown, 30)
    program.click(WIN_W / 2, WIN_H / 2)
    wait_for(lambda: "Created in " in program.stdout(), 10)
    program.shot_when("02-piano", lambda image: image.spread(*KEYBOARD) > 25, 30)
    program.terminal_key("q")
    status = program.wait(30)
    check(status == 0, "terminal q ends the program with status 0 (%s)" % status)
    end_report(program, "second run")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--schedule", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    args.program, args.schedule, args.out = (os.path.abspath(p) for p in (args.program, args.schedule, args.out))
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    args.work = tempfile.mkdtemp(prefix="clavina_e2e_")
    display = Display()
    try:
        main_run(args, display)
        quit_run(args, display)
    finally:
        display.close()
        if os.path.exists(os.path.join(args.work, "main.wav")):
            shutil.copy(os.path.join(args.work, "main.wav"), os.path.join(args.out, "main.wav"))
        shutil.rmtree(args.work, ignore_errors=True)
    for name, value in FIGURES.items():
        print("figure  %s: %.3f" % (name, value))
    print("%d failed" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
