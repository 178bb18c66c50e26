// A step back in the page, and the page opened at a moment, after sessions
// of about 10,000, 100,000 and 1,000,000 keys, side by side in one run and
// under Chromium's CPU throttling (by hand, not part of the test suite).
//
// Two shapes of session:
// - class hours, as bench/steering/step_back_bench makes them natively:
//   hours of 200 builds of the three-sides construction and 10,000 steps of
//   the centroid's apex, each hour but the last leaving the centroid with
//   Esc and going back up to the first item, as many hours as fit in the
//   size asked (1, 9 and 97), behind a few keys the menu does not know so
//   that each session ends as far from the replay's last kept picture as the
//   one of an hour does; then one more centroid step, which the step back
//   takes away. A replay starts at the session's latest lesson return, so
//   these should cost the same at any length;
// - one long lesson: 200 builds, then 10,000 or 100,000 centroid steps in a
//   single visit, whose step back replays the whole visit (drawing only
//   after its latest kept picture), so it grows with the visit.
// For each, the page is opened with a #keys= link of the keys (as the page's
// own link of a long session is made; Chromium takes an address of at most
// 2 MB, and a longer one is left out), and then Page Up. The figures:
// - the step back: from the keydown to the first animation frame whose
//   canvas shows the headless screen of the keys but the last
//   (step_back_watch.mjs);
// - the opening: from the navigation to the first animation frame in which
//   the program has put the headless screen of the keys on the canvas
//   (the start of its callback, step_back_watch.mjs), against
//   its floor: the headless run of the same keys (this build's program,
//   `--headless --keys-file`, wall time, median of three) plus the page's
//   own start to the program's first menu (the same page at the bare
//   address, measured in the same round and throttling). Goal: at most 1.1x.
// With a rate above 1 the page's main thread is slowed that many times by
// the DevTools protocol (Emulation.setCPUThrottlingRate), as on a weak
// device; the headless runs are never slowed. Rounds take turns over the
// rates and, in each, over the sessions, in one browser whose service
// worker is installed first (repeat visits), each rate's page opened at the
// first session and stepped back once unmeasured before the rows: a page's
// first step back is slower than any after it (printed apart).
//
//   node bench/web/step_back.mjs [BUILD_DIR] [SITE_DIR] [RUNS] [RATES] [SIZES] [LESSON_STEPS]
//   (build, build-web/site, 3, rates 1,4,6, class hours of about
//   10000,100000,1000000 keys and one lesson of 10000,100000 steps by
//   default; SIZES or LESSON_STEPS "-" for none. Run scripts/build-web
//   first, and npm ci in bench/web, which scripts/install-deps bench does.)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, startBrowser, waitForScreen } from '../../tests/web/browser.mjs';
import { readPng } from '../../tests/web/png.mjs';
import { median, screenRuns } from './first_menu.mjs';
import { checkOwnSize, longestAddress, ownSize, sessionAddress, watchOpening, watchStepBack } from './step_back_watch.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const [build = join(root, 'build'), site = join(root, 'build-web/site'), runsText = '3', ratesText = '1,4,6',
       sizesText = '10000,100000,1000000', lessonText = '10000,100000'] = process.argv.slice(2);
const veludra = join(build, 'veludra');
const runs = Number(runsText);
const rates = ratesText.split(',').map(Number);
const list = (text) => (text === '-' ? [] : text.split(',').map(Number));

// The sessions, as step_back_bench.cpp's session_of makes them.
const snapshotEvery = 256;  // SessionKeys::snapshot_every
function hour(last) {
  const keys = ['enter', ...Array(200).fill('x'), 'esc', 'down', 'down', 'down', 'down', 'enter',
                ...Array(10000).fill('x')];
  return last ? keys : keys.concat(['esc', 'up', 'up', 'up', 'up']);
}
function hours(count) {
  let keys = [];
  for (let h = count; h > 1; --h) keys = keys.concat(hour(false));
  keys = keys.concat(hour(true));
  keys.pop();
  return keys;
}
function classHours(total) {
  const oneHour = hours(1).length;
  const count = Math.max(Math.floor(total / oneHour), 1);
  const body = hours(count);
  const unknown = (oneHour % snapshotEvery + snapshotEvery - body.length % snapshotEvery) % snapshotEvery;
  return { name: `${count} class hour${count === 1 ? '' : 's'}`, keys: [...Array(unknown).fill('?'), ...body, 'x'] };
}
function oneLesson(steps) {
  return { name: `one lesson of ${steps.toLocaleString('en')} steps`,
           keys: ['enter', ...Array(200).fill('x'), 'esc', 'down', 'down', 'down', 'down', 'enter',
                  ...Array(steps).fill('x')] };
}

// The headless program on the keys, given in a key file (an argument holds
// at most 128 KB): its screen, and the time of a run without output.
const folder = mkdtempSync(join(tmpdir(), 'veludra-step-back-'));
function headless(keys, screenshot) {
  const keysFile = join(folder, 'keys');
  writeFileSync(keysFile, keys.join('\n') + '\n');
  if (!screenshot) {
    const started = process.hrtime.bigint();
    execFileSync(veludra, ['--headless', '--keys-file', keysFile]);
    return Number(process.hrtime.bigint() - started) / 1e6;
  }
  const file = join(folder, 'screen.png');
  execFileSync(veludra, ['--headless', '--keys-file', keysFile, '--screenshot', file]);
  return readPng(readFileSync(file));
}

const sessions = [];
for (const session of [...list(sizesText).map(classHours), ...list(lessonText).map(oneLesson)]) {
  const length = sessionAddress('http://127.0.0.1:65535/', session.keys).length;
  if (length > longestAddress) {
    console.log(`${session.name} (${session.keys.length.toLocaleString('en')} keys): its link is ` +
                `${length.toLocaleString('en')} characters, beyond the ${longestAddress.toLocaleString('en')} ` +
                'that Chromium takes: left out');
    continue;
  }
  const before = headless(session.keys, true);
  const after = headless(session.keys.slice(0, -1), true);
  const runsMs = [0, 1, 2].map(() => headless(session.keys, false));
  sessions.push({ ...session, length, before, after, headlessMs: median(runsMs),
                  opening: new Map(), stepBack: new Map(), start: new Map() });
  console.log(`${session.name}: ${session.keys.length.toLocaleString('en')} keys, a link of ` +
              `${length.toLocaleString('en')} characters, the headless run ${median(runsMs).toFixed(0)} ms`);
}
const menu = headless([], true);
rmSync(folder, { recursive: true, force: true });

// The opening's watcher (step_back_watch.mjs), put in every document of the
// page before its scripts run, for the screen the benchmark left in the
// page's session storage just before it navigated.
const watchKey = 'veludra-bench-watch';
const watcherScript = `(() => {
  const wanted = sessionStorage.getItem(${JSON.stringify(watchKey)});
  if (wanted) (${watchOpening})(JSON.parse(wanted));
})();`;
const limitMs = 600000;
async function visit(page, url, screen) {
  await page.evaluate(([key, runs]) => sessionStorage.setItem(key, runs), [watchKey, JSON.stringify(screenRuns(screen))]);
  await page.goto('about:blank');
  await page.waitForTimeout(200);
  await page.goto(url);
  return page.evaluate((limit) => Promise.race([
    window.__programShown,
    new Promise((none, fail) => setTimeout(() => fail(new Error(`not shown in ${limit / 1000} s`)), limit)),
  ]), limitMs);
}

const push = (map, rate, value) => map.set(rate, [...(map.get(rate) || []), value]);
const firstStepBack = new Map();
const server = await serve(site);
const browser = await startBrowser(ownSize);
try {
  {
    // The service worker installed, so that every visit after is a repeat one.
    const page = await browser.context.newPage();
    await page.addInitScript({ content: watcherScript });
    await page.goto(server.url);
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await page.waitForTimeout(500);
    await visit(page, server.url, menu);
    await checkOwnSize(page);
    await page.close();
  }
  for (let run = 0; run < runs; ++run) {
    for (const rate of rates) {
      const page = await browser.context.newPage();
      await page.addInitScript({ content: watcherScript });
      if (rate !== 1) {
        const cdp = await page.context().newCDPSession(page);
        await cdp.send('Emulation.setCPUThrottlingRate', { rate });
      }
      await page.goto(server.url);
      // A page's first step back is slower than any after it, whatever the
      // session (the replay's first touch of the memory it keeps): one of
      // the first session goes first unmeasured, so that the sessions are
      // compared as alike.
      {
        const session = sessions[0];
        await visit(page, sessionAddress(server.url, session.keys), session.before);
        await waitForScreen(page, session.before, `${session.name} opened`, limitMs);
        const measured = watchStepBack(page, session.after);
        await page.waitForTimeout(200);
        await page.keyboard.press('PageUp');
        push(firstStepBack, rate, await measured);
      }
      for (const session of sessions) {
        push(session.start, rate, await visit(page, server.url, menu));
        const opened = await visit(page, sessionAddress(server.url, session.keys), session.before);
        await checkOwnSize(page);
        await waitForScreen(page, session.before, `${session.name} opened`, limitMs);
        push(session.opening, rate, opened);
        const measured = watchStepBack(page, session.after);
        await page.waitForTimeout(200);
        await page.keyboard.press('PageUp');
        const ms = await measured;
        await waitForScreen(page, session.after, `${session.name}: the step back, every pixel`);
        push(session.stepBack, rate, ms);
        console.log(`round ${run + 1}, ${rate}x, ${session.name}: opened in ${opened.toFixed(0)} ms, ` +
                    `step back ${ms.toFixed(1)} ms`);
      }
      await page.close();
    }
  }
} finally {
  await browser.close();
  await server.stop();
}

const spread = (values) => `${median(values).toFixed(1)} ms (${Math.min(...values).toFixed(1)} to ` +
                           `${Math.max(...values).toFixed(1)})`;
console.log(`\nmedians of ${runs} rounds (fastest to slowest); a step back against the first session ` +
            'of its shape; an opening against the headless run of its keys plus the page\'s start');
for (const rate of rates) {
  console.log(`-- CPU ${rate === 1 ? 'not slowed' : `slowed ${rate} times`}`);
  console.log(`a page's first step back (${sessions[0].name}, unmeasured in the rows below): ` +
              spread(firstStepBack.get(rate)));
  const firstOf = new Map();
  for (const session of sessions) {
    const shape = session.name.includes('lesson') ? 'lesson' : 'hours';
    const back = median(session.stepBack.get(rate));
    if (!firstOf.has(shape)) firstOf.set(shape, back);
    const start = median(session.start.get(rate));
    const floor = session.headlessMs + start;
    const opening = median(session.opening.get(rate));
    console.log(`${session.name} (${session.keys.length.toLocaleString('en')} keys): step back ` +
                `${spread(session.stepBack.get(rate))}, ${(back / firstOf.get(shape)).toFixed(2)}x the first; ` +
                `opened in ${spread(session.opening.get(rate))} against ${floor.toFixed(0)} ms ` +
                `(headless ${session.headlessMs.toFixed(0)} + start ${start.toFixed(0)}), ` +
                `${(opening / floor).toFixed(2)}x`);
  }
}
