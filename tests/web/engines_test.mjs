// The page's checks that every engine must pass, run in the one named:
// screens compared pixel for pixel with the headless runner's after the
// same keys, the keys that step back and forward and leave, the first press
// on each menu line starting that line's lesson, lessons driven by taps and
// the key bar, the offline reload, a new version deployed over an old one,
// the worker installed again after the browser dropped it, and the single
// file opened from file://. Chromium's own checks (its
// accessibility tree, routes that hold the program back, the flood of
// input) stay in page_test.mjs, touch_test.mjs and storm_test.mjs.
//
// usage: node engines_test.mjs ENGINE VELUDRA SITE
//   ENGINE   chromium, firefox or webkit (see engines.mjs)
//   VELUDRA  the native program (build/veludra), for the expected screens
//   SITE     the built site (build-web/site; veludra-single.html beside it)
// Every line of the report names the engine.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { checks, headlessScreen, keyName, serve, waitForScreen } from './browser.mjs';
import { deploy, versionsInUse, waitUntil } from './deploy.mjs';
import { openEngine, touchInput } from './engines.mjs';

const [engine, veludra, site] = process.argv.slice(2);
if (!engine || !veludra || !site) {
  console.error('usage: node engines_test.mjs ENGINE VELUDRA SITE');
  process.exit(2);
}

const toMenu = (item) => 'down '.repeat(item);
const screens = [
  { name: 'the menu after Down Down', keys: 'down down' },
  { name: 'three sides, first build', keys: 'enter x' },
  { name: 'two sides and the included angle, first build', keys: `${toMenu(1)}enter x` },
  { name: 'three angles, first triangle built', keys: `${toMenu(3)}enter x x` },
  { name: 'centroid after 5 steps', keys: `${toMenu(4)}enter x x x x x` },
  { name: 'orthocentre, the first triangle', keys: `${toMenu(5)}enter` },
];

// Screens by their keys, each run once.
const expected = new Map();
function screenOf(keys) {
  if (!expected.has(keys)) expected.set(keys, headlessScreen(veludra, keys));
  return expected.get(keys);
}

const { check: namedCheck, finish } = checks();

async function keys(tab, script) {
  for (const token of script.split(' ').filter(Boolean)) await tab.key(keyName(token));
}

// The viewport's CSS pixel at the middle of a screen pixel, or of an element.
async function pointOf(tab, x, y) {
  const box = await tab.evaluate(() => {
    const rect = document.getElementById('screen').getBoundingClientRect();
    return { x: rect.left, y: rect.top, width: rect.width, height: rect.height };
  });
  return { x: box.x + (x + 0.5) * box.width / 640, y: box.y + (y + 0.5) * box.height / 480 };
}
async function pressScreen(tab, x, y) {
  const point = await pointOf(tab, x, y);
  await tab.press(point.x, point.y);
}
async function pressButton(tab, id) {
  await waitUntil(tab, (id) => {
    const button = document.getElementById(id);
    return button !== null && !button.disabled && button.offsetParent !== null;
  }, id, `#${id} shown and enabled`);
  const box = await tab.evaluate((id) => {
    const rect = document.getElementById(id).getBoundingClientRect();
    return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
  }, id);
  await tab.press(box.x, box.y);
}
// The menu's item (0 to 6, the last ends the program) lies on text row
// 8 + 2 item - 1, 16 pixels a row.
const itemY = (item) => (8 + 2 * item - 1) * 16 + 8;

const server = await serve(site);
const tab = await openEngine(engine);

// A check that fails in WebKit says whether the web process had gone.
async function check(name, body) {
  await namedCheck(`${engine}: ${name}`, async () => {
    try {
      await body();
    } catch (error) {
      if (engine === 'webkit' && await tab.crashed().catch(() => true)) error.message += ' (the web process crashed)';
      throw error;
    }
  });
}
const address = `${server.url}?speed=8&lang=it`;
async function openAtMenu(url = address) {
  await tab.goto(url);
  await waitForScreen(tab, screenOf(''), 'the menu after loading');
}

try {
  for (const screen of screens) {
    await check(`${screen.name} ("${screen.keys}")`, async () => {
      await openAtMenu();
      await keys(tab, screen.keys);
      await waitForScreen(tab, screenOf(screen.keys), screen.name);
    });
  }

  await check('Page Up and Ctrl+Z step back, also mid-animation; Ctrl+Y steps forward again', async () => {
    await openAtMenu();
    await keys(tab, 'enter x');
    await waitForScreen(tab, screenOf('enter x'), 'the first build');
    await keys(tab, 'x pgup');
    await waitForScreen(tab, screenOf('enter x'), 'back from the second build');
    await tab.key('Control+z');
    await waitForScreen(tab, screenOf('enter'), 'back from the first build');
    await tab.key('Control+y');
    await waitForScreen(tab, screenOf('enter x'), 'the first build stepped forward');
  });

  await check('Shift+Esc leaves a construction for the menu; Esc at the menu ends; a key starts again', async () => {
    await openAtMenu();
    await keys(tab, 'enter x');
    await waitUntil(tab, () => document.title !== 'Veludra', null, 'the lesson\'s title');
    await tab.key('Shift+Escape');
    await waitForScreen(tab, screenOf(''), 'the menu after Shift+Esc');
    await keys(tab, 'esc');
    await waitUntil(tab, () => !document.getElementById('restart').hidden, null, 'the end');
    await waitForScreen(tab, screenOf('esc'), 'the screen after the end');
    await keys(tab, 'x');
    await waitForScreen(tab, screenOf(''), 'the menu after starting again');
  });

  // A press that no move came before (a whiteboard's pen, a touch monitor
  // that passes for a mouse): the page shows the key bar at once, which
  // moves the picture up, and the press must count where it was made. Each
  // press in a browser of its own, at a desktop's size with no bar yet: in
  // a tab that had a pointer before, the browser moves it over the new page.
  await check('the first press on each menu line, with no move before it, starts that line\'s lesson', async () => {
    for (let item = 0; item <= 6; ++item) {
      const own = await openEngine(engine);
      try {
        await own.goto(address);
        await waitForScreen(own, screenOf(''), 'the menu after loading');
        await own.evaluate(() => {
          window.barAtPress = null;
          window.addEventListener('pointerdown', () => {
            if (window.barAtPress === null) window.barAtPress = document.getElementById('bar').hidden;
          }, { capture: true });
        });
        await pressScreen(own, 320, itemY(item));
        assert.equal(await own.evaluate(() => window.barAtPress), true,
                     `line ${item}: the bar was shown before the press, so this was not a first press`);
        if (item === 6) {
          await waitUntil(own, () => !document.getElementById('restart').hidden, null, 'the end by the last line');
        } else {
          await waitForScreen(own, screenOf(`${toMenu(item)}enter`), `line ${item}'s lesson`);
        }
      } finally {
        await own.close();
      }
    }
  });

  // On a touch screen the bar is there from the start; without touch input
  // (WebKitGTK's driver) the first click brings it.
  await check(`a lesson by ${touchInput[engine] ? 'taps' : 'clicks'} on the picture and the key bar, stepped back and forward`, async () => {
    const driven = await openEngine(engine, { width: 1024, height: 768 }, { touch: touchInput[engine] });
    try {
      await driven.goto(address);
      await waitForScreen(driven, screenOf(''), 'the menu');
      const steps = [`${toMenu(4)}enter`];
      await pressScreen(driven, 320, itemY(4));
      await waitForScreen(driven, screenOf(steps.join(' ')), 'the centroid lesson');
      await pressScreen(driven, 300, 200);
      steps.push('space');
      await waitForScreen(driven, screenOf(steps.join(' ')), 'a step by the picture');
      await pressButton(driven, 'bar-step');
      steps.push('space');
      await waitForScreen(driven, screenOf(steps.join(' ')), 'a step by the bar');
      await pressButton(driven, 'bar-back');
      await waitForScreen(driven, screenOf(steps.slice(0, -1).join(' ')), 'the bar\'s step back');
      await pressButton(driven, 'bar-forward');
      await waitForScreen(driven, screenOf(steps.join(' ')), 'the bar\'s step forward');
      await pressButton(driven, 'bar-menu');
      steps.push('menu');
      await waitForScreen(driven, screenOf(steps.join(' ')), 'the menu from the bar');
    } finally {
      await driven.close();
    }
  });

  await check('the single-file page opens from a file', async () => {
    await openAtMenu(pathToFileURL(join(site, '..', 'veludra-single.html')).href + '?speed=8&lang=it');
    await keys(tab, `${toMenu(5)}enter x`);
    await waitForScreen(tab, screenOf(`${toMenu(5)}enter x`), 'a lesson from a file');
  });

  await check('a new version deployed over an old one is taken whole, at the next visit', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'veludra-deploy-'));
    const deployed = await serve(folder);
    try {
      const first = deploy(site, folder, 1, 40);
      await tab.goto(`${deployed.url}?speed=8&lang=it`);
      await waitForScreen(tab, screenOf(''), 'the first version');
      await tab.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      assert.deepEqual(await versionsInUse(tab), { page: '1', glue: '1', program: '1' });
      const second = deploy(site, folder, 2, 30);
      await tab.goto(`${deployed.url}?speed=8&lang=it`);
      await waitForScreen(tab, screenOf(''), 'the visit during the deploy');
      assert.deepEqual(await versionsInUse(tab), { page: '1', glue: '1', program: '1' },
                       'a visit before the new version is installed is of the old one');
      await waitUntil(tab, () => navigator.serviceWorker.getRegistration()
        .then((registration) => registration.waiting !== null && registration.waiting.state === 'installed'),
      null, 'the new version installed, waiting');
      assert.ok(await tab.evaluate((name) => caches.has(name), `veludra-${second.version}`));
      assert.ok(await tab.evaluate((name) => caches.has(name), `veludra-${first.version}`),
                'the old version\'s files went while its page was open');
      await tab.reload();
      await waitUntil(tab, () => window.deployedPage === '2', null, 'the page of the second version');
      await waitForScreen(tab, screenOf(''), 'the second version');
      assert.deepEqual(await versionsInUse(tab), { page: '2', glue: '2', program: '2' });
    } finally {
      await deployed.stop();
      rmSync(folder, { recursive: true, force: true });
    }
  });

  // Safari drops a site's storage, its service worker with it, after seven
  // days unused (not for a page added to the home screen): the next visit
  // online must install it again, and the page then open offline (below).
  await check('a worker and storage dropped after a week unused come back at the next visit online', async () => {
    await openAtMenu();
    await tab.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await tab.evaluate(async () => {
      for (const registration of await navigator.serviceWorker.getRegistrations()) await registration.unregister();
      for (const name of await caches.keys()) await caches.delete(name);
      localStorage.clear();
    });
    await tab.goto(address);
    await waitForScreen(tab, screenOf(''), 'the menu at the visit after');
    await waitUntil(tab, () => navigator.serviceWorker.getRegistration()
      .then((registration) => registration !== undefined && registration.active !== null), null,
    'the worker installed again');
    assert.ok((await tab.evaluate(() => caches.keys())).length > 0, 'no files kept for offline use');
  });

  // Last: it stops the server.
  await check('a page opened once opens again with no network', async () => {
    await openAtMenu();
    await tab.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await server.stop();
    await tab.reload();
    await waitForScreen(tab, screenOf(''), 'the menu after an offline reload');
    await keys(tab, `${toMenu(4)}enter x x`);
    await waitForScreen(tab, screenOf(`${toMenu(4)}enter x x`), 'a lesson offline');
  });

  await check('no error in the page', async () => {
    assert.deepEqual(tab.errors, []);
    assert.equal(await tab.evaluate(() => document.getElementById('problem').hidden), true,
                 'the page shows a problem');
    assert.equal(await tab.crashed(), false, 'the web content\'s process crashed');
  });
} finally {
  await tab.close();
  await server.stop().catch(() => {});
}

finish(`${engine} checks`);
