// What the scenario and storm tests share: the keys the page's session
// holds, read through its link; waiting until the page is idle at a key
// prompt, which is when its canvas shows the headless runner's screen of
// those keys; the steps of tests/scenarios/interactive.json given on the
// page as a pupil gives them; and a watch on the page's errors.
import { differingPixels, headlessScreen, keyName } from './browser.mjs';

// The room's colours in the order the palette button steps through them.
export const palettes = ['standard', 'projector', 'paper'];

// Each key script's screen in each palette, run once.
export function screens(veludra) {
  const made = new Map();
  return (keys, palette = 'standard') => {
    const name = `${palette}\n${keys}`;
    if (!made.has(name)) made.set(name, headlessScreen(veludra, keys, 'it', palette));
    return made.get(name);
  };
}

// The tokens of a key script as one spelling: '-' and "minus" are one key,
// named keys in any case; a single character stays as typed ('x' is not 'X').
export function sameSpelling(script) {
  return script.split(/\s+/).filter(Boolean)
    .map((token) => (token === '-' ? 'minus' : token.length === 1 ? token : token.toLowerCase())).join(' ');
}

// The page's errors from now on: a script error, a console error, the
// problem line shown.
export function watchErrors(page) {
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => errors.push(`page: ${error}`));
  return {
    errors,
    async check(what) {
      const problem = await page.evaluate(() => {
        const line = document.getElementById('problem');
        return line.hidden ? '' : line.textContent;
      });
      if (problem) errors.push(`problem line: ${problem}`);
      if (errors.length > 0) throw new Error(`${what}: ${[...new Set(errors)].join('; ')}`);
    },
  };
}

// The keys the session holds, as a --keys script: Ctrl+L puts the page's
// address with ?keys= in the link's field. A program that does not answer
// within limitMs fails.
export async function sessionKeys(page, limitMs = 10000) {
  await page.evaluate(() => { document.getElementById('link-text').value = ''; });
  await page.keyboard.press('Control+l');
  const handle = await page.waitForFunction(() => document.getElementById('link-text').value,
                                            null, { timeout: limitMs, polling: 20 })
    .catch(() => { throw new Error(`the program gave no link within ${limitMs / 1000} s`); });
  return new URL(await handle.jsonValue()).searchParams.get('keys') ?? '';
}

export async function pausedState(page) {
  return page.evaluate(() => document.getElementById('status').textContent.includes('pausa'));
}

export async function endedState(page) {
  return page.evaluate(() => !document.getElementById('restart').hidden);
}

// Waits until the program waits for a key: the canvas shows the headless
// screen of the keys the session holds (in one of the palettes given), and
// the session still holds the same keys a key poll's wait later, so that
// no key handed over meanwhile was still to be read. Returns the keys and
// the palette; throws after limitMs with the last difference, and at once
// when the page has an error (watch, from watchErrors).
export async function waitIdle(page, screenOf, { limitMs = 60000, colours = ['standard'], watch = null } = {}) {
  const started = Date.now();
  let differing = [];
  let keys = '';
  while (Date.now() - started < limitMs) {
    keys = await sessionKeys(page);
    const candidates = colours.map((palette) => screenOf(keys, palette));
    const polledFrom = Date.now();
    // Long enough for the longest construction at ?speed=8 to end.
    while (Date.now() - polledFrom < 12000 && Date.now() - started < limitMs) {
      differing = [];
      for (const screen of candidates) differing.push(await differingPixels(page, screen));
      if (watch) await watch.check('while waiting for the program to wait for a key');
      const shown = differing.indexOf(0);
      if (shown >= 0) {
        // A key poll waits at most 250 ms: a key the program had been
        // handed is read by then, and the session holds it.
        await page.waitForTimeout(300);
        if (await sessionKeys(page) === keys) return { keys, palette: colours[shown] };
        break;
      }
      await page.waitForTimeout(40);  // the polling interval, not a wait for an event
    }
  }
  throw new Error(`not idle at the screen of the session's keys "${keys}" after ${limitMs / 1000} s: ` +
                  `the canvas differs in ${differing.join(' / ')} pixels (${colours.join(' / ')})`);
}

// Waits until the canvas changes at three polls in a row a few milliseconds
// apart: something is being drawn. A key prompt's marker changes colour
// four times a second, and nothing else on a still screen changes.
export async function waitAnimating(page, limitMs = 10000) {
  const animating = await page.evaluate(async (limit) => {
    const sum = () => {
      const pixels = window.Module.page.screenPixels();
      let hash = 0;
      for (let i = 0; i < pixels.length; i += 4) hash = (Math.imul(hash, 31) + (pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2])) | 0;
      return hash;
    };
    const started = performance.now();
    let last = sum();
    let changes = [];
    while (performance.now() - started < limit) {
      await new Promise((done) => setTimeout(done, 8));
      const now = sum();
      const at = performance.now();
      if (now !== last) {
        changes = [...changes.filter((time) => at - time < 120), at];
        if (changes.length >= 3) return true;
        last = now;
      }
    }
    return false;
  }, limitMs);
  if (!animating) throw new Error(`nothing was being drawn within ${limitMs / 1000} s`);
}

// The page's pixel at the middle of a pixel of the 640 x 480 screen.
async function pointOf(page, x, y) {
  const box = await page.locator('#screen').boundingBox();
  return { x: box.x + (x + 0.5) * box.width / 640, y: box.y + (y + 0.5) * box.height / 480 };
}

// A press of the bar's button: the bar shows once a pointer moves. A
// greyed button takes no click; the focus goes back from the button to the
// page, where the next key belongs to the program (a focused button would
// take Enter and Space for itself).
async function pressBar(page, name) {
  await page.mouse.move(5, 5);
  await page.mouse.move(10, 10);
  const button = page.locator(`#bar-${name}`);
  await button.waitFor({ state: 'visible', timeout: 5000 })
    .catch(() => { throw new Error(`the bar shows no button "${name}"`); });
  await button.click({ force: true, timeout: 5000 });
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
}

const modifierNames = { ctrl: 'Control', shift: 'Shift', alt: 'Alt' };

// The Playwright press of a key step: "ctrl+p", "shift+esc", "pause", "x".
export function chordOf(step) {
  const parts = step.split('+');
  const key = parts.pop();
  if (!key || parts.some((part) => !modifierNames[part])) throw new Error(`no such key step "${step}"`);
  return [...parts.map((part) => modifierNames[part]), key === 'pause' ? 'Pause' : keyName(key)].join('+');
}

// One step of a scenario (tests/scenarios/README.md); watch as waitIdle's.
export async function giveStep(page, step, screenOf, watch = null) {
  const [form, ...rest] = step.trim().split(/\s+/);
  if (form === 'tap') {
    const [x, y] = rest.map(Number);
    if (rest.length !== 2 || !Number.isInteger(x) || !Number.isInteger(y)) throw new Error(`no such step "${step}"`);
    const point = await pointOf(page, x, y);
    await page.mouse.click(point.x, point.y);
  } else if (form === 'bar') {
    if (rest.length !== 1) throw new Error(`no such step "${step}"`);
    await pressBar(page, rest[0]);
  } else if (form === 'idle' && rest.length === 0) {
    await waitIdle(page, screenOf, { watch });
  } else if (form === 'animating' && rest.length === 0) {
    await waitAnimating(page);
  } else if (rest.length === 0) {
    await page.keyboard.press(chordOf(form));
  } else {
    throw new Error(`no such step "${step}"`);
  }
}
