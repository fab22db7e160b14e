#!/usr/bin/env python3
"""Makes the 88 piano samples below RESOURCES/Assets/Sounds.

Each key of the piano, from A1 (key 0, 27.5 Hz) to C9 (key 87), is played
once on the acoustic grand piano of Debian's General MIDI soundfont with
fluidsynth, held long enough to ring out (longer for the low keys), mixed to
mono, cut where it falls silent and written as a canonical 44-byte-header
16-bit PCM WAV file at 44100 Hz, named like the program names its keys
("A1.wav", "A#1.wav", ..., "C9.wav"). The whole set is then scaled by one
gain so that its loudest sample peaks at PEAK_DBFS: the keys keep the balance
the soundfont gives them, and the set uses the 16-bit range.

All keys are rendered in one fluidsynth run (one note after the other,
separated by silence) and then cut apart: loading the soundfont costs more
than rendering a note. Skipped when the samples were made by this very
script (its digest is kept beside them), so that a changed maker remakes them.

Usage: piano_samples.py RESOURCES
"""

import array
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile

SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
RATE = 44100
KEYS = 88
FIRST_MIDI_NOTE = 21          # key 0 is MIDI note 21 (27.5 Hz)
VELOCITY = 100
SYNTH_GAIN = "3.0"            # loudest rendered peaks about 4 dB below full scale
PEAK_DBFS = -1.0              # the loudest sample of the set after scaling

# Each note is held for HOLD seconds then released; the next one starts
# GAP seconds after the release, so that no two notes overlap.
HOLD_LOW = 14.0               # key 0
HOLD_HIGH = 2.0               # key 87
GAP = 2.5

SILENCE = 12                  # |sample| at or below this counts as silence (about -68 dBFS)
FADE_OUT = 441                # samples of linear fade before the cut (10 ms)

# Pitch of each key's first partial as the soundfont plays it, in cents from
# equal temperament at A = 440 Hz (the lowest keys, whose first partial barely
# sounds, by their second partial). The samples come in zones of a few keys,
# some a few cents off, and the top octaves are stretched as a real piano is
# tuned. Each note is bent back by its offset so that every key sounds its
# exact pitch.
MEASURED_CENTS = [
    -5.4, -5.3, -5.3, -5.2, -5.2, -5.1, -6.4, -6.4, -6.5, -6.5, -10.6, -10.6,    # A1 to G#2
    -10.6, -10.6, 4.6, 4.6, 4.6, 4.6, -6.8, -6.9, -6.9, -6.9, -3.4, -3.4,        # A2 to G#3
    -3.4, -3.4, -3.1, -3.1, -3.1, -3.2, -2.3, -2.3, -2.4, -2.4, 0.0, 0.0,        # A3 to G#4
    0.0, 0.0, -0.5, -0.5, -0.6, -0.6, -0.3, -0.4, -0.4, -0.5, 0.2, 0.2,          # A4 to G#5
    0.1, 0.1, -0.1, -0.4, -0.5, -0.6, 1.6, 1.5, 1.6, 1.7, 1.6, 1.8,              # A5 to G#6
    2.2, 2.5, 2.7, 2.8, 3.6, 3.4, 3.2, 3.1, 3.0, 2.9, 6.8, 6.8,                  # A6 to G#7
    6.8, 6.8, 12.2, 12.2, 12.2, 12.3, 12.3, 18.6, 18.7, 20.5, 20.7, 20.8,        # A7 to G#8
    25.6, 25.6, 25.7, 25.8,                                                      # A8 to C9
]
PITCH_BEND_RANGE_CENTS = 200  # the General MIDI default: two semitones each way

NOTE_NAMES = ["A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"]

TICKS_PER_QUARTER = 480       # at the default 120 beats per minute: 960 ticks a second
TICKS_PER_SECOND = 960


def key_name(key):
    return f"{NOTE_NAMES[key % 12]}{(key + 9) // 12 + 1}"


def hold_seconds(key):
    return HOLD_LOW + (HOLD_HIGH - HOLD_LOW) * key / (KEYS - 1)


def slot_starts():
    """Start time in seconds of each key's note in the rendered run."""
    starts, time = [], 0.5
    for key in range(KEYS):
        starts.append(time)
        time += hold_seconds(key) + GAP
    return starts, time


def variable_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    return bytes(reversed(out))


def midi_file(starts, end):
    """One-track MIDI file: program 0 (acoustic grand piano), the 88 notes in turn."""
    events = [(0, bytes([0xC0, 0]))]
    for key, start in enumerate(starts):
        note = FIRST_MIDI_NOTE + key
        bend = round(8192 - MEASURED_CENTS[key] / PITCH_BEND_RANGE_CENTS * 8192)
        events.append((round(start * TICKS_PER_SECOND), bytes([0xE0, bend & 0x7F, bend >> 7])))
        events.append((round(start * TICKS_PER_SECOND), bytes([0x90, note, VELOCITY])))
        events.append((round((start + hold_seconds(key)) * TICKS_PER_SECOND), bytes([0x80, note, 0])))
    events.append((round(end * TICKS_PER_SECOND), bytes([0xFF, 0x2F, 0])))
    track, now = b"", 0
    for tick, event in events:
        track += variable_length(tick - now) + event
        now = tick
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS_PER_QUARTER)
    return header + b"MTrk" + struct.pack(">I", len(track)) + track


def render(work, starts, end):
    """Renders the whole run; returns its mono mix as 16-bit samples."""
    midi = os.path.join(work, "keys.mid")
    raw = os.path.join(work, "keys.raw")
    mono = os.path.join(work, "mono.raw")
    with open(midi, "wb") as out:
        out.write(midi_file(starts, end))
    # The same bytes on every machine: no user or system configuration
    # (fluidsynth would otherwise source ~/.fluidsynth or
    # /etc/fluidsynth.conf, sox takes options from SOX_OPTS).
    subprocess.run(["fluidsynth", "-f", os.devnull, "-n", "-i", "-q", "-R", "0", "-C", "0", "-g", SYNTH_GAIN,
                    "-r", str(RATE), "-T", "raw", "-O", "s16", "-E", "little",
                    "-F", raw, SOUNDFONT, midi],
                   check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    # sox averages the two channels; no dither, so the mix is exact.
    raw_format = ["-t", "raw", "-r", str(RATE), "-e", "signed", "-b", "16", "-L"]
    sox_env = {name: value for name, value in os.environ.items() if name != "SOX_OPTS"}
    subprocess.run(["sox", "-D", *raw_format, "-c", "2", raw, *raw_format, "-c", "1", mono],
                   check=True, stdin=subprocess.DEVNULL, env=sox_env)
    samples = array.array("h")
    with open(mono, "rb") as data:
        samples.frombytes(data.read())
    if sys.byteorder != "little":
        samples.byteswap()
    return samples


def cut_key(mono, begin, end):
    """One slot of the run, from its onset to where it falls silent."""
    end = min(end, len(mono))
    first = next((i for i in range(begin, end) if abs(mono[i]) > SILENCE), None)
    if first is None:
        raise RuntimeError("silent slot")
    last = next(i for i in range(end - 1, first - 1, -1) if abs(mono[i]) > SILENCE)
    sound = mono[first:last + 1]
    fade = min(FADE_OUT, len(sound))
    for i in range(fade):
        index = len(sound) - fade + i
        sound[index] = int(sound[index] * (fade - i) / fade)
    if max(sound) >= 32767 or min(sound) <= -32767:
        raise RuntimeError("clipped")
    return sound


def normalise(sounds):
    """Scales every sound by the one gain that brings the loudest sample of
    the set to PEAK_DBFS."""
    peak = max(max(max(sound), -min(sound)) for sound in sounds)
    gain = 32768 * 10 ** (PEAK_DBFS / 20) / peak
    return [array.array("h", (round(value * gain) for value in sound)) for sound in sounds]


def wav_bytes(mono):
    data = array.array("h", mono)
    if sys.byteorder != "little":
        data.byteswap()
    payload = data.tobytes()
    header = b"RIFF" + struct.pack("<I", 36 + len(payload)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(payload))
    return header + payload


def maker_digest():
    with open(__file__, "rb") as script:
        return hashlib.sha256(script.read()).hexdigest()


def up_to_date(folder):
    """Whether the folder holds all the samples, made by this version of the
    script. The stamp holds the script's digest rather than relying on file
    times: a checkout or a copy of the samples can leave either newer."""
    stamp = os.path.join(folder, ".made")
    if not os.path.isfile(stamp):
        return False
    with open(stamp) as made:
        if made.read().strip() != maker_digest():
            return False
    return all(os.path.isfile(os.path.join(folder, key_name(k) + ".wav")) for k in range(KEYS))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: piano_samples.py RESOURCES")
    folder = os.path.join(sys.argv[1], "Assets", "Sounds")
    if up_to_date(folder):
        return
    print("Making the 88 piano samples in", folder, flush=True)
    starts, end = slot_starts()
    with tempfile.TemporaryDirectory() as work:
        mono = render(work, starts, end)
        made = os.path.join(work, "Sounds")
        os.mkdir(made)
        sounds = []
        for key, start in enumerate(starts):
            begin = round(start * RATE) - RATE // 20
            stop = round((start + hold_seconds(key) + GAP) * RATE) - RATE // 20
            try:
                sounds.append(cut_key(mono, begin, stop))
            except RuntimeError as error:
                sys.exit(f"piano sample {key_name(key)}: {error}")
        for key, sound in enumerate(normalise(sounds)):
            with open(os.path.join(made, key_name(key) + ".wav"), "wb") as out:
                out.write(wav_bytes(sound))
        with open(os.path.join(made, ".made"), "w") as stamp:
            stamp.write(maker_digest() + "\n")
        if os.path.isdir(folder):
            shutil.rmtree(folder)
        os.makedirs(os.path.dirname(folder), exist_ok=True)
        shutil.move(made, folder)


if __name__ == "__main__":
    main()
