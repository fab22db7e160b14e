#!/usr/bin/env python3
"""How the real program performs, per screen, under an Xvfb of its own
(Mesa's software renderer: the pixels are drawn on the CPU).

- exec to the first drawn frame (the 88 samples loaded first): one figure per
  start, the program then left with Escape;
- the "Random" click to the first note heard: OpenAL Soft's wave backend
  records what is played in real time; the figure is the position of the
  first sound in the recording after the recording's length at the click
  (the backend writes through a file buffer: a few tens of milliseconds of
  resolution). The piece is the densest of the pieces of seeds "1" to "20"
  (most notes per second from the first onset to the last); the click to the
  "Created in " line (composition done) is shown beside it;
- the process's CPU use on the main menu, the piano screen playing that piece
  and the piano-only screen: utime + stime from /proc/<pid>/stat over a few
  seconds on each screen, in cores (1.0 = one core busy), with the busiest
  threads.

Usage: screens_bench.py <Clavina> <clavina_schedule> [--starts N] [--clicks N]
                        [--seconds S]
"""
import argparse
import array
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../app/Tests/EndToEnd"))
sys.path.insert(0, os.path.join(HERE, "../../app/Tests/Program"))
import end_to_end as e2e  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def parse():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("schedule")
    parser.add_argument("--starts", type=int, default=5)
    parser.add_argument("--clicks", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=5.0)
    args = parser.parse_args()
    args.program, args.schedule = os.path.abspath(args.program), os.path.abspath(args.schedule)
    return args


def startup_helpers(args, out):
    # program_end_to_end reads its three arguments when imported; its
    # window-close helper is not used here.
    sys.argv = [sys.argv[0], args.program, "", out]
    import program_end_to_end
    return program_end_to_end


def densest_seed(args):
    """Of seeds "1" to "20" ("Random"): the seed with most notes per second
    from the first onset to the last, and that rate."""
    best = (None, 0.0)
    for seed in range(1, 21):
        out = subprocess.run([args.schedule, str(seed), "0"], capture_output=True, text=True).stdout
        times = [float(line.split()[1]) for line in out.splitlines() if line.startswith("note ")]
        if len(times) > 1 and times[-1] > times[0]:
            rate = len(times) / (times[-1] - times[0])
            if rate > best[1]:
                best = (str(seed), rate)
    return best


def spread(values, unit, digits=3):
    ordered = sorted(values)
    text = "median %.*f %s, min %.*f, max %.*f (n=%d)" % (digits, statistics.median(ordered), unit, digits,
                                                         ordered[0], digits, ordered[-1], len(ordered))
    return text + " " + str(["%.*f" % (digits, v) for v in values])


# ---- exec to first frame ----

def exec_to_first_frame(args, display, startup):
    env = dict(os.environ, DISPLAY=display.name, LIBGL_ALWAYS_SOFTWARE="1",
               ALSOFT_DRIVERS=os.environ.get("ALSOFT_DRIVERS", "null"))
    screen = startup.Screen(display.name)
    figures = []
    for _ in range(args.starts):
        start = time.monotonic()
        process, out, err, _ = startup.start_program(env, False)
        first, window, _ = startup.wait_first_frame(env, screen, process)
        if first is None:
            process.kill()
            process.wait()
            print("no first frame")
            continue
        figures.append(first - start)
        startup.xdotool(env, "windowfocus", window)
        startup.xdotool(env, "key", "Escape")
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    return figures


# ---- CPU use ----

def cpu_ticks(pid):
    """Total ticks of the process and, per thread, (name, ticks)."""
    def ticks(path):
        with open(path) as f:
            text = f.read()
        name = text[text.index("(") + 1: text.rindex(")")]
        fields = text[text.rindex(")") + 2:].split()
        return name, int(fields[11]) + int(fields[12])  # utime, stime

    _, total = ticks("/proc/%d/stat" % pid)
    threads = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            threads[tid] = ticks("/proc/%d/task/%s/stat" % (pid, tid))
        except (OSError, ValueError):
            pass
    return total, threads


def cpu_use(program, seconds):
    """Cores busy over `seconds`, the three busiest threads, and the X
    server's cores (it receives every frame's pixels)."""
    pid = program.process.pid
    server = program.display.server.pid
    start_wall = time.monotonic()
    total0, threads0 = cpu_ticks(pid)
    server0, _ = cpu_ticks(server)
    time.sleep(seconds)
    total1, threads1 = cpu_ticks(pid)
    server1, _ = cpu_ticks(server)
    wall = time.monotonic() - start_wall
    busiest = []
    for tid, (name, ticks) in threads1.items():
        before = threads0.get(tid, (name, 0))[1]
        label = "main thread" if int(tid) == pid else "%s/%s" % (name, tid)
        busiest.append(((ticks - before) / TICKS / wall, label))
    busiest.sort(reverse=True)
    return (total1 - total0) / TICKS / wall, busiest[:3], (server1 - server0) / TICKS / wall


def show_cpu(what, use):
    cores, threads, server = use
    print("CPU on %s: %.2f cores; busiest threads: %s; Xvfb %.2f cores" % (
        what, cores, ", ".join("%s %.2f" % (name, c) for c, name in threads), server), flush=True)


# ---- the screens ----

def type_seed(program, seed):
    program.click(e2e.SEED_FIELD[0] + 320 * e2e.UI, e2e.SEED_FIELD[1] + 20)
    program.key(*(["BackSpace"] * 12))
    program.type(seed)


def click_to_first_note(program, recording, menu, seed):
    """Seconds of recorded sound from the "Random" click to the first note,
    and wall seconds to the "Created in " line."""
    type_seed(program, seed)
    program.shot_when("seed", lambda image: image.differs(menu, e2e.SEED_FIELD), 10)
    # The last piece's release has faded: what is heard next is the new one.
    e2e.wait_for(lambda: first_sound(recording, max(0, recording.length() - e2e.RATE // 5)) is None, 10)
    created = program.stdout().count("Created in ")
    mark = recording.length()
    clicked = time.monotonic()
    program.click(e2e.WIN_W / 2, e2e.WIN_H / 2)
    composed = None
    heard = None
    deadline = clicked + 30
    while heard is None and time.monotonic() < deadline:
        if composed is None and program.stdout().count("Created in ") > created:
            composed = time.monotonic() - clicked
        loud = first_sound(recording, mark)
        if loud is not None:
            heard = (loud - mark) / e2e.RATE
        time.sleep(0.05)
    return heard, composed


def first_sound(recording, mark):
    """The first frame at or after `mark` whose level is above the noise."""
    with open(recording.path, "rb") as f:
        head = f.read(128)
        data = head.find(b"data")
        if data < 0:
            return None
        f.seek(data + 8 + 4 * mark)
        raw = f.read()
    values = array.array("h")
    values.frombytes(raw[: len(raw) - len(raw) % 4])  # whole stereo frames
    loud = next((i for i, v in enumerate(values) if abs(v) > 30), None)
    return None if loud is None else mark + loud // 2


def back_to_menu(program):
    program.key("Escape")
    return program.shot_when("menu", e2e.menu_shown, 30)


def screens(args, display, seed):
    recording_path = os.path.join(args.work, "screens.wav")
    recording = e2e.Recording(recording_path)
    program = e2e.Program(args, display, recording_path, "screens")
    if program.window is None:
        print("the window did not open")
        program.wait(1)
        return
    try:
        measure_screens(args, program, recording, seed)
    finally:
        if program.process.poll() is None:
            program.request_close()
        status = program.wait(30)
        if status != 0:
            print("the program ended with status %s" % status)


def measure_screens(args, program, recording, seed):
    menu = program.shot_when("menu", e2e.menu_shown, 30)
    show_cpu("the main menu (idle)", cpu_use(program, args.seconds))

    heard, composed = [], []
    for click in range(args.clicks):
        if click > 0:
            menu = back_to_menu(program)
        first, done = click_to_first_note(program, recording, menu, seed)
        if first is None:
            print("no note heard after the \"Random\" click")
            break
        heard.append(first)
        composed.append(done if done is not None else float("nan"))
    if heard:
        print("\"Random\" click to the first note heard: " + spread(heard, "s"))
        print("\"Random\" click to the \"Created in \" line: " + spread(composed, "s"))
        print("  the rest, from the composed piece to its first note (the player's lead-in): " +
              spread([h - c for h, c in zip(heard, composed)], "s"))
        show_cpu("the piano screen playing seed \"%s\"" % seed, cpu_use(program, args.seconds))

    back_to_menu(program)
    program.click_until(e2e.WIN_W / 2, e2e.WIN_H / 2 + 170 * e2e.UI,
                        lambda: program.shot().spread(*e2e.KEYBOARD) > 25)
    program.shot_when("piano-only", lambda image: image.spread(*e2e.KEYBOARD) > 25, 30)
    show_cpu("the piano-only screen (idle)", cpu_use(program, args.seconds))


def main():
    args = parse()
    args.work = tempfile.mkdtemp(prefix="clavina_screens_")
    args.out = args.work
    startup = startup_helpers(args, args.work)
    seed, rate = densest_seed(args)
    print("densest of seeds \"1\" to \"20\": \"%s\", %.2f notes per second" % (seed, rate), flush=True)
    display = e2e.Display()
    try:
        starts = exec_to_first_frame(args, display, startup)
        if starts:
            print("exec to first frame: " + spread(starts, "s"), flush=True)
        screens(args, display, seed)
    finally:
        display.close()
        shutil.rmtree(args.work, ignore_errors=True)
    print("Mesa's software renderer (llvmpipe) draws every pixel on the CPU; a hardware GPU would take the "
          "rasterisation off it.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
