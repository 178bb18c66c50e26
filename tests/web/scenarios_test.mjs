// The table of interactive scenarios (tests/scenarios/interactive.json; its
// format is in tests/scenarios/README.md) on the page, in Debian's headless
// Chromium: each row's steps given on a freshly opened page, then, once the
// program waits for a key, the keys the session holds (read through the
// page's link) must be the row's, the canvas must show the headless
// runner's screen of them pixel for pixel, the state line must say paused
// or not as the row says, and the page must have had no error. Also
// ?keys=esc, an address whose keys end the program.
//
// usage: node scenarios_test.mjs VELUDRA SITE [SCENARIOS]
//   VELUDRA    the native program (build/veludra), for the expected screens
//   SITE       the built site (build-web/site)
//   SCENARIOS  the table (tests/scenarios/interactive.json unless given)
// The page runs at ?speed=8: the constructions' animations last seconds,
// long enough for the steps given during one.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, startBrowser, waitForScreen } from './browser.mjs';
import { endedState, giveStep, pausedState, sameSpelling, screens, waitIdle,
         watchErrors } from './session.mjs';

const [veludra, site, table = join(dirname(fileURLToPath(import.meta.url)), '..', 'scenarios', 'interactive.json')] =
  process.argv.slice(2);
if (!veludra || !site) {
  console.error('usage: node scenarios_test.mjs VELUDRA SITE [SCENARIOS]');
  process.exit(2);
}
const scenarios = JSON.parse(readFileSync(table, 'utf8'));
const screenOf = screens(veludra);

const failures = [];
async function check(name, body) {
  const started = Date.now();
  try {
    await body();
    console.log(`ok    ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (error) {
    failures.push(name);
    console.log(`FAIL  ${name}\n      ${String(error.message || error).split('\n').join('\n      ')}`);
  }
}

const server = await serve(site);
const browser = await startBrowser();
try {
  for (const scenario of scenarios) {
    await check(scenario.name, async () => {
      const page = await browser.context.newPage();
      const watch = watchErrors(page);
      try {
        await page.goto(`${server.url}?speed=8`);
        await waitForScreen(page, screenOf(''), 'the menu after loading');
        for (const [index, step] of scenario.steps.entries()) {
          await giveStep(page, step, screenOf)
            .catch((error) => { throw new Error(`step ${index + 1} "${step}": ${error.message}`); });
        }
        const { keys } = await waitIdle(page, screenOf);
        assert.equal(sameSpelling(keys), sameSpelling(scenario.keys), 'the keys the session holds');
        assert.equal(await pausedState(page), scenario.paused ?? false, 'the state line says paused');
        assert.equal(await endedState(page), false, 'the program ended');
        await watch.check('the page');
      } finally {
        await page.close();
      }
    });
  }

  await check('?keys=esc: the program has ended, the state line says so, and a key starts it again', async () => {
    const page = await browser.context.newPage();
    const watch = watchErrors(page);
    try {
      await page.goto(`${server.url}?speed=8&keys=esc`);
      await page.waitForSelector('#restart:not([hidden])');
      await waitForScreen(page, screenOf('esc'), 'the screen after the end');
      assert.match(await page.textContent('#status'), /terminato/);
      await page.keyboard.press('x');
      await waitForScreen(page, screenOf(''), 'the menu after starting again');
      assert.equal(await endedState(page), false, 'the "start again" button after starting again');
      await page.keyboard.press('ArrowDown');
      assert.equal(sameSpelling((await waitIdle(page, screenOf)).keys), 'down');
      await watch.check('the page');
    } finally {
      await page.close();
    }
  });
} finally {
  await browser.close();
  await server.stop().catch(() => {});
}

if (failures.length > 0) {
  console.log(`${failures.length} scenario(s) failed`);
  process.exit(1);
}
console.log('all scenarios passed');
