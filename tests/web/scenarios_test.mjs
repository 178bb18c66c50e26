// The table of interactive scenarios (tests/scenarios/interactive.json; its
// format is in tests/scenarios/README.md) on the page, in Debian's headless
// Chromium: each row's steps given on a freshly opened page, then, once the
// program waits for a key (the canvas at the headless screen of the keys
// the session holds, read through the page's link), the state line must
// say paused or not as the row says, the canvas must show the headless
// runner's screen of the row's keys pixel for pixel (paused, but for the
// key prompt's marker, held in either phase of its blink), and the page
// must have had no error. Also the bar's greyed step back and forward, and
// ?keys=esc, an address whose keys end the program.
//
// usage: node scenarios_test.mjs VELUDRA SITE [SCENARIOS]
//   VELUDRA    the native program (build/veludra), for the expected screens
//   SITE       the built site (build-web/site)
//   SCENARIOS  the table (tests/scenarios/interactive.json unless given)
// The page runs at ?speed=8, as the window's test does: the constructions'
// animations last seconds, long enough for the steps given during one.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, startBrowser, waitForScreen, checks } from './browser.mjs';
import { endedState, giveSteps, promptMarker, sameSpelling, screens, waitIdle,
         watchErrors } from './session.mjs';

const [veludra, site, table = join(dirname(fileURLToPath(import.meta.url)), '..', 'scenarios', 'interactive.json')] =
  process.argv.slice(2);
if (!veludra || !site) {
  console.error('usage: node scenarios_test.mjs VELUDRA SITE [SCENARIOS]');
  process.exit(2);
}
const scenarios = JSON.parse(readFileSync(table, 'utf8'));
const screenOf = screens(veludra);

const { check, finish } = checks();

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
        await giveSteps(page, scenario.steps, screenOf, watch);
        const paused = scenario.paused ?? false;
        await page.waitForFunction((wanted) => document.getElementById('status').textContent.includes('pausa') === wanted,
                                   paused, { timeout: 5000, polling: 20 })
          .catch(() => { throw new Error(paused ? 'the state line does not say paused' : 'the state line says paused'); });
        await waitIdle(page, screenOf, { watch });
        assert.equal(await endedState(page), false, 'the program ended');
        await waitForScreen(page, screenOf(scenario.keys), `the screen of "${scenario.keys}"`, 5000,
                            paused ? promptMarker : null);
        await watch.check('the page');
      } finally {
        await page.close();
      }
    });
  }

  // The bar's own part: what the table cannot say, since a window's bar
  // may show it otherwise.
  await check('the bar greys the step back and forward when they have nothing to do', async () => {
    const page = await browser.context.newPage();
    const watch = watchErrors(page);
    try {
      await page.goto(`${server.url}?speed=8`);
      await waitForScreen(page, screenOf(''), 'the menu after loading');
      await page.mouse.move(5, 5);
      await page.mouse.move(10, 10);
      // After the steps, whether the step back and the step forward are greyed.
      const moments = [
        { steps: [], greyed: [true, true] },
        { steps: ['down', 'enter', 'idle'], greyed: [false, true] },
        { steps: ['pgup', 'idle'], greyed: [false, false] },
        { steps: ['pgup', 'idle'], greyed: [true, false] },
        { steps: ['ctrl+y', 'idle'], greyed: [false, false] },
        { steps: ['up', 'idle'], greyed: [false, true] },
      ];
      const done = [];
      for (const { steps, greyed } of moments) {
        await giveSteps(page, steps, screenOf, watch);
        done.push(...steps);
        await page.waitForFunction((expected) => {
          const back = document.getElementById('bar-back');
          const forward = document.getElementById('bar-forward');
          return back && forward && back.disabled === expected[0] && forward.disabled === expected[1];
        }, greyed, { timeout: 5000, polling: 20 }).catch(async () => {
          const shown = await page.evaluate(() => ['back', 'forward']
            .map((name) => document.getElementById(`bar-${name}`)?.disabled));
          throw new Error(`after "${done.join(' ')}" back and forward greyed: ${shown}, not ${greyed}`);
        });
      }
      await watch.check('the page');
    } finally {
      await page.close();
    }
  });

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
      assert.equal(sameSpelling((await waitIdle(page, screenOf, { watch })).keys), 'down');
      await watch.check('the page');
    } finally {
      await page.close();
    }
  });
} finally {
  await browser.close();
  await server.stop().catch(() => {});
}

finish('scenarios');
