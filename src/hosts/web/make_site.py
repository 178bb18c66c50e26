#!/usr/bin/env python3
"""Assembles the site folder around the compiled program: copies the page's
files beside veludra.js and veludra.wasm, draws the icons, writes the service
worker's file list and version, and makes veludra-single.html, the page with
its style, glue and program inline, which opens straight from a file."""

import argparse
import hashlib
import json
import shutil
import struct
import zlib
from pathlib import Path

COPIED = ["index.html", "page.js", "page.css", "manifest.webmanifest"]
ICON_SIZES = [192, 512]


def png(width, height, rows):
    """An 8-bit RGB PNG of the rows (bytes of width * 3 each)."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon(size):
    """A yellow triangle on the lessons' blue, its three medians in cyan
    meeting at the centroid, marked in red: the program's figure."""
    blue, yellow, cyan, red = b"\x00\x00\xaa", b"\xff\xff\x55", b"\x55\xff\xff", b"\xff\x55\x55"
    a, b, c = (0.5, 0.12), (0.1, 0.86), (0.9, 0.86)
    g = ((a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3)
    medians = [(a, ((b[0] + c[0]) / 2, (b[1] + c[1]) / 2)),
               (b, ((a[0] + c[0]) / 2, (a[1] + c[1]) / 2)),
               (c, ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2))]
    line_width = 0.012

    def side(p, q, r):
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])

    def near_segment(p, q, r):
        dx, dy = q[0] - p[0], q[1] - p[1]
        t = max(0.0, min(1.0, ((r[0] - p[0]) * dx + (r[1] - p[1]) * dy) / (dx * dx + dy * dy)))
        x, y = p[0] + t * dx - r[0], p[1] + t * dy - r[1]
        return x * x + y * y <= line_width * line_width

    rows = []
    for j in range(size):
        row = bytearray()
        for i in range(size):
            r = ((i + 0.5) / size, (j + 0.5) / size)
            colour = blue
            if side(a, b, r) <= 0 and side(b, c, r) <= 0 and side(c, a, r) <= 0:
                colour = yellow
            if any(near_segment(p, q, r) for p, q in medians):
                colour = cyan
            if (r[0] - g[0]) ** 2 + (r[1] - g[1]) ** 2 <= 0.045 ** 2:
                colour = red
            row += colour
        rows.append(bytes(row))
    return png(size, size, rows)


def inline_single_file(index_html, css, glue, program):
    """The page with everything in it: no manifest, icon or service worker,
    which a page opened from a file cannot use."""
    html = index_html.replace('<html lang="it">', '<html lang="it" data-single-file>')
    html = html.replace('<link rel="manifest" href="manifest.webmanifest">\n', "")
    html = html.replace('<link rel="icon" type="image/png" href="icon-192.png">\n', "")
    html = html.replace('<link rel="stylesheet" href="page.css">', "<style>\n" + css + "</style>")
    # "</script" inside a script would end it early; the program has none, but
    # make sure rather than trust it.
    program = program.replace("</script", "<\\/script")
    html = html.replace('<script src="page.js"></script>',
                        "<script>\n" + glue + "</script>\n<script>\n" + program + "</script>")
    return html


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--site", type=Path, required=True)
    parser.add_argument("--single-script", type=Path, required=True)
    options = parser.parse_args()
    site = options.site
    site.mkdir(parents=True, exist_ok=True)

    for name in COPIED:
        shutil.copyfile(options.source / name, site / name)
    for size in ICON_SIZES:
        (site / f"icon-{size}.png").write_bytes(icon(size))

    cached = ["./"] + COPIED + ["veludra.js", "veludra.wasm"] + [f"icon-{s}.png" for s in ICON_SIZES]
    digest = hashlib.sha256()
    for name in cached[1:]:
        digest.update(name.encode() + b"\0" + (site / name).read_bytes())
    worker = (options.source / "service-worker.js").read_text()
    worker = worker.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(cached))
    (site / "service-worker.js").write_text(worker)

    single = inline_single_file((options.source / "index.html").read_text(),
                                (options.source / "page.css").read_text(),
                                (options.source / "page.js").read_text(),
                                options.single_script.read_text())
    (site / "veludra-single.html").write_text(single)


if __name__ == "__main__":
    main()
