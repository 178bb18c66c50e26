// A step back in the page after one hour's session and after ten, taking
// turns in one browser, by hand (not part of the test suite): hours of 200
// builds of the three-sides construction and 10,000 steps of the
// centroid's apex, as bench/steering/step_back_bench makes them, the page
// opened at once with #keys= and then Page Up. The figures are the time
// from the navigation to the session's screen (the opening), and from the
// keydown to the first animation frame whose canvas shows the headless
// screen of the keys but the last (the step back), against the first
// hour's: the goal is at most 1.2x. The keys go in a #keys= fragment, as
// the page's own link of a long session has them; Chromium takes an address
// of at most 2 MB, which holds 102 hours. step_back.mjs measures the same hours
// beside one long lesson, under CPU throttling and with the openings'
// floors.
//
//   node bench/web/long_session.mjs [BUILD_DIR] [SITE_DIR] [RUNS] [HOURS...]
//   (build, build-web/site, 3 and the hours 1 and 10 by default; run scripts/build-web first).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, startBrowser, waitForScreen } from '../../tests/web/browser.mjs';
import { readPng } from '../../tests/web/png.mjs';
import { checkOwnSize, ownSize, sessionAddress, watchStepBack } from './step_back_watch.mjs';

// The headless screen of the keys, given as a key file: ten hours are
// beyond what one argument holds.
function headlessScreen(veludra, keys) {
  const folder = mkdtempSync(join(tmpdir(), 'veludra-expected-'));
  try {
    writeFileSync(join(folder, 'keys'), keys.join('\n') + '\n');
    execFileSync(veludra, ['--headless', '--keys-file', join(folder, 'keys'), '--screenshot',
                           join(folder, 'screen.png')]);
    return readPng(readFileSync(join(folder, 'screen.png')));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const [build = join(root, 'build'), site = join(root, 'build-web/site'), runsText = '3', ...hoursText] =
  process.argv.slice(2);
const veludra = join(build, 'veludra');
const hours = hoursText.length > 0 ? hoursText.map(Number) : [1, 10];

const hour = ['enter', ...Array(200).fill('x'), 'esc', 'down', 'down', 'down', 'down', 'enter',
              ...Array(10000).fill('x')];
const sessions = hours.map((count) => {
  let keys = [];
  for (let h = 1; h < count; ++h) keys = keys.concat(hour, ['esc', 'up', 'up', 'up', 'up']);
  keys = keys.concat(hour);
  return { count, keys: keys.length, all: keys, before: headlessScreen(veludra, keys),
           after: headlessScreen(veludra, keys.slice(0, -1)),
           opening: [], stepBack: [] };
});

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const server = await serve(site);
const browser = await startBrowser(ownSize);
try {
  const page = await browser.context.newPage();
  for (let run = 0; run < Number(runsText); ++run) {
    for (const session of sessions) {
      const opened = Date.now();
      // From a blank page: a link that differs from the last only in its
      // fragment would not load the page again.
      await page.goto('about:blank');
      await page.goto(sessionAddress(server.url, session.all));
      await checkOwnSize(page);
      await waitForScreen(page, session.before, `${session.count} hours opened with #keys=`, 300000);
      session.opening.push(Date.now() - opened);
      const measured = watchStepBack(page, session.after);
      await page.waitForTimeout(200);
      await page.keyboard.press('PageUp');
      session.stepBack.push(await measured);
      await waitForScreen(page, session.after, 'the step back, every pixel');
    }
  }
} finally {
  await browser.close();
  await server.stop();
}
const first = median(sessions[0].stepBack);
for (const session of sessions) {
  const back = median(session.stepBack);
  console.log(`${session.count} hours (${session.keys} keys): opened in ${median(session.opening)} ms; ` +
              `step back ${back.toFixed(1)} ms (${session.stepBack.map((t) => t.toFixed(1)).join(', ')}), ` +
              `${(back / first).toFixed(2)}x the first`);
}
