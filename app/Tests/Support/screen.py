"""The pixels of a test's X server, read straight from the server: regions as
rows of RGB bytes, digests of regions, a PNG writer and pixel counts."""
import ctypes
import hashlib
import struct
import zlib


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """One connection to the server; regions are in screen pixels and must
    lie on the screen."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display.encode())
        self.root = self.x11.XDefaultRootWindow(self.display)

    def grab(self, x, y, w, h):
        """RGB rows of a region of the screen, or None if it cannot be read."""
        image = self.x11.XGetImage(self.display, self.root, x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return None
        stride = image.contents.bytes_per_line
        data = ctypes.string_at(image.contents.data, stride * h)
        self.x11.XFree(image.contents.data)
        self.x11.XFree(image)
        rows = []
        for row in range(h):
            line = data[row * stride: row * stride + 4 * w]
            rgb = bytearray(3 * w)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            rows.append(bytes(rgb))
        return rows

    def digest(self, x, y, w, h):
        """A digest of a region's pixels, or None if it cannot be read."""
        rows = self.grab(x, y, w, h)
        return hashlib.sha1(b"".join(rows)).hexdigest() if rows is not None else None

    def pixel(self, x, y):
        """(r, g, b) of one pixel, black if it cannot be read."""
        rows = self.grab(x, y, 1, 1)
        return tuple(rows[0][0:3]) if rows else (0, 0, 0)


def save_png(rows, path):
    height, width = len(rows), len(rows[0]) // 3
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                   chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def count(rows, test):
    """How many pixels of the rows pass test(r, g, b)."""
    total = 0
    for row in rows:
        for i in range(0, len(row), 3):
            if test(row[i], row[i + 1], row[i + 2]):
                total += 1
    return total


def white(r, g, b):
    return r >= 250 and g >= 250 and b >= 250


def black(r, g, b):
    return r <= 30 and g <= 30 and b <= 30
