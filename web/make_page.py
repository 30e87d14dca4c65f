#!/usr/bin/env python3
"""Writes the page around the compiled game: our HTML and manifest, the icons (drawn here), and the
service worker with the files it keeps, each with its SHA-256, and a version taken from them. Every file
that compresses is also written as NAME.br (brotli) and NAME.gz (gzip), for a server to send as it is with
its Content-Encoding (scripts/web-serve does).

Usage: make_page.py PAGE_SOURCES OUT_DIR   (OUT_DIR already holds digdeep.js, .wasm and .data)
"""
import hashlib
import json
import pathlib
import gzip
import shutil
import struct
import subprocess
import sys
import zlib


def png(width, height, pixels):
    """PNG bytes of RGBA rows (a list of bytearrays)."""
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def draw_icon(size, maskable):
    """The mine seen from the front: layers of earth cells going darker with depth, the floor being dug,
    and gold pieces thrown up from it, on the game's background. A maskable icon keeps its drawing inside
    the central safe circle and fills every corner; the plain one has rounded corners."""
    background = (0x1A, 0x1A, 0x1F)
    rows = [bytearray(background * size) for _ in range(size)]
    alpha = [[255] * size for _ in range(size)]

    def fill(x0, y0, x1, y1, color):
        for y in range(max(0, int(y0)), min(size, int(y1))):
            row = rows[y]
            for x in range(max(0, int(x0)), min(size, int(x1))):
                row[3 * x:3 * x + 3] = bytes(color)

    inset = 0.2 if maskable else 0.12
    left, right = size * inset, size * (1 - inset)
    top, bottom = size * (inset + 0.18), size * (1 - inset)
    columns, layers = 5, 4
    cell_w = (right - left) / columns
    cell_h = (bottom - top) / layers
    gap = max(1, size // 96)
    earth = [(0x9C, 0x6B, 0x3F), (0x84, 0x58, 0x34), (0x6B, 0x46, 0x2A), (0x55, 0x37, 0x21)]
    for layer in range(layers):
        for column in range(columns):
            if layer == 0 and column in (1, 3):
                continue  # cells of the floor already broken
            shade = earth[layer]
            if (layer + column) % 2:
                shade = tuple(max(0, c - 12) for c in shade)
            x0 = left + column * cell_w
            y0 = top + layer * cell_h
            fill(x0 + gap, y0 + gap, x0 + cell_w - gap, y0 + cell_h - gap, shade)
    gold = (0xF2, 0xC1, 0x3A)
    piece = cell_w * 0.32
    for i, (fx, fy) in enumerate([(0.30, 0.10), (0.48, 0.02), (0.66, 0.12), (0.40, -0.06), (0.58, -0.09)]):
        cx = left + (right - left) * fx
        cy = top + (bottom - top) * fy
        fill(cx - piece / 2, cy - piece / 2, cx + piece / 2, cy + piece / 2, gold if i % 2 == 0 else (0xE0, 0xE4, 0xEA))

    if not maskable:
        radius = size * 0.18
        for y in range(size):
            for x in range(size):
                dx = max(radius - x - 0.5, x + 0.5 - (size - radius), 0)
                dy = max(radius - y - 0.5, y + 0.5 - (size - radius), 0)
                if dx * dx + dy * dy > radius * radius:
                    alpha[y][x] = 0
    out = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            row += rows[y][3 * x:3 * x + 3] + bytes([alpha[y][x]])
        out.append(row)
    return png(size, size, out)


# Files that shrink when compressed (the icons are PNGs already).
COMPRESSED = (".html", ".js", ".wasm", ".data", ".webmanifest")


def write_compressed(path):
    """NAME.gz and NAME.br beside NAME, both of the same bytes (a file and its copies must never differ)."""
    gz = path.with_name(path.name + ".gz")
    gz.write_bytes(gzip.compress(path.read_bytes(), compresslevel=9, mtime=0))
    br = path.with_name(path.name + ".br")
    subprocess.run(["brotli", "--force", "--quality=11", "--output=" + str(br), str(path)], check=True)


def main():
    sources, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    shutil.copyfile(sources / "manifest.webmanifest", out / "manifest.webmanifest")
    icons = {"icon-192.png": (192, False), "icon-512.png": (512, False), "icon-maskable-512.png": (512, True)}
    for name, (size, maskable) in icons.items():
        target = out / name
        drawn = draw_icon(size, maskable)
        if not target.exists() or target.read_bytes() != drawn:
            target.write_bytes(drawn)
    kept = ["index.html", "manifest.webmanifest", "digdeep.js", "digdeep.wasm", "digdeep.data", *icons]
    # The version is a digest of the build: every file (the page as written before it holds the version) and
    # the worker's own text, so that a new worker over the same files does not share, and while installing
    # empty, the cache the running one serves from.
    page = (sources / "index.html").read_text()
    worker = (sources / "sw.js").read_text()
    digest = hashlib.sha256(page.encode() + worker.encode())
    for name in kept[1:]:
        digest.update(name.encode() + b"\0" + (out / name).read_bytes())
    version = "digdeep-" + digest.hexdigest()[:16]
    # The page asks for its own build's files by name, so that it never runs another build's,
    # and knows how many bytes the script, the program and the data hold, for its progress bar.
    sizes = {name: (out / name).stat().st_size for name in ("digdeep.js", "digdeep.wasm", "digdeep.data")}
    (out / "index.html").write_text(page.replace("@BUILD@", version).replace("@SIZES@", json.dumps(sizes)))
    # Each file's digest lets the worker refuse bytes of another build; the page's address is its HTML.
    hashes = {name: hashlib.sha256((out / name).read_bytes()).hexdigest() for name in kept}
    files = {"./": hashes["index.html"], **hashes}
    worker = worker.replace("@VERSION@", version)
    worker = worker.replace("@FILES@", json.dumps(files, indent=2))
    (out / "sw.js").write_text(worker)
    for name in [*kept, "sw.js"]:
        if name.endswith(COMPRESSED):
            write_compressed(out / name)


if __name__ == "__main__":
    main()
