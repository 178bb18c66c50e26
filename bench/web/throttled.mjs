// The page on a weak device, by hand (not part of the test suite): Debian's
// headless Chromium with its main threads slowed by the DevTools protocol
// (Emulation.setCPUThrottlingRate, as DevTools' "4x slowdown" does), at each
// rate in turn, the same figures side by side:
// - the slowdown itself, as a loop of plain JavaScript in the page measures
//   it against the same loop unthrottled (Chromium throttles the renderer's
//   main thread alone: the WebAssembly's compiling threads, the compositor
//   and the network are not slowed);
// - the first presented menu after navigation (the screencast's first frame
//   that shows it), the page against the floor page of one canvas under the
//   same throttling, on first and repeat visits, and at ?speed=1, where the
//   program draws the menu itself (bench/web/first_menu.mjs, which run.mjs
//   measures unthrottled);
// - the three-sides construction at normal speed (`enter x`, 638 screens
//   over 35 s): each screen, known from the headless program's GIF of the
//   same keys, found in the frames the browser presented (the screencast),
//   against the moment the lesson's pace gives it (the key's time for the
//   first, then the tick in which the pause before it ends, on the 18.2 Hz
//   clock): the share presented within one tick of it, and how late.
//
//   node bench/web/throttled.mjs [BUILD_DIR] [SITE_DIR] [RUNS] [RATES] [BUILDS]
//   (build, build-web/site, 3 browsers for the first menu, rates 1,4,6 and
//   one construction at each rate by default, RUNS 0 for none of the menus;
//   run scripts/build-web first,
//   and npm ci in bench/web, which scripts/install-deps bench does)
// The step back and the opening at a moment under the same throttling are
// step_back.mjs's, which takes the rates likewise.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { headlessScreen, pressKeys, serve, startBrowser, waitForScreen } from '../../tests/web/browser.mjs';
import { readPng } from '../../tests/web/png.mjs';
import { firstMenuVisits, floorPage, median, ownSize } from './first_menu.mjs';
import { pauseEnds, tickAt, tickMs, tickStartMs } from './pace.mjs';

const { GifReader } = createRequire(import.meta.url)('omggif');
const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const [build = join(root, 'build'), site = join(root, 'build-web/site'), runsText = '3', ratesText = '1,4,6',
       buildsText = '1'] = process.argv.slice(2);
const runs = Number(runsText);
const rates = ratesText.split(',').map(Number);
const builds = Number(buildsText);
const veludra = join(build, 'veludra');

// The rows under the page's notice (the hint over the top of the picture
// once the program runs) are left out of every comparison, as run.mjs does.
const firstShownRow = 64;
const rowsHash = (rgb, width, left, top) => {
  const hash = createHash('sha1');
  for (let y = firstShownRow; y < 480; ++y) {
    const at = ((y + top) * width + left) * 3;
    hash.update(rgb.subarray(at, at + 640 * 3));
  }
  return hash.digest('hex');
};

// The construction's screens, one a GIF frame: the GIF of `enter x` holds
// the screen drawn after the key and then one after each of its pauses (the
// menu and the prompt before the key take no time and have no frame).
const constructionKeys = 'enter x';
function constructionScreens() {
  const folder = mkdtempSync(join(tmpdir(), 'veludra-gif-'));
  try {
    const file = join(folder, 'construction.gif');
    execFileSync(veludra, ['--headless', '--keys', constructionKeys, '--gif', file]);
    const gif = new GifReader(readFileSync(file));
    if (gif.width !== 640 || gif.height !== 480) throw new Error('the GIF is not of 640 x 480');
    const rgba = new Uint8Array(640 * 480 * 4);
    const rgb = new Uint8Array(640 * 480 * 3);
    const hashes = [];
    for (let i = 0; i < gif.numFrames(); ++i) {
      gif.decodeAndBlitFrameRGBA(i, rgba);  // every frame is "do not dispose"
      for (let p = 0; p < 640 * 480; ++p) rgb.set(rgba.subarray(p * 4, p * 4 + 3), p * 3);
      hashes.push(rowsHash(rgb, 640, 0, 0));
    }
    const last = headlessScreen(veludra, constructionKeys);
    if (hashes[hashes.length - 1] !== rowsHash(last.rgb, 640, 0, 0)) {
      throw new Error('the GIF\'s last frame is not the headless screen of the construction');
    }
    return hashes;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
const trace = execFileSync(veludra, ['--headless', '--keys', constructionKeys, '--trace', '/dev/stdout'])
  .toString().split('\n');
const pauses = trace.slice(trace.findIndex((line) => line === 'read_key x'))
  .filter((line) => line.startsWith('pause_seconds ')).map((line) => Number(line.split(' ')[1]));
const expectedHashes = constructionScreens();
if (expectedHashes.length !== pauses.length + 1) {
  throw new Error(`the GIF has ${expectedHashes.length} frames for ${pauses.length} pauses`);
}
// A screen that differs from the one before it only under the notice cannot
// be told from it in a frame, and is left out.
const comparable = expectedHashes.map((hash, k) => k === 0 || hash !== expectedHashes[k - 1]);

const server = await serve(site);
const menu = headlessScreen(veludra, '');
const prompt = headlessScreen(veludra, 'enter');
const floorFolder = mkdtempSync(join(tmpdir(), 'veludra-floor-'));
writeFileSync(join(floorFolder, 'index.html'), floorPage(menu));
const floorServer = await serve(floorFolder);

const throttle = (cdp, rate) => cdp.send('Emulation.setCPUThrottlingRate', { rate });
// Milliseconds of a fixed loop of plain JavaScript in the page.
const loopMs = (page) => page.evaluate(() => {
  const start = performance.now();
  let sum = 0;
  for (let i = 0; i < 2e7; ++i) sum = (sum + i * 7) % 1000003;
  return [performance.now() - start, sum][0];
});

async function measuredSlowdown(rate) {
  const browser = await startBrowser(ownSize);
  try {
    const page = await browser.context.newPage();
    const cdp = await page.context().newCDPSession(page);
    await page.goto(server.url);
    await waitForScreen(page, menu, 'the menu');
    const plain = [];
    const slowed = [];
    for (let round = 0; round < 3; ++round) {
      await throttle(cdp, 1);
      plain.push(await loopMs(page));
      await throttle(cdp, rate);
      slowed.push(await loopMs(page));
    }
    return median(slowed) / median(plain);
  } finally {
    await browser.close();
  }
}

// One construction at a rate: the keydown's time in the page, the frames the
// browser presented meanwhile, and each screen's lateness against its pace.
async function construction(rate) {
  const browser = await startBrowser(ownSize);
  try {
    const page = await browser.context.newPage();
    const cdp = await page.context().newCDPSession(page);
    await throttle(cdp, rate);
    await page.goto(server.url);
    await waitForScreen(page, menu, 'the menu', 120000);
    await pressKeys(page, 'enter');
    await waitForScreen(page, prompt, 'the three-sides lesson', 120000);
    const box = await page.evaluate(() => {
      const { left, top, width, height } = document.getElementById('screen').getBoundingClientRect();
      return { left: Math.round(left), top: Math.round(top), width, height };
    });
    if (box.width !== 640 || box.height !== 480) {
      throw new Error(`the canvas is ${box.width} x ${box.height} CSS pixels at ${ownSize.width} x ${ownSize.height}, not 640 x 480`);
    }
    // The key's time by the wall clock, Date's, which the program's clock
    // starts from and the screencast's times are given in (the page's
    // performance.timeOrigin may lie some milliseconds off it, as much as a
    // tick in a fresh renderer).
    await page.evaluate(() => {
      window.__keyAt = new Promise((done) => window.addEventListener(
        'keydown', () => done(Date.now()), { capture: true, once: true }));
    });
    const frames = [];
    const onFrame = (frame) => {
      frames.push([frame.metadata.timestamp * 1000, Buffer.from(frame.data, 'base64')]);
      cdp.send('Page.screencastFrameAck', { sessionId: frame.sessionId }).catch(() => {});
    };
    cdp.on('Page.screencastFrame', onFrame);
    await cdp.send('Page.startScreencast', { format: 'png', everyNthFrame: 1 });
    await page.waitForTimeout(300);
    await pressKeys(page, 'x');
    const keyAt = await page.evaluate(() => window.__keyAt);
    // Until a second after the last screen is due.
    const ends = pauseEnds(pauses, tickAt(keyAt));
    await page.waitForTimeout(Math.max(0, tickStartMs(ends[ends.length - 1], keyAt) - Date.now()) + 1000);
    await cdp.send('Page.stopScreencast');
    cdp.off('Page.screencastFrame', onFrame);

    // Each screen at the first presented frame that shows it, taking the
    // frames in order and each screen at or after the one found last.
    const presented = new Array(expectedHashes.length).fill(null);
    let at = 0;
    let strange = 0;
    for (const [time, png] of frames) {
      if (time < keyAt) continue;
      const frame = readPng(png);
      const hash = rowsHash(frame.rgb, frame.width, box.left, box.top);
      let k = at;
      while (k < expectedHashes.length && expectedHashes[k] !== hash) ++k;
      if (k === expectedHashes.length) {
        ++strange;
        continue;
      }
      if (presented[k] === null) presented[k] = time;
      at = k;
    }
    // The program's clock starts from the wall clock's time of day, read a
    // little before its real clock is, so that its ticks begin some
    // milliseconds (a lag of 0 or more) after the wall clock's, and a key
    // just after a tick's start falls in the tick before on the program's
    // clock. So the lag is taken as the least with which no screen is shown
    // before its tick: none, else the key's place in its tick, the key then
    // in the tick before; if neither fits, no lag, and a screen shown early
    // counts as not on time.
    const scheduleFrom = (startTick, lag) =>
      [keyAt, ...pauseEnds(pauses, startTick).map((tick) => tickStartMs(tick, keyAt) + lag)];
    const keyTick = tickAt(keyAt);
    const fits = (schedule) => schedule.every((due, k) => !comparable[k] || presented[k] === null ||
                                                        presented[k] >= due);
    let lag = 0;
    let expected = scheduleFrom(keyTick, 0);
    const keyPlace = keyAt - tickStartMs(keyTick, keyAt);
    if (!fits(expected) && fits(scheduleFrom(keyTick - 1, keyPlace))) {
      lag = keyPlace;
      expected = scheduleFrom(keyTick - 1, keyPlace);
    }
    const lateness = [];
    let within = 0;
    let missed = 0;
    let counted = 0;
    for (let k = 0; k < expectedHashes.length; ++k) {
      if (!comparable[k]) continue;
      ++counted;
      if (presented[k] === null) {
        ++missed;
        continue;
      }
      const late = presented[k] - expected[k];
      lateness.push(late);
      if (late >= 0 && late <= tickMs) ++within;
    }
    lateness.sort((a, b) => a - b);
    return { counted, within, missed, lag, strange, frames: frames.length, lateness };
  } finally {
    await browser.close();
  }
}

const list = (values) => values.map((ms) => ms.toFixed(0)).join(', ');
console.log(`the page under Chromium's CPU throttling, at ${rates.map((r) => `${r}x`).join(', ')}:`);
try {
  for (const rate of rates) {
    console.log(`${rate}x:`);
    if (rate !== 1) {
      console.log(`  a JavaScript loop in the page takes ${(await measuredSlowdown(rate)).toFixed(2)} x its unthrottled time`);
    }
    const { presented } = runs === 0 ? { presented: null } : await firstMenuVisits({
      siteUrl: server.url, floorUrl: floorServer.url, menu, runs, settleMs: 300 * rate,
      onPage: (page, cdp) => throttle(cdp, rate),
    });
    for (const kind of presented ? ['first', 'repeat'] : []) {
      const page = median(presented.page[kind]);
      const floor = median(presented.floor[kind]);
      let line = `  first presented menu, ${kind} visit: page ${page.toFixed(0)} ms (${list(presented.page[kind])}), ` +
                 `floor ${floor.toFixed(0)} ms (${list(presented.floor[kind])}): ${(page / floor).toFixed(2)} x the floor`;
      if (presented.unpainted[kind].length > 0) {
        const unpainted = median(presented.unpainted[kind]);
        line += `; at ?speed=1, the program's own menu, ${unpainted.toFixed(0)} ms ` +
                `(${list(presented.unpainted[kind])}): ${(unpainted / floor).toFixed(2)} x`;
      }
      console.log(line);
    }
    for (let b = 0; b < builds; ++b) {
      const { counted, within, missed, lag, strange, frames, lateness } = await construction(rate);
      const share = 100 * within / counted;
      const pick = (q) => lateness[Math.min(lateness.length - 1, Math.floor(q * lateness.length))];
      console.log(`  three-sides construction: ${within} of ${counted} screens presented within one tick ` +
                  `(${tickMs.toFixed(1)} ms) of the lesson's pace, ${share.toFixed(2)} %; ${missed} never presented; ` +
                  `the program's ticks taken ${lag.toFixed(1)} ms after the wall clock's; ` +
                  `late by a median ${pick(0.5).toFixed(1)} ms, p99 ${pick(0.99).toFixed(1)} ms, ` +
                  `${lateness[0].toFixed(1)} to ${lateness[lateness.length - 1].toFixed(1)} ms ` +
                  `(${frames} frames presented, ${strange} of them showing no screen of the construction)`);
    }
  }
} finally {
  await server.stop();
  await floorServer.stop();
  rmSync(floorFolder, { recursive: true, force: true });
}
