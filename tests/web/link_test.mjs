// The moment's link in Debian's headless Chromium: "Collegamento" opens the
// link panel, whose QR code, read by an independent decoder (jsqr) from a
// screenshot of the page at a whiteboard's size, is the address it shows,
// at least 60 % of the picture's height; that address opened again gives the
// same screen. The single file, whose own address no pupil can open, says so
// and gives the link of the site address the teacher set (kept for the next
// time) or its query alone (?keys= and the language). And a #keys= link of 10,000 keys opens at its
// moment from a server that refuses a request's head over 8 KB, which the
// same keys as ?keys= do not pass.
//
// usage: node link_test.mjs VELUDRA SITE SINGLE
//   SINGLE  the page in one file (build-web/veludra-single.html)
import assert from 'node:assert/strict';
import { pathToFileURL } from 'node:url';
import jsQR from 'jsqr';
import { checks, serve, startBrowser, waitForScreen } from './browser.mjs';
import { readPng } from './png.mjs';
import { screens, watchErrors } from './session.mjs';

const [veludra, site, single] = process.argv.slice(2);
if (!veludra || !site || !single) {
  console.error('usage: node link_test.mjs VELUDRA SITE SINGLE');
  process.exit(2);
}
const screenOf = screens(veludra);
const { check, finish } = checks();
const decode = typeof jsQR === 'function' ? jsQR : jsQR.default;

// The QR code in a screenshot of the page, as a phone's camera would read it.
async function qrInScreenshot(page) {
  const { width, height, rgb } = readPng(await page.screenshot());
  const rgba = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    rgba[4 * i] = rgb[3 * i];
    rgba[4 * i + 1] = rgb[3 * i + 1];
    rgba[4 * i + 2] = rgb[3 * i + 2];
    rgba[4 * i + 3] = 255;
  }
  const found = decode(rgba, width, height);
  return found ? found.data : null;
}

async function openPanel(page) {
  await page.click('#menu-button');
  await page.click('#link');
  await page.waitForFunction(() => {
    const panel = document.getElementById('link-panel');
    return panel && !panel.hidden && document.getElementById('link-address').value !== '';
  }, null, { polling: 20, timeout: 10000 });
}

const server = await serve(site);
// A server that takes no request head over 8 KB, as nginx and Apache do by default.
const strict = await serve(site, () => {}, { maxHeaderSize: 8192 });
const board = await startBrowser({ width: 1920, height: 1080 });

await check('the QR code on a board is the link, and the link gives the same screen again', async () => {
  const page = await board.context.newPage();
  const watch = watchErrors(page);
  try {
    await page.goto(`${server.url}?speed=8`);
    await waitForScreen(page, screenOf(''), 'the menu');
    await page.keyboard.press('Enter');
    await page.keyboard.press('x');
    await waitForScreen(page, screenOf('enter x'), 'the first lesson after a key');
    await openPanel(page);
    const shown = await page.evaluate(() => document.getElementById('link-address').value);
    assert.equal(new URL(shown).searchParams.get('keys'), 'enter x');
    const sizes = await page.evaluate(() => ({
      qr: document.getElementById('link-qr').getBoundingClientRect().height,
      picture: document.getElementById('screen').getBoundingClientRect().height,
    }));
    assert.ok(sizes.qr >= 0.6 * sizes.picture, `a QR code ${sizes.qr} high beside a picture ${sizes.picture} high`);
    assert.equal(await qrInScreenshot(page), shown);
    // Esc closes the panel and is not the lesson's.
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.getElementById('link-panel').hidden, null, { timeout: 5000 });
    await waitForScreen(page, screenOf('enter x'), 'the lesson after the panel', 2000);
    const again = await board.context.newPage();
    try {
      await again.goto(shown);
      await waitForScreen(again, screenOf('enter x'), 'the link opened again');
    } finally {
      await again.close();
    }
    await watch.check('the page');
  } finally {
    await page.close();
  }
});

await check('the single file offers the site address the teacher set, or the query alone', async () => {
  const page = await board.context.newPage();
  try {
    await page.goto(pathToFileURL(single).href);
    await waitForScreen(page, screenOf(''), 'the menu of the single file');
    await page.keyboard.press('Enter');
    await openPanel(page);
    assert.equal(await page.evaluate(() => document.getElementById('link-unusable').hidden), false,
                 'the panel does not say its address cannot be opened');
    assert.match(await page.evaluate(() => document.getElementById('link-address').value), /^\?keys=enter&lang=it$/);
    await page.fill('#link-site', server.url);
    const onSite = await page.evaluate(() => document.getElementById('link-address').value);
    assert.equal(onSite, `${server.url}?keys=enter&lang=it`);
    assert.equal(await qrInScreenshot(page), onSite);
    await page.check('#link-choice input[value="keys"]');
    assert.equal(await page.evaluate(() => document.getElementById('link-address').value), '?keys=enter&lang=it');
    // Set once: the next time the panel opens with it.
    await page.reload();
    await waitForScreen(page, screenOf(''), 'the single file again');
    await openPanel(page);
    assert.equal(await page.evaluate(() => document.getElementById('link-site').value), server.url);
    assert.equal(await page.evaluate(() => document.getElementById('link-address').value), `${server.url}?lang=it`);
  } finally {
    await page.close();
  }
});

await check('a #keys= link of 10,000 keys opens at its moment where ?keys= is refused', async () => {
  const keys = 'down down down down enter' + ' x'.repeat(9995);
  const value = encodeURIComponent(keys).replace(/%20/g, '+');
  const page = await board.context.newPage();
  try {
    const refused = await fetch(`${strict.url}?keys=${value}`);
    assert.equal(refused.status, 431, 'the server took a head of over 8 KB');
    // Playwright's messages name the address: 20,000 characters of it.
    await page.goto(`${strict.url}#keys=${value}`).catch((error) => {
      throw new Error(`the #keys= link did not open: ${String(error.message).slice(0, 200)}`);
    });
    await waitForScreen(page, screenOf(keys), 'the moment of 10,000 keys');
    // Its link keeps the keys in the fragment too, and opens there again.
    await openPanel(page);
    const shown = new URL(await page.evaluate(() => document.getElementById('link-address').value));
    assert.equal(shown.searchParams.get('keys'), null, 'the keys of 10,000 went in the query');
    assert.equal(new URLSearchParams(shown.hash.slice(1)).get('keys'), keys);
    const again = await board.context.newPage();
    try {
      await again.goto(shown.href);
      await waitForScreen(again, screenOf(keys), 'the link of 10,000 keys opened again');
    } finally {
      await again.close();
    }
  } finally {
    await page.close();
  }
});

await board.close();
await server.stop();
await strict.stop();
finish('link checks');
