// The browser page's figures, by hand (not part of the test suite), in
// Debian's headless Chromium:
// - from navigation to the first complete menu frame, on a first visit (a
//   fresh profile, everything from the server) and on a repeat visit (the
//   service worker's cache), side by side in the same browser with the
//   floor: a page of one canvas that an inline script fills with the same
//   menu, as ratios; and the requests the server sees on a first visit,
//   the service worker's install included;
// - the site's size, each file and in all, plain and gzipped;
// - CPU of all the browser's processes while the page waits at the menu,
//   against a blank page in the same browser, over the same time;
// - the two-sides construction at normal speed, from the key to its last
//   screen, against what its pauses take on the 18.2 Hz clock.
//
//   node bench/web/run.mjs [BUILD_DIR] [SITE_DIR] [RUNS] [WAIT_SECONDS]
//   (build, build-web/site, 7 and 10 by default; run scripts/build-web first)
// It uses the browser test's helpers (tests/web/browser.mjs) and its playwright-core.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { headlessScreen, pressKeys, serve, startBrowser, waitForScreen } from '../../tests/web/browser.mjs';
import { readPng } from '../../tests/web/png.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const [build = join(root, 'build'), site = join(root, 'build-web/site'), runsText = '7',
       waitText = '10'] = process.argv.slice(2);
const runs = Number(runsText);
const waitSeconds = Number(waitText);
const veludra = join(build, 'veludra');

// A screen (RGB, 640 x 480) as runs of its colours: the colours as RGBA
// words in the canvas's byte order, and each run's colour and length.
function screenRuns(screen) {
  const colours = [];
  const runs = [];
  for (let p = 0; p < 640 * 480; ++p) {
    const [r, g, b] = screen.rgb.subarray(p * 3, p * 3 + 3);
    const word = (255 * 2 ** 24 + b * 2 ** 16 + g * 2 ** 8 + r);  // RGBA bytes, little-endian
    let colour = colours.indexOf(word);
    if (colour < 0) colour = colours.push(word) - 1;
    if (runs.length > 0 && runs[runs.length - 2] === colour) ++runs[runs.length - 1];
    else runs.push(colour, 1);
  }
  return { colours, runs };
}

// A watcher in the page: the time (from navigation) of the first animation
// frame in which the canvas shows the screen, the frame's own time, so that
// the watcher's reading is not counted in it (window.__shown); and of the
// first such frame after the program itself has put pixels there, with the
// rectangle it drew (window.__programShown: the page paints its first
// picture whole, before the program has loaded, as the floor does). It
// reads the canvas only in a frame after the page has put pixels on it (the
// page and the floor draw with putImageData alone), and compares it word by
// word with the screen made once from its runs, so that watching costs the
// page little while it loads.
function watchScript({ colours, runs }) {
  const drawn = { any: false, program: false };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    drawn.any = true;
    if (args.length > 3) drawn.program = true;
    return put.apply(this, args);
  };
  const expected = new Uint32Array(640 * 480);
  for (let i = 0, at = 0; i < runs.length; at += runs[i + 1], i += 2) expected.fill(colours[runs[i]], at, at + runs[i + 1]);
  const watch = (which) => new Promise((resolve) => {
    const check = (frameTime) => {
      const canvas = document.getElementById('screen');
      if (drawn[which] && canvas && canvas.width === 640 && canvas.height === 480) {
        drawn[which] = false;
        const shown = new Uint32Array(canvas.getContext('2d').getImageData(0, 0, 640, 480).data.buffer);
        let same = true;
        for (let p = 0; p < 640 * 480 && same; ++p) same = shown[p] === expected[p];
        if (same) {
          resolve(frameTime);
          return;
        }
      }
      requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  });
  window.__shown = watch('any');
  window.__programShown = watch('program');
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// CPU seconds used so far by every process of the browser with this profile.
const clockTicks = Number(execFileSync('getconf', ['CLK_TCK']).toString());
function browserCpuSeconds(profile) {
  let ticks = 0;
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const command = readFileSync(`/proc/${pid}/cmdline`, 'latin1');
      if (!command.includes(profile)) continue;
      const fields = readFileSync(`/proc/${pid}/stat`, 'latin1').split(') ')[1].split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);  // utime, stime
    } catch {
      // the process ended meanwhile
    }
  }
  return ticks / clockTicks;
}

// The clock's ticks that the pauses take from the tick they start in: each
// pause counts whole hundredths of the clock (5 or 6 a tick) from its start.
const ticksPerDay = 1573040;
const hundredths = (tick) => Math.floor((tick % ticksPerDay) * 8640000 / ticksPerDay);
function pauseTicks(pausesSeconds, startTick) {
  let tick = startTick;
  for (const d of pausesSeconds) {
    const wanted = Math.round(d * 100);
    const start = hundredths(tick);
    for (;;) {
      ++tick;
      let elapsed = hundredths(tick) - start;
      if (elapsed < 0) elapsed += 8640000;
      if (elapsed >= wanted) break;
    }
  }
  return tick - startTick;
}
function localTick() {
  const now = new Date();
  const seconds = ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) +
                  now.getMilliseconds() / 1000;
  return Math.floor(seconds * ticksPerDay / 86400);
}

// The floor: the least a page can do to show the menu, a canvas that an
// inline script fills with its pixels (runs of its colours, each one fill of
// the image's words, then one putImageData), with no other file.
function floorPage(screen) {
  const { colours, runs } = screenRuns(screen);
  return `<!doctype html>
<html lang="it"><head><meta charset="utf-8"><title>floor</title><link rel="icon" href="data:,"></head>
<body style="margin:0;background:#000">
<canvas id="screen" width="640" height="480"></canvas>
<script>
const colours = ${JSON.stringify(colours)};
const runs = ${JSON.stringify(runs)};
const image = new ImageData(640, 480);
const words = new Uint32Array(image.data.buffer);
for (let i = 0, at = 0; i < runs.length; at += runs[i + 1], i += 2) words.fill(colours[runs[i]], at, at + runs[i + 1]);
document.getElementById('screen').getContext('2d', { alpha: false }).putImageData(image, 0, 0);
</script>
</body></html>
`;
}

let requests = null;  // the paths the site's server is asked for, while counted
const server = await serve(site, (path, status) => requests?.push([path, status]));
const menu = headlessScreen(veludra, '');
const floorFolder = mkdtempSync(join(tmpdir(), 'veludra-floor-'));
writeFileSync(join(floorFolder, 'index.html'), floorPage(menu));
const floorServer = await serve(floorFolder);

console.log('first complete menu frame after navigation, the page and the floor side by side:');
const times = { page: { first: [], repeat: [] }, floor: { first: [], repeat: [] },
                program: { first: [], repeat: [] } };
// The same visits by the frames the browser presented: Chromium's screencast
// of the compositor's frames, lossless, each with the time it was drawn, and
// the first whose canvas shows the menu. The rows under the page's notice
// (the hint over the top of the picture once the program runs) are left out.
// The watcher's frame time above is when the browser began the frame that
// holds the pixels; the screencast's, when it had composited it: tens of
// milliseconds later for a page's first frames, and so the truer of the two
// for what a pupil sees. With the page at ?speed=1 (the same menu, which the
// page leaves the program to draw) on repeat visits as well.
const presented = { page: { first: [], repeat: [] }, floor: { first: [], repeat: [] },
                    unpainted: { first: [], repeat: [] } };
const firstShownRow = 64;
function showsMenu(png, left, top) {
  const frame = readPng(png);
  for (let y = firstShownRow; y < 480; ++y) {
    for (let x = 0; x < 640; ++x) {
      const at = ((y + top) * frame.width + x + left) * 3;
      const want = (y * 640 + x) * 3;
      if (frame.rgb[at] !== menu.rgb[want] || frame.rgb[at + 1] !== menu.rgb[want + 1] ||
          frame.rgb[at + 2] !== menu.rgb[want + 2]) return false;
    }
  }
  return true;
}
let firstRequests = [];
// A window in which the page shows the screen at its own 640 x 480 pixels,
// which the watcher reads.
const ownSize = { width: 700, height: 520 };
for (let run = 0; run < runs; ++run) {
  const browser = await startBrowser(ownSize);
  const page = await browser.context.newPage();
  await page.addInitScript(watchScript, screenRuns(menu));
  const screencast = await page.context().newCDPSession(page);
  const visit = async (which, url, kind) => {
    // From a blank page that has settled, so that neither pays for the
    // other's leaving.
    await page.goto('about:blank');
    await page.waitForTimeout(200);
    const frames = [];
    const onFrame = (frame) => {
      frames.push([frame.metadata.timestamp * 1000, Buffer.from(frame.data, 'base64')]);
      screencast.send('Page.screencastFrameAck', { sessionId: frame.sessionId }).catch(() => {});
    };
    screencast.on('Page.screencastFrame', onFrame);
    await screencast.send('Page.startScreencast', { format: 'png', everyNthFrame: 1 });
    await page.goto(url);
    const shown = await page.evaluate(() => window.__shown);
    if (which !== 'unpainted') times[which][kind].push(shown);
    if (which === 'page') times.program[kind].push(await page.evaluate(() => window.__programShown));
    if (which !== 'floor') await page.evaluate(() => window.__programShown);
    await page.waitForTimeout(300);  // the frames after it
    await screencast.send('Page.stopScreencast');
    screencast.off('Page.screencastFrame', onFrame);
    // Where the program placed the canvas (the first picture before it lies
    // in the same place at this size); the floor's is at the corner.
    const { origin, left, top } = await page.evaluate(() => {
      const box = document.getElementById('screen').getBoundingClientRect();
      return { origin: performance.timeOrigin, left: Math.round(box.left), top: Math.round(box.top) };
    });
    const hit = frames.find(([, png]) => showsMenu(png, left, top));
    if (!hit) throw new Error(`no presented frame of ${url} showed the menu`);
    presented[which][kind].push(hit[0] - origin);
  };
  // Alternately, so that the two share whatever the machine does meanwhile.
  await visit('floor', floorServer.url, 'first');
  requests = [];
  await visit('page', server.url, 'first');
  // The worker is installed before the repeat visits.
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await page.waitForTimeout(500);  // the install's last requests, counted with it
  if (run === 0) firstRequests = requests;
  requests = null;
  for (let again = 0; again < 2; ++again) {
    await visit('floor', floorServer.url, 'repeat');
    await visit('page', server.url, 'repeat');
    await visit('unpainted', `${server.url}?speed=1`, 'repeat');
  }
  await browser.close();
}
await floorServer.stop();
rmSync(floorFolder, { recursive: true, force: true });
const list = (values) => values.map((ms) => ms.toFixed(0)).join(', ');
for (const kind of ['first', 'repeat']) {
  const page = median(times.page[kind]);
  const floor = median(times.floor[kind]);
  const program = median(times.program[kind]);
  console.log(`  ${kind} visit: page median ${page.toFixed(0)} ms (${list(times.page[kind])}), ` +
              `floor median ${floor.toFixed(0)} ms (${list(times.floor[kind])}): ${(page / floor).toFixed(2)} x the floor; ` +
              `the program's own first menu ${program.toFixed(0)} ms (${list(times.program[kind])}): ` +
              `${(program / floor).toFixed(2)} x`);
}
console.log('the same visits by the first presented frame that shows the menu (the screencast):');
for (const kind of ['first', 'repeat']) {
  const page = median(presented.page[kind]);
  const floor = median(presented.floor[kind]);
  let line = `  ${kind} visit: page median ${page.toFixed(0)} ms (${list(presented.page[kind])}), ` +
             `floor median ${floor.toFixed(0)} ms (${list(presented.floor[kind])}): ${(page / floor).toFixed(2)} x the floor`;
  if (presented.unpainted[kind].length > 0) {
    const unpainted = median(presented.unpainted[kind]);
    line += `; at ?speed=1, the menu the program draws, ${unpainted.toFixed(0)} ms ` +
            `(${list(presented.unpainted[kind])}): ${(unpainted / floor).toFixed(2)} x`;
  }
  console.log(line);
}
const counted = {};
for (const [path] of firstRequests) counted[path] = (counted[path] || 0) + 1;
const revalidated = firstRequests.filter(([, status]) => status === 304).length;
console.log(`  a first visit asks the server ${firstRequests.length} times (${revalidated} of them answered ` +
            `304, not modified): ` +
            Object.entries(counted).map(([path, n]) => (n > 1 ? `${path} ${n} times` : path)).join(', '));

console.log('the site:');
let total = 0;
let totalGzip = 0;
const sizes = (file) => {
  const bytes = readFileSync(file);
  return [bytes.length, gzipSync(bytes, { level: 9 }).length];
};
const kb = (bytes) => (bytes / 1024).toFixed(1).padStart(7);
for (const name of readdirSync(site).sort()) {
  const [plain, gzip] = sizes(join(site, name));
  total += plain;
  totalGzip += gzip;
  console.log(`  ${name.padEnd(22)} ${kb(plain)} KB, gzip ${kb(gzip)} KB`);
}
console.log(`  the site in all         ${kb(total)} KB, gzip ${kb(totalGzip)} KB`);
const [single, singleGzip] = sizes(join(site, '..', 'veludra-single.html'));
console.log(`  veludra-single.html, beside it: ${kb(single)} KB, gzip ${kb(singleGzip)} KB`);

{
  const browser = await startBrowser(ownSize);
  const page = await browser.context.newPage();
  const idle = async () => {
    await page.waitForTimeout(2000);  // let loading settle
    const before = browserCpuSeconds(browser.profile);
    await page.waitForTimeout(waitSeconds * 1000);
    return (browserCpuSeconds(browser.profile) - before) / waitSeconds * 100;
  };
  await page.goto('about:blank');
  const blank = await idle();
  await page.goto(server.url);
  await waitForScreen(page, menu, 'the menu');
  const atMenu = await idle();
  await page.goto('about:blank');
  const blankAgain = await idle();
  const blankMean = (blank + blankAgain) / 2;
  console.log(`CPU over ${waitSeconds} s, all of the browser's processes: blank page ${blank.toFixed(2)} % ` +
              `and ${blankAgain.toFixed(2)} % of one core, waiting at the menu ${atMenu.toFixed(2)} % ` +
              `(${(atMenu - blankMean) >= 0 ? '+' : ''}${(atMenu - blankMean).toFixed(2)} % against the blank page's mean)`);
  await page.goto(server.url);
  await waitForScreen(page, menu, 'the menu');

  const prompt = headlessScreen(veludra, 'down enter');
  const built = headlessScreen(veludra, 'down enter x');
  const trace = execFileSync(veludra, ['--headless', '--keys', 'down enter x', '--trace', '/dev/stdout'])
    .toString().split('\n');
  const fromKey = trace.slice(trace.findIndex((line) => line === 'read_key x'));
  const pauses = fromKey.filter((line) => line.startsWith('pause_seconds '))
    .map((line) => Number(line.split(' ')[1]));
  await pressKeys(page, 'down enter');
  await waitForScreen(page, prompt, 'the two-sides lesson');
  await page.evaluate(() => {
    window.__keyAt = new Promise((resolve) => window.addEventListener(
      'keydown', () => resolve(performance.now()), { capture: true, once: true }));
  });
  await page.evaluate(watchScript, screenRuns(built));
  const before = browserCpuSeconds(browser.profile);
  const startTick = localTick();
  await pressKeys(page, 'x');
  const tookMs = await page.evaluate(async () => (await window.__shown) - (await window.__keyAt));
  const cpu = (browserCpuSeconds(browser.profile) - before) / (tookMs / 1000) * 100;
  const ticks = pauseTicks(pauses, startTick);
  const expectedS = ticks * 86400 / ticksPerDay;
  const tookS = tookMs / 1000;
  console.log(`two-sides construction at speed 1: ${tookS.toFixed(2)} s from the key to its last screen; ` +
              `its ${pauses.length} pauses take ${ticks} ticks, ${expectedS.toFixed(2)} s, on the 18.2 Hz clock ` +
              `(${tookS >= expectedS ? '+' : ''}${(100 * (tookS - expectedS) / expectedS).toFixed(2)} %), ` +
              `at ${cpu.toFixed(1)} % of one core (the watcher included)`);
  await browser.close();
}
await server.stop();
