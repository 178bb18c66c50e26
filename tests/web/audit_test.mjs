// The page's audits, kept clean: axe-core (npm axe-core) in Debian's headless
// Chromium finds no violation at the menu, in a lesson, on the ended page
// and with a phone's key bar; the Nu HTML checker (npm vnu-jar, on Debian's
// Java) finds no error and no warning in index.html, the single file and
// the icon; Chromium's installability check finds no error in the site.
//
// usage: node audit_test.mjs VELUDRA SITE
//   VELUDRA  the native program (build/veludra), for the expected screens
//   SITE     the built site (build-web/site; veludra-single.html beside it)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { checks, headlessScreen, pressKeys, serve, startBrowser, waitForScreen } from './browser.mjs';

const [veludra, site] = process.argv.slice(2);
if (!veludra || !site) {
  console.error('usage: node audit_test.mjs VELUDRA SITE');
  process.exit(2);
}
const require = createRequire(import.meta.url);
const axeScript = require.resolve('axe-core/axe.min.js');
const vnuJar = join(require.resolve('vnu-jar/package.json'), '..', 'build', 'dist', 'vnu.jar');

const { check, finish } = checks();

// Every violation axe finds in the page as it is, each with the elements it
// names, as lines (empty when clean).
async function axeViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ path: axeScript });
  const results = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  return results.violations.map((violation) =>
    `${violation.id} (${violation.impact}): ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`);
}

const server = await serve(site);
try {
  // The states a pupil sees, each with the keys that lead there.
  const states = [
    { name: 'the menu', keys: '', viewport: { width: 1280, height: 1024 } },
    { name: 'a lesson', keys: 'enter x', viewport: { width: 1280, height: 1024 } },
    { name: 'the ended page', keys: 'esc', viewport: { width: 1280, height: 1024 }, ended: true },
    { name: 'a phone\'s key bar, in a lesson', keys: 'down down down down enter', viewport: { width: 390, height: 844 },
      device: { hasTouch: true, isMobile: true, deviceScaleFactor: 3 }, bar: true },
  ];
  for (const state of states) {
    await check(`axe-core: no violation in ${state.name}`, async () => {
      const browser = await startBrowser(state.viewport, state.device || {});
      try {
        const page = await browser.context.newPage();
        await page.goto(`${server.url}?speed=8`);
        await waitForScreen(page, headlessScreen(veludra, ''), 'the menu');
        await pressKeys(page, state.keys);
        if (state.ended) {
          await page.waitForSelector('#restart:not([hidden])');
        } else {
          await waitForScreen(page, headlessScreen(veludra, state.keys), state.name);
        }
        if (state.bar) await page.locator('#bar-step').waitFor({ state: 'visible' });
        assert.deepEqual(await axeViolations(page), []);
      } finally {
        await browser.close();
      }
    });
  }

  await check('Chromium: the site is installable, with no error', async () => {
    const browser = await startBrowser();
    try {
      const page = await browser.context.newPage();
      await page.goto(server.url);
      await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      const cdp = await browser.context.newCDPSession(page);
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const { errors } = await cdp.send('Page.getAppManifest');
      assert.deepEqual(errors, [], 'the manifest as Chromium reads it');
    } finally {
      await browser.close();
    }
  });

  await check('the Nu HTML checker: no error or warning in the page, the single file and the icon', async () => {
    const files = [join(site, 'index.html'), join(site, '..', 'veludra-single.html'), join(site, 'icon.svg')];
    for (const file of files) assert.ok(existsSync(file), `${file} is missing`);
    let report;
    try {
      report = execFileSync('java', ['-jar', vnuJar, '--also-check-svg', '--format', 'json', ...files],
                            { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
    } catch (error) {
      // It exits 1 when it has found anything, and reports on standard error.
      report = error.stderr || error.stdout;
      if (!report) throw error;
    }
    if (report.trim() === '') report = '{"messages":[]}';
    const messages = JSON.parse(report).messages
      .map((message) => `${message.url.split('/').pop()}:${message.lastLine ?? '?'}: ${message.type}` +
                        `${message.subType ? `/${message.subType}` : ''}: ${message.message}`);
    assert.deepEqual(messages, []);
  });
} finally {
  await server.stop();
}

finish('audits');
