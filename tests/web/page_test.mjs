// The browser page end to end, in Debian's headless Chromium: the site served
// on 127.0.0.1, keys typed, the canvas read back and compared pixel for pixel
// with the headless runner's screen after the same keys. Also the page
// around the canvas (title, the words for screen readers, the whole-factor
// scaling, no scrolling on cursor keys), leaving a lesson with Shift+Esc, the
// end and the restart, the offline reload, the single-file page, and no
// error in the page's console throughout.
//
// usage: node page_test.mjs VELUDRA SITE [--picture FILE.png]
//   VELUDRA  the native program (build/veludra), for the expected screens
//   SITE     the built site (build-web/site; veludra-single.html beside it)
// The page runs at ?speed=8, so the constructions take seconds; the screen at
// each key prompt is the same at any speed.
import assert from 'node:assert/strict';
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';
import { differingPixels, headlessScreen, pressKeys, serve, startBrowser, waitForScreen } from './browser.mjs';

const [veludra, site, ...rest] = process.argv.slice(2);
if (!veludra || !site) {
  console.error('usage: node page_test.mjs VELUDRA SITE [--picture FILE.png]');
  process.exit(2);
}
const picture = rest[0] === '--picture' ? rest[1] : null;

const toMenu = (item) => 'down '.repeat(item);
const screens = [
  { name: 'the menu', keys: '' },
  { name: 'the menu after Down Down', keys: 'down down' },
  { name: 'three sides, first build', keys: 'enter x', picture: true },
  { name: 'two sides and the included angle, first build', keys: `${toMenu(1)}enter x` },
  { name: 'one side and the adjacent angles, first build', keys: `${toMenu(2)}enter x` },
  { name: 'three angles, first triangle built', keys: `${toMenu(3)}enter x x` },
  { name: 'centroid, the first triangle', keys: `${toMenu(4)}enter` },
  { name: 'orthocentre, the first triangle', keys: `${toMenu(5)}enter` },
  { name: 'centroid after 50 steps', keys: `${toMenu(4)}enter${' x'.repeat(50)}` },
];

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
const consoleErrors = [];
const page = await browser.context.newPage();
page.on('console', (message) => {
  if (message.type() === 'error') consoleErrors.push(message.text());
});
page.on('pageerror', (error) => consoleErrors.push(String(error)));

const menu = headlessScreen(veludra, '');
const address = `${server.url}?speed=8`;
async function openAtMenu(url = address) {
  await page.goto(url);
  await waitForScreen(page, menu, 'the menu after loading');
}

try {
  for (const screen of screens) {
    await check(`${screen.name} ("${screen.keys}")`, async () => {
      const expected = headlessScreen(veludra, screen.keys);
      await openAtMenu();
      await pressKeys(page, screen.keys);
      await waitForScreen(page, expected, screen.name);
      if (screen.picture && picture) {
        // The README's picture: the screen at its own size, with the bar above.
        await page.setViewportSize({ width: 700, height: 520 });
        await page.waitForFunction(() => document.getElementById('screen').style.width === '640px');
        await waitForScreen(page, expected, screen.name);
        await page.screenshot({ path: picture });
        await page.setViewportSize({ width: 1280, height: 1024 });
      }
    });
  }

  await check('the page around the screen', async () => {
    await openAtMenu();
    assert.equal(await page.title(), 'Veludra');
    assert.equal(await page.getAttribute('html', 'lang'), 'it');
    assert.ok((await page.getAttribute('meta[name="description"]', 'content')).length > 20);
    // Stage 1280 x (1024 - header): the largest whole factor is 2.
    const size = await page.evaluate(() => {
      const style = document.getElementById('screen').style;
      return [style.width, style.height];
    });
    assert.deepEqual(size, ['1280px', '960px']);
    await page.waitForFunction(() => document.getElementById('spoken').textContent.includes('Veludra'));
    // Every text of the menu, one line each, the latest written last: the
    // first item, written again in the highlight's colour.
    const lines = (await page.textContent('#spoken')).split('\n');
    assert.equal(lines.length, 8, lines.join(' | '));
    assert.equal(lines[0], 'Veludra');
    assert.equal(lines[7], 'Costruzione - Dati i 3 lati');
    // Any other key beeps (Web Audio, started by the first key) and changes nothing.
    await pressKeys(page, 'x space');
    await pressKeys(page, 'down down');
    await waitForScreen(page, headlessScreen(veludra, 'x space down down'), 'the menu after Down Down');
    assert.equal(await page.evaluate(() => window.scrollY), 0, 'a key scrolled the page');
    await pressKeys(page, 'enter');
    await page.waitForFunction(() => document.title.startsWith('Veludra: '));
  });

  await check('keys typed while the program loads are kept for it', async () => {
    await page.goto(address, { waitUntil: 'domcontentloaded' });
    await pressKeys(page, 'down down');
    await waitForScreen(page, headlessScreen(veludra, 'down down'), 'the menu after early keys');
  });

  await check('Shift+Esc leaves a construction for the menu at once', async () => {
    await openAtMenu();
    await pressKeys(page, 'enter x');
    await page.waitForFunction(() => document.title !== 'Veludra');
    await page.keyboard.press('Shift+Escape');
    await waitForScreen(page, menu, 'the menu after Shift+Esc');
    await page.waitForFunction(() => document.title === 'Veludra');
  });

  await check('Ctrl+P holds the lesson; keys typed meanwhile wait for the resume', async () => {
    await openAtMenu();
    const start = headlessScreen(veludra, `${toMenu(4)}enter`);
    await pressKeys(page, `${toMenu(4)}enter`);
    await waitForScreen(page, start, 'the centroid lesson');
    await page.keyboard.press('Control+p');
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('pausa'));
    await pressKeys(page, 'x x');
    // Unpaused, a step starts drawing as soon as its key is handled.
    assert.equal(await differingPixels(page, start), 0, 'a step was taken while paused');
    await page.keyboard.press('Control+p');
    await page.waitForFunction(() => !document.getElementById('status').textContent.includes('pausa'));
    await waitForScreen(page, headlessScreen(veludra, `${toMenu(4)}enter x x`), 'two steps after the pause');
  });

  await check('F11 and the button show the screen on the whole display, scaled by whole factors', async () => {
    await openAtMenu();
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement === document.getElementById('stage'));
    // 1280 x 1024 with no bar above: factor 2, centred, 32 px bars above and below.
    await page.waitForFunction(() => document.getElementById('screen').style.top === '32px');
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await waitForScreen(page, menu, 'the menu after full screen and back');
  });

  await check('Esc at the menu ends the program; a key starts it again', async () => {
    await openAtMenu();
    await pressKeys(page, 'esc');
    await page.waitForSelector('#restart:not([hidden])');
    await waitForScreen(page, headlessScreen(veludra, 'esc'), 'the screen after the end');
    assert.match(await page.textContent('#status'), /terminato/);
    await pressKeys(page, 'x');
    await waitForScreen(page, menu, 'the menu after starting again');
    assert.equal(await page.isHidden('#restart'), true);
    // And the last menu item ends it too; a click starts it again.
    await pressKeys(page, 'up enter');
    await page.waitForSelector('#restart:not([hidden])');
    await page.click('#restart');
    await waitForScreen(page, menu, 'the menu after a click');
  });

  await check('a page opened once opens again with no network', async () => {
    await openAtMenu();
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await server.stop();
    await page.reload();
    await waitForScreen(page, menu, 'the menu after an offline reload');
    await pressKeys(page, `${toMenu(4)}enter x x`);
    await waitForScreen(page, headlessScreen(veludra, `${toMenu(4)}enter x x`), 'a lesson offline');
  });

  await check('the single-file page opens from a file', async () => {
    await openAtMenu(pathToFileURL(join(site, '..', 'veludra-single.html')).href + '?speed=8');
    await pressKeys(page, `${toMenu(5)}enter x`);
    await waitForScreen(page, headlessScreen(veludra, `${toMenu(5)}enter x`), 'a lesson from a file');
  });

  await check('no errors in the page\'s console', async () => {
    assert.deepEqual(consoleErrors, []);
  });
} finally {
  await browser.close();
  await server.stop().catch(() => {});
}

if (failures.length > 0) {
  console.log(`${failures.length} browser check(s) failed`);
  process.exit(1);
}
console.log('all browser checks passed');
