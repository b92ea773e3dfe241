#!/usr/bin/env python3
"""Draws the application icon (resources/nivra.ico) from shapes alone.

The brand teal #0F766E fills a rounded square; three white ledger bars rise
to the right-to-left reader's left, over a white base line. Each size is
drawn on its own at 4x and averaged down, so small sizes stay crisp, and
stored as PNG inside the ICO. Only the standard library is used, and the
output is the same byte for byte on every run.
"""
import struct
import sys
import zlib

TEAL = (0x0F, 0x76, 0x6E)
WHITE = (0xFF, 0xFF, 0xFF)
SIZES = (16, 20, 24, 32, 40, 48, 64, 96, 128, 256)
SCALE = 4


def inside_rounded(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def shape_at(u, v):
    """Colour at unit coordinates (0..1), or None for transparent."""
    if not inside_rounded(u, v, 0.02, 0.02, 0.98, 0.98, 0.22):
        return None
    bars = ((0.22, 0.58), (0.42, 0.44), (0.62, 0.28))  # left edge, top
    for left, top in bars:
        if inside_rounded(u, v, left, top, left + 0.15, 0.76, 0.035):
            return WHITE
    if inside_rounded(u, v, 0.18, 0.79, 0.82, 0.84, 0.02):
        return WHITE
    return TEAL


def render(size):
    n = size * SCALE
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SCALE):
                for sx in range(SCALE):
                    c = shape_at((x * SCALE + sx + 0.5) / n, (y * SCALE + sy + 0.5) / n)
                    if c:
                        acc[0] += c[0]; acc[1] += c[1]; acc[2] += c[2]; acc[3] += 255
            k = SCALE * SCALE
            alpha = acc[3] // k
            if alpha:
                cover = acc[3] // 255
                row += bytes((acc[0] // cover, acc[1] // cover, acc[2] // cover, alpha))
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + r for r in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else "resources/nivra.ico"
    images = [(s, png(s, render(s))) for s in SIZES]
    with open(target, "wb") as f:
        f.write(ico(images))
    with open(target.replace(".ico", "-256.png"), "wb") as f:
        f.write(images[-1][1])


if __name__ == "__main__":
    main()
