// The embed mode in Debian's headless Chromium: the site in an iframe of a
// page of another origin, with ?embed=1&parent= that origin. The frame shows
// no header and the picture as large as it allows, the notices' line below
// it; the embedding page hears ready and each place, and its commands (open
// at keys, step back, step forward, pause) come back as the screens of
// their keys and as the events of the places they lead to. An embedding page
// of an origin the address does not list hears nothing and is not obeyed.
//
// usage: node embed_test.mjs VELUDRA SITE
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { checks, serve, startBrowser, waitForScreen } from './browser.mjs';
import { screens, watchErrors } from './session.mjs';

const [veludra, site] = process.argv.slice(2);
if (!veludra || !site) {
  console.error('usage: node embed_test.mjs VELUDRA SITE');
  process.exit(2);
}
const screenOf = screens(veludra);
const { check, finish } = checks();

// The embedding page: the frame's address in its query (?frame=), every
// message it hears kept in order, and a command posted by send().
const parentFolder = mkdtempSync(join(tmpdir(), 'veludra-embedder-'));
writeFileSync(join(parentFolder, 'favicon.ico'), '');
writeFileSync(join(parentFolder, 'index.html'), `<!doctype html>
<meta charset="utf-8">
<style>body { margin: 0; } iframe { border: 0; width: 800px; height: 640px; display: block; }</style>
<iframe id="lessons"></iframe>
<script>
'use strict';
window.heard = [];
const frame = document.getElementById('lessons');
frame.src = new URLSearchParams(location.search).get('frame');
window.addEventListener('message', (event) => {
  if (event.source === frame.contentWindow) heard.push({ origin: event.origin, ...event.data });
});
window.send = (command) => frame.contentWindow.postMessage(command, new URL(frame.src).origin);
</script>
`);

const server = await serve(site);
const embedder = await serve(parentFolder);
const browser = await startBrowser({ width: 1000, height: 800 });

async function embedded(parentAddress, listed) {
  const page = await browser.context.newPage();
  const watch = watchErrors(page);
  const frameAddress = `${server.url}?embed=1&speed=8&parent=${encodeURIComponent(listed)}`;
  await page.goto(`${parentAddress}?frame=${encodeURIComponent(frameAddress)}`);
  const frame = await lessonsFrame(page);
  await waitForScreen(frame, screenOf(''), 'the menu in the frame');
  return { page, frame, watch };
}

async function lessonsFrame(page) {
  for (let tries = 0; tries < 400; ++tries) {
    const frame = page.frames().find((candidate) => candidate.url().startsWith(server.url));
    if (frame) {
      await frame.waitForFunction(() => window.Module && window.Module.page, null, { polling: 50 });
      return frame;
    }
    await page.waitForTimeout(25);  // the polling interval, not a wait for an event
  }
  throw new Error('the frame never loaded');
}

// Waits until the embedding page has heard an event like wanted (its fields
// equal), after index from.
async function hear(page, wanted, from = 0) {
  await page.waitForFunction(([wanted, from]) => window.heard.slice(from).some(
    (event) => Object.entries(wanted).every(([name, value]) => event[name] === value)), [wanted, from],
  { polling: 20, timeout: 30000 })
    .catch(async () => {
      throw new Error(`never heard ${JSON.stringify(wanted)}; heard ${JSON.stringify(await page.evaluate(() => window.heard))}`);
    });
}

const heardCount = (page) => page.evaluate(() => window.heard.length);

await check('a frame of another origin: no header, the picture as large as the frame allows', async () => {
  const origin = new URL(embedder.url).origin;
  const { page, frame, watch } = await embedded(embedder.url, origin);
  try {
    const box = await frame.evaluate(() => {
      const header = document.querySelector('header').getBoundingClientRect();
      const canvas = document.getElementById('screen').getBoundingClientRect();
      const line = document.getElementById('notice-line').getBoundingClientRect();
      return { header: header.height, canvas: { top: canvas.top, bottom: canvas.bottom, width: canvas.width,
                                                 height: canvas.height }, line: { top: line.top, bottom: line.bottom },
               width: innerWidth, height: innerHeight, scrolls: document.documentElement.scrollHeight > innerHeight };
    });
    assert.equal(box.header, 0, 'the header is shown');
    assert.equal(box.scrolls, false, 'the frame scrolls');
    assert.ok(box.canvas.bottom <= box.line.top + 0.5, 'the picture runs under the notices');
    assert.ok(box.line.bottom <= box.height + 0.5, 'the notices run out of the frame');
    // As large as it goes: its width the frame's, or its height all the
    // frame keeps above the notices' line.
    assert.ok(Math.abs(box.canvas.width - box.width) <= 1 || Math.abs(box.canvas.height - box.line.top) <= 1,
              `a picture of ${box.canvas.width} x ${box.canvas.height} in ${box.width} x ${box.height}`);
    await hear(page, { veludra: 'ready', origin: new URL(server.url).origin });
    await hear(page, { veludra: 'place', place: 'menu', lesson: -1, state: 'waiting' });
    assert.deepEqual(watch.errors, []);
  } finally {
    await page.close();
  }
});

await check('commands and events round trip with the embedding page', async () => {
  const origin = new URL(embedder.url).origin;
  const { page, watch } = await embedded(embedder.url, origin);
  try {
    await hear(page, { veludra: 'ready' });
    let from = await heardCount(page);
    await (await lessonsFrame(page)).evaluate(() => { window.before = true; });
    await page.evaluate(() => window.send({ veludra: 'open', keys: 'enter x' }));
    const frame = await reopened(page);
    await waitForScreen(frame, screenOf('enter x'), 'the frame opened at "enter x"');
    await hear(page, { veludra: 'place', place: 'lesson', lesson: 0, state: 'waiting' }, from);
    await hear(page, { veludra: 'lesson-ended', lesson: 0 }, from);

    from = await heardCount(page);
    await page.evaluate(() => window.send({ veludra: 'back' }));
    await waitForScreen(frame, screenOf('enter'), 'a step back');
    await page.evaluate(() => window.send({ veludra: 'forward' }));
    await hear(page, { veludra: 'place', place: 'lesson', lesson: 0, state: 'animating' }, from);
    await waitForScreen(frame, screenOf('enter x'), 'a step forward');
    await hear(page, { veludra: 'lesson-ended', lesson: 0 }, from);

    await page.evaluate(() => window.send({ veludra: 'pause' }));
    await frame.waitForFunction(() => document.getElementById('status').textContent.includes('pausa'), null,
                                { polling: 20, timeout: 10000 });
    await page.evaluate(() => window.send({ veludra: 'pause' }));
    await frame.waitForFunction(() => !document.getElementById('status').textContent.includes('pausa'), null,
                                { polling: 20, timeout: 10000 });
    assert.deepEqual(watch.errors, []);
  } finally {
    await page.close();
  }
});

// The frame after an open: a new page in the same frame, at #keys=; the
// page before it was marked (window.before).
async function reopened(page) {
  for (let tries = 0; tries < 800; ++tries) {
    const frame = page.frames().find((candidate) => candidate.url().startsWith(server.url) &&
                                                    candidate.url().includes('#keys='));
    const loaded = frame && await frame.evaluate(() => !window.before && Boolean(window.Module && window.Module.page))
      .catch(() => false);  // between two pages
    if (loaded) return frame;
    await page.waitForTimeout(25);  // the polling interval, not a wait for an event
  }
  throw new Error('the frame never opened at the keys');
}

await check('an embedding page of an origin not listed is neither told nor obeyed', async () => {
  // The same server by another name: another origin.
  const unlisted = embedder.url.replace('127.0.0.1', 'localhost');
  const { page, frame } = await embedded(unlisted, new URL(embedder.url).origin);
  try {
    // Its commands: each reaches the frame, whose own listener came first.
    await frame.evaluate(() => {
      window.arrived = 0;
      window.addEventListener('message', () => { window.arrived += 1; });
    });
    const address = frame.url();
    await page.evaluate(() => {
      for (const veludra of ['open', 'back', 'forward', 'pause']) window.send({ veludra, keys: 'enter x' });
    });
    await frame.waitForFunction(() => window.arrived === 4, null, { polling: 20, timeout: 10000 });
    assert.equal(frame.url(), address, 'the frame opened at the keys');
    assert.equal(await frame.evaluate(() => document.getElementById('status').textContent.includes('pausa')), false);
    await waitForScreen(frame, screenOf(''), 'the menu, untouched', 2000);
    // Its events: none, though the frame posted its place before this
    // marker, which a message of the frame's own brings after them.
    await frame.evaluate(() => window.parent.postMessage({ marker: true }, '*'));
    await page.waitForFunction(() => window.heard.some((event) => event.marker), null, { polling: 20, timeout: 10000 });
    assert.deepEqual(await page.evaluate(() => window.heard.filter((event) => !event.marker)), []);
  } finally {
    await page.close();
  }
});

await browser.close();
await server.stop();
await embedder.stop();
rmSync(parentFolder, { recursive: true, force: true });
finish('embed mode checks');
