// The three engines a school's machines run, each from Debian's packages and
// driven through one small interface, so that the same checks run in all of
// them: Chromium through playwright-core, Firefox ESR through puppeteer-core
// over WebDriver BiDi, WebKitGTK through WebKitWebDriver (the W3C WebDriver
// protocol over HTTP, spoken here with fetch) with its MiniBrowser, under an
// Xvfb of its own.
//
// openEngine(name, viewport) gives a tab:
//   engine                  'chromium', 'firefox' or 'webkit'
//   touch                   whether press() is a finger (else the mouse)
//   goto(url), reload()     and wait for the page's load
//   evaluate(fn, arg)       fn run in the page with one JSON argument; its
//                           value, awaited when it is a promise
//   waitForTimeout(ms)      a pause of the test's polling, not in the page
//   key(name)               one key as Playwright names it ('ArrowDown',
//                           'Shift+Escape', 'Control+z', ' ')
//   press(x, y)             a press and release at a CSS pixel of the
//                           viewport, with no move of the pointer before it
//   setViewport(w, h)       the page's viewport in CSS pixels
//   errors                  the page's uncaught errors, as far as the
//                           driver reports them
//   crashed()               whether the web content's process has gone
//   close()
// WebKit's further options: environment (more variables for its
// processes, such as JavaScriptCore's JSC_ options), browserArguments (more
// of MiniBrowser's options, such as --features=-CanvasUsesAcceleratedDrawing),
// display (an X display to use instead of an Xvfb of its own) and logFile
// (where the driver's and the browser's output is added).
// Touch: Chromium's and Firefox's drivers send touch points; WebKitWebDriver
// has no touch input on GTK, so its presses are the mouse's.
import { spawn } from 'node:child_process';
import { createWriteStream, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { startBrowser } from './browser.mjs';

export const engineNames = ['chromium', 'firefox', 'webkit'];
// Whether the engine's driver sends touch points (else its presses are the mouse's).
export const touchInput = { chromium: true, firefox: true, webkit: false };

function onPath(names) {
  for (const name of names) {
    for (const folder of (process.env.PATH || '').split(delimiter)) {
      if (folder && existsSync(join(folder, name))) return join(folder, name);
    }
  }
  return null;
}

export async function openEngine(engine, viewport = { width: 1280, height: 1024 }, options = {}) {
  if (engine === 'chromium') return openChromium(viewport, options);
  if (engine === 'firefox') return openFirefox(viewport, options);
  if (engine === 'webkit') return openWebKit(viewport, options);
  throw new Error(`no engine called ${engine} (${engineNames.join(', ')})`);
}

async function openChromium(viewport, { touch = false }) {
  const browser = await startBrowser(viewport, touch ? { hasTouch: true, isMobile: true } : {});
  const page = await browser.context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  let crashed = false;
  page.on('crash', () => { crashed = true; });
  return {
    engine: 'chromium',
    touch,
    errors,
    page,
    goto: (url) => page.goto(url),
    reload: () => page.reload(),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    waitForTimeout: (ms) => page.waitForTimeout(ms),
    key: (name) => page.keyboard.press(name),
    press: (x, y) => (touch ? page.touchscreen.tap(x, y) : page.mouse.click(x, y)),
    setViewport: (width, height) => page.setViewportSize({ width, height }),
    crashed: async () => crashed,
    close: () => browser.close(),
  };
}

// Puppeteer names a few keys its own way.
const puppeteerKeys = { ' ': 'Space', Control: 'Control' };

async function openFirefox(viewport, { touch = false }) {
  const firefox = onPath(['firefox-esr', 'firefox']);
  if (!firefox) throw new Error('no firefox-esr on PATH (Debian: apt-get install firefox-esr)');
  const { default: puppeteer } = await import('puppeteer-core');
  const profile = mkdtempSync(join(tmpdir(), 'veludra-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: firefox, headless: true, userDataDir: profile,
    defaultViewport: { ...viewport, hasTouch: touch, isMobile: touch },
    extraPrefsFirefox: { 'intl.accept_languages': 'it-IT, it', 'browser.shell.checkDefaultBrowser': false },
  });
  const [page] = await browser.pages();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  const key = async (name) => {
    const parts = name === '+' ? ['+'] : name.split('+');
    const main = parts.pop();
    for (const modifier of parts) await page.keyboard.down(modifier);
    await page.keyboard.press(puppeteerKeys[main] || main);
    for (const modifier of parts.reverse()) await page.keyboard.up(modifier);
  };
  return {
    engine: 'firefox',
    touch,
    errors,
    page,
    goto: (url) => page.goto(url),
    reload: () => page.reload(),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    waitForTimeout: (ms) => new Promise((done) => setTimeout(done, ms)),
    key,
    press: (x, y) => (touch ? page.touchscreen.tap(x, y) : page.mouse.click(x, y)),
    setViewport: (width, height) => page.setViewport({ width, height, hasTouch: touch, isMobile: touch }),
    crashed: async () => false,
    close: async () => {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// WebDriver's code points for the keys that are not characters.
const webDriverKeys = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Control: '\uE009', Alt: '\uE00A',
  Pause: '\uE00B', Escape: '\uE00C', PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010', Home: '\uE011',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', Insert: '\uE016',
  Delete: '\uE017',
};
for (let n = 1; n <= 12; ++n) webDriverKeys[`F${n}`] = String.fromCharCode(0xE031 + n - 1);

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.on('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

export { startXvfb };

// An Xvfb of the WebKit run's own: on VELUDRA_TEST_DISPLAY (a number) when
// that is set, else on a display Xvfb finds free itself.
function startXvfb() {
  const wanted = process.env.VELUDRA_TEST_DISPLAY;
  const args = ['-screen', '0', '1920x1200x24', '-nolisten', 'tcp', '-noreset'];
  const xvfb = spawn('Xvfb', wanted ? [`:${wanted}`, ...args] : ['-displayfd', '3', ...args],
                     { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  return new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error('Xvfb did not start')), 20000);
    xvfb.on('error', (error) => { clearTimeout(timer); fail(error); });
    if (wanted) {
      // Xvfb says nothing when it is up; its socket shows it.
      const started = Date.now();
      const poll = () => {
        if (existsSync(`/tmp/.X11-unix/X${wanted}`)) { clearTimeout(timer); done({ display: `:${wanted}`, xvfb }); return; }
        if (Date.now() - started > 15000) return;
        setTimeout(poll, 50);
      };
      poll();
      return;
    }
    let number = '';
    xvfb.stdio[3].on('data', (chunk) => {
      number += chunk;
      if (number.includes('\n')) {
        clearTimeout(timer);
        done({ display: `:${number.trim()}`, xvfb });
      }
    });
  });
}

function miniBrowser() {
  for (const folder of ['/usr/lib/x86_64-linux-gnu', '/usr/lib/aarch64-linux-gnu', '/usr/lib']) {
    for (const version of ['webkit2gtk-4.1', 'webkit2gtk-4.0', 'webkitgtk-6.0']) {
      const candidate = join(folder, version, 'MiniBrowser');
      if (existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no MiniBrowser (Debian: apt-get install webkit2gtk-driver)');
}

async function openWebKit(viewport, { environment = {}, browserArguments = [], display: given = null, logFile = null }) {
  const driverProgram = onPath(['WebKitWebDriver']);
  if (!driverProgram) throw new Error('no WebKitWebDriver on PATH (Debian: apt-get install webkit2gtk-driver)');
  const { display, xvfb } = given ? { display: given, xvfb: null } : await startXvfb();
  const port = await freePort();
  const log = [];
  const driver = spawn(driverProgram, [`--port=${port}`], {
    env: { ...process.env, DISPLAY: display, WAYLAND_DISPLAY: '', LANGUAGE: 'it', LANG: 'it_IT.UTF-8', ...environment },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const keep = (chunk) => { log.push(String(chunk)); if (log.length > 200) log.shift(); };
  driver.stdout.on('data', keep);
  driver.stderr.on('data', keep);
  if (logFile) {
    const file = createWriteStream(logFile, { flags: 'a' });
    driver.stdout.pipe(file);
    driver.stderr.pipe(file);
  }
  const base = `http://127.0.0.1:${port}`;
  const stop = () => {
    driver.kill();
    if (xvfb) xvfb.kill();
  };
  async function send(method, path, body) {
    const answer = await fetch(base + path, {
      method, headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await answer.text();
    const value = text ? JSON.parse(text).value : null;
    if (!answer.ok) {
      throw new Error(`WebKitWebDriver ${method} ${path}: ${value && (value.message || value.error) || answer.status}`);
    }
    return value;
  }
  let session = null;
  for (let tries = 0; session === null; ++tries) {
    try {
      session = (await send('POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation', ...browserArguments] } } },
      })).sessionId;
    } catch (error) {
      if (tries > 100) { stop(); throw error; }
      await new Promise((done) => setTimeout(done, 100));  // the driver is still starting
    }
  }
  const at = (path) => `/session/${session}${path}`;
  await send('POST', at('/timeouts'), { script: 120000, pageLoad: 120000 });

  async function evaluate(fn, arg) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn.toString()})(arguments[0]))
        .then((value) => done({ value: value === undefined ? null : value }),
              (error) => done({ error: String(error && error.stack || error) }));`;
    const answer = await send('POST', at('/execute/async'), { script, args: [arg === undefined ? null : arg] });
    if (answer && 'error' in answer) throw new Error(answer.error);
    return answer ? answer.value : null;
  }
  async function setViewport(width, height) {
    // The driver sizes the window; the viewport is what is left inside it.
    let rect = await send('POST', at('/window/rect'), { width, height });
    for (let tries = 0; tries < 3; ++tries) {
      const inner = await evaluate(() => [window.innerWidth, window.innerHeight]);
      if (inner[0] === width && inner[1] === height) return;
      rect = await send('POST', at('/window/rect'),
                        { width: rect.width + width - inner[0], height: rect.height + height - inner[1] });
    }
  }
  const actions = (list) => send('POST', at('/actions'), { actions: list });
  async function key(name) {
    const parts = name === '+' ? ['+'] : name.split('+');
    const codes = parts.map((part) => webDriverKeys[part] || part);
    const down = codes.map((value) => ({ type: 'keyDown', value }));
    const up = codes.reverse().map((value) => ({ type: 'keyUp', value }));
    await actions([{ type: 'key', id: 'keyboard', actions: [...down, ...up] }]);
  }
  async function press(x, y) {
    await actions([{
      type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
      actions: [{ type: 'pointerMove', duration: 0, x: Math.round(x), y: Math.round(y), origin: 'viewport' },
                { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }],
    }]);
    await send('DELETE', at('/actions'));
  }
  const tab = {
    engine: 'webkit',
    touch: false,
    errors: [],
    log,
    goto: (url) => send('POST', at('/url'), { url }),
    reload: () => send('POST', at('/refresh'), {}),
    evaluate,
    waitForTimeout: (ms) => new Promise((done) => setTimeout(done, ms)),
    key,
    press,
    setViewport,
    // A web process that has gone leaves the driver's log saying so.
    crashed: async () => log.some((line) => /crash|terminated|WebProcess.*(exit|died)/i.test(line)),
    close: async () => {
      await send('DELETE', at('')).catch(() => {});
      stop();
    },
  };
  await setViewport(viewport.width, viewport.height).catch(() => {});
  return tab;
}
