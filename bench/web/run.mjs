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
// It uses the browser test's helpers (tests/web/browser.mjs) and its playwright-core,
// and the visits of the first menu and the lessons' clock shared with the other
// page benchmarks (first_menu.mjs, pace.mjs).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { headlessScreen, pressKeys, serve, startBrowser, waitForScreen } from '../../tests/web/browser.mjs';
import { firstMenuVisits, floorPage, median, ownSize, screenRuns, watchScript } from './first_menu.mjs';
import { localTick, pauseTicks, ticksPerDay } from './pace.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const [build = join(root, 'build'), site = join(root, 'build-web/site'), runsText = '7',
       waitText = '10'] = process.argv.slice(2);
const runs = Number(runsText);
const waitSeconds = Number(waitText);
const veludra = join(build, 'veludra');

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

let requests = null;  // the paths the site's server is asked for, while counted
const server = await serve(site, (path, status) => requests?.push([path, status]));
const menu = headlessScreen(veludra, '');
const floorFolder = mkdtempSync(join(tmpdir(), 'veludra-floor-'));
writeFileSync(join(floorFolder, 'index.html'), floorPage(menu));
const floorServer = await serve(floorFolder);

console.log('first complete menu frame after navigation, the page and the floor side by side:');
let firstRequests = [];
const { times, presented } = await firstMenuVisits({
  siteUrl: server.url, floorUrl: floorServer.url, menu, runs,
  firstVisit: {
    before: () => { requests = []; },
    after: () => { firstRequests = requests; requests = null; },
  },
});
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
