#!/usr/bin/env python3
"""Assembles the site folder around the compiled program: the page, with its
style and its words inline, its glue, the link panel's script (loaded only
when the panel is first asked for) and the program's icons beside
veludra.js, veludra.wasm and veludra.wasm.gz, the WebAssembly packed, which
the page unpacks as it arrives; writes the service worker's table of files (each
with its SHA-256) and version; and makes veludra-single.html beside the
site, the page with its style, glue and program inline, which opens straight
from a file (it holds the whole program again, so it is kept out of the
folder that goes on a server); and veludra-scorm.zip, that page again as
a SCORM 1.2 package's one SCO, with its imsmanifest.xml."""

import argparse
import base64
import gzip
import hashlib
import json
import shutil
import struct
import zipfile
import zlib
from pathlib import Path

COPIED = ["index.html", "page.js", "manifest.webmanifest"]
# The files the page asks for with the version in their address: its
# scripts, the program and its WebAssembly (index.html, and page.js for the
# WebAssembly whole and the link panel's script).
VERSIONED = ["page.js", "veludra.js", "veludra.wasm", "veludra.wasm.gz", "link_panel.js"]
# The page's own addresses of them, as index.html writes them.
PAGE_ADDRESSES = ['src="page.js"', 'src="veludra.js"', "'veludra.wasm'", "'veludra.wasm.gz'"]
STYLE = '<link rel="stylesheet" href="page.css">'
TEXTS = '<script src="page_texts.js"></script>\n'
SCRIPTS = ('<script src="page_texts.js"></script>\n<script src="page.js" defer></script>\n'
           '<script src="veludra.js" defer></script>')

# The scripts that follow page.js in the site's one script, in this order:
# the SCORM package's (it decides the embed mode there), the embed mode's,
# and the program's start.
AFTER_GLUE = ["scorm.js", "embed.js", "page_start.js"]
# The page loads the link panel's script (the panel and the QR code library)
# only when the panel is first asked for (page.js's loadLater); the page made
# to open from a file carries it inline as a data block of this type, which
# no browser runs until the page does.
LATER_TYPE = "text/x-veludra-later"

# The SCORM package's manifest: one organisation of one item, the page, a
# SCO. It names no file outside the package (no schemaLocation: the
# platform has the schemas).
SCORM_PAGE = "index.html"
SCORM_MANIFEST = """<?xml version="1.0" encoding="UTF-8"?>
<manifest identifier="{app_id}.scorm" version="{version}"
          xmlns="http://www.imsproject.org/xsd/imscp_rootv1p1p2"
          xmlns:adlcp="http://www.adlnet.org/xsd/adlcp_rootv1p2">
  <metadata>
    <schema>ADL SCORM</schema>
    <schemaversion>1.2</schemaversion>
  </metadata>
  <organizations default="veludra">
    <organization identifier="veludra">
      <title>Veludra</title>
      <item identifier="lessons" identifierref="page" isvisible="true">
        <title>Veludra: sei lezioni sui triangoli</title>
      </item>
    </organization>
  </organizations>
  <resources>
    <resource identifier="page" type="webcontent" adlcp:scormtype="sco" href="{page}">
      <file href="{page}"/>
    </resource>
  </resources>
</manifest>
"""

# Where index.html takes the pictures of the program's first screen, one a
# language, which it paints while the program loads.
FIRST_SCREENS = "const firstScreens = {};"

# The icons the program draws (tools/make_icons, in the native build), by
# their size in the hicolor folders, and their names in the site.
ICONS = {"128x128": "icon-128.png", "256x256": "icon-256.png", "scalable": "icon.svg"}


def read_indexed_png(path):
    """The palette (0xRRGGBB each) and the rows of palette indices of an
    8-bit indexed PNG, as the headless runner writes its screenshots."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"make_site: {path} is not a PNG")
    at, header, palette, compressed = 8, None, None, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [int.from_bytes(body[i:i + 3], "big") for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            compressed += body
    if header is None or palette is None or header[2:5] != (8, 3, 0) or header[6] != 0:
        raise SystemExit(f"make_site: {path} is not an 8-bit indexed PNG")
    width, height = header[0], header[1]
    raw = zlib.decompress(compressed)
    rows, above = [], bytearray(width)
    for y in range(height):
        start = y * (width + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + width])
        for x in range(width):
            left = row[x - 1] if x > 0 else 0
            up = above[x]
            up_left = above[x - 1] if x > 0 else 0
            if kind == 1:
                row[x] = (row[x] + left) & 255
            elif kind == 2:
                row[x] = (row[x] + up) & 255
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 255
            elif kind == 4:
                guess = left + up - up_left
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up), (abs(guess - up_left), 2, up_left))
                row[x] = (row[x] + near[2]) & 255
            elif kind != 0:
                raise SystemExit(f"make_site: {path} has an unknown row filter {kind}")
        rows.append(bytes(row))
        above = row
    return palette, rows


def screen_runs(rows):
    """The screen as index.html's first script paints it: a byte a run of up
    to 15 pixels of one colour (its length - 1 in the high nibble, the
    colour in the low one); a byte 0xF0 | colour, or 0xF0 alone, followed
    by a number in 7-bit groups, low first, for a longer run: twice its
    length, plus one where the pixels are those of the row above. Text rows
    of the menu lie between rows that repeat the one above."""
    width = len(rows[0])
    out = bytearray()

    def long_run(first, length, copy):
        out.append(first)
        value = length * 2 + (1 if copy else 0)
        while True:
            out.append((value & 127) | (128 if value > 127 else 0))
            value >>= 7
            if value == 0:
                return

    repeated = 0
    for y, row in enumerate(rows):
        if y > 0 and row == rows[y - 1]:
            repeated += width
            continue
        if repeated:
            long_run(0xF0, repeated, True)
            repeated = 0
        x = 0
        while x < width:
            end = x
            while end < width and row[end] == row[x]:
                end += 1
            if row[x] > 15:
                raise SystemExit("make_site: the screen has a colour beyond the 16")
            if end - x <= 15:
                out.append((end - x - 1) << 4 | row[x])
            else:
                long_run(0xF0 | row[x], end - x, False)
            x = end
    if repeated:
        long_run(0xF0, repeated, True)
    return out


def first_screens(folder):
    """Each language's first screen (folder/LANGUAGE.png) as index.html's
    first script takes it: the colours as RGBA words in the canvas's byte
    order, and the runs in base64."""
    screens = {}
    for picture in sorted(folder.glob("*.png")):
        palette, rows = read_indexed_png(picture)
        if len(rows) != 480 or len(rows[0]) != 640:
            raise SystemExit(f"make_site: {picture} is not a 640 x 480 screen")
        colours = [0xFF000000 | (rgb & 255) << 16 | (rgb >> 8 & 255) << 8 | rgb >> 16 for rgb in palette[:16]]
        screens[picture.stem] = {"colours": colours,
                                 "runs": base64.b64encode(bytes(screen_runs(rows))).decode("ascii")}
    if not screens:
        raise SystemExit(f"make_site: no first screens in {folder}")
    return screens


def with_first_screens(index_html, screens):
    if FIRST_SCREENS not in index_html:
        raise SystemExit(f"make_site: index.html has no {FIRST_SCREENS}")
    return index_html.replace(FIRST_SCREENS,
                              "const firstScreens = " + json.dumps(screens, separators=(",", ":")) + ";")


def inline_script(script):
    """A script's text to go inside <script>: "</script" in it would end it
    early."""
    return script.replace("</script", "<\\/script")


def inline_style_and_texts(index_html, css, texts):
    """The served page with its style and its words inside it: each file the
    page waits for is a request more, and through the service worker a
    round trip more, before the page's glue runs."""
    for part in (STYLE, TEXTS):
        if part not in index_html:
            raise SystemExit(f"make_site: index.html has no {part.strip()}")
    html = index_html.replace(STYLE, "<style>\n" + css + "</style>")
    return html.replace(TEXTS, "<script>\n" + inline_script(texts) + "</script>\n")


def inline_single_file(index_html, css, texts, glue, program, later):
    """The page with everything in it: no manifest, icon or service worker,
    which a page opened from a file cannot use; the scripts loaded later
    carried as data blocks, by their name."""
    html = index_html.replace('<html lang="it">', '<html lang="it" data-single-file>')
    html = html.replace('<link rel="manifest" href="manifest.webmanifest">\n', "")
    html = html.replace('<link rel="icon" type="image/svg+xml" href="icon.svg">\n', "")
    if SCRIPTS not in html:
        raise SystemExit(f"make_site: index.html has no {SCRIPTS}")
    html = html.replace(STYLE, "<style>\n" + css + "</style>")
    carried = "".join(f'\n<script type="{LATER_TYPE}" data-name="{name}">\n' + inline_script(script) + "</script>"
                      for name, script in later.items())
    # The program has no "</script", but make sure rather than trust it.
    html = html.replace(SCRIPTS,
                        "<script>\n" + inline_script(texts) + "</script>\n<script>\n" + inline_script(glue) +
                        "</script>\n<script>\n" + inline_script(program) + "</script>" + carried)
    return html


def vendored_qr(library):
    """qrcode-generator's script, its licence header kept, as veludraQr:
    inside a function, so that it adds no global of its own."""
    return ("const veludraQr = (function () {\n" + library.read_text() + "\nreturn qrcode;\n})();\n")


def write_scorm_package(path, single_html, app_id, version):
    """The zip of the page made to open from a file, marked as the SCORM
    package's (scorm.js looks for the platform only there), and its
    manifest, with fixed times so that the same build gives the same
    bytes."""
    page = single_html.replace("<html lang=\"it\" data-single-file>", "<html lang=\"it\" data-single-file data-scorm>")
    if page == single_html:
        raise SystemExit("make_site: the single page has no <html lang=\"it\" data-single-file>")
    manifest = SCORM_MANIFEST.format(app_id=app_id, version=version, page=SCORM_PAGE)
    temporary = path.with_name(path.name + ".new")
    with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED) as package:
        for name, text in (("imsmanifest.xml", manifest), (SCORM_PAGE, page)):
            entry = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = 0o644 << 16
            package.writestr(entry, text.encode())
    temporary.replace(path)


def version_of(site, names, index_html):
    """The site's version, named after the contents of its files: those
    listed, and the page as written before it names the version."""
    digest = hashlib.sha256(b"index.html\0" + index_html.encode())
    for name in names:
        digest.update(name.encode() + b"\0" + (site / name).read_bytes())
    return digest.hexdigest()[:16]


def versioned_page(index_html, version):
    """The page with the version in the addresses of its scripts and the
    program's WebAssembly (page.js asks for it under the same), so that a
    page never takes a file of another version from any cache of the
    browser's by its address."""
    html = index_html
    for old in PAGE_ADDRESSES:
        if old not in html:
            raise SystemExit(f"make_site: index.html has no {old}")
        html = html.replace(old, old[:-1] + "?v=" + version + old[-1])
    return html


def file_table(site, names):
    """Each file's SHA-256, by which the service worker checks that what it
    fetched is of its version, with the page's address ("./", index.html)."""
    files = {"./": hashlib.sha256((site / "index.html").read_bytes()).hexdigest()}
    for name in names:
        files[name] = hashlib.sha256((site / name).read_bytes()).hexdigest()
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--site", type=Path, required=True)
    parser.add_argument("--single-script", type=Path, required=True)
    parser.add_argument("--single-page", type=Path, required=True)
    parser.add_argument("--icons", type=Path, required=True, help="the hicolor folder")
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--page-texts", type=Path, required=True,
                        help="page_texts.js, the page's words made from the catalogues")
    parser.add_argument("--protocol", type=Path, required=True,
                        help="page_protocol.js, what the page and the program say to each other, put "
                             "in front of page.js")
    parser.add_argument("--first-screens", type=Path, required=True,
                        help="the program's first screen in each language, LANGUAGE.png")
    parser.add_argument("--qr-library", type=Path, required=True,
                        help="qrcode-generator's dist/qrcode.js, which draws the link panel's QR code")
    parser.add_argument("--scorm-package", type=Path, required=True, help="the SCORM 1.2 package to write")
    options = parser.parse_args()
    site = options.site
    site.mkdir(parents=True, exist_ok=True)

    for name in COPIED:
        shutil.copyfile(options.source / name, site / name)
    # The page's one script: the protocol, the glue, and its start; and the
    # scripts it loads later, the link panel's with the QR code library.
    glue = (options.protocol.read_text() + (options.source / "page.js").read_text() +
            "".join((options.source / name).read_text() for name in AFTER_GLUE))
    (site / "page.js").write_text(glue)
    later = {"link_panel.js": vendored_qr(options.qr_library) + (options.source / "link_panel.js").read_text()}
    for name, script in later.items():
        (site / name).write_text(script)
    # The WebAssembly packed, for the browsers that unpack it as it arrives
    # (index.html's first script): a third of its size on a server that
    # sends files as they are. Of fixed time and name, so that the same
    # build gives the same bytes.
    (site / "veludra.wasm.gz").write_bytes(gzip.compress((site / "veludra.wasm").read_bytes(), 9, mtime=0))
    for size, name in ICONS.items():
        extension = ".svg" if size == "scalable" else ".png"
        shutil.copyfile(options.icons / size / "apps" / (options.app_id + extension), site / name)

    names = COPIED + list(later) + ["veludra.js", "veludra.wasm", "veludra.wasm.gz"] + list(ICONS.values())
    source_html = with_first_screens((options.source / "index.html").read_text(),
                                     first_screens(options.first_screens))
    index_html = inline_style_and_texts(source_html, (options.source / "page.css").read_text(),
                                        options.page_texts.read_text())
    version = version_of(site, [name for name in names if name != "index.html"], index_html)
    (site / "index.html").write_text(versioned_page(index_html, version))
    worker = (options.source / "service-worker.js").read_text()
    worker = worker.replace("@VERSION@", version)
    worker = worker.replace("@FILES@", json.dumps(file_table(site, names), indent=2))
    worker = worker.replace("@VERSIONED@", json.dumps(VERSIONED))
    (site / "service-worker.js").write_text(worker)

    single = inline_single_file(source_html,
                                (options.source / "page.css").read_text(),
                                options.page_texts.read_text(),
                                glue,
                                options.single_script.read_text(),
                                later)
    options.single_page.write_text(single)
    write_scorm_package(options.scorm_package, single, options.app_id, version)

    # Whatever an older build left that this one did not write.
    made = set(names) | {"service-worker.js"}
    for stale in site.iterdir():
        if stale.name not in made and stale.is_file():
            stale.unlink()


if __name__ == "__main__":
    main()
