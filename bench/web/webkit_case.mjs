// The reduced WebKit case (tests/web/webkit_case/case.html: boxes put on a
// 2D canvas, nothing of the program) loaded again and again in WebKitGTK
// (WebKitWebDriver and its MiniBrowser, under one Xvfb), counting the loads
// whose web content process crashed. By hand, not part of the test suite.
//
//   node bench/web/webkit_case.mjs [QUERY] [LOADS] [SIDE_BY_SIDE] [SECONDS]
//   ('' , 24, 6 and 20 by default: each load held 20 s)
// QUERY is the case's own (willReadFrequently, every=N, perFrame); as for
// webkit_soak.mjs, VELUDRA_SOAK_BROWSER_ARGS adds options to MiniBrowser's
// command line (--features=-CanvasUsesAcceleratedDrawing, say), JSC_
// variables in the environment go to the web process, and
// VELUDRA_TEST_DISPLAY names the Xvfb's display.
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { countCrashes } from './webkit_runs.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const [query = '', loadsText = '24', sideText = '6', secondsText = '20'] = process.argv.slice(2);

await countCrashes({
  folder: join(root, 'tests/web/webkit_case'),
  count: Number(loadsText),
  side: Number(sideText),
  noun: 'load',
  what: `${loadsText} loads of case.html${query ? `?${query}` : ''}, ${secondsText} s each,`,
  visit: async (tab, url) => {
    await tab.goto(`${url}case.html${query ? `?${query}` : ''}`);
    const end = Date.now() + Number(secondsText) * 1000;
    // The driver's question once a second: a gone process fails it.
    while (Date.now() < end) {
      await tab.waitForTimeout(1000);
      await tab.evaluate(() => document.getElementById('count').textContent);
    }
  },
});
