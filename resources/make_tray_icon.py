#!/usr/bin/env python3
"""Writes tray_icon.ico beside this script: one 32 x 32 image, 32 bits per pixel with alpha.

A flat monitor seen from the front: a white screen with a thin mid-grey outline across the full
width (rows 4 to 24, the bottom row a darker grey chin) and a light-grey stand with a grey
outline below it (rows 25 to 27, columns 6 to 25). Everything else is transparent.
"""

import pathlib
import struct

SIZE = 32
TRANSPARENT = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
OUTLINE = (128, 128, 128, 255)
CHIN = (72, 72, 72, 255)
STAND = (200, 200, 200, 255)


def pixel(x, y):
    """Colour (red, green, blue, alpha) at column x, row y counted from the top."""
    if 4 <= y <= 24:
        if y == 24:
            return CHIN
        if y == 4 or x in (0, SIZE - 1):
            return OUTLINE
        return WHITE
    if 25 <= y <= 27 and 6 <= x <= 25:
        if y == 27 or x in (6, 25):
            return OUTLINE
        return STAND
    return TRANSPARENT


def icon_file():
    # The image is a DIB without its file header, twice as tall as the picture because the
    # AND mask follows the colour rows; both are stored bottom row first.
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            red, green, blue, alpha = pixel(x, y)
            colours += bytes((blue, green, red, alpha))
            if alpha == 0:
                bits |= 1 << (SIZE - 1 - x)
        mask += struct.pack(">I", bits)  # 32 pixels fill one 4-byte row exactly
    image = info + colours + mask
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return header + entry + image


if __name__ == "__main__":
    target = pathlib.Path(__file__).with_name("tray_icon.ico")
    target.write_bytes(icon_file())
