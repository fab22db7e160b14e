#!/usr/bin/env python3
"""What the program's loops cost, side by side for two builds, as a user
would see it: the real program under an Xvfb of its own, Mesa's software
renderer with its own threads, OpenAL Soft's wave backend recording what is
played.

On each of three screens (the idle main menu; the piano screen playing the
densest of the pieces of seeds "1" to "20", past its lead-in; the piano-only
screen) over a few seconds:
- each thread's CPU in cores (1.0 = one core busy), from /proc: the update
  thread, the render (main) thread, Mesa's threads, OpenAL's mixer, the rest;
  "own" is the program's own threads (update, render and any other not
  Mesa's or OpenAL's);
- frame work p50/p95/p99 (from a frame's close check to the end of its
  buffer swap) and frame interval p50/p99 (close check to close check), in ms,
  and frames per second, from the stamps that the preloaded frame_stamps
  library writes;
and on the piano screen the note-onset error p50/p99 in ms of the piece's
first 100 notes against its time line (the end-to-end test's matched
filter; the constant latency taken out).

Each round runs every build on all cores and pinned to two (the X server
with it); rounds alternate the builds. The load average is printed with the
figures: the machine may be shared.

Usage: loops_bench.py [--before <Clavina>] <Clavina> <clavina_schedule>
                      [--rounds N] [--seconds S] [--cpus 0,1]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../app/Tests/EndToEnd"))
import end_to_end as e2e  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
NOTES = 100


def parse():
    parser = argparse.ArgumentParser()
    parser.add_argument("--before", help="the other build's Clavina, measured first in each round")
    parser.add_argument("program")
    parser.add_argument("schedule")
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--seconds", type=float, default=6.0)
    parser.add_argument("--cpus", default="0,1", help="the pinned run's cores")
    parser.add_argument("--stamps", help="the frame_stamps library (default: next to this build's bench)")
    args = parser.parse_args()
    args.program, args.schedule = os.path.abspath(args.program), os.path.abspath(args.schedule)
    if args.before:
        args.before = os.path.abspath(args.before)
    if not args.stamps:
        args.stamps = os.path.join(os.path.dirname(args.program), "../bench/Program/libframe_stamps.so")
    args.stamps = os.path.abspath(args.stamps)
    return args


def densest_seed(args):
    best = (None, 0.0)
    for seed in range(1, 21):
        notes = e2e.schedule(args, str(seed), 0)
        if len(notes) > 1 and notes[-1][0] > notes[0][0]:
            rate = len(notes) / (notes[-1][0] - notes[0][0])
            if rate > best[1]:
                best = (str(seed), rate)
    return best


# ---- CPU per thread ----

def thread_ticks(pid):
    ticks = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                text = f.read()
        except OSError:
            continue
        name = text[text.index("(") + 1: text.rindex(")")]
        fields = text[text.rindex(")") + 2:].split()
        ticks[int(tid)] = (name, int(fields[11]) + int(fields[12]))
    return ticks


def classify(pid):
    """tid -> group of the threads alive on the first screen. Only Mesa names
    its threads ("llvmpipe-N", "...:disk$N"); the others carry the program's
    name and are told apart by the order the program makes them in: the
    render (main) thread; Mesa's unnamed helpers, made with the GL context
    before its disk-cache thread; OpenAL's mixer and event threads, made by
    the updater's set-up; the update thread, made last."""
    with open("/proc/%d/comm" % pid) as f:
        program_name = f.read().strip()
    threads = sorted(thread_ticks(pid).items())
    disk = max([tid for tid, (name, _) in threads if "disk$" in name] or [pid])
    unnamed = [tid for tid, (name, _) in threads if name == program_name and tid != pid]
    update = max(unnamed) if unnamed else None
    groups = {}
    for tid, (name, _) in threads:
        if tid == pid:
            groups[tid] = "render"
        elif name != program_name or tid < disk:
            groups[tid] = "mesa"
        elif tid == update:
            groups[tid] = "update"
        else:
            groups[tid] = "openal"
    return groups


def measure(program, seconds, stamps_path):
    """CPU per group of threads in cores, and the frames stamped meanwhile.
    Threads made after the first screen count as "other"."""
    pid = program.process.pid
    if not hasattr(program, "groups"):
        program.groups = classify(pid)
    before = thread_ticks(pid)
    start = time.monotonic()
    time.sleep(seconds)
    after = thread_ticks(pid)
    end = time.monotonic()
    wall = end - start
    cores = {"update": 0.0, "render": 0.0, "mesa": 0.0, "openal": 0.0, "other": 0.0}
    for tid, (name, ticks) in after.items():
        used = ticks - before.get(tid, (name, 0))[1]
        cores[program.groups.get(tid, "other")] += used / TICKS / wall
    cores["own"] = cores["update"] + cores["render"] + cores["other"]
    cores["all"] = cores["own"] + cores["mesa"] + cores["openal"]
    time.sleep(1.2)  # the stamps are written a second's worth at a time
    frames = []
    with open(stamps_path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2:
                begin, finish = int(parts[0]) / 1e9, int(parts[1]) / 1e9
                if start <= begin and finish <= end:
                    frames.append((begin, finish))
    return cores, frames, wall


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * share))] if ordered else float("nan")


def frame_figures(frames, wall):
    work = [1000.0 * (f - b) for b, f in frames]
    interval = [1000.0 * (b2 - b1) for (b1, _), (b2, _) in zip(frames, frames[1:])]
    return {"work p50": percentile(work, 0.5), "work p95": percentile(work, 0.95), "work p99": percentile(work, 0.99),
            "interval p50": percentile(interval, 0.5), "interval p99": percentile(interval, 0.99),
            "fps": len(frames) / wall}


# ---- one run of one build ----

def run(args, display, program_path, label, seed):
    work = tempfile.mkdtemp(prefix="clavina_loops_")
    args.work = args.out = work
    stamps = os.path.join(work, "frames.txt")
    recording_path = os.path.join(work, "loops.wav")
    recording = e2e.Recording(recording_path)
    saved = dict(os.environ)
    os.environ["LD_PRELOAD"] = args.stamps
    os.environ["CLAVINA_FRAME_STAMPS"] = stamps
    os.environ.pop("LP_NUM_THREADS", None)  # Mesa's own rasteriser threads
    program_args = argparse.Namespace(**vars(args))
    program_args.program = program_path
    try:
        program = e2e.Program(program_args, display, recording_path, "loops")
    finally:
        os.environ.clear()
        os.environ.update(saved)
    program.piano = e2e.Piano(os.path.join(os.path.dirname(program_path) + e2e.RESOURCES, "Assets", "Sounds"))
    results = {}
    try:
        if program.window is None:
            print("%s: the window did not open" % label)
            return results
        menu = program.shot_when("menu", e2e.menu_shown, 30)
        time.sleep(2)  # the menu's entry animations
        results["menu"] = measure(program, args.seconds, stamps)

        program.click(e2e.SEED_FIELD[0] + 320 * e2e.UI, e2e.SEED_FIELD[1] + 20)
        program.key(*(["BackSpace"] * 12))
        program.type(seed)
        program.shot_when("seed", lambda image: image.differs(menu, e2e.SEED_FIELD), 10)
        program.click(e2e.WIN_W / 2, e2e.WIN_H / 2)
        if not e2e.wait_for(lambda: recording.first_sound(0, 100) is not None, 30):
            print("%s: no note heard" % label)
            return results
        heard = recording.first_sound(0, 100)
        results["piano"] = measure(program, args.seconds, stamps)
        notes = e2e.schedule(args, seed, 0)[:NOTES]
        e2e.wait_for(lambda: recording.length() >= heard + int((notes[-1][0] - notes[0][0] + 1.0) * e2e.RATE),
                     notes[-1][0] - notes[0][0] + 20, poll=0.2)
        frames, clear, _, _ = program.piano.follow(recording.mix(), notes, heard, int(0.1 * e2e.RATE))
        found = [(note, frame) for note, frame, c in zip(notes, frames, clear) if c]
        errors = [abs(e) for e in e2e.onset_errors(*zip(*found))[0]] if found else []
        results["onset"] = (percentile(errors, 0.5), percentile(errors, 0.99), len(found))

        program.key("Escape")
        program.shot_when("menu", e2e.menu_shown, 30)
        program.click_until(e2e.WIN_W / 2, e2e.WIN_H / 2 + 170 * e2e.UI,
                            lambda: program.shot().spread(*e2e.KEYBOARD) > 25)
        program.shot_when("piano-only", lambda image: image.spread(*e2e.KEYBOARD) > 25, 30)
        time.sleep(2)  # the panels' slide-in
        results["piano only"] = measure(program, args.seconds, stamps)
    finally:
        if program.process.poll() is None:
            program.request_close()
        program.wait(30)
        shutil.rmtree(work, ignore_errors=True)
    return results


def show(label, results):
    for screen in ("menu", "piano", "piano only"):
        if screen not in results:
            continue
        cores, frames, wall = results[screen]
        figures = frame_figures(frames, wall)
        print("  %-8s %-10s cores: own %.3f (update %.3f, render %.3f, other %.3f), Mesa %.3f, OpenAL %.3f, "
              "all %.3f | frame work p50 %.1f p95 %.1f p99 %.1f ms | interval p50 %.2f p99 %.1f ms | %.1f fps" % (
                  label, screen, cores["own"], cores["update"], cores["render"], cores["other"], cores["mesa"],
                  cores["openal"], cores["all"], figures["work p50"], figures["work p95"], figures["work p99"],
                  figures["interval p50"], figures["interval p99"], figures["fps"]), flush=True)
    if "onset" in results:
        p50, p99, found = results["onset"]
        print("  %-8s onset error p50 %.1f ms, p99 %.1f ms (%d of %d notes found)" % (label, p50, p99, found, NOTES),
              flush=True)


def main():
    args = parse()
    seed, rate = densest_seed(args)
    print("densest of seeds \"1\" to \"20\": \"%s\", %.2f notes per second" % (seed, rate), flush=True)
    builds = ([("before", args.before)] if args.before else []) + [("after", args.program)]
    everything = set(os.sched_getaffinity(0))
    pinned = {int(c) for c in args.cpus.split(",")}
    for round_number in range(args.rounds):
        for cpus, where in ((everything, "%d cores" % len(everything)), (pinned, "pinned to %s" % args.cpus)):
            # The X server and the program both run on these cores.
            os.sched_setaffinity(0, cpus)
            display = e2e.Display()
            try:
                for label, path in builds:
                    load = os.getloadavg()
                    print("round %d, %s, %s: load average %.1f %.1f %.1f" % (
                        round_number + 1, where, label, *load), flush=True)
                    show(label, run(args, display, path, label, seed))
            finally:
                display.close()
                os.sched_setaffinity(0, everything)
    return 0


if __name__ == "__main__":
    sys.exit(main())
