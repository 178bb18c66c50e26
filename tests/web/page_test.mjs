// The browser page end to end, in Debian's headless Chromium: the site served
// on 127.0.0.1, keys typed, the canvas read back and compared pixel for pixel
// with the headless runner's screen after the same keys. Also the page
// around the canvas (title, the words for screen readers, the whole-factor
// scaling, no scrolling on cursor keys), leaving a lesson with Shift+Esc,
// stepping back and forward, ?keys= and the link of a moment, the end and
// the restart, the offline reload, a new version deployed over an old one,
// the single-file page, the page in German (?lang=de) and in a Spanish
// browser, the language chooser, the menu shown while the program loads,
// and no error in the page's console throughout.
//
// usage: node page_test.mjs VELUDRA SITE [--picture FILE.png]
//   VELUDRA  the native program (build/veludra), for the expected screens
//   SITE     the built site (build-web/site; veludra-single.html beside it)
// The page runs at ?speed=8, so the constructions take seconds; the screen at
// each key prompt is the same at any speed.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';
import { differingPixels, headlessScreen, headlessTrace, liveRegion, pressKeys, serve, startBrowser,
         waitForScreen, checks } from './browser.mjs';
import { deploy, versionsInUse, waitUntil } from './deploy.mjs';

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

const { check, finish } = checks();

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
        // The README's picture: the screen at its own size, with the header
        // above and the bar's room below.
        await page.setViewportSize({ width: 656, height: 600 });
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
    // Any other key beeps (Web Audio, started by the first key) and changes nothing.
    await pressKeys(page, 'x space');
    await pressKeys(page, 'down down');
    await waitForScreen(page, headlessScreen(veludra, 'x space down down'), 'the menu after Down Down');
    assert.equal(await page.evaluate(() => window.scrollY), 0, 'a key scrolled the page');
    await pressKeys(page, 'enter');
    await page.waitForFunction(() => document.title.startsWith('Veludra: '));
  });

  // The words a screen reader gets are the screen's: read from Chromium's
  // accessibility tree, at the menu, after each construction of the
  // three-sides lesson and at the end.
  await check('the live region says what the screen shows, the menu as a list with its chosen item', async () => {
    const lines = async () => {
      const region = await liveRegion(page, '#spoken');
      assert.equal(region.live, 'polite');
      return region.lines;
    };
    const items = ['Costruzione - Dati i 3 lati', "Costruzione - Dati 2 lati e l'angolo compreso",
                   'Costruzione - Dato 1 lato e gli angoli adiacenti', 'Costruzione - Dati 3 angoli',
                   'Variazione del Baricento al variare dei lati',
                   "Variazione dell' Ortocentro al variare degli angoli",
                   'Fine dei giochi con i triangoli'];
    await openAtMenu();
    await page.waitForFunction(() => document.getElementById('spoken').textContent !== '');
    assert.deepEqual(await lines(), ['Veludra', `voce scelta: ${items[0]}`, ...items.slice(1)]);
    // A move says the item the highlight has reached, not the one it left.
    await pressKeys(page, 'down down');
    await waitForScreen(page, headlessScreen(veludra, 'down down'), 'the menu after Down Down');
    assert.deepEqual(await lines(), [`voce scelta: ${items[2]}`]);

    // The three-sides lesson writes its readout of the two base angles after
    // each construction in the colour it finds: black on black (unseen) after
    // the first, white after the second.
    const readout = headlessTrace(veludra, 'enter x x')
      .filter((line) => line.startsWith('print_number 1 '))
      .map((line) => JSON.parse(line.slice(line.indexOf('"'))).trim());
    assert.equal(readout.length, 4, 'the readout is written after each construction');
    await openAtMenu();
    await pressKeys(page, 'enter x');
    await waitForScreen(page, headlessScreen(veludra, 'enter x'), 'three sides, first build');
    const first = (await lines()).join('\n');
    assert.ok(first.includes('3° CRITERIO DI UGUAGLIANZA dei triangoli'), first);
    assert.ok(!first.includes(readout[0]) && !first.includes(readout[1]), `said unseen: ${first}`);
    await pressKeys(page, 'x');
    await waitForScreen(page, headlessScreen(veludra, 'enter x x'), 'three sides, second build');
    assert.ok((await lines()).includes(`${readout[2]} ${readout[3]}`), (await lines()).join('\n'));

    // At the end the screen is blank, and so is the region.
    await pressKeys(page, 'esc esc');
    await page.waitForSelector('#restart:not([hidden])');
    assert.deepEqual(await lines(), []);
    await pressKeys(page, 'x');
    await waitForScreen(page, menu, 'the menu after starting again');
    assert.deepEqual(await lines(), ['Veludra', `voce scelta: ${items[0]}`, ...items.slice(1)]);
    // The last item ends it too: what it writes before its last clear is unseen.
    await pressKeys(page, 'up enter');
    await page.waitForSelector('#restart:not([hidden])');
    assert.deepEqual(await lines(), []);
  });

  await check('keys typed while the program loads are kept for it', async () => {
    await page.goto(address, { waitUntil: 'domcontentloaded' });
    await pressKeys(page, 'down down');
    await waitForScreen(page, headlessScreen(veludra, 'down down'), 'the menu after early keys');
  });

  // The program's WebAssembly held back by the test, in a browser of its own
  // (no service worker of the other checks' answers for it): until it comes,
  // the page shows the program's own first screen, and only at a plain
  // address; a program that cannot load leaves no menu that does not answer.
  await check('while the program loads the page shows its menu, in its language, and keeps the keys', async () => {
    const own = await startBrowser({ width: 656, height: 600 }, { serviceWorkers: 'block' });
    try {
      const tab = await own.context.newPage();
      tab.on('pageerror', (error) => consoleErrors.push(String(error)));
      // Each request for it waits for the gate of its time.
      let gate = null;
      const hold = () => {
        let open;
        gate = new Promise((resolve) => { open = resolve; });
        return open;
      };
      await tab.route(/veludra\.wasm/, async (route) => {
        await gate;
        await route.continue();
      });
      const blank = () => tab.evaluate(() => !new Uint32Array(document.getElementById('screen').getContext('2d')
        .getImageData(0, 0, 640, 480).data.buffer).some((pixel) => (pixel & 0xFFFFFF) !== 0));

      let open = hold();
      await tab.goto(`${server.url}?lang=en`, { waitUntil: 'domcontentloaded' });
      await waitForScreen(tab, headlessScreen(veludra, '', 'en'), 'the English menu before the program');
      assert.equal(await tab.evaluate(() => document.getElementById('screen').width), 640,
                   'the program sized the canvas already');
      await pressKeys(tab, 'down');
      open();
      await waitForScreen(tab, headlessScreen(veludra, 'down', 'en'), 'the menu after the Down pressed while loading');
      await tab.waitForFunction(() => document.getElementById('screen').style.width === '640px');

      // A moment of a lesson is the program's to show: nothing before it.
      open = hold();
      await tab.goto(`${server.url}?lang=en&keys=enter`, { waitUntil: 'domcontentloaded' });
      assert.ok(await blank(), 'the menu painted at an address that opens a lesson');
      open();
      await waitForScreen(tab, headlessScreen(veludra, 'enter', 'en'), 'the lesson of the link');

      await tab.unroute(/veludra\.wasm/);
      await tab.route(/veludra\.wasm/, (route) => route.fulfill({ status: 404, body: '' }));
      await tab.goto(server.url);
      await tab.waitForSelector('#problem:not([hidden])');
      assert.ok(await blank(), 'the menu stayed on the canvas of a program that could not load');
    } finally {
      await own.close();
    }
  });

  await check('the browser keeps the keys that are not the program\'s', async () => {
    await openAtMenu();
    const prevented = await page.evaluate(() => [
      { key: 'r', ctrlKey: true }, { key: 'Shift', shiftKey: true }, { key: 'ArrowDown' },
    ].map((init) => {
      const event = new KeyboardEvent('keydown', { ...init, cancelable: true, bubbles: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    }));
    assert.deepEqual(prevented, [false, false, true], 'Ctrl+R, Shift, Down: which the page kept from the browser');
    await waitForScreen(page, headlessScreen(veludra, 'down'), 'the menu after the Down the program took');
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
    await page.waitForFunction(() => document.fullscreenElement === document.documentElement);
    // 1280 x 1024 less the header's row of 36 px: factor 2, centred below it.
    await page.waitForFunction(() => document.getElementById('screen').style.top === '50px');
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.click('#menu-button');
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await waitForScreen(page, menu, 'the menu after full screen and back');
  });

  // An iPhone's Safari has no Fullscreen API: there the picture already
  // takes the largest room the viewport gives, and no button offers more.
  await check('without the Fullscreen API the full-screen buttons are hidden', async () => {
    const own = await startBrowser({ width: 390, height: 844 }, { hasTouch: true, isMobile: true, serviceWorkers: 'block' });
    try {
      await own.context.addInitScript(() => {
        for (const name of ['requestFullscreen', 'webkitRequestFullscreen']) delete Element.prototype[name];
        Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false });
      });
      const tab = await own.context.newPage();
      tab.on('pageerror', (error) => consoleErrors.push(String(error)));
      await tab.goto(`${server.url}?speed=8`);
      await waitForScreen(tab, menu, 'the menu without full screen');
      await tab.locator('#bar-start').waitFor({ state: 'visible' });
      // The menu's button is hidden itself, not only with the menu.
      assert.equal(await tab.evaluate(() => document.getElementById('fullscreen').hidden), true, 'the menu\'s button');
      assert.equal(await tab.isHidden('#bar-fullscreen'), true, 'the bar\'s button');
      await pressKeys(tab, 'F11');
      await pressKeys(tab, 'down');
      await waitForScreen(tab, headlessScreen(veludra, 'down'), 'the menu after F11 with no full screen');
    } finally {
      await own.close();
    }
    // And with it, both are there.
    await openAtMenu();
    await page.click('#menu-button');
    assert.equal(await page.isHidden('#fullscreen'), false);
    await page.click('#menu-button');
  });

  // The WebAssembly comes packed where the browser can unpack it, else whole
  // (Safari before 16.4), and whole too where the packed file cannot be had.
  await check('the program loads from the whole WebAssembly where the packed one cannot serve', async () => {
    const cases = [
      { name: 'no DecompressionStream', init: () => { delete window.DecompressionStream; }, asks: ['veludra.wasm'] },
      { name: 'the packed file missing', missing: 'veludra.wasm.gz', asks: ['veludra.wasm.gz', 'veludra.wasm'] },
      { name: 'a browser that unpacks', asks: ['veludra.wasm.gz'] },
    ];
    for (const { name, init, missing, asks } of cases) {
      const own = await startBrowser(undefined, { serviceWorkers: 'block' });
      try {
        if (init) await own.context.addInitScript(init);
        const asked = [];
        await own.context.route('**/veludra.wasm*', (route) => {
          const file = new URL(route.request().url()).pathname.split('/').pop();
          asked.push(file);
          return file === missing ? route.fulfill({ status: 404 }) : route.continue();
        });
        const tab = await own.context.newPage();
        await tab.goto(`${server.url}?speed=8`);
        await pressKeys(tab, 'down');
        await waitForScreen(tab, headlessScreen(veludra, 'down'), `the program's menu, ${name}`);
        assert.deepEqual(asked, asks, name);
      } finally {
        await own.close();
      }
    }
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

  await check('?lang=de: the screen, the page\'s words and the title in German', async () => {
    // Every word of the Italian page that follows the language has its translations.
    await openAtMenu();
    const untranslated = await page.evaluate(() => {
      const texts = window.veludraPageTexts;
      const missing = (italian) => !(texts[italian] && ['en', 'fr', 'es', 'de'].every((l) => texts[italian][l]));
      const words = [...document.querySelectorAll('[data-text]')].map((e) => e.textContent.replace(/\s+/g, ' ').trim());
      for (const element of document.querySelectorAll('[data-attributes]')) {
        for (const name of element.dataset.attributes.split(' ')) words.push(element.getAttribute(name));
      }
      return words.filter(missing);
    });
    assert.deepEqual(untranslated, []);
    await page.goto(`${address}&lang=de`);
    await waitForScreen(page, headlessScreen(veludra, '', 'de'), 'the German menu');
    assert.equal(await page.getAttribute('html', 'lang'), 'de');
    assert.equal(await page.inputValue('#language'), 'de');
    assert.equal(await page.textContent('#keys-heading'), 'Tasten');
    assert.equal(await page.textContent('#status'),
                 'Pfeile und Eingabe zum Wählen, eine Taste zum Weitergehen, Esc für das Menü.');
    assert.equal(await page.getAttribute('#fullscreen', 'title'), 'Vollbild (F11 oder Alt+Eingabe)');
    await page.waitForFunction(() => document.getElementById('spoken').textContent.includes('Konstruktion'));
    await pressKeys(page, `${toMenu(1)}enter x`);
    await waitForScreen(page, headlessScreen(veludra, `${toMenu(1)}enter x`, 'de'), 'the first criterion in German');
    assert.equal(await page.title(), 'Veludra: Kongruenzsatz SWS');
  });

  await check('a Spanish browser gets Spanish; the chooser\'s language is kept', async () => {
    const spanish = await startBrowser(undefined, { locale: 'es-ES' });
    try {
      const tab = await spanish.context.newPage();
      tab.on('pageerror', (error) => consoleErrors.push(String(error)));
      await tab.goto(address);
      await waitForScreen(tab, headlessScreen(veludra, '', 'es'), 'the Spanish menu');
      assert.equal(await tab.getAttribute('html', 'lang'), 'es');
      assert.equal(await tab.textContent('#keys-heading'), 'Teclas');
      await pressKeys(tab, `${toMenu(3)}enter x`);
      await waitForScreen(tab, headlessScreen(veludra, `${toMenu(3)}enter x`, 'es'), 'three angles in Spanish');
      // Another language keeps the moment: the same keys, now in French.
      await tab.click('#menu-button');
      await Promise.all([tab.waitForNavigation(), tab.selectOption('#language', 'fr')]);
      await waitForScreen(tab, headlessScreen(veludra, `${toMenu(3)}enter x`, 'fr'),
                          'three angles in French after choosing it');
      await tab.goto(address);
      await waitForScreen(tab, headlessScreen(veludra, '', 'fr'), 'the French menu, remembered');
      assert.equal(await tab.getAttribute('html', 'lang'), 'fr');
    } finally {
      await spanish.close();
    }
  });

  await check('Page Up and Ctrl+Z step back, also mid-animation; Ctrl+Y steps forward again', async () => {
    await openAtMenu();
    await pressKeys(page, 'enter x');
    await waitForScreen(page, headlessScreen(veludra, 'enter x'), 'the first build');
    // The second build's animation is under way when Page Up comes.
    await pressKeys(page, 'x pgup');
    await waitForScreen(page, headlessScreen(veludra, 'enter x'), 'back from the second build');
    await page.keyboard.press('Control+z');
    await waitForScreen(page, headlessScreen(veludra, 'enter'), 'back from the first build');
    await page.keyboard.press('Control+y');
    await waitForScreen(page, headlessScreen(veludra, 'enter x'), 'the first build stepped forward');
  });

  // The program hands over a box of its pixels at every wait, faster than a
  // display shows them while it draws: the page puts them on the canvas in
  // one go an animation frame, and the canvas is then all the program's
  // latest pixels, however many boxes came, also across a change of size.
  await check('the program\'s pixels reach the canvas at most once an animation frame, none of them lost', async () => {
    const own = await startBrowser({ width: 1024, height: 768 }, { serviceWorkers: 'block' });
    try {
      await own.context.addInitScript(() => {
        let frame = null;  // the time of the animation frame whose callback runs
        const ask = window.requestAnimationFrame.bind(window);
        window.requestAnimationFrame = (callback) => ask((time) => {
          frame = time;
          try {
            callback(time);
          } finally {
            frame = null;
          }
        });
        const puts = { count: 0, frames: [], outside: 0, unlike: 0 };
        window.veludraPuts = puts;
        const put = CanvasRenderingContext2D.prototype.putImageData;
        CanvasRenderingContext2D.prototype.putImageData = function (image, ...where) {
          put.call(this, image, ...where);
          // index.html's first picture is put whole, before the program runs.
          if (this.canvas.id !== 'screen' || where.length !== 6) return;
          ++puts.count;
          if (frame === null) ++puts.outside; else puts.frames.push(frame);
          const { width, height } = this.canvas;
          const shown = new Uint32Array(this.getImageData(0, 0, width, height).data.buffer);
          const drawn = new Uint32Array(image.data.buffer, image.data.byteOffset, width * height);
          for (let i = 0; i < drawn.length; ++i) {
            if (shown[i] !== drawn[i]) {
              ++puts.unlike;
              break;
            }
          }
        };
      });
      const tab = await own.context.newPage();
      tab.on('pageerror', (error) => consoleErrors.push(String(error)));
      await tab.goto(`${server.url}?speed=8`);
      await waitForScreen(tab, menu, 'the menu');
      await pressKeys(tab, 'enter space');
      await tab.waitForTimeout(1500);
      await tab.setViewportSize({ width: 800, height: 600 });
      await waitForScreen(tab, headlessScreen(veludra, 'enter space'), 'the first construction drawn');
      const puts = await tab.evaluate(() => window.veludraPuts);
      assert.ok(puts.count > 50, `only ${puts.count} puts seen while the lesson drew`);
      assert.equal(puts.outside, 0, 'puts outside an animation frame');
      assert.equal(new Set(puts.frames).size, puts.frames.length, 'animation frames with more than one put');
      assert.equal(puts.unlike, 0, 'puts after which the canvas was not the program\'s pixels');
    } finally {
      await own.close();
    }
  });

  await check('?keys= opens at the moment the keys lead to', async () => {
    const keys = `${toMenu(4)}enter x x - x`;
    await page.goto(`${address}&keys=${encodeURIComponent(keys)}`);
    await waitForScreen(page, headlessScreen(veludra, keys), 'the centroid from the address');
    await pressKeys(page, 'x');
    await waitForScreen(page, headlessScreen(veludra, `${keys} x`), 'a step on from there');
    // Keys that end the program: the page says so, not the keys' hint.
    await page.goto(`${address}&keys=esc`);
    await page.waitForSelector('#restart:not([hidden])');
    await waitForScreen(page, headlessScreen(veludra, 'esc'), 'the end the address leads to');
    assert.match(await page.textContent('#status'), /terminato/);
  });

  await check('Ctrl+L and Collegamento give the link of this moment, which opens the same screen', async () => {
    await openAtMenu();
    const keys = 'down enter x esc up enter x';
    await pressKeys(page, keys);
    // Shift+Esc drops the keys that wait: the last build must be read first.
    await waitForScreen(page, headlessScreen(veludra, keys), 'the second lesson built');
    await page.keyboard.press('Shift+Escape');
    // Keys typed before the leave is acted on are dropped with it.
    await waitForScreen(page, headlessScreen(veludra, `${keys} menu`), 'the menu, left for at once');
    await pressKeys(page, 'down');
    const expected = headlessScreen(veludra, `${keys} menu down`);
    await waitForScreen(page, expected, 'the menu after leaving a lesson');
    await page.keyboard.press('Control+l');
    await page.waitForSelector('#link-text:not([hidden])');
    const link = await page.inputValue('#link-text');
    assert.match(link, /[?&]keys=/);
    assert.match(link, /speed=8/);
    await page.goto(link);
    await waitForScreen(page, expected, 'the screen the link opens');
    await pressKeys(page, 'enter x');
    await page.click('#menu-button');
    await page.click('#link');
    const again = await page.inputValue('#link-text');
    await page.goto(again);
    await waitForScreen(page, headlessScreen(veludra, `${keys} menu down enter x`), 'the screen of the button\'s link');
  });

  await check('a language chosen mid-lesson keeps the moment and the colours; their link reopens them', async () => {
    // The chooser keeps its language for the next visits: the checks after
    // this one open the page in Italian.
    try {
      await page.goto(`${address}&palette=projector`);
      await waitForScreen(page, headlessScreen(veludra, '', 'it', 'projector'), 'the menu projected');
      const keys = `${toMenu(1)}enter x`;
      // The second key starts the build, which is under way when German is chosen.
      await pressKeys(page, keys);
      await page.click('#menu-button');
      await Promise.all([page.waitForNavigation(), page.selectOption('#language', 'de')]);
      const german = headlessScreen(veludra, keys, 'de', 'projector');
      await waitForScreen(page, german, 'the same moment in German, projected');
      // The bar's colours button, then the link: it carries all three.
      await page.mouse.move(10, 10);
      await page.mouse.move(20, 20);
      await page.click('#bar-palette');
      const paper = headlessScreen(veludra, keys, 'de', 'paper');
      await waitForScreen(page, paper, 'the same moment on paper');
      await page.keyboard.press('Control+l');
      await page.waitForSelector('#link-text:not([hidden])');
      const link = new URL(await page.inputValue('#link-text'));
      assert.equal(link.searchParams.get('lang'), 'de');
      assert.equal(link.searchParams.get('palette'), 'paper');
      assert.equal(link.searchParams.get('speed'), '8');
      // Opened where Italian was chosen last, it still opens in German.
      await page.evaluate(() => localStorage.setItem(window.veludraPage.languageKey, 'it'));
      await page.goto(link.href);
      await waitForScreen(page, paper, 'the screen the link opens');
      assert.equal(await page.getAttribute('html', 'lang'), 'de');
    } finally {
      await page.evaluate(() => localStorage.removeItem(window.veludraPage.languageKey)).catch(() => {});
    }
  });

  await check('a program stopped by an error says so in one line and starts again with the page', async () => {
    await openAtMenu();
    // What the runtime calls when the WebAssembly stops (a trap, memory out
    // of bounds): the page must not be left looking as if it answered.
    await page.evaluate(() => window.Module.onAbort('a test'));
    await page.waitForSelector('#problem:not([hidden])');
    assert.match(await page.textContent('#problem'), /errore/);
    assert.equal(await page.isHidden('#restart'), false);
    await page.click('#restart');
    await waitForScreen(page, menu, 'the menu after starting again');
    assert.equal(await page.isHidden('#problem'), true);
  });

  await check('a link that names an unknown key opens the menu with a note', async () => {
    await page.goto(`${address}&keys=enter+sideways`);
    await waitForScreen(page, menu, 'the menu of a broken link');
    await page.waitForSelector('#note:not([hidden])');
    assert.match(await page.textContent('#note'), /sconosciuto.*sideways/);
  });

  await check('the note spells out a NUL the link carries instead of ending at it', async () => {
    await page.goto(`${address}&keys=enter+si%00de`);
    await waitForScreen(page, menu, 'the menu of a link with a NUL');
    await page.waitForSelector('#note:not([hidden])');
    assert.match(await page.textContent('#note'), /"si\\x00de": si parte dal menu/);
  });

  await check('a page opened once opens again with no network', async () => {
    await openAtMenu();
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await server.stop();
    await page.reload();
    await waitForScreen(page, menu, 'the menu after an offline reload');
    await pressKeys(page, `${toMenu(4)}enter x x`);
    await waitForScreen(page, headlessScreen(veludra, `${toMenu(4)}enter x x`), 'a lesson offline');
    // The link panel's script, which the page loads only when the panel is
    // first asked for, comes from the worker's cache too.
    await page.click('#menu-button');
    await page.click('#link');
    await page.waitForFunction(() => {
      const panel = document.getElementById('link-panel');
      return panel !== null && !panel.hidden && !document.getElementById('link-qr').hidden;
    }, null, { polling: 20, timeout: 10000 });
    await page.keyboard.press('Escape');
  });

  // A deploy over a site that a server sends with Last-Modified only, the
  // files a month old, so that the browser's HTTP cache holds them as fresh
  // for days: the page open meanwhile keeps its version, the next visit
  // is wholly of the new one, never a mixture.
  await check('a new version deployed over an old one is taken whole, at the next visit', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'veludra-deploy-'));
    const deployed = await serve(folder);
    const tab = await browser.context.newPage();
    tab.on('console', (message) => {
      if (message.type() === 'error') consoleErrors.push(message.text());
    });
    tab.on('pageerror', (error) => consoleErrors.push(String(error)));
    try {
      const first = deploy(site, folder, 1, 40);
      await tab.goto(`${deployed.url}?speed=8`);
      await waitForScreen(tab, menu, 'the first version');
      await tab.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      assert.deepEqual(await versionsInUse(tab), { page: '1', glue: '1', program: '1' });

      const second = deploy(site, folder, 2, 30);
      await tab.goto(`${deployed.url}?speed=8`);
      await waitForScreen(tab, menu, 'the visit during the deploy');
      assert.deepEqual(await versionsInUse(tab), { page: '1', glue: '1', program: '1' },
                       'a visit before the new version is installed is of the old one');
      // The new version installs beside the old, which the open page keeps.
      await waitUntil(tab, () => navigator.serviceWorker.getRegistration()
        .then((registration) => registration.waiting !== null && registration.waiting.state === 'installed'),
      null, 'the new version installed, waiting');
      assert.ok(await tab.evaluate((name) => caches.has(name), `veludra-${second.version}`));
      assert.ok(await tab.evaluate((name) => caches.has(name), `veludra-${first.version}`),
                'the old version\'s files went while its page was open');
      await pressKeys(tab, 'down');
      await waitForScreen(tab, headlessScreen(veludra, 'down'), 'the old version still running');

      await tab.reload();
      await waitUntil(tab, () => window.deployedPage === '2', null, 'the page of the second version');
      await waitForScreen(tab, menu, 'the second version');
      assert.deepEqual(await versionsInUse(tab), { page: '2', glue: '2', program: '2' });
      // Every file the page used came from the new version's checked set, as
      // the server has it now. (The old version's cache goes when the browser
      // retires the old worker, in its own time.)
      const held = await tab.evaluate(async (name) => {
        const cache = await caches.open(name);
        const hashes = {};
        for (const request of await cache.keys()) {
          const body = await (await cache.match(request)).arrayBuffer();
          const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', body));
          hashes[new URL(request.url).pathname] = Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
        }
        return hashes;
      }, `veludra-${second.version}`);
      const expected = Object.fromEntries(Object.entries(second.files)
        .map(([name, hash]) => [name === './' ? '/' : `/${name}`, hash]));
      assert.deepEqual(held, expected);
      const used = await tab.evaluate(() => [location.pathname,
        ...performance.getEntriesByType('resource').map((entry) => new URL(entry.name).pathname)]);
      for (const path of used) {
        if (path !== '/service-worker.js') assert.ok(path in expected, `${path} is not of the set`);
      }
    } finally {
      await tab.close();
      await deployed.stop();
      rmSync(folder, { recursive: true, force: true });
    }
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

finish('browser checks');
