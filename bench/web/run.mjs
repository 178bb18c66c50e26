// The browser page's figures, by hand (not part of the test suite), in
// Debian's headless Chromium:
// - from navigation to the first complete menu frame, on a first visit (a
//   fresh profile, everything from the server) and on a repeat visit (the
//   service worker's cache);
// - the site's size, each file and in all, plain and gzipped;
// - CPU of all the browser's processes while the page waits at the menu,
//   against a blank page in the same browser, over the same time;
// - the two-sides construction at normal speed, from the key to its last
//   screen, against what its pauses take on the 18.2 Hz clock.
//
//   node bench/web/run.mjs [BUILD_DIR] [SITE_DIR] [RUNS] [WAIT_SECONDS]
//   (build, build-web/site, 5 and 10 by default; run scripts/build-web first)
// It uses the browser test's helpers (tests/web/browser.mjs) and its playwright-core.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { headlessScreen, pressKeys, serve, startBrowser, waitForScreen } from '../../tests/web/browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const [build = join(root, 'build'), site = join(root, 'build-web/site'), runsText = '5',
       waitText = '10'] = process.argv.slice(2);
const runs = Number(runsText);
const waitSeconds = Number(waitText);
const veludra = join(build, 'veludra');

// A watcher in the page: the time (performance.now(), from navigation) of the
// first animation frame in which the canvas shows the screen. At each frame
// it first reads only the box given (the key prompt's marker, say), and the
// whole canvas only when that box is as expected, so that watching costs
// the page little.
function watchScript([expectedBase64, box]) {
  const expected = Uint8Array.from(atob(expectedBase64), (c) => c.charCodeAt(0));
  const boxMatches = (context) => {
    const shown = context.getImageData(box.x, box.y, box.width, box.height).data;
    for (let y = 0; y < box.height; ++y) {
      for (let x = 0; x < box.width; ++x) {
        const p = (box.y + y) * 640 + box.x + x;
        const q = (y * box.width + x) * 4;
        if (shown[q] !== expected[p * 3] || shown[q + 1] !== expected[p * 3 + 1] ||
            shown[q + 2] !== expected[p * 3 + 2]) {
          return false;
        }
      }
    }
    return true;
  };
  window.__shown = new Promise((resolve) => {
    const check = () => {
      const canvas = document.getElementById('screen');
      if (canvas && boxMatches(canvas.getContext('2d'))) {
        const shown = canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
        let same = true;
        for (let p = 0; p < 640 * 480 && same; ++p) {
          same = shown[p * 4] === expected[p * 3] && shown[p * 4 + 1] === expected[p * 3 + 1] &&
                 shown[p * 4 + 2] === expected[p * 3 + 2];
        }
        if (same) {
          resolve(performance.now());
          return;
        }
      }
      requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  });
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

const wholeScreen = { x: 0, y: 0, width: 640, height: 480 };
const promptMarker = { x: 55 * 8, y: 29 * 16, width: 8, height: 16 };  // row 30, column 56

const server = await serve(site);
const menu = headlessScreen(veludra, '');

console.log('first complete menu frame after navigation:');
const firstVisits = [];
const repeatVisits = [];
for (let run = 0; run < runs; ++run) {
  const browser = await startBrowser();
  const page = await browser.context.newPage();
  await page.addInitScript(watchScript, [menu.rgb.toString('base64'), wholeScreen]);
  for (let visit = 0; visit < 3; ++visit) {
    await page.goto(server.url);
    const ms = await page.evaluate(() => window.__shown);
    (visit === 0 ? firstVisits : repeatVisits).push(ms);
    // The worker is installed before the repeat visits.
    if (visit === 0) await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  }
  await browser.close();
}
console.log(`  first visit  ${firstVisits.map((ms) => ms.toFixed(0)).join(', ')} ms (median ${median(firstVisits).toFixed(0)})`);
console.log(`  repeat visit ${repeatVisits.map((ms) => ms.toFixed(0)).join(', ')} ms (median ${median(repeatVisits).toFixed(0)})`);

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
  const browser = await startBrowser();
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
  await page.evaluate(watchScript, [built.rgb.toString('base64'), promptMarker]);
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
