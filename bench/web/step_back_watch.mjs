// What the step-back benchmarks share: the window in which the page shows
// the screen at its own 640 x 480 pixels, the check that it does, the
// address of a session, a watcher of a page's opening, and a watcher in the
// page that times a step back from its keydown (Page Up) to the first frame
// that shows the expected screen on the canvas.
import { ownSize } from './first_menu.mjs';

export { ownSize };

// Throws unless the canvas holds the screen at one device pixel a pixel: the
// watchers read its 640 x 480 pixels as the screen, and at any other size
// they would wait for ever for a screen the canvas never shows.
export async function checkOwnSize(page) {
  const box = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    return { width: canvas.width, height: canvas.height, layout: document.documentElement.dataset.layout };
  });
  if (box.width !== 640 || box.height !== 480) {
    throw new Error(`the canvas is ${box.width} x ${box.height} (the ${box.layout} layout) at ` +
                    `${ownSize.width} x ${ownSize.height}, not 640 x 480: the watchers cannot read it`);
  }
}

// Chromium takes an address of at most 2 MB (its kMaxURLChars).
export const longestAddress = 2 * 1024 * 1024;

// The address of the page opened at the keys: in a #keys= fragment, as the
// page's own link of a long session has them, which never reaches the
// server and so needs no room in its request head.
export function sessionAddress(siteUrl, keys) {
  return `${siteUrl}#${new URLSearchParams({ keys: keys.join(' ') })}`;
}

// A watcher for a page's opening, run in the document before its scripts
// (as an init script, with the screen as first_menu.mjs's screenRuns
// makes it): window.__programShown resolves with the time from the
// navigation to the first look, at the start of an animation frame or right
// after the page's own frame callback, after the program has put pixels on
// the canvas (a putImageData of a box), that finds the screen there. Not the frame's own time: a frame begun before a
// long task (the replay of the keys) keeps the time it began at, and so
// would count none of the task.
export function watchOpening({ colours, runs }) {
  let drawn = false;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    if (args.length > 3) drawn = true;
    return put.apply(this, args);
  };
  const expected = new Uint32Array(640 * 480);
  for (let i = 0, at = 0; i < runs.length; at += runs[i + 1], i += 2) expected.fill(colours[runs[i]], at, at + runs[i + 1]);
  window.__programShown = new Promise((resolve) => {
    let found = false;
    const look = () => {
      const now = performance.now();
      const canvas = document.getElementById('screen');
      if (!found && drawn && canvas && canvas.width === 640 && canvas.height === 480) {
        drawn = false;
        const shown = new Uint32Array(canvas.getContext('2d').getImageData(0, 0, 640, 480).data.buffer);
        let same = true;
        for (let p = 0; p < 640 * 480 && same; ++p) same = shown[p] === expected[p];
        if (same) {
          found = true;
          CanvasRenderingContext2D.prototype.putImageData = put;
          resolve(now);
        }
      }
      return found;
    };
    // The page puts its pixels in an animation frame callback of its own,
    // asked for after the watcher's: it looks also right after each of the
    // page's frame callbacks, so that a screen put in a frame is found in
    // that frame, not the next.
    const ask = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => ask((time) => {
      callback(time);
      look();
    });
    const frame = () => {
      if (!look()) ask(frame);
    };
    ask(frame);
  });
}

// The watcher: resolves with the time from the Page Up's keydown to the
// first look (at the start of an animation frame, or right after the page's
// own frame callback), after the page has put pixels on the canvas since the
// key, that finds the screen on the canvas. It reads the
// canvas only in such frames, and its own reading is not counted, so that
// watching costs the page little even on a slowed CPU.
export function watchStepBack(page, after) {
  return page.evaluate((expected) => new Promise((done) => {
    const bytes = Uint8Array.from(atob(expected), (c) => c.charCodeAt(0));
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d');
    let pressed = 0;
    let drawn = false;
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      drawn = true;
      return put.apply(this, args);
    };
    window.addEventListener('keydown', (event) => {
      if (event.key === 'PageUp') {
        pressed = performance.now();
        drawn = false;
      }
    }, { once: true, capture: true });
    let found = false;
    // Also right after the page's own frame callbacks, where it puts its
    // pixels, as watchOpening does.
    const look = () => {
      const now = performance.now();
      if (!found && pressed > 0 && drawn) {
        drawn = false;
        const shown = context.getImageData(0, 0, 640, 480).data;
        let same = true;
        for (let p = 0; p < 640 * 480 && same; ++p) {
          same = shown[p * 4] === bytes[p * 3] && shown[p * 4 + 1] === bytes[p * 3 + 1] &&
                 shown[p * 4 + 2] === bytes[p * 3 + 2];
        }
        if (same) {
          found = true;
          CanvasRenderingContext2D.prototype.putImageData = put;
          done(now - pressed);
        }
      }
      return found;
    };
    const ask = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => ask((time) => {
      callback(time);
      look();
    });
    const frame = () => {
      if (!look()) ask(frame);
    };
    ask(frame);
  }), after.rgb.toString('base64'));
}
