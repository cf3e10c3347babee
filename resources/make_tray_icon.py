#!/usr/bin/env python3
"""Writes the two icon files beside this script.

tray_icon.ico: one 32 x 32 image, 32 bits per pixel with alpha; the panel decodes it for the
notification area.

kelvora.ico: the program's icon, the same picture at the sizes Explorer, the Start menu and the
taskbar ask for (16, 20, 24, 32, 48 and 256 pixels); the 256-pixel image is stored as PNG, as
Windows expects at that size.

The picture, on a grid of 32: a flat monitor seen from the front, a white screen with a thin
mid-grey outline across the full width (rows 4 to 24, the bottom row a darker grey chin) and a
light-grey stand with a grey outline below it (rows 25 to 27, columns 6 to 25). Everything else
is transparent. Other sizes scale the grid's edges and keep lines at least one pixel wide.
"""

import pathlib
import struct
import zlib

TRAY_SIZE = 32
PROGRAM_SIZES = (16, 20, 24, 32, 48, 256)
PNG_FROM = 256  # images this large are stored as PNG

TRANSPARENT = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
OUTLINE = (128, 128, 128, 255)
CHIN = (72, 72, 72, 255)
STAND = (200, 200, 200, 255)


def picture(size):
    """The rows of the picture at size x size, top row first, of (red, green, blue, alpha)."""

    def edge(grid):  # a grid line of the 32-pixel design, rounded half up
        return (grid * size + 16) // 32

    line = max(1, edge(1))
    screen_top, screen_end = edge(4), edge(25)
    stand_left, stand_end, stand_bottom = edge(6), edge(26), edge(28)

    def pixel(x, y):
        if screen_top <= y < screen_end:
            if y >= screen_end - line:
                return CHIN
            if y < screen_top + line or x < line or x >= size - line:
                return OUTLINE
            return WHITE
        if screen_end <= y < stand_bottom and stand_left <= x < stand_end:
            if y >= stand_bottom - line or x < stand_left + line or x >= stand_end - line:
                return OUTLINE
            return STAND
        return TRANSPARENT

    return [[pixel(x, y) for x in range(size)] for y in range(size)]


def dib_image(size):
    # A DIB without its file header, twice as tall as the picture because the AND mask follows
    # the colour rows; both are stored bottom row first, mask rows padded to 4 bytes.
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = bytearray()
    mask = bytearray()
    mask_row_bytes = (size + 31) // 32 * 4
    for row in reversed(picture(size)):
        bits = 0
        for x, (red, green, blue, alpha) in enumerate(row):
            colours += bytes((blue, green, red, alpha))
            if alpha == 0:
                bits |= 1 << (mask_row_bytes * 8 - 1 - x)
        mask += bits.to_bytes(mask_row_bytes, "big")
    return bytes(info + colours + mask)


def png_image(size):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))

    raw = bytearray()
    for row in picture(size):
        raw.append(0)  # no filter
        for pixel in row:
            raw += bytes(pixel)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def icon_file(sizes):
    images = [png_image(s) if s >= PNG_FROM else dib_image(s) for s in sizes]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, image in zip(sizes, images):
        side = size if size < 256 else 0  # 0 means 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return header + entries + b"".join(images)


if __name__ == "__main__":
    here = pathlib.Path(__file__).parent
    (here / "tray_icon.ico").write_bytes(icon_file([TRAY_SIZE]))
    (here / "kelvora.ico").write_bytes(icon_file(PROGRAM_SIZES))
