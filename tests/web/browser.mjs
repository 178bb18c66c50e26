// What the browser test and the benchmark share: Debian's Chromium started
// headless through playwright-core, a small static server for the site, the
// headless runner's screenshots and trace, waiting until the canvas shows
// one, and the words of a live region as the browser's accessibility tree
// gives them to a screen reader.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { delimiter, extname, join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { readPng } from './png.mjs';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml',
};

// Serves the folder on 127.0.0.1 at a free port until stop(), as a static
// web server does by default (Python's http.server, which scripts/serve-web
// runs, or nginx): Last-Modified from the file's time, 304 to a request whose
// If-Modified-Since is not older, and no Cache-Control, which leaves the
// browser free to keep a file for a while by its age alone. seen(path,
// status), if given, is told of every answer. maxHeaderSize: the most bytes
// of a request's head the server takes (its request line and headers), as
// common servers limit them to 8 KB; a longer one is answered 431.
export async function serve(folder, seen = () => {}, { maxHeaderSize = 16384 } = {}) {
  const root = resolve(folder);
  const sockets = new Set();
  const server = createServer({ maxHeaderSize }, (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    let file = resolve(join(root, path));
    if (file !== root && !file.startsWith(root + '/')) file = '';
    if (file && existsSync(file) && statSync(file).isDirectory()) file = join(file, 'index.html');
    if (!file || !existsSync(file)) {
      seen(path, 404);
      response.writeHead(404).end();
      return;
    }
    const modified = new Date(Math.floor(statSync(file).mtimeMs / 1000) * 1000);
    const since = Date.parse(request.headers['if-modified-since'] || '');
    if (!Number.isNaN(since) && modified.getTime() <= since) {
      seen(path, 304);
      response.writeHead(304, { 'Last-Modified': modified.toUTCString() }).end();
      return;
    }
    seen(path, 200);
    response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream',
                              'Last-Modified': modified.toUTCString() });
    response.end(readFileSync(file));
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    stop: () => new Promise((done) => {
      server.close(done);
      for (const socket of sockets) socket.destroy();
    }),
  };
}

function chromiumOnPath() {
  for (const folder of (process.env.PATH || '').split(delimiter)) {
    const candidate = join(folder, 'chromium');
    if (folder && existsSync(candidate)) return candidate;
  }
  throw new Error('no chromium on PATH (Debian: apt-get install chromium)');
}

// A headless Chromium with a fresh profile of its own; close() removes it.
// device: more of the context's options (hasTouch, isMobile,
// deviceScaleFactor, and locale: the browser's languages, Italian unless
// given, such as 'es-ES'; the page speaks the first of them it knows).
export async function startBrowser(viewport = { width: 1280, height: 1024 }, device = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'veludra-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumOnPath(), headless: true, args, viewport, locale: 'it-IT', ...device,
  });
  return {
    context,
    profile,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The headless runner's screen after the key script, as RGB, in Italian or
// in the language of --lang, in the room's standard colours or those of
// --palette.
export function headlessScreen(veludra, keys, language = 'it', palette = 'standard') {
  const folder = mkdtempSync(join(tmpdir(), 'veludra-expected-'));
  try {
    const file = join(folder, 'screen.png');
    execFileSync(veludra, ['--headless', '--lang', language, '--palette', palette, '--keys', keys,
                           '--screenshot', file]);
    return readPng(readFileSync(file));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The runner's key names as Playwright presses them.
const keyNames = {
  up: 'ArrowUp', down: 'ArrowDown', left: 'ArrowLeft', right: 'ArrowRight', enter: 'Enter',
  esc: 'Escape', space: ' ', tab: 'Tab', backspace: 'Backspace', minus: '-', home: 'Home',
  end: 'End', pgup: 'PageUp', pgdn: 'PageDown', ins: 'Insert', del: 'Delete',
};

export function keyName(token) {
  return keyNames[token] || (/^f\d+$/.test(token) ? token.toUpperCase() : token);
}

export async function pressKeys(page, keys) {
  for (const token of keys.split(' ').filter(Boolean)) await page.keyboard.press(keyName(token));
}

// Pixels that differ from the screen (RGB, 640 x 480): of the canvas where it
// shows the screen at a whole factor (each screen pixel a k x k block: its
// top left pixel is compared), else of the program's own 640 x 480 screen
// that it scales into the canvas. skip: a box of the screen's pixels left
// out ({ x, y, width, height }), or none.
export async function differingPixels(page, screen, skip = null) {
  return page.evaluate(([expected, skip]) => {
    const bytes = Uint8Array.from(atob(expected), (c) => c.charCodeAt(0));
    const canvas = document.getElementById('screen');
    const k = canvas.width / 640;
    const whole = Number.isInteger(k) && canvas.height === 480 * k;
    const shown = whole ? canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data
                        : window.Module.page.screenPixels();
    const width = whole ? canvas.width : 640;
    const step = whole ? k : 1;
    let differing = 0;
    const skipped = (x, y) => skip !== null && x >= skip.x && x < skip.x + skip.width &&
                              y >= skip.y && y < skip.y + skip.height;
    for (let y = 0; y < 480; ++y) {
      for (let x = 0; x < 640; ++x) {
        if (skipped(x, y)) continue;
        const at = (y * step * width + x * step) * 4;
        const p = y * 640 + x;
        if (shown[at] !== bytes[p * 3] || shown[at + 1] !== bytes[p * 3 + 1] || shown[at + 2] !== bytes[p * 3 + 2]) {
          ++differing;
        }
      }
    }
    return differing;
  }, [screen.rgb.toString('base64'), skip]);
}

// Polls the canvas until it shows the screen, pixel for pixel (but for the
// box skip, as differingPixels's); throws with the last count of differing
// pixels when it has not after limitMs.
export async function waitForScreen(page, screen, what, limitMs = 60000, skip = null) {
  const started = Date.now();
  let differing = -1;
  for (;;) {
    differing = await differingPixels(page, screen, skip);
    if (differing === 0) return Date.now() - started;
    if (Date.now() - started > limitMs) {
      throw new Error(`${what}: the canvas still differs from the headless screen in ` +
                      `${differing} pixels after ${limitMs / 1000} s`);
    }
    await page.waitForTimeout(40);  // the polling interval, not a wait for an event
  }
}

// The headless runner's trace after the key script, one line each.
export function headlessTrace(veludra, keys) {
  const folder = mkdtempSync(join(tmpdir(), 'veludra-trace-'));
  try {
    const file = join(folder, 'trace.txt');
    execFileSync(veludra, ['--headless', '--keys', keys, '--trace', file]);
    return readFileSync(file, 'utf8').split('\n').filter(Boolean);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The live region at the selector as Chromium's accessibility tree holds it:
// its politeness and atomicity, and its text, one entry for each of its
// children (the lines of the region's paragraphs).
export async function liveRegion(page, selector) {
  const session = await page.context().newCDPSession(page);
  try {
    const { root } = await session.send('DOM.getDocument', { depth: 0 });
    const { nodeId } = await session.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    const { node } = await session.send('DOM.describeNode', { nodeId });
    const { nodes } = await session.send('Accessibility.getFullAXTree');
    const byId = new Map(nodes.map((entry) => [entry.nodeId, entry]));
    const region = nodes.find((entry) => entry.backendDOMNodeId === node.backendNodeId);
    if (!region) throw new Error(`${selector} is not in the accessibility tree`);
    const property = (name) => (region.properties || []).find((entry) => entry.name === name)?.value.value;
    const text = (entry) => (entry.role?.value === 'StaticText' ? entry.name.value : '') +
                            (entry.childIds || []).map((id) => text(byId.get(id))).join('');
    return {
      live: property('live'),
      atomic: property('atomic'),
      lines: (region.childIds || []).map((id) => text(byId.get(id))).filter((line) => line !== ''),
    };
  } finally {
    await session.detach();
  }
}

// Named checks run one after another: each says ok or FAIL with its time
// and the next runs whatever the last did. One still waiting after limitMs
// has failed: a promise in the page that never settles (a service worker
// that never becomes ready) must fail its check, not hang the suite.
// finish(what) reports them and ends the process, failing when any did.
export function checks(limitMs = 180000) {
  const failures = [];
  async function check(name, body) {
    const started = Date.now();
    let timer;
    try {
      await Promise.race([body(), new Promise((_, fail) => {
        timer = setTimeout(() => fail(new Error(`still waiting after ${limitMs / 1000} s`)), limitMs);
      })]);
      console.log(`ok    ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (error) {
      failures.push(name);
      console.log(`FAIL  ${name}\n      ${String(error.message || error).split('\n').join('\n      ')}`);
    } finally {
      clearTimeout(timer);
    }
  }
  function finish(what) {
    if (failures.length > 0) {
      console.log(`${failures.length} of the ${what} failed`);
      process.exit(1);
    }
    console.log(`all ${what} passed`);
  }
  return { check, finish };
}
