// The page on touch screens, in Debian's headless Chromium with touch
// emulated, at a phone's two ways up, a tablet's and a whiteboard's sizes:
// every lesson started, driven through its phases and left by taps alone
// (the menu's lines, the picture, the key bar's buttons), the canvas
// compared pixel for pixel with the headless runner's screen after the keys
// those taps stand for; the bar's step back and forward; double taps and long presses neither scroll nor
// zoom; and the share of the screen the picture fills, printed.
//
// usage: node touch_test.mjs VELUDRA SITE [--pictures FOLDER]
//   VELUDRA  the native program (build/veludra), for the expected screens
//   SITE     the built site (build-web/site)
//   FOLDER   where to write the README's pictures of the page on a phone
//            and a tablet (scripts/make-pictures passes it)
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { differingPixels, headlessScreen, serve, startBrowser, waitForScreen, checks } from './browser.mjs';

const [veludra, site, ...rest] = process.argv.slice(2);
if (!veludra || !site) {
  console.error('usage: node touch_test.mjs VELUDRA SITE [--pictures FOLDER]');
  process.exit(2);
}
const pictures = rest[0] === '--pictures' ? rest[1] : null;

const devices = [
  { name: 'phone upright', viewport: { width: 390, height: 844 }, scale: 3, picture: 'page-phone.png' },
  { name: 'phone on its side', viewport: { width: 844, height: 390 }, scale: 3 },
  { name: 'tablet', viewport: { width: 1024, height: 768 }, scale: 2, picture: 'page-tablet.png' },
  { name: 'whiteboard', viewport: { width: 1920, height: 1080 }, scale: 1 },
];

// What each lesson is driven through: taps on the picture and bar buttons,
// each with the key it stands for; the menu's tap and the leave come around it.
const lessons = [
  { item: 0, steps: ['picture', 'picture'] },
  { item: 1, steps: ['picture', 'bar-go-on'] },
  { item: 2, steps: ['bar-go-on', 'picture'] },
  { item: 3, steps: ['picture', 'picture', 'bar-go-on'] },
  { item: 4, steps: ['picture', 'bar-step', 'bar-turn', 'picture', 'picture'] },
  { item: 5, steps: ['bar-step', 'picture', 'bar-turn', 'bar-step'] },
];
const keyOf = { picture: 'space', 'bar-go-on': 'space', 'bar-step': 'space', 'bar-turn': 'minus' };

const { check, finish } = checks();

// Screens by their keys, each run once.
const expected = new Map();
function screenOf(keys) {
  if (!expected.has(keys)) expected.set(keys, headlessScreen(veludra, keys));
  return expected.get(keys);
}

// The page's pixel of a screen pixel, at the middle of the pixel.
async function pointOf(page, x, y) {
  const box = await page.locator('#screen').boundingBox();
  return { x: box.x + (x + 0.5) * box.width / 640, y: box.y + (y + 0.5) * box.height / 480 };
}

async function tapScreen(page, x, y) {
  const point = await pointOf(page, x, y);
  await page.touchscreen.tap(point.x, point.y);
}

async function tapButton(page, id) {
  const button = page.locator(`#${id}`);
  await button.waitFor({ state: 'visible' });
  const box = await button.boundingBox();
  assert.ok(box.width >= 48 && box.height >= 48, `#${id} is ${box.width} x ${box.height} CSS px`);
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// A finger held down: Chromium's own touch events, through the DevTools
// protocol, since Playwright's touch screen only taps. The hold is the
// gesture itself, long enough for the browser to call it a long press.
async function longPress(page, cdp, x, y) {
  const point = await pointOf(page, x, y);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
  await page.waitForTimeout(900);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function expectStill(page) {
  const view = await page.evaluate(() => ({ scrollY: window.scrollY, zoom: window.visualViewport.scale,
                                            selected: String(window.getSelection()) }));
  assert.equal(view.scrollY, 0, 'the page scrolled');
  assert.equal(view.zoom, 1, 'the page zoomed');
  assert.equal(view.selected, '', 'text was selected');
}

const server = await serve(site);
try {
  for (const device of devices) {
    const browser = await startBrowser(device.viewport,
                                       { hasTouch: true, isMobile: true, deviceScaleFactor: device.scale });
    const page = await browser.context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    const cdp = await browser.context.newCDPSession(page);
    const size = `${device.viewport.width}x${device.viewport.height}`;
    try {
      await check(`${device.name} (${size}): every lesson by taps alone`, async () => {
        await page.goto(`${server.url}?speed=8`);
        await waitForScreen(page, screenOf(''), 'the menu');
        await page.locator('#bar').waitFor({ state: 'visible' });
        let keys = [];
        let highlighted = 0;
        for (const lesson of lessons) {
          // The item's line: its row, 8 + 2 item, in the screen's pixels.
          await tapScreen(page, 320, (8 + 2 * lesson.item - 1) * 16 + 8);
          const moves = lesson.item - highlighted;
          keys.push(...Array(Math.abs(moves)).fill(moves > 0 ? 'down' : 'up'), 'enter');
          await waitForScreen(page, screenOf(keys.join(' ')), `lesson ${lesson.item} started`);
          if (pictures && device.picture && lesson.item === 4) {
            await page.screenshot({ path: join(pictures, device.picture) });
          }
          for (const step of lesson.steps) {
            if (step === 'picture') {
              await tapScreen(page, 300, 200);
            } else {
              await tapButton(page, step);
            }
            keys.push(keyOf[step]);
            await waitForScreen(page, screenOf(keys.join(' ')), `lesson ${lesson.item} after ${keys.join(' ')}`);
          }
          await tapButton(page, 'bar-menu');
          keys.push('menu');
          await waitForScreen(page, screenOf(keys.join(' ')), `back at the menu from lesson ${lesson.item}`);
          highlighted = lesson.item;
          await expectStill(page);
        }
        // The bar's own keys at the menu: down, up, then "Avvia" starts the
        // item. Each press is read before the next, since a press made while
        // another waits is dropped.
        for (const arrow of ['down', 'up', 'up']) {
          await tapButton(page, `bar-${arrow}`);
          keys.push(arrow);
          await waitForScreen(page, screenOf(keys.join(' ')), `the menu after the bar's ${arrow}`);
        }
        await tapButton(page, 'bar-start');
        keys.push('enter');
        await waitForScreen(page, screenOf(keys.join(' ')), 'the lesson the bar started');
        await tapButton(page, 'bar-menu');
        keys.push('menu');
        await waitForScreen(page, screenOf(keys.join(' ')), 'the menu again');
        assert.deepEqual(errors, []);
      });

      await check(`${device.name} (${size}): the bar's step back and forward, greyed with nothing to step to`, async () => {
        await page.goto(`${server.url}?speed=8`);
        await waitForScreen(page, screenOf(''), 'the menu');
        await page.locator('#bar-back').waitFor({ state: 'visible' });
        assert.equal(await page.isDisabled('#bar-back'), true, 'a step back before any key');
        assert.equal(await page.isDisabled('#bar-forward'), true, 'a step forward with none taken back');
        // The centroid lesson, two steps in; back takes the last one away.
        const keys = ['down', 'down', 'down', 'down', 'enter'];
        await tapScreen(page, 320, (8 + 2 * 4 - 1) * 16 + 8);
        await waitForScreen(page, screenOf(keys.join(' ')), 'the centroid lesson');
        for (let step = 0; step < 2; ++step) {
          await tapScreen(page, 300, 200);
          keys.push('space');
          await waitForScreen(page, screenOf(keys.join(' ')), `the centroid after ${step + 1} steps`);
        }
        await page.waitForSelector('#bar-back:not([disabled])');
        await tapButton(page, 'bar-back');
        await waitForScreen(page, screenOf(keys.slice(0, -1).join(' ')), 'a step back');
        await page.waitForSelector('#bar-forward:not([disabled])');
        await tapButton(page, 'bar-forward');
        await waitForScreen(page, screenOf(keys.join(' ')), 'the step forward again');
        await page.waitForSelector('#bar-forward[disabled]');
        assert.equal(await page.getAttribute('#bar-back', 'aria-label'), 'Indietro di un tasto');
        assert.deepEqual(errors, []);
      });

      await check(`${device.name} (${size}): double taps and long presses neither scroll nor zoom`, async () => {
        const before = screenOf('');
        await page.goto(`${server.url}?speed=8`);
        await waitForScreen(page, before, 'the menu');
        // Below the last item a tap does nothing at all: no key, no beep.
        for (let i = 0; i < 2; ++i) await tapScreen(page, 320, 440);
        await longPress(page, cdp, 320, 440);
        await longPress(page, cdp, 20, 20);
        // A tap on the bar away from its buttons (a browser takes a tap
        // close to a button for that button's), where the bar has such room.
        const free = await page.evaluate(() => {
          const bar = document.getElementById('bar').getBoundingClientRect();
          const buttons = [...document.querySelectorAll('#bar button')].map((b) => b.getBoundingClientRect());
          for (let y = bar.top + 1; y < bar.bottom; y += 2) {
            for (let x = bar.left + 1; x < bar.right; x += 2) {
              const near = buttons.some((b) => x > b.left - 16 && x < b.right + 16 && y > b.top - 16 && y < b.bottom + 16);
              if (!near) return { x, y };
            }
          }
          return null;
        });
        if (free !== null) {
          await page.touchscreen.tap(free.x, free.y);
          await page.touchscreen.tap(free.x, free.y);
        }
        await expectStill(page);
        assert.equal(await differingPixels(page, before), 0, 'a tap off the items changed the menu');
        await page.evaluate(() => window.scrollTo(0, 0));
      });

      await check(`${device.name} (${size}): the picture's share of the screen`, async () => {
        const share = await page.evaluate(() => {
          const box = document.getElementById('screen').getBoundingClientRect();
          return box.width * box.height / (window.innerWidth * window.innerHeight);
        });
        const box = await page.locator('#screen').boundingBox();
        console.log(`      the picture ${box.width.toFixed(0)} x ${box.height.toFixed(0)} CSS px, ` +
                    `${(share * 100).toFixed(1)} % of the viewport`);
        // Upright, the whole width; otherwise the stage's height or width.
        if (device.viewport.width < device.viewport.height) {
          assert.ok(Math.abs(box.width - device.viewport.width) <= 1, `${box.width} of ${device.viewport.width}`);
        }
        assert.ok(box.x >= 0 && box.x + box.width <= device.viewport.width + 0.5, 'the picture is cut');
      });
    } finally {
      await browser.close();
    }
  }

  // Full screen on a projector's and two laptops' displays: the picture
  // fills the display's height, to within the 95 % that a whole factor or
  // the page's header row may leave (the whole page is on the full screen,
  // so that its menu stays within reach).
  for (const viewport of [{ width: 1024, height: 768 }, { width: 1366, height: 768 },
                          { width: 1920, height: 1080 }]) {
    const browser = await startBrowser(viewport);
    const page = await browser.context.newPage();
    try {
      await check(`full screen at ${viewport.width}x${viewport.height} fills the display`, async () => {
        await page.goto(`${server.url}?speed=8`);
        await waitForScreen(page, screenOf(''), 'the menu');
        await page.keyboard.press('F11');
        await page.waitForFunction(() => document.fullscreenElement !== null);
        await page.waitForFunction((w) => document.getElementById('stage').clientWidth === w, viewport.width);
        // The layout follows the resize.
        await page.waitForFunction((height) => {
          const box = document.getElementById('screen').getBoundingClientRect();
          return box.height >= 0.95 * height;
        }, viewport.height, { timeout: 5000 }).catch(() => {});
        const box = await page.locator('#screen').boundingBox();
        const largest = Math.min(viewport.width, viewport.height * 4 / 3) *
                        Math.min(viewport.height, viewport.width * 3 / 4);
        const share = box.width * box.height / largest;
        console.log(`      the picture ${box.width.toFixed(0)} x ${box.height.toFixed(0)}, ` +
                    `${(box.height / viewport.height * 100).toFixed(1)} % of the display's height, ` +
                    `${(share * 100).toFixed(1)} % of the largest 4:3 rectangle`);
        assert.ok(box.height >= 0.95 * viewport.height, `${(box.height / viewport.height * 100).toFixed(1)} %`);
        await waitForScreen(page, screenOf(''), 'the menu on the full screen');
        // The canvas at the device's pixels: the picture scaled by area, so
        // only the pixels at an edge of the screen's pixels blend, and every
        // flat area keeps one of the 16 colours.
        const blend = await page.evaluate(() => {
          const canvas = document.getElementById('screen');
          const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
          const colours = new Set([0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                   0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]);
          let other = 0;
          for (let i = 0; i < data.length; i += 4) {
            if (!colours.has(data[i] << 16 | data[i + 1] << 8 | data[i + 2])) ++other;
          }
          return { other, all: data.length / 4, width: canvas.width, height: canvas.height };
        });
        console.log(`      canvas ${blend.width} x ${blend.height}: ` +
                    `${(blend.other / blend.all * 100).toFixed(2)} % of its pixels outside the 16 colours`);
        assert.equal(blend.width, Math.round(box.width));
      });
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.stop().catch(() => {});
}

finish('touch checks');
