#!/usr/bin/env python3
"""Draws the program's two icons and writes them as .ico files.

Tarnwick.ico holds the application icon (a broom sweeping up dust) in three
sizes, 32x32, 16x16 and 24x24, in that order; browse.ico holds the picture of
the browse button (a folder), 32x32. Every image has 16 colours: 4 bits per
pixel, one plane, the standard 16-colour palette, stored as a bitmap with its
AND mask, which is what the classic dialog manager draws without help.

The pictures are described once, in unit coordinates (0..1, y downwards),
and rasterised at each size, so the three sizes of the broom stay alike.
The output depends on nothing but this file: run it again and the bytes are
the same.

    python3 res/make_icons.py [output folder]    (default: the folder of this file)
"""

import math
import os
import struct
import sys

# The standard 16-colour palette, in the order the 4-bit bitmaps index it.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GRAY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)

SAMPLES = 8  # sub-samples per pixel along each axis


# --- shapes: each is a function (x, y) -> inside?, in unit coordinates ----

def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def capsule(x0, y0, x1, y1, radius):
    """A thick line with round ends."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx - x, y0 + t * dy - y
        return px * px + py * py <= radius * radius
    return inside


def placed(points, angle_degrees, origin):
    """Rotates points drawn round (0, 0) and moves them to origin."""
    a = math.radians(angle_degrees)
    c, s = math.cos(a), math.sin(a)
    ox, oy = origin
    return [(ox + x * c - y * s, oy + x * s + y * c) for x, y in points]


# --- rasterising ------------------------------------------------------------

class Layer:
    """One filled shape with an optional one-pixel outline."""

    def __init__(self, shape, fill, outline=None, min_size=0):
        self.shape, self.fill, self.outline = shape, fill, outline
        self.min_size = min_size  # details too fine for small sizes are left out


def coverage_mask(shape, size):
    n = SAMPLES
    mask = []
    for row in range(size):
        line = []
        for col in range(size):
            hits = sum(shape((col + (i + 0.5) / n) / size, (row + (j + 0.5) / n) / size)
                       for i in range(n) for j in range(n))
            line.append(hits * 2 >= n * n)
        mask.append(line)
    return mask


def render(layers, size):
    """Returns rows (top first) of palette indices, None where transparent."""
    image = [[None] * size for _ in range(size)]
    for layer in layers:
        if size < layer.min_size:
            continue
        mask = coverage_mask(layer.shape, size)
        for row in range(size):
            for col in range(size):
                if not mask[row][col]:
                    continue
                edge = any(not (0 <= r < size and 0 <= c < size and mask[r][c])
                           for r, c in ((row - 1, col), (row + 1, col), (row, col - 1), (row, col + 1)))
                image[row][col] = layer.outline if edge and layer.outline is not None else layer.fill
    return image


# --- the pictures ----------------------------------------------------------

def broom(size):
    """A broom leaning to the right, its bristles sweeping a little dust."""
    angle = 38.0  # the broom's lean, clockwise from upright
    origin = (0.56, 0.54)  # where the handle meets the binding

    def part(points):
        return polygon(placed(points, angle, origin))

    tip = placed([(0.0, -0.56)], angle, origin)[0]
    foot = placed([(0.0, 0.0)], angle, origin)[0]
    handle_radius = 0.055 if size >= 24 else 0.065
    layers = [
        # Dust, behind the bristles, on the side the broom sweeps towards.
        Layer(ellipse(0.17, 0.96, 0.17, 0.09), GRAY),
        Layer(ellipse(0.06, 0.74, 0.035, 0.035), GRAY, min_size=24),
        Layer(ellipse(0.16, 0.66, 0.03, 0.03), GRAY, min_size=32),
        Layer(capsule(tip[0], tip[1], foot[0], foot[1], handle_radius), OLIVE, BLACK),
        # Bristles: a fan that widens towards the floor, with a ragged end.
        Layer(part([(-0.14, 0.06), (0.14, 0.06), (0.27, 0.40), (0.18, 0.44),
                    (0.09, 0.41), (0.0, 0.45), (-0.09, 0.41), (-0.18, 0.44),
                    (-0.27, 0.40)]), YELLOW, OLIVE),
        Layer(part([(-0.01, 0.14), (0.01, 0.14), (0.015, 0.38), (-0.015, 0.38)]), OLIVE, min_size=24),
        Layer(part([(-0.085, 0.14), (-0.065, 0.14), (-0.14, 0.37), (-0.17, 0.37)]), OLIVE, min_size=24),
        Layer(part([(0.085, 0.14), (0.065, 0.14), (0.14, 0.37), (0.17, 0.37)]), OLIVE, min_size=24),
        # The binding that ties the bristles to the handle.
        Layer(part([(-0.15, -0.03), (0.15, -0.03), (0.15, 0.10), (-0.15, 0.10)]), RED, MAROON),
    ]
    return render(layers, size)


def folder(size):
    """A closed yellow folder with a tab, seen from the front."""
    layers = [
        # The back of the folder with its tab.
        Layer(polygon([(0.06, 0.22), (0.10, 0.16), (0.38, 0.16), (0.44, 0.24),
                       (0.90, 0.24), (0.90, 0.84), (0.06, 0.84)]), OLIVE, BLACK),
        # A sheet of paper peeking out.
        Layer(polygon([(0.14, 0.30), (0.82, 0.30), (0.82, 0.60), (0.14, 0.60)]), WHITE, GRAY),
        # The front, lower than the back so the paper shows, leaning open.
        Layer(polygon([(0.20, 0.44), (0.98, 0.44), (0.88, 0.84), (0.06, 0.84)]), YELLOW, BLACK),
    ]
    return render(layers, size)


# --- the .ico format --------------------------------------------------------

def row_bytes(bits_per_row):
    return (bits_per_row + 31) // 32 * 4


def icon_image(pixels):
    """The image's bytes: BITMAPINFOHEADER, palette, colour bits, AND mask."""
    size = len(pixels)
    colour_stride, mask_stride = row_bytes(size * 4), row_bytes(size)
    colour, mask = bytearray(), bytearray()
    for line in reversed(pixels):  # bitmaps are stored bottom row first
        packed = bytearray(colour_stride)
        bits = bytearray(mask_stride)
        for col, index in enumerate(line):
            if index is None:
                bits[col // 8] |= 0x80 >> (col % 8)  # transparent: screen shows through
                index = BLACK
            packed[col // 2] |= index << (4 if col % 2 == 0 else 0)
        colour += packed
        mask += bits
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + bytes(colour) + bytes(mask)


def ico_file(images):
    """images: list of pixel rows, one entry per size, in directory order."""
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries, data = b'', b''
    for pixels in images:
        blob = icon_image(pixels)
        size = len(pixels)
        entries += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(blob), offset + len(data))
        data += blob
    return directory + entries + data


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    icons = {
        'Tarnwick.ico': [broom(32), broom(16), broom(24)],
        'browse.ico': [folder(32)],
    }
    for name, images in icons.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(ico_file(images))


if __name__ == '__main__':
    main()
