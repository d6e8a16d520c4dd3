#!/usr/bin/env python3
"""Writes the sample's textures into data/sample/textures/ as uncompressed
A8R8G8B8 DDS files with full mip chains. The output is byte-exact: running
the script again gives the same files."""
import math
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "sample", "textures")


def dds(width, height, levels):
    """Header of an A8R8G8B8 image with `levels` mip levels."""
    flags = 0x1007 | 0x20000
    caps = 0x1000 | (0x400008 if levels > 1 else 0)
    pf = struct.pack("<8I", 32, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
    header = struct.pack("<7I", 124, flags, height, width, width * 4, 0, levels) + b"\0" * 44 + pf
    header += struct.pack("<5I", caps, 0, 0, 0, 0)
    return b"DDS " + header


def chain(width, height, texel):
    """Every level of the chain; texel(u, v) gives (r, g, b, a) at the centre (u, v) in 0..1."""
    out = b""
    levels = 0
    w, h = width, height
    while True:
        levels += 1
        for y in range(h):
            for x in range(w):
                r, g, b, a = texel((x + 0.5) / w, (y + 0.5) / h)
                out += bytes((b, g, r, a))
        if w == 1 and h == 1:
            break
        w, h = max(1, w // 2), max(1, h // 2)
    return dds(width, height, levels) + out


def clamp(v):
    return max(0, min(255, int(round(v * 255))))


def falloff(power, edge):
    def texel(u, v):
        d = math.hypot(u - 0.5, v - 0.5) * 2.0
        k = 0.0 if d >= 1.0 else (1.0 - d) ** power
        k = min(1.0, k / edge)
        c = clamp(k)
        return c, c, c, 255
    return texel


TEXTURES = {
    "white.dds": (4, 4, lambda u, v: (255, 255, 255, 255)),
    "proj_medium_att_medium.dds": (64, 64, falloff(1.5, 0.8)),
    "proj_volume_soft_att_soft.dds": (64, 64, falloff(1.0, 1.0)),
    "proj_flashlight_c.dds": (64, 64, falloff(2.0, 0.6)),
    "curves_def.dds": (256, 1, lambda u, v: (clamp(u), clamp(u), clamp(u), 255)),
}


def main():
    os.makedirs(ROOT, exist_ok=True)
    for name, (w, h, texel) in sorted(TEXTURES.items()):
        with open(os.path.join(ROOT, name), "wb") as f:
            f.write(chain(w, h, texel))


if __name__ == "__main__":
    main()
