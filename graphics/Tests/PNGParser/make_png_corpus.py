#!/usr/bin/env python3
"""Writes PNG files for the decoder's tests, made with exact control of what
the decoder meets: colour type and depth, row filters, Adam7, zlib level and
strategy (stored, fixed and dynamic blocks), IDAT splits (1-byte and empty
chunks) and ancillary chunks before and after the data.

    make_png_corpus.py OUTDIR [--seeds]

--seeds writes a small set (small images) suited to seed a fuzzer.
"""
import os
import random
import struct
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
STRATEGIES = {
    "default": zlib.Z_DEFAULT_STRATEGY,
    "filtered": zlib.Z_FILTERED,
    "huffman": zlib.Z_HUFFMAN_ONLY,
    "rle": zlib.Z_RLE,
    "fixed": zlib.Z_FIXED,
}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def pixels(rng, width, height, bpp, kind):
    """Rows of raw pixel bytes: noise, smooth gradients or flat runs."""
    rows = []
    for y in range(height):
        if kind == "noise":
            row = bytes(rng.getrandbits(8) for _ in range(width * bpp))
        elif kind == "smooth":
            row = bytes(((x * 3 + y * 5 + (x * y) // 7 + c * 40) & 0xFF) for x in range(width) for c in range(bpp))
        else:  # flat with a few changes
            value = (y // 3) * 17 & 0xFF
            row = bytes(value if (x // 5) % 4 else (value ^ 0x5A) for x in range(width) for c in range(bpp))
        rows.append(row)
    return rows


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_row(ftype, row, prev, bpp):
    out = bytearray(len(row))
    for i, x in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i] if prev is not None else 0
        c = prev[i - bpp] if prev is not None and i >= bpp else 0
        pred = [0, a, b, (a + b) // 2, paeth(a, b, c)][ftype]
        out[i] = (x - pred) & 0xFF
    return bytes([ftype]) + bytes(out)


def serialise(rows, bpp, filters):
    """Filtered data of one image or pass; filters is a list cycled per row."""
    data = bytearray()
    prev = None
    for index, row in enumerate(rows):
        data += filter_row(filters[index % len(filters)], row, prev, bpp)
        prev = row
    return bytes(data)


def image_data(rows, width, height, bpp, interlace, filters):
    if not interlace:
        return serialise(rows, bpp, filters)
    data = bytearray()
    for x0, y0, dx, dy in ADAM7:
        sub = [bytes(b"".join(rows[y][x * bpp:(x + 1) * bpp] for x in range(x0, width, dx)))
               for y in range(y0, height, dy)]
        if sub and sub[0]:
            data += serialise(sub, bpp, filters)
    return bytes(data)


def compress(data, level, strategy):
    c = zlib.compressobj(level, zlib.DEFLATED, 15, 9, STRATEGIES[strategy])
    return c.compress(data) + c.flush()


def split(stream, how, rng):
    """IDAT payloads: the first always holds the whole zlib header."""
    if how == "one":
        return [stream]
    if how == "bytes":
        return [stream[:2]] + [stream[i:i + 1] for i in range(2, len(stream))]
    if how == "empty":
        parts = [stream[:2], b""]
        for i in range(2, len(stream), 97):
            parts += [stream[i:i + 97], b""]
        return parts
    if how == "random":
        parts, i = [stream[:2 + rng.randrange(5)]], None
        i = len(parts[0])
        while i < len(stream):
            n = rng.choice([1, 2, 3, 7, 100, 4096, 32768, 40000])
            parts.append(stream[i:i + n])
            i += n
        return parts
    if how == "32768":
        # the data after the zlib header fills exactly one refill
        return [stream[:2 + 32768], stream[2 + 32768:]] if len(stream) > 32770 else [stream]
    raise ValueError(how)


def write_png(path, width, height, colour, depth, interlace, rows, filters=(0, 1, 2, 3, 4), level=6,
              strategy="default", how="one", ancillary=False, rng=None):
    bpp = CHANNELS[colour] * depth // 8
    stream = compress(image_data(rows, width, height, bpp, interlace, list(filters)), level, strategy)
    out = bytearray(b"\x89PNG\r\n\x1a\n")
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlace else 0))
    if ancillary:
        out += chunk(b"gAMA", struct.pack(">I", 45455))
        out += chunk(b"pHYs", struct.pack(">IIB", 2835, 2835, 1))
        if colour in (2, 6):
            out += chunk(b"PLTE", bytes(range(48)))
        out += chunk(b"tEXt", b"Comment\x00made for the decoder tests")
    for part in split(stream, how, rng or random.Random(1)):
        out += chunk(b"IDAT", part)
    if ancillary:
        out += chunk(b"tEXt", b"After\x00the image data")
    out += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(out)


def corpus(outdir, seeds):
    rng = random.Random(7)
    os.makedirs(outdir, exist_ok=True)
    n = 0

    def emit(name, width, height, colour, depth, interlace, kind="smooth", **options):
        nonlocal n
        bpp = CHANNELS[colour] * depth // 8
        rows = pixels(rng, width, height, bpp, kind)
        write_png(os.path.join(outdir, "%03d-%s.png" % (n, name)), width, height, colour, depth, interlace, rows,
                  rng=rng, **options)
        n += 1

    sizes = [(1, 1), (1, 4), (3, 3), (5, 5), (8, 8), (33, 17), (7, 2), (9, 1), (2, 3), (13, 3)]
    if not seeds:
        sizes += [(64, 64), (127, 93), (300, 1), (1, 300)]
    for colour in (0, 2, 4, 6):
        for depth in (8, 16):
            for interlace in (False, True):
                for width, height in sizes:
                    emit("c%dd%di%d-%dx%d" % (colour, depth, interlace, width, height), width, height, colour, depth,
                         interlace, kind=rng.choice(["smooth", "noise", "flat"]))
    # every filter type alone, and the strategies and levels (stored, fixed, dynamic blocks)
    for f in range(5):
        emit("filter%d" % f, 37, 11, 6, 8, False, kind="noise", filters=(f,))
        emit("filter%d-i" % f, 37, 11, 2, 16, True, kind="smooth", filters=(f,))
    for strategy in STRATEGIES:
        for level in ((0, 1, 9) if seeds else (0, 1, 4, 6, 9)):
            emit("z%s%d" % (strategy, level), 61, 29, 2, 8, False, kind="smooth", level=level, strategy=strategy)
    for how in ("bytes", "empty", "random"):
        emit("split-" + how, 23, 19, 6, 8, False, how=how)
        emit("split-" + how + "-i", 23, 19, 4, 16, True, how=how)
    emit("ancillary", 17, 9, 2, 8, False, ancillary=True)
    emit("ancillary-i", 17, 9, 0, 16, True, ancillary=True)
    if seeds:
        return
    # larger images: window halves, refills and window slides
    emit("big-noise-stored", 400, 300, 2, 8, False, kind="noise", level=0, how="random")
    emit("big-noise", 300, 300, 6, 8, False, kind="noise", how="32768")
    emit("big-smooth-i", 1024, 768, 6, 8, True, kind="smooth", filters=(4, 1, 2, 3, 0))
    emit("big-16", 512, 300, 6, 16, False, kind="smooth")
    emit("big-flat-rle", 1000, 700, 0, 8, False, kind="flat", strategy="rle")
    emit("big-split-bytes", 200, 150, 2, 8, True, kind="noise", how="bytes", level=1)


if __name__ == "__main__":
    corpus(sys.argv[1], "--seeds" in sys.argv[2:])
