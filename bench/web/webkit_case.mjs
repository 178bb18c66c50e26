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
import { serve } from '../../tests/web/browser.mjs';
import { openEngine, startXvfb } from '../../tests/web/engines.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const [query = '', loadsText = '24', sideText = '6', secondsText = '20'] = process.argv.slice(2);
const loads = Number(loadsText);
const browserArguments = (process.env.VELUDRA_SOAK_BROWSER_ARGS || '').split(' ').filter(Boolean);
const environment = Object.fromEntries(Object.entries(process.env).filter(([name]) => name.startsWith('JSC_')));

const server = await serve(join(root, 'tests/web/webkit_case'));
const { display, xvfb } = await startXvfb();
let next = 0;
let crashes = 0;
let failures = 0;
const started = Date.now();

async function one(number) {
  const tab = await openEngine('webkit', { width: 1024, height: 768 }, { environment, browserArguments, display });
  try {
    await tab.goto(`${server.url}case.html${query ? `?${query}` : ''}`);
    const end = Date.now() + Number(secondsText) * 1000;
    // The driver's question once a second: a gone process fails it.
    while (Date.now() < end) {
      await tab.waitForTimeout(1000);
      await tab.evaluate(() => document.getElementById('count').textContent);
    }
  } catch (error) {
    const crashed = /crash|invalid session|parse script result/i.test(String(error.message)) || await tab.crashed();
    if (crashed) ++crashes; else ++failures;
    console.log(`load ${number}: ${crashed ? 'crashed' : 'failed'}: ${String(error.message).split('\n')[0]}`);
  } finally {
    await tab.close();
  }
}

async function worker() {
  while (next < loads) await one(++next);
}
try {
  await Promise.all(Array.from({ length: Number(sideText) }, worker));
} finally {
  await server.stop();
  xvfb.kill();
}
const seconds = (Date.now() - started) / 1000;
console.log(`${loads} loads of case.html${query ? `?${query}` : ''}, ${secondsText} s each, in WebKitGTK: ` +
            `${crashes} crashed, ${failures} failed otherwise, ${seconds.toFixed(0)} s` +
            `${Object.keys(environment).length ? ` with ${JSON.stringify(environment)}` : ''}` +
            `${browserArguments.length ? ` and MiniBrowser ${browserArguments.join(' ')}` : ''}`);
process.exit(crashes + failures > 0 ? 1 : 0);
