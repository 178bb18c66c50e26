// A step back in the page after an hour's session, by hand (not part of the
// test suite): 200 builds of the three-sides construction, then 10,000 steps
// of the centroid's apex (or as many as asked), opened at once with ?keys=
// (the replay keeps its pictures as a live session does), then Page Up. The
// figure is the time from the keydown to the first animation frame whose
// canvas shows the headless screen of the keys but the last. With a
// CPU_SLOWDOWN above 1, the page's main thread is slowed that many times
// from its start by the DevTools protocol (Emulation.setCPUThrottlingRate),
// as on a weak device.
//
//   node bench/web/step_back.mjs [BUILD_DIR] [SITE_DIR] [RUNS] [STEPS] [CPU_SLOWDOWN]
//   (build, build-web/site, 5, 10000 and 1 by default; run scripts/build-web first).
// The address of 10,207 keys is about 40 KB, and of 100,207 about 400 KB,
// beyond the 16 KB of request head that the tests' server takes by default:
// it is given room for the address.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, startBrowser, waitForScreen } from '../../tests/web/browser.mjs';
import { readPng } from '../../tests/web/png.mjs';
import { watchStepBack } from './step_back_watch.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const [build = join(root, 'build'), site = join(root, 'build-web/site'), runsText = '5', stepsText = '10000',
       rateText = '1'] = process.argv.slice(2);
const veludra = join(build, 'veludra');
const steps = Number(stepsText);
const rate = Number(rateText);

const session = ['enter', ...Array(200).fill('x'), 'esc', 'down', 'down', 'down', 'down', 'enter',
                 ...Array(steps).fill('x')];
const all = session.join(' ');
const address = `?keys=${encodeURIComponent(all)}`;
const back = session.slice(0, -1).join(' ');
// The headless screens, the keys given in a file: an argument holds at most
// 128 KB.
function screenOf(keys) {
  const folder = mkdtempSync(join(tmpdir(), 'veludra-keys-'));
  try {
    const keysFile = join(folder, 'keys');
    const file = join(folder, 'screen.png');
    writeFileSync(keysFile, keys.split(' ').join('\n'));  // a line holds at most 64 KB
    execFileSync(veludra, ['--headless', '--keys-file', keysFile, '--screenshot', file]);
    return readPng(readFileSync(file));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
const before = screenOf(all);
const after = screenOf(back);

const server = await serve(site, undefined, { maxHeaderSize: address.length + 16384 });
// A window in which the page shows the screen at its own 640 x 480 pixels,
// which the watcher reads.
const browser = await startBrowser({ width: 700, height: 520 });
const times = [];
try {
  const page = await browser.context.newPage();
  if (rate !== 1) {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  }
  for (let run = 0; run < Number(runsText); ++run) {
    const opened = Date.now();
    await page.goto(`${server.url}${address}`);
    await waitForScreen(page, before, 'the session opened with ?keys=', 600000);
    const openMs = Date.now() - opened;
    // A watcher in the page: the first frame after the keydown that shows the
    // screen of the step back.
    const measured = watchStepBack(page, after);
    await page.waitForTimeout(200);
    await page.keyboard.press('PageUp');
    const ms = await measured;
    await waitForScreen(page, after, 'the step back, every pixel');
    times.push(ms);
    console.log(`run ${run + 1}: opened with ?keys= in ${openMs} ms; step back shown after ${ms.toFixed(1)} ms`);
  }
} finally {
  await browser.close();
  await server.stop();
}
times.sort((a, b) => a - b);
const slowed = rate === 1 ? '' : `, the CPU slowed ${rate} times`;
console.log(`step back after ${session.length.toLocaleString('en')} keys${slowed}: median ${times[times.length >> 1].toFixed(1)} ms, ` +
            `${times[0].toFixed(1)} to ${times[times.length - 1].toFixed(1)} ms over ${times.length} runs`);
