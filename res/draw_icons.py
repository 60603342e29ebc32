#!/usr/bin/env python3
"""Draws the row images and the application icon as PNG files.

Run it in this folder to remake the PNGs; the program reads the PNGs through
the Qt resource file tavrel.qrc. Only the standard library is used.
"""
import struct
import zlib

CLEAR = (0, 0, 0, 0)
BLUE = (0x20, 0x50, 0xD8, 255)
SHADOW = (0x90, 0x90, 0x90, 255)
YELLOW = (0xF4, 0xCC, 0x30, 255)
DARK_YELLOW = (0xB0, 0x8A, 0x10, 255)
BODY = (0x58, 0x58, 0x60, 255)
EDGE = (0x28, 0x28, 0x2C, 255)
PIN = (0xD8, 0xB0, 0x40, 255)
RED = (0xE0, 0x30, 0x30, 255)
GREEN = (0x30, 0xB0, 0x40, 255)
WHITE = (0xF4, 0xF4, 0xF4, 255)
CYAN = (0x20, 0xE0, 0xF0, 255)
BLACK = (0x10, 0x10, 0x10, 255)
STRIPE = (0xF8, 0xE0, 0x20, 255)

# 3 x 5 glyphs.
GLYPHS = {
    "3": ["###", "..#", ".##", "..#", "###"],
    "2": ["###", "..#", "###", "#..", "###"],
    "X": ["#.#", "#.#", ".#.", "#.#", "#.#"],
    "M": ["#.#", "###", "###", "#.#", "#.#"],
    "D": ["##.", "#.#", "#.#", "#.#", "##."],
}


def canvas(size=16):
    return [[CLEAR] * size for _ in range(size)]


def rect(img, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            img[y][x] = colour


def text(img, x, y, word, colour):
    for ch in word:
        for dy, row in enumerate(GLYPHS[ch]):
            for dx, cell in enumerate(row):
                if cell == "#":
                    img[y + dy][x + dx] = colour
        x += 4


def arrow(shadow):
    img = canvas()
    shape = set()
    for i in range(4):  # the head
        for x in range(4 - i, 6 + i):
            shape.add((x, 2 + i))
    for y in range(6, 12):  # the shaft, two pixels wide
        shape.update({(4, y), (5, y)})
    for x in range(4, 14):  # bending to the right at the bottom
        shape.update({(x, 12), (x, 13)})
    if shadow:
        for (x, y) in shape:
            if (x + 1, y + 1) not in shape and x + 1 < 16 and y + 1 < 16:
                img[y + 1][x + 1] = SHADOW
    for (x, y) in shape:
        img[y][x] = BLUE
    return img


def folder():
    img = canvas()
    rect(img, 1, 3, 6, 4, DARK_YELLOW)
    rect(img, 1, 5, 14, 13, DARK_YELLOW)
    rect(img, 2, 6, 13, 12, YELLOW)
    return img


def chip(body=BODY):
    """A cartridge: a body with an edge and a row of connector pins."""
    img = canvas()
    rect(img, 1, 1, 14, 12, EDGE)
    rect(img, 2, 2, 13, 11, body)
    for x in range(3, 13, 2):
        rect(img, x, 13, x, 14, PIN)
    return img


def cartridge():
    img = chip()
    rect(img, 3, 3, 12, 10, WHITE)
    rect(img, 4, 4, 11, 6, RED)
    rect(img, 4, 7, 11, 9, GREEN)
    return img


def cartridge_32x(stripes=False):
    img = chip()
    rect(img, 2, 3, 13, 10, WHITE)
    if stripes:
        for y in (3, 10):
            rect(img, 2, y, 13, y, STRIPE)
    text(img, 3, 4, "32X", BLUE)
    return img


def cartridge_md():
    img = chip(BLACK)
    rect(img, 2, 2, 13, 11, BLACK)
    text(img, 4, 4, "MD", CYAN)
    return img


def scale(img, factor):
    return [[px for px in row for _ in range(factor)] for row in img for _ in range(factor)]


def write_png(path, img):
    height, width = len(img), len(img[0])
    raw = b"".join(b"\x00" + b"".join(struct.pack("4B", *px) for px in row) for row in img)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def place(img, size):
    """The image scaled by the largest whole factor that fits, centred."""
    factor = size // len(img)
    scaled = scale(img, factor)
    out = canvas(size)
    offset = (size - len(scaled)) // 2
    for y, row in enumerate(scaled):
        out[y + offset][offset:offset + len(row)] = row
    return out


def write_svg(path, img):
    """The pixel art as squares, so that it stays sharp at any size."""
    rects = []
    for y, row in enumerate(img):
        for x, (r, g, b, a) in enumerate(row):
            if a:
                rects.append('<rect x="%d" y="%d" width="1" height="1" fill="#%02x%02x%02x"/>' % (x, y, r, g, b))
    with open(path, "w", encoding="ascii") as out:
        out.write('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %d %d" shape-rendering="crispEdges">\n'
                  % (len(img[0]), len(img)))
        out.write("\n".join(rects) + "\n</svg>\n")


ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

if __name__ == "__main__":
    images = [
        ("row0-up-shadow.png", arrow(True)),
        ("row1-folder.png", folder()),
        ("row2-cartridge.png", cartridge()),
        ("row3-cartridge-32x.png", cartridge_32x()),
        ("row4-cartridge-md.png", cartridge_md()),
        ("row5-up.png", arrow(False)),
        ("row6-cartridge-32x-stripes.png", cartridge_32x(stripes=True)),
    ]
    for name, img in images:
        write_png(name, img)
    write_png("app-icon.png", scale(cartridge(), 2))
    # The desktop's icons, installed into the hicolor theme.
    for size in ICON_SIZES:
        write_png("icons/tavrel-%d.png" % size, place(cartridge(), size))
    write_svg("icons/tavrel.svg", cartridge())
