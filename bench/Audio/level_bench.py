#!/usr/bin/env python3
"""The program's output level, as OpenAL Soft's wave backend records it.

Records, with audio_level_recorder, the first minute of 20 pieces (seeds 1 to
10, each composed by "Random" and by "Pattern Repeat"), several at a time
since every recording takes its length in real time, and one mouse note (key
48, A4, at the mouse's volume 0.5). Then prints:
- each piece's RMS over the time it sounds (the 10 ms stretches above
  -70 dBFS, far above the output's dither) and the median piece's;
- the loudest sample of all 20 and how many samples reach full scale;
- the mouse note's RMS over its first half second from its onset;
- whether OpenAL Soft's output limiter is in force on a device opened as the
  program opens it.
The pieces are recorded with the limiter turned off, so that a mix that
clips shows as samples at full scale instead of being held down by it.

Usage: level_bench.py <audio_level_recorder> [parallel recordings, default 7] [seconds, default 60]
"""
import os
import statistics
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np

RATE = 44100
SEEDS = range(1, 11)
ALGORITHMS = {0: "Random", 1: "Pattern Repeat"}
MOUSE_KEY, MOUSE_VOLUME = 48, 0.5
SOUNDING_DBFS = -70.0
WINDOW = RATE // 100


def dbfs(level):
    return 20.0 * np.log10(max(level, 1e-12))


def configure(folder, limiter):
    """OpenAL Soft's configuration for a recording in `folder`: the stereo
    16-bit mix at 44100 Hz, as the whole-program tests record it."""
    os.makedirs(folder, exist_ok=True)
    recording = os.path.join(folder, "mix.wav")
    conf = os.path.join(folder, "alsoft.conf")
    with open(conf, "w") as out:
        out.write("[general]\nchannels=stereo\nsample-type=int16\nfrequency=%d\n" % RATE)
        if not limiter:
            out.write("output-limiter=false\n")
        out.write("[wave]\nfile=%s\n" % recording)
    return conf, recording


def record(recorder, folder, arguments, limiter):
    conf, recording = configure(folder, limiter)
    env = dict(os.environ, ALSOFT_CONF=conf, ALSOFT_DRIVERS="wave")
    result = subprocess.run([recorder] + [str(a) for a in arguments], env=env, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("%s failed (%d): %s" % (arguments, result.returncode, result.stderr))
    return recording, result.stdout


def samples(path):
    """The recording's stereo frames as an (n, 2) array of int16."""
    with open(path, "rb") as f:
        data = f.read()
    start = data.find(b"data")
    body = data[start + 8:] if start >= 0 else b""
    body = body[:len(body) - len(body) % 4]
    return np.frombuffer(body, "<i2").reshape(-1, 2)


def sounding_rms(frames):
    """RMS over the 10 ms stretches louder than SOUNDING_DBFS, and their length in seconds."""
    values = frames[:len(frames) - len(frames) % WINDOW].astype(np.float64) / 32768.0
    windows = (values.reshape(-1, WINDOW * 2) ** 2).mean(axis=1)
    loud = windows > 10.0 ** (SOUNDING_DBFS / 10.0)
    if not loud.any():
        return 0.0, 0.0
    return float(np.sqrt(windows[loud].mean())), float(loud.sum()) * WINDOW / RATE


def onset_rms(frames, seconds):
    """RMS over `seconds` from the first sample clearly above the dither."""
    loud = np.nonzero(np.abs(frames.astype(np.int32)).max(axis=1) > 16)[0]
    if not loud.size:
        return 0.0
    part = frames[loud[0]:loud[0] + int(seconds * RATE)].astype(np.float64) / 32768.0
    return float(np.sqrt((part ** 2).mean()))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    recorder = os.path.abspath(sys.argv[1])
    parallel = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 60.0
    pieces = [(algorithm, seed) for algorithm in ALGORITHMS for seed in SEEDS]
    with tempfile.TemporaryDirectory(prefix="clavina_level_") as work:
        def piece(job):
            algorithm, seed = job
            path, _ = record(recorder, os.path.join(work, "%d_%d" % (algorithm, seed)),
                             ["piece", algorithm, seed, seconds], limiter=False)
            frames = samples(path)
            rms, sounding = sounding_rms(frames)
            peak = int(np.abs(frames.astype(np.int32)).max()) if frames.size else 0
            full = int(np.count_nonzero((frames == 32767) | (frames == -32768)))
            return rms, sounding, peak, full

        def mouse():
            path, out = record(recorder, os.path.join(work, "mouse"), ["key", MOUSE_KEY, MOUSE_VOLUME, 1.5],
                               limiter=True)
            return onset_rms(samples(path), 0.5), out.strip()

        with ThreadPoolExecutor(max_workers=parallel) as pool:
            mouse_job = pool.submit(mouse)
            results = list(pool.map(piece, pieces))
            mouse_rms, limiter = mouse_job.result()

    print("%-15s %5s %10s %10s %10s %6s" % ("algorithm", "seed", "RMS dBFS", "sounding", "peak dBFS", "full"))
    for (algorithm, seed), (rms, sounding, peak, full) in zip(pieces, results):
        print("%-15s %5d %10.1f %9.1fs %10.2f %6d" % (ALGORITHMS[algorithm], seed, dbfs(rms), sounding,
                                                      dbfs(peak / 32768.0), full))
    median = statistics.median(dbfs(r[0]) for r in results)
    loudest = max(r[2] for r in results)
    print("median piece, RMS over the time it sounds: %.1f dBFS" % median)
    print("loudest sample of all %d pieces: %.2f dBFS (%d of 32768), samples at full scale: %d"
          % (len(results), dbfs(loudest / 32768.0), loudest, sum(r[3] for r in results)))
    print("mouse note, key %d at volume %.1f, RMS over its first 0.5 s: %.1f dBFS"
          % (MOUSE_KEY, MOUSE_VOLUME, dbfs(mouse_rms)))
    print("output limiter of a device opened as the program opens it (16-bit output): %s" % limiter)


if __name__ == "__main__":
    main()
