// A step back in the page after an hour's session, by hand (not part of the
// test suite): 200 builds of the three-sides construction, then 10,000 steps
// of the centroid's apex, opened at once with ?keys= (the replay keeps its
// pictures as a live session does), then Page Up. The figure is the time
// from the keydown to the first animation frame whose canvas shows the
// headless screen of the keys but the last.
//
//   node --max-http-header-size=131072 bench/web/step_back.mjs [BUILD_DIR] [SITE_DIR] [RUNS]
//   (build, build-web/site and 5 by default; run scripts/build-web first).
// The address of 10,201 keys is about 30 KB, beyond the 16 KB of request
// head that Node's server takes by default, hence the flag.
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { headlessScreen, serve, startBrowser, waitForScreen } from '../../tests/web/browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const [build = join(root, 'build'), site = join(root, 'build-web/site'), runsText = '5'] = process.argv.slice(2);
const veludra = join(build, 'veludra');

const session = ['enter', ...Array(200).fill('x'), 'esc', 'down', 'down', 'down', 'down', 'enter',
                 ...Array(10000).fill('x')];
const all = session.join(' ');
const back = session.slice(0, -1).join(' ');
const before = headlessScreen(veludra, all);
const after = headlessScreen(veludra, back);

const server = await serve(site);
// A window in which the page shows the screen at its own 640 x 480 pixels,
// which the watcher reads.
const browser = await startBrowser({ width: 700, height: 520 });
const times = [];
try {
  const page = await browser.context.newPage();
  for (let run = 0; run < Number(runsText); ++run) {
    const opened = Date.now();
    await page.goto(`${server.url}?keys=${encodeURIComponent(all)}`);
    await waitForScreen(page, before, 'the hour opened with ?keys=', 120000);
    const openMs = Date.now() - opened;
    // A watcher in the page: the first frame after the keydown that shows the
    // screen of the step back.
    const measured = page.evaluate((expected) => new Promise((done) => {
      const bytes = Uint8Array.from(atob(expected), (c) => c.charCodeAt(0));
      const canvas = document.getElementById('screen');
      const context = canvas.getContext('2d');
      let pressed = 0;
      window.addEventListener('keydown', (event) => { if (event.key === 'PageUp') pressed = performance.now(); },
                              { once: true, capture: true });
      const frame = () => {
        if (pressed > 0) {
          const shown = context.getImageData(0, 0, 640, 480).data;
          let same = true;
          for (let p = 0; p < 640 * 480 && same; p += 7) {
            same = shown[p * 4] === bytes[p * 3] && shown[p * 4 + 1] === bytes[p * 3 + 1] &&
                   shown[p * 4 + 2] === bytes[p * 3 + 2];
          }
          if (same) return done(performance.now() - pressed);
        }
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    }), after.rgb.toString('base64'));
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
console.log(`step back after an hour's session (10,201 keys): median ${times[times.length >> 1].toFixed(1)} ms, ` +
            `${times[0].toFixed(1)} to ${times[times.length - 1].toFixed(1)} ms over ${times.length} runs`);
