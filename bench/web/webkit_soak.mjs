// The three-sides lesson run again and again in WebKitGTK (WebKitWebDriver
// and its MiniBrowser, under one Xvfb), counting the runs whose web content
// process crashed: the figure for WebKitGTK's fault with an accelerated 2D
// canvas, which the page avoids (docs/browsers.md). By hand, not part of
// the test suite.
//
//   node bench/web/webkit_soak.mjs [BUILD_DIR] [SITE_DIR] [RUNS] [SIDE_BY_SIDE]
//   (build, build-web/site, 100 and 4 by default; run scripts/build-web first)
// A run is a page loaded afresh in a browser of its own, then Enter, Space
// and Esc (or the keys of VELUDRA_SOAK_KEYS) at the program's pace
// (?speed=8), each screen waited for, and two seconds more; more
// JSC_ variables for the web process may be given in the environment
// (JSC_useOMGJIT=false, say) and are passed on, and VELUDRA_SOAK_BROWSER_ARGS
// adds options to MiniBrowser's command line (its WebKitSettings and
// features, such as --features=-CanvasUsesAcceleratedDrawing);
// VELUDRA_SOAK_LOGS names a folder for each run's output of the browser
// (run-N.log).
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { headlessScreen, keyName, waitForScreen } from '../../tests/web/browser.mjs';
import { countCrashes } from './webkit_runs.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const [build = join(root, 'build'), site = join(root, 'build-web/site'), runsText = '100',
       sideText = '4'] = process.argv.slice(2);
const veludra = join(build, 'veludra');
const keys = (process.env.VELUDRA_SOAK_KEYS || 'enter space esc').split(' ').filter(Boolean);
const screens = keys.map((_, i) => headlessScreen(veludra, keys.slice(0, i + 1).join(' ')));
const menu = headlessScreen(veludra, '');

await countCrashes({
  folder: site,
  count: Number(runsText),
  side: Number(sideText),
  noun: 'run',
  what: `${runsText} three-sides runs (${keys.join(' ')})`,
  logFile: (number) => (process.env.VELUDRA_SOAK_LOGS ? join(process.env.VELUDRA_SOAK_LOGS, `run-${number}.log`) : null),
  visit: async (tab, url, progress) => {
    progress.step = 'loading';
    await tab.goto(`${url}?speed=8&lang=it`);
    await waitForScreen(tab, menu, 'the menu', 30000);
    for (let i = 0; i < keys.length; ++i) {
      progress.step = keys[i];
      await tab.key(keyName(keys[i]));
      await waitForScreen(tab, screens[i], keys.slice(0, i + 1).join(' '), 60000);
    }
    // A while at the last screen, for what the engine still compiles.
    progress.step = 'after the last key';
    await tab.waitForTimeout(2000);
    await tab.evaluate(() => true);
  },
});
