#!/usr/bin/env python3
"""Assembles the site folder around the compiled program: the page, with its
style and its words inline, its glue and the program's icons beside
veludra.js and veludra.wasm; writes the service worker's table of files (each
with its SHA-256) and version; and makes veludra-single.html beside the
site, the page with its style, glue and program inline, which opens straight
from a file (it holds the whole program again, so it is kept out of the
folder that goes on a server)."""

import argparse
import hashlib
import json
import shutil
from pathlib import Path

COPIED = ["index.html", "page.js", "manifest.webmanifest"]
# The files the page asks for with the version in their address: its
# scripts, the program and its WebAssembly (index.html, and page.js for the
# WebAssembly).
VERSIONED = ["page.js", "veludra.js", "veludra.wasm"]
# The page's own addresses of them, as index.html writes them.
PAGE_ADDRESSES = ['src="page.js"', 'src="veludra.js"', 'href="veludra.wasm"']
STYLE = '<link rel="stylesheet" href="page.css">'
TEXTS = '<script src="page_texts.js"></script>\n'
PRELOAD = '<link rel="preload" href="veludra.wasm" as="fetch" type="application/wasm" crossorigin>\n'
SCRIPTS = '<script src="page_texts.js"></script>\n<script src="page.js"></script>\n<script src="veludra.js"></script>'

# The icons the program draws (tools/make_icons, in the native build), by
# their size in the hicolor folders, and their names in the site.
ICONS = {"128x128": "icon-128.png", "256x256": "icon-256.png", "scalable": "icon.svg"}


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


def inline_single_file(index_html, css, texts, glue, program):
    """The page with everything in it: no manifest, icon or service worker,
    which a page opened from a file cannot use."""
    html = index_html.replace('<html lang="it">', '<html lang="it" data-single-file>')
    html = html.replace('<link rel="manifest" href="manifest.webmanifest">\n', "")
    html = html.replace('<link rel="icon" type="image/svg+xml" href="icon.svg">\n', "")
    for part in (PRELOAD, SCRIPTS):
        if part not in html:
            raise SystemExit(f"make_site: index.html has no {part.strip()}")
    html = html.replace(PRELOAD, "")
    html = html.replace(STYLE, "<style>\n" + css + "</style>")
    # The program has no "</script", but make sure rather than trust it.
    html = html.replace(SCRIPTS,
                        "<script>\n" + inline_script(texts) + "</script>\n<script>\n" + inline_script(glue) +
                        "</script>\n<script>\n" + inline_script(program) + "</script>")
    return html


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
        html = html.replace(old, old[:-1] + "?v=" + version + '"')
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
    options = parser.parse_args()
    site = options.site
    site.mkdir(parents=True, exist_ok=True)

    for name in COPIED:
        shutil.copyfile(options.source / name, site / name)
    for size, name in ICONS.items():
        extension = ".svg" if size == "scalable" else ".png"
        shutil.copyfile(options.icons / size / "apps" / (options.app_id + extension), site / name)

    names = COPIED + ["veludra.js", "veludra.wasm"] + list(ICONS.values())
    index_html = inline_style_and_texts((options.source / "index.html").read_text(),
                                        (options.source / "page.css").read_text(), options.page_texts.read_text())
    version = version_of(site, [name for name in names if name != "index.html"], index_html)
    (site / "index.html").write_text(versioned_page(index_html, version))
    worker = (options.source / "service-worker.js").read_text()
    worker = worker.replace("@VERSION@", version)
    worker = worker.replace("@FILES@", json.dumps(file_table(site, names), indent=2))
    worker = worker.replace("@VERSIONED@", json.dumps(VERSIONED))
    (site / "service-worker.js").write_text(worker)

    single = inline_single_file((options.source / "index.html").read_text(),
                                (options.source / "page.css").read_text(),
                                options.page_texts.read_text(),
                                (options.source / "page.js").read_text(),
                                options.single_script.read_text())
    options.single_page.write_text(single)

    # Whatever an older build left that this one did not write.
    made = set(names) | {"service-worker.js"}
    for stale in site.iterdir():
        if stale.name not in made and stale.is_file():
            stale.unlink()


if __name__ == "__main__":
    main()
