// The page under a flood of input, in Debian's headless Chromium: a run of
// 44 keys that mixes steps back and forward, leaving and starting lessons
// as fast as a teacher's fingers go; and a storm, from a seeded generator,
// of 10,000 keys (the reserved ones among them), taps on the canvas and the
// bar's buttons, sent in batches with the browser's turns in between at
// random. Each must leave the page without an error (none in its console,
// no problem line), with a program that still answers, idle at the screen
// the headless runner draws for the keys the session holds, read through
// the page's link.
//
// usage: node storm_test.mjs VELUDRA SITE
//   VELUDRA  the native program (build/veludra), for the expected screens
//   SITE     the built site (build-web/site)
import assert from 'node:assert/strict';
import { serve, startBrowser, waitForScreen, checks } from './browser.mjs';
import { chordOf, endedState, giveSteps, palettes, pausedState, sameSpelling, screens, waitIdle,
         watchErrors } from './session.mjs';

const [veludra, site] = process.argv.slice(2);
if (!veludra || !site) {
  console.error('usage: node storm_test.mjs VELUDRA SITE');
  process.exit(2);
}
const screenOf = screens(veludra);

const { check, finish } = checks();

// Steps back and forward while constructions are drawn, a lesson left at
// once, another started: keys as the key script's steps (session.mjs).
const times = (count, step) => Array(count).fill(step);
const flurry = [
  ...times(5, 'down'), 'enter', 'pgup', 'ctrl+y', 'space', 'pgup', 'pgup', 'space', 'space', 'pgup', 'space',
  'pgup', 'pgup', 'pgup', 'ctrl+y', 'shift+esc', ...times(4, 'up'), 'enter', 'pgup', ...times(3, 'up'), 'enter',
  'space', 'pgup', 'space', 'pgup', 'space', 'space', 'pgup', 'pgup', 'space', 'space', 'pgup', 'space', 'pgup', 'pgup',
];

// A small generator of its own, so that the storm is the same at every run:
// mulberry32.
function generator(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6D2B79F5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const below = (n) => Math.floor(next() * n);
  const pick = (weighted) => {
    let at = next() * weighted.reduce((sum, [weight]) => sum + weight, 0);
    for (const [weight, choice] of weighted) {
      at -= weight;
      if (at < 0) return choice;
    }
    return weighted[weighted.length - 1][1];
  };
  return { next, below, pick };
}

const barNames = ['up', 'down', 'start', 'quit', 'go-on', 'step', 'turn', 'menu', 'pause', 'resume',
                  'fullscreen', 'palette', 'back', 'forward'];

// The storm's events, each with what comes after it: nothing (the next
// event in the same turn of the browser), a microtask's turn (the
// program, woken, runs up to its next wait) or a timer's (the browser's
// own events and timers as well).
function storm(seed, count) {
  const random = generator(seed);
  const letter = () => 'abcdefghijklmnopqrstuvwxyz'[random.below(26)];
  const keys = [
    [10, () => ({ key: 'Enter' })], [10, () => ({ key: ' ' })], [8, () => ({ key: letter() })],
    [6, () => ({ key: 'ArrowDown' })], [6, () => ({ key: 'ArrowUp' })], [2, () => ({ key: 'ArrowLeft' })],
    [2, () => ({ key: 'ArrowRight' })], [4, () => ({ key: '-' })], [3, () => ({ key: 'Escape' })],
    [4, () => ({ key: 'PageUp' })], [3, () => ({ key: 'z', ctrl: true })], [4, () => ({ key: 'y', ctrl: true })],
    [2, () => ({ key: 'Pause' })], [2, () => ({ key: 'p', ctrl: true })], [2, () => ({ key: 'Escape', shift: true })],
    [1, () => ({ key: 'Escape', ctrl: true })], [1, () => ({ key: 'PageDown' })],
    [1, () => ({ key: String(random.below(10)) })],
  ];
  const kinds = [
    [70, () => ({ kind: 'key', ...random.pick(keys)() })],
    // Half of the taps on the menu's item lines, the rest anywhere, off
    // the screen's edges too.
    [6, () => ({ kind: 'tap', x: random.below(640), y: (7 + 2 * random.below(7)) * 16 + random.below(16) })],
    [6, () => ({ kind: 'tap', x: random.below(680) - 20, y: random.below(520) - 20 })],
    [12, () => ({ kind: 'bar', name: barNames[random.below(barNames.length)] })],
    [1, () => ({ kind: 'link' })],
    [1, () => ({ kind: 'restart' })],
  ];
  const events = [];
  for (let i = 0; i < count; ++i) {
    const event = random.pick(kinds)();
    const turn = random.next();
    event.then = turn < 0.08 ? 'microtask' : turn < 0.12 ? 'task' : turn < 0.13 ? 'timer' : 'none';
    events.push(event);
  }
  return events;
}

// Gives the events in the page: made in it and dispatched where the
// browser dispatches its own (keys to the document, pointers to the
// canvas, clicks to the buttons), so that the page's handlers take them as
// they take the browser's, a batch far faster than input could come
// through the DevTools protocol one event at a time.
function giveInPage(events) {
  const canvas = document.getElementById('screen');
  return (async () => {
    for (const event of events) {
      if (event.kind === 'key') {
        document.body.dispatchEvent(new KeyboardEvent('keydown', {
          key: event.key, ctrlKey: !!event.ctrl, shiftKey: !!event.shift, bubbles: true, cancelable: true,
        }));
      } else if (event.kind === 'tap') {
        const box = canvas.getBoundingClientRect();
        canvas.dispatchEvent(new PointerEvent('pointerdown', {
          clientX: box.left + (event.x + 0.5) * box.width / 640, clientY: box.top + (event.y + 0.5) * box.height / 480,
          isPrimary: true, button: 0, pointerType: 'mouse', bubbles: true, cancelable: true,
        }));
      } else if (event.kind === 'bar') {
        const button = document.getElementById(`bar-${event.name}`);
        if (button) button.click();  // a greyed one takes no click
      } else if (event.kind === 'link') {
        document.getElementById('link').click();
      } else if (event.kind === 'restart') {
        // A program stopped by an error would reload the page: that one
        // must stay for the test to see.
        const restart = document.getElementById('restart');
        if (!restart.hidden && document.getElementById('problem').hidden) restart.click();
      }
      if (event.then === 'microtask') await Promise.resolve();
      if (event.then === 'task') await new Promise((done) => setTimeout(done, 0));
      if (event.then === 'timer') await new Promise((done) => setTimeout(done, 20));
    }
  })();
}

// After the flood: the page without an error, resumed if paused, idle at
// the screen of the session's keys in whichever of the room's colours it
// was left in, then at the standard colours again; a program that has
// ended starts again. Then a key more is read and drawn.
async function settleAndAnswer(page, watch) {
  await watch.check('after the input');
  if (await pausedState(page)) {
    await page.keyboard.press('Pause');
    await page.waitForFunction(() => !document.getElementById('status').textContent.includes('pausa'));
  }
  let idle = await waitIdle(page, screenOf, { limitMs: 120000, colours: palettes, watch });
  console.log(`      the session holds ${idle.keys.split(' ').filter(Boolean).length} keys, ` +
              `in the ${idle.palette} colours${await endedState(page) ? ', the program ended' : ''}`);
  if (await endedState(page)) {
    await page.keyboard.press('x');
    idle = await waitIdle(page, screenOf, { colours: [idle.palette], watch });
    assert.equal(idle.keys, '', 'the keys of a session started again');
    assert.equal(await endedState(page), false, 'the "start again" button after starting again');
  }
  for (let i = palettes.indexOf(idle.palette); i % palettes.length !== 0; ++i) {
    await giveSteps(page, ['bar palette'], screenOf, watch);
  }
  const { keys } = await waitIdle(page, screenOf, { watch });
  assert.equal(keys, idle.keys, 'keys read while the colours changed');
  await page.keyboard.press(' ');
  const after = await waitIdle(page, screenOf, { watch });
  assert.equal(sameSpelling(after.keys), sameSpelling(`${keys} space`), 'the key read after the input');
  await watch.check('after the key');
}

const server = await serve(site);
const browser = await startBrowser();
try {
  await check(`${flurry.length} keys of steps back and forward, leaving and starting lessons, at once`, async () => {
    const page = await browser.context.newPage();
    const watch = watchErrors(page);
    try {
      await page.goto(`${server.url}?speed=8`);
      await waitForScreen(page, screenOf(''), 'the menu after loading');
      for (const step of flurry) await page.keyboard.press(chordOf(step));
      await settleAndAnswer(page, watch);
    } finally {
      await page.close();
    }
  });

  const seed = 0x5EED1E55;
  const events = storm(seed, 10000);
  await check(`a storm of ${events.length} keys, taps and bar presses (seed ${seed.toString(16)})`, async () => {
    const page = await browser.context.newPage();
    const watch = watchErrors(page);
    try {
      await page.goto(`${server.url}?speed=8`);
      await waitForScreen(page, screenOf(''), 'the menu after loading');
      const batch = 40;
      for (let from = 0; from < events.length; from += batch) {
        await page.evaluate(giveInPage, events.slice(from, from + batch));
        await watch.check(`after the storm's events ${from + 1} to ${Math.min(from + batch, events.length)}`);
      }
      await settleAndAnswer(page, watch);
    } finally {
      await page.close();
    }
  });
} finally {
  await browser.close();
  await server.stop().catch(() => {});
}

finish('storm checks');
