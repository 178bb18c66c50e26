// The first complete menu after navigation, the page against its floor, as
// the page's benchmarks share it (bench/web/run.mjs, and throttled.mjs under
// Chromium's CPU throttling): the floor page, the in-page watcher and the
// visits, each timed by the watcher's frame and by the first frame that the
// browser presented with the menu (its screencast).
import { readPng } from '../../tests/web/png.mjs';
import { startBrowser } from '../../tests/web/browser.mjs';

// A window in which the page shows the screen at its own 640 x 480 pixels,
// which the watchers read: the stacked layout, whose header (40 px) and the
// key bar's room kept below the picture (60 px) leave 480 px to it. At 700 x
// 520 the picture is 560 x 420, and a watcher waits for ever.
export const ownSize = { width: 700, height: 580 };

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// A screen (RGB, 640 x 480) as runs of its colours: the colours as RGBA
// words in the canvas's byte order, and each run's colour and length.
export function screenRuns(screen) {
  const colours = [];
  const runs = [];
  for (let p = 0; p < 640 * 480; ++p) {
    const [r, g, b] = screen.rgb.subarray(p * 3, p * 3 + 3);
    const word = (255 * 2 ** 24 + b * 2 ** 16 + g * 2 ** 8 + r);  // RGBA bytes, little-endian
    let colour = colours.indexOf(word);
    if (colour < 0) colour = colours.push(word) - 1;
    if (runs.length > 0 && runs[runs.length - 2] === colour) ++runs[runs.length - 1];
    else runs.push(colour, 1);
  }
  return { colours, runs };
}

// A watcher in the page: the time (from navigation) of the first animation
// frame in which the canvas shows the screen, the frame's own time, so that
// the watcher's reading is not counted in it (window.__shown); and of the
// first such frame after the program itself has put pixels there, with the
// rectangle it drew (window.__programShown: the page paints its first
// picture whole, before the program has loaded, as the floor does). It
// reads the canvas only in a frame after the page has put pixels on it (the
// page and the floor draw with putImageData alone), and compares it word by
// word with the screen made once from its runs, so that watching costs the
// page little while it loads.
export function watchScript({ colours, runs }) {
  const drawn = { any: false, program: false };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    drawn.any = true;
    if (args.length > 3) drawn.program = true;
    return put.apply(this, args);
  };
  const expected = new Uint32Array(640 * 480);
  for (let i = 0, at = 0; i < runs.length; at += runs[i + 1], i += 2) expected.fill(colours[runs[i]], at, at + runs[i + 1]);
  const looks = [];
  const watch = (which) => new Promise((resolve) => {
    let found = false;
    looks.push((frameTime) => {
      const canvas = document.getElementById('screen');
      if (!found && drawn[which] && canvas && canvas.width === 640 && canvas.height === 480) {
        drawn[which] = false;
        const shown = new Uint32Array(canvas.getContext('2d').getImageData(0, 0, 640, 480).data.buffer);
        let same = true;
        for (let p = 0; p < 640 * 480 && same; ++p) same = shown[p] === expected[p];
        if (same) {
          found = true;
          resolve(frameTime);
        }
      }
      return found;
    });
  });
  window.__shown = watch('any');
  window.__programShown = watch('program');
  // The page puts the program's pixels in an animation frame callback of
  // its own, asked for after the watcher's: it looks also right after each
  // of the page's frame callbacks, so that a screen put in a frame is found
  // in that frame, not the next.
  const look = (frameTime) => looks.map((one) => one(frameTime)).every(Boolean);
  const ask = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => ask((time) => {
    callback(time);
    look(time);
  });
  const frame = (time) => {
    if (!look(time)) ask(frame);
  };
  ask(frame);
}

// The floor: the least a page can do to show the menu, a canvas that an
// inline script fills with its pixels (runs of its colours, each one fill of
// the image's words, then one putImageData), with no other file.
export function floorPage(screen) {
  const { colours, runs } = screenRuns(screen);
  return `<!doctype html>
<html lang="it"><head><meta charset="utf-8"><title>floor</title><link rel="icon" href="data:,"></head>
<body style="margin:0;background:#000">
<canvas id="screen" width="640" height="480"></canvas>
<script>
const colours = ${JSON.stringify(colours)};
const runs = ${JSON.stringify(runs)};
const image = new ImageData(640, 480);
const words = new Uint32Array(image.data.buffer);
for (let i = 0, at = 0; i < runs.length; at += runs[i + 1], i += 2) words.fill(colours[runs[i]], at, at + runs[i + 1]);
document.getElementById('screen').getContext('2d', { alpha: false }).putImageData(image, 0, 0);
</script>
</body></html>
`;
}

// Visits in turn, each from a fresh browser of its own: the floor's and the
// page's first visits (a fresh profile, everything from the server), then
// twice the floor's, the page's and the page's at ?speed=1 repeat visits
// (the service worker installed; at ?speed=1 the page leaves the program to
// draw the same menu). The rows under the page's notice (the hint over the
// top of the picture once the program runs) are left out of the screencast's
// comparison.
// The watcher's frame time is when the browser began the frame that holds
// the pixels; the screencast's, when it had composited it: tens of
// milliseconds later for a page's first frames, and so the truer of the two
// for what a pupil sees.
//   onPage(page, cdp): called once a browser's page and its DevTools session
//     are made, before any visit (throttled.mjs sets the CPU's slowdown there);
//   firstVisit: { before(), after() }, around the page's first visit of the
//     first browser and its worker's install (run.mjs counts the requests);
//   settleMs: how long frames are taken after the program's menu.
// Returns { times, presented }: for times, page, floor and program (the
// program's own first menu), for presented page, floor and unpainted (the
// page at ?speed=1), each { first: [ms], repeat: [ms] } from navigation.
export async function firstMenuVisits({ siteUrl, floorUrl, menu, runs, onPage = async () => {},
                                        firstVisit = { before() {}, after() {} }, settleMs = 300 }) {
  const times = { page: { first: [], repeat: [] }, floor: { first: [], repeat: [] },
                  program: { first: [], repeat: [] } };
  const presented = { page: { first: [], repeat: [] }, floor: { first: [], repeat: [] },
                      unpainted: { first: [], repeat: [] } };
  const firstShownRow = 64;
  const showsMenu = (png, left, top) => {
    const frame = readPng(png);
    for (let y = firstShownRow; y < 480; ++y) {
      for (let x = 0; x < 640; ++x) {
        const at = ((y + top) * frame.width + x + left) * 3;
        const want = (y * 640 + x) * 3;
        if (frame.rgb[at] !== menu.rgb[want] || frame.rgb[at + 1] !== menu.rgb[want + 1] ||
            frame.rgb[at + 2] !== menu.rgb[want + 2]) return false;
      }
    }
    return true;
  };
  for (let run = 0; run < runs; ++run) {
    const browser = await startBrowser(ownSize);
    const page = await browser.context.newPage();
    await page.addInitScript(watchScript, screenRuns(menu));
    const screencast = await page.context().newCDPSession(page);
    await onPage(page, screencast);
    const visit = async (which, url, kind) => {
      // From a blank page that has settled, so that neither pays for the
      // other's leaving.
      await page.goto('about:blank');
      await page.waitForTimeout(200);
      const frames = [];
      const onFrame = (frame) => {
        frames.push([frame.metadata.timestamp * 1000, Buffer.from(frame.data, 'base64')]);
        screencast.send('Page.screencastFrameAck', { sessionId: frame.sessionId }).catch(() => {});
      };
      screencast.on('Page.screencastFrame', onFrame);
      await screencast.send('Page.startScreencast', { format: 'png', everyNthFrame: 1 });
      await page.goto(url);
      const shown = await page.evaluate(() => window.__shown);
      if (which !== 'unpainted') times[which][kind].push(shown);
      if (which === 'page') times.program[kind].push(await page.evaluate(() => window.__programShown));
      if (which !== 'floor') await page.evaluate(() => window.__programShown);
      await page.waitForTimeout(settleMs);  // the frames after it
      await screencast.send('Page.stopScreencast');
      screencast.off('Page.screencastFrame', onFrame);
      // Where the program placed the canvas (the first picture before it lies
      // in the same place at this size); the floor's is at the corner.
      const { origin, left, top } = await page.evaluate(() => {
        const box = document.getElementById('screen').getBoundingClientRect();
        return { origin: performance.timeOrigin, left: Math.round(box.left), top: Math.round(box.top) };
      });
      const hit = frames.find(([, png]) => showsMenu(png, left, top));
      if (!hit) throw new Error(`no presented frame of ${url} showed the menu`);
      presented[which][kind].push(hit[0] - origin);
    };
    // Alternately, so that the two share whatever the machine does meanwhile.
    await visit('floor', floorUrl, 'first');
    if (run === 0) firstVisit.before();
    await visit('page', siteUrl, 'first');
    // The worker is installed before the repeat visits.
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await page.waitForTimeout(500);  // the install's last requests, counted with it
    if (run === 0) firstVisit.after();
    for (let again = 0; again < 2; ++again) {
      await visit('floor', floorUrl, 'repeat');
      await visit('page', siteUrl, 'repeat');
      await visit('unpainted', `${siteUrl}?speed=1`, 'repeat');
    }
    await browser.close();
  }
  return { times, presented };
}
