// The page's layout on the screens a class has, in Debian's headless
// Chromium: phones both ways up and a tablet with touch emulated, a 16:9
// board and a desktop with a mouse. For every lesson's first data screen,
// opened by its address while the hint of the keys is still up: the canvas
// is the headless runner's screen, and the page's screenshot of the
// canvas's place is the canvas itself (no hint, bar, header or line lies on
// a pixel of the lesson); nothing of the page sits on the picture's box;
// the picture takes its share of the viewport; the header's controls and
// its menu's lie inside the viewport; the hint speaks of taps on a touch
// screen; "turn the phone" shows only where turning gives a larger
// picture; and the layout does not shift as the page starts (the
// cumulative layout shift, summed by a PerformanceObserver in the page).
// Then the page's full screen at a board's and a projector's sizes.
//
// usage: node layout_test.mjs VELUDRA SITE
//   VELUDRA  the native program (build/veludra), for the expected screens
//   SITE     the built site (build-web/site)
import assert from 'node:assert/strict';
import { headlessScreen, serve, startBrowser, waitForScreen, checks } from './browser.mjs';
import { readPng } from './png.mjs';

const [veludra, site] = process.argv.slice(2);
if (!veludra || !site) {
  console.error('usage: node layout_test.mjs VELUDRA SITE');
  process.exit(2);
}

// share: what the picture must take at least, of the viewport's height
// (height), of its width (width) or of the largest 4:3 rectangle in it
// (largest). turn: whether "turn the phone" is said.
const devices = [
  { name: 'phone upright', viewport: { width: 360, height: 780 }, scale: 3, touch: true, share: { width: 1 }, turn: true },
  { name: 'phone on its side', viewport: { width: 780, height: 360 }, scale: 3, touch: true, share: { height: 0.9 }, turn: false },
  { name: 'phone upright', viewport: { width: 390, height: 844 }, scale: 3, touch: true, share: { width: 1 }, turn: true },
  { name: 'phone on its side', viewport: { width: 844, height: 390 }, scale: 3, touch: true, share: { height: 0.9 }, turn: false },
  { name: 'tablet', viewport: { width: 1024, height: 768 }, scale: 2, touch: true, share: { largest: 0.85 }, turn: false },
  { name: 'board', viewport: { width: 1920, height: 1080 }, scale: 1, touch: false, share: { largest: 0.95 }, turn: false },
  { name: 'desktop', viewport: { width: 1280, height: 1024 }, scale: 1, touch: false, share: { largest: 0.95 }, turn: false },
  { name: 'laptop', viewport: { width: 1000, height: 700 }, scale: 1, touch: false, share: { largest: 0.85 }, turn: false },
];

const lessons = [0, 1, 2, 3, 4, 5].map((item) => [...Array(item).fill('down'), 'enter'].join(' '));

const { check, finish } = checks();

const expected = new Map();
function screenOf(keys) {
  if (!expected.has(keys)) expected.set(keys, headlessScreen(veludra, keys));
  return expected.get(keys);
}

// Sums the layout shifts the page makes, as Lighthouse counts them (a shift
// just after an input is the input's, not the page's).
function watchShifts() {
  window.veludraShifts = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (!entry.hadRecentInput) window.veludraShifts += entry.value;
    }
  }).observe({ type: 'layout-shift', buffered: true });
}

// Whether two boxes share any area (a hair's breadth of rounding aside).
const overlap = (a, b) => Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x) > 0.5 &&
                          Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y) > 0.5;

// The boxes of what the page shows of its own: the header and everything
// in it, the column or the room beside the picture with the bar, the
// notices and the "turn" line.
async function pageBoxes(page) {
  return page.evaluate(() => {
    const shown = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
    const boxes = [];
    for (const element of document.querySelectorAll('header, header *, #aside, #aside *, #restart')) {
      if (!shown(element)) continue;
      const box = element.getBoundingClientRect();
      if (box.width > 1 && box.height > 1) {
        boxes.push({ what: element.id ? `#${element.id}` : element.tagName.toLowerCase(), x: box.x, y: box.y,
                     width: box.width, height: box.height });
      }
    }
    return boxes;
  });
}

// Pixels of the page's screenshot where the canvas lies that are not the
// canvas's own: anything drawn over the picture shows here. Whatever of the
// canvas changes while it is read is left out (and must be little).
async function coveredPixels(page) {
  const canvasPixels = () => page.evaluate(() => {
    const element = document.getElementById('screen');
    const ratio = window.devicePixelRatio || 1;
    const box = element.getBoundingClientRect();
    const data = element.getContext('2d').getImageData(0, 0, element.width, element.height).data;
    let text = '';
    for (let at = 0; at < data.length; at += 0x8000) text += String.fromCharCode(...data.subarray(at, at + 0x8000));
    return { x: Math.round(box.x * ratio), y: Math.round(box.y * ratio), width: element.width,
             height: element.height, text: btoa(text) };
  });
  const reads = [];
  for (let i = 0; i < 2; ++i) {
    reads.push(await canvasPixels());
    await page.waitForTimeout(100);  // for a change to show, not a wait for an event
  }
  const shot = readPng(await page.screenshot({ scale: 'device' }));
  reads.push(await canvasPixels());
  const own = reads.map((read) => Buffer.from(read.text, 'base64'));
  const { x: left, y: top, width, height } = reads[0];
  let differing = 0;
  let blinking = 0;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const mine = (y * width + x) * 4;
      if (own.some((pixels) => pixels[mine] !== own[0][mine] || pixels[mine + 1] !== own[0][mine + 1] ||
                               pixels[mine + 2] !== own[0][mine + 2])) {
        ++blinking;
        continue;
      }
      // Where the browser puts the canvas at a fraction of a CSS pixel it
      // blends neighbouring pixels: a pixel of the screenshot is the
      // canvas's when each channel lies within the range of the canvas's
      // pixels around it.
      const at = ((top + y) * shot.width + left + x) * 3;
      for (let channel = 0; channel < 3; ++channel) {
        let low = 255;
        let high = 0;
        for (let dy = -2; dy <= 2; ++dy) {
          for (let dx = -2; dx <= 2; ++dx) {
            // Beyond the canvas's edge, the stage's black.
            const nx = x + dx;
            const ny = y + dy;
            const inside = nx >= 0 && ny >= 0 && nx < width && ny < height;
            const value = inside ? own[0][(ny * width + nx) * 4 + channel] : 0;
            low = Math.min(low, value);
            high = Math.max(high, value);
          }
        }
        if (shot.rgb[at + channel] < low - 2 || shot.rgb[at + channel] > high + 2) {
          if (differing < 4) {
            console.log(`      the screenshot's pixel at ${x},${y} of the canvas is ` +
                        `${[...shot.rgb.subarray(at, at + 3)]}, the canvas's ${[...own[0].subarray(mine, mine + 3)]}`);
          }
          ++differing;
          break;
        }
      }
    }
  }
  assert.ok(blinking <= width * height / 100, `${blinking} pixels of the canvas kept changing`);
  return differing;
}

async function inViewport(page, selector, viewport) {
  const box = await page.locator(selector).boundingBox();
  assert.ok(box !== null, `${selector} is not shown`);
  assert.ok(box.x >= -0.5 && box.y >= -0.5 && box.x + box.width <= viewport.width + 0.5 &&
            box.y + box.height <= viewport.height + 0.5,
            `${selector} at ${box.x},${box.y} ${box.width} x ${box.height} lies outside ` +
            `${viewport.width} x ${viewport.height}`);
}

async function press(page, device, selector) {
  const box = await page.locator(selector).boundingBox();
  if (device.touch) {
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  } else {
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  }
}

const server = await serve(site);
try {
  for (const device of devices) {
    const { viewport } = device;
    const size = `${viewport.width}x${viewport.height}`;
    const browser = await startBrowser(viewport, device.touch
      ? { hasTouch: true, isMobile: true, deviceScaleFactor: device.scale }
      : { deviceScaleFactor: device.scale });
    const page = await browser.context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.addInitScript(watchShifts);
    try {
      await check(`${device.name} (${size}): the page starts without moving, the picture its share`, async () => {
        await page.goto(`${server.url}?speed=8`);
        await waitForScreen(page, screenOf(''), 'the menu');
        if (device.touch) await page.locator('#bar').waitFor({ state: 'visible' });
        // A pointer's first use brings the bar on a mouse's screen too.
        if (!device.touch) {
          await page.mouse.move(5, 5);
          await page.mouse.move(9, 9);
          await page.locator('#bar').waitFor({ state: 'visible' });
        }
        await page.waitForTimeout(300);  // a frame or two for a shift to be reported, not a wait for an event
        const shifts = await page.evaluate(() => window.veludraShifts);
        console.log(`      cumulative layout shift ${shifts.toFixed(4)}`);
        assert.ok(shifts <= 0.02, `the layout shifted by ${shifts}`);
        const box = await page.locator('#screen').boundingBox();
        const largest = Math.min(viewport.width, viewport.height * 4 / 3) *
                        Math.min(viewport.height, viewport.width * 3 / 4);
        const shares = { width: box.width / viewport.width, height: box.height / viewport.height,
                         largest: box.width * box.height / largest,
                         viewport: box.width * box.height / (viewport.width * viewport.height) };
        console.log(`      the picture ${box.width.toFixed(1)} x ${box.height.toFixed(1)} CSS px at ` +
                    `${box.x.toFixed(1)},${box.y.toFixed(1)}: ${(shares.viewport * 100).toFixed(1)} % of the ` +
                    `viewport, ${(shares.height * 100).toFixed(1)} % of its height, ` +
                    `${(shares.largest * 100).toFixed(1)} % of its largest 4:3 rectangle`);
        for (const [what, least] of Object.entries(device.share)) {
          assert.ok(shares[what] >= least - 0.002, `the picture takes ${(shares[what] * 100).toFixed(1)} % of the ` +
                                                   `viewport's ${what}, not ${least * 100} %`);
        }
        assert.deepEqual(errors, []);
      });

      await check(`${device.name} (${size}): every lesson's first screen with nothing over it`, async () => {
        for (const keys of lessons) {
          await page.goto(`${server.url}?keys=${keys.replaceAll(' ', '+')}`);
          await waitForScreen(page, screenOf(keys), `the screen of ${keys}`);
          // The hint is up for its first seconds: somewhere beside the
          // picture, or in the state line and the title.
          const hint = await page.evaluate(() => [document.getElementById('notices').textContent,
                                                  document.getElementById('header-notices').textContent,
                                                  document.title].join(' '));
          if (device.touch) {
            assert.match(hint, /Tocca lo schermo/, `no hint of taps after ${keys}`);
          } else {
            assert.match(hint, /Un tasto/, `no hint of the keys after ${keys}`);
          }
          const picture = await page.locator('#screen').boundingBox();
          for (const box of await pageBoxes(page)) {
            assert.ok(!overlap(box, picture), `${box.what} (${box.x},${box.y} ${box.width} x ${box.height}) ` +
                                              `lies over the picture after ${keys}`);
          }
          // Paused, the key marker stops blinking, and "In pausa" joins the
          // notices beside the picture.
          await page.keyboard.press('Control+p');
          await page.waitForFunction(() => document.getElementById('status').textContent.includes('pausa'));
          assert.equal(await coveredPixels(page), 0, `pixels of the picture are covered after ${keys}`);
          const turn = await page.evaluate(() => {
            const line = document.getElementById('turn');
            return line.getClientRects().length > 0 && line.textContent !== '';
          });
          assert.equal(turn, device.turn, `"turn the phone" ${turn ? 'said' : 'not said'}`);
        }
        assert.deepEqual(errors, []);
      });

      await check(`${device.name} (${size}): the header and its menu inside the viewport`, async () => {
        for (const selector of ['h1', '#menu-button']) await inViewport(page, selector, viewport);
        await press(page, device, '#menu-button');
        await page.locator('#menu').waitFor({ state: 'visible' });
        const controls = ['#fullscreen', '#link', '#language'];
        if (device.touch) controls.push('#bar-toggle');
        for (const selector of controls) await inViewport(page, selector, viewport);
        // Hiding the bar gives its room back to the picture; showing it
        // again puts everything back.
        if (device.touch) {
          const before = await page.locator('#screen').boundingBox();
          await press(page, device, '#bar-toggle');
          await page.locator('#bar').waitFor({ state: 'hidden' });
          await press(page, device, '#bar-toggle');
          await page.locator('#bar').waitFor({ state: 'visible' });
          await page.waitForFunction((b) => {
            const now = document.getElementById('screen').getBoundingClientRect();
            return Math.abs(now.y - b.y) < 0.5 && Math.abs(now.height - b.height) < 0.5;
          }, before);
        }
        await press(page, device, '#menu-button');
        await page.locator('#menu').waitFor({ state: 'hidden' });
      });
    } finally {
      await browser.close();
    }
  }

  // A press with no move before it (a whiteboard's pen, a touch monitor
  // taken for a mouse): the page reads its place before anything moves, and
  // it starts the line it was made on.
  {
    const viewport = { width: 1280, height: 1024 };
    const browser = await startBrowser(viewport);
    const page = await browser.context.newPage();
    const cdp = await browser.context.newCDPSession(page);
    try {
      await check('a first press on each menu line, no move before it, starts that line', async () => {
        for (let item = 0; item < 6; ++item) {
          await page.goto(`${server.url}?speed=8`);
          await waitForScreen(page, screenOf(''), 'the menu');
          const box = await page.locator('#screen').boundingBox();
          const point = { x: Math.round(box.x + box.width / 2),
                          y: Math.round(box.y + ((8 + 2 * item - 1) * 16 + 8) * box.height / 480) };
          for (const type of ['mousePressed', 'mouseReleased']) {
            await cdp.send('Input.dispatchMouseEvent', { type, ...point, button: 'left', buttons: 1, clickCount: 1 });
          }
          const keys = [...Array(item).fill('down'), 'enter'].join(' ');
          await waitForScreen(page, screenOf(keys), `the lesson of line ${item + 1}`, 10000);
        }
      });
    } finally {
      await browser.close();
    }
  }

  // The page's full screen: the whole page, so the menu stays in reach,
  // and the picture nearly the display's height.
  for (const viewport of [{ width: 1920, height: 1080 }, { width: 1024, height: 768 }]) {
    const browser = await startBrowser(viewport);
    const page = await browser.context.newPage();
    try {
      await check(`full screen at ${viewport.width}x${viewport.height}: the picture's height, the menu in reach`,
                  async () => {
        await page.goto(`${server.url}?speed=8`);
        await waitForScreen(page, screenOf(''), 'the menu');
        await page.keyboard.press('F11');
        await page.waitForFunction(() => document.fullscreenElement === document.documentElement);
        await page.mouse.move(5, 5);
        await page.mouse.move(9, 9);
        await page.locator('#bar').waitFor({ state: 'visible' });
        const box = await page.locator('#screen').boundingBox();
        console.log(`      the picture ${box.width.toFixed(0)} x ${box.height.toFixed(0)}, ` +
                    `${(box.height / viewport.height * 100).toFixed(1)} % of the display's height`);
        assert.ok(box.height >= 0.95 * viewport.height, `${box.height} of ${viewport.height}`);
        await waitForScreen(page, screenOf(''), 'the menu on the full screen');
        await page.mouse.click(...await page.locator('#menu-button').boundingBox()
          .then((b) => [b.x + b.width / 2, b.y + b.height / 2]));
        for (const selector of ['#fullscreen', '#link', '#language', '#bar-toggle']) {
          await inViewport(page, selector, viewport);
        }
        await page.keyboard.press('F11');
        await page.waitForFunction(() => document.fullscreenElement === null);
      });
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.stop().catch(() => {});
}

finish('layout checks');
