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

// The key prompt's marker, at the 56th column of the last text row: it
// changes colour at every key poll, and a pause holds it in whichever
// phase of its blink it was, which need not be the headless screen's.
export const promptMarker = { x: 55 * 8, y: 29 * 16, width: 8, height: 16 };

// Waits until the program waits for a key: the canvas shows the headless
// screen of the keys the session holds (in one of the palettes given;
// paused, but for the prompt's marker), and the session still holds the
// same keys a key poll's wait later, so that no key handed over meanwhile
// was still to be read. Returns the keys and the palette; throws after
// limitMs with the last difference, and at once when the page has an
// error (watch, from watchErrors).
export async function waitIdle(page, screenOf, { limitMs = 60000, colours = ['standard'], watch = null } = {}) {
  const started = Date.now();
  let differing = [];
  let keys = '';
  while (Date.now() - started < limitMs) {
    keys = await sessionKeys(page);
    const candidates = colours.map((palette) => screenOf(keys, palette));
    const skip = await pausedState(page) ? promptMarker : null;
    const polledFrom = Date.now();
    // Long enough for the longest construction at ?speed=8 to end.
    while (Date.now() - polledFrom < 12000 && Date.now() - started < limitMs) {
      differing = [];
      for (const screen of candidates) differing.push(await differingPixels(page, screen, skip));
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

// Waits until the canvas changes three times within 200 ms: something is
// being drawn. The slowest animation, the three angles' moving angle, steps
// every 62 ms at the tests' speed 8; a key prompt's marker changes colour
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
        changes = [...changes.filter((time) => at - time < 200), at];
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

// A key step ("ctrl+p", "shift+esc", "pause", "minus", "x") as the
// browser's KeyboardEvent names it: its key and modifiers.
export function keyOf(step) {
  const parts = step.split('+');
  const token = parts.pop();
  if (!token || parts.some((part) => !modifierNames[part]) || new Set(parts).size !== parts.length) {
    throw new Error(`no such key step "${step}"`);
  }
  return { key: token === 'pause' ? 'Pause' : keyName(token), modifiers: parts.map((part) => modifierNames[part]) };
}

// The Playwright press of a key step.
export function chordOf(step) {
  const { key, modifiers } = keyOf(step);
  return [...modifiers, key].join('+');
}

// Keys given together: one keydown each, dispatched in one turn of the
// page, so that all of them are queued before the program, woken by the
// first, takes any: a quick hand's keys, before the program reads them.
async function giveTogether(page, steps) {
  await page.evaluate((keys) => {
    for (const { key, modifiers } of keys) {
      document.body.dispatchEvent(new KeyboardEvent('keydown', {
        key, ctrlKey: modifiers.includes('Control'), shiftKey: modifiers.includes('Shift'),
        altKey: modifiers.includes('Alt'), bubbles: true, cancelable: true,
      }));
    }
  }, steps.map(keyOf));
}

// The steps of a scenario (tests/scenarios/README.md), in order: keys that
// follow one another given together, a single key as the keyboard's own
// press; watch as waitIdle's. Throws naming the step that failed.
export async function giveSteps(page, steps, screenOf, watch = null) {
  const forms = steps.map((step) => step.trim().split(/\s+/));
  const isKey = (form) => form.length === 1 && !['idle', 'animating'].includes(form[0]);
  for (let i = 0; i < steps.length; ++i) {
    const [form, ...rest] = forms[i];
    const named = (error) => { throw new Error(`step ${i + 1} "${steps[i]}": ${error.message}`); };
    if (isKey(forms[i])) {
      let last = i;
      while (last + 1 < steps.length && isKey(forms[last + 1])) ++last;
      const keys = steps.slice(i, last + 1);
      if (keys.length === 1) {
        await page.keyboard.press(chordOf(keys[0])).catch(named);
      } else {
        await giveTogether(page, keys).catch(named);
      }
      i = last;
    } else if (form === 'tap') {
      const [x, y] = rest.map(Number);
      if (rest.length !== 2 || !Number.isInteger(x) || !Number.isInteger(y)) named(new Error('no such step'));
      const point = await pointOf(page, x, y);
      await page.mouse.click(point.x, point.y);
    } else if (form === 'bar' && rest.length === 1) {
      await pressBar(page, rest[0]).catch(named);
    } else if (form === 'idle' && rest.length === 0) {
      await waitIdle(page, screenOf, { watch }).catch(named);
    } else if (form === 'animating' && rest.length === 0) {
      await waitAnimating(page).catch(named);
    } else {
      named(new Error('no such step'));
    }
  }
}
