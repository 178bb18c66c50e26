// A new version of the site deployed over an old one, as a static server
// holds it, and what a tab shows of the versions: shared by the page's
// checks in every engine.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { cpSync, readdirSync, readFileSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// Puts version `number` of the site (a built site's folder) in the folder, every file dated `daysAgo`
// days back: the built site with a marker of the version in index.html,
// page.js and veludra.js, the version's name in the page's addresses of its
// files, and a service worker with their hashes and that name. Returns the
// worker's version and table of files.
export function deploy(site, folder, number, daysAgo) {
  cpSync(site, folder, { recursive: true });
  const path = (name) => join(folder, name === './' ? 'index.html' : name);
  const edit = (name, change) => writeFileSync(path(name), change(readFileSync(path(name), 'utf8')));
  edit('page.js', (script) => `${script}\nwindow.deployedPage = '${number}';\n`);
  edit('veludra.js', (script) => `${script}\nwindow.deployedProgram = '${number}';\n`);
  const worker = readFileSync(join(folder, 'service-worker.js'), 'utf8');
  const table = worker.match(/const files = (\{[^}]*\});/);
  assert.ok(table, 'the service worker has no table of files');
  const files = JSON.parse(table[1]);
  const others = Object.keys(files).filter((name) => name !== './' && name !== 'index.html');
  const version = `deployed-${number}-${sha256(others.map((name) => sha256(readFileSync(path(name)))).join()).slice(0, 8)}`;
  edit('index.html', (html) => html.replace('<head>', `<head>\n<meta name="deployed" content="${number}">`)
                                   .replace(/\?v=[^"']*(["'])/g, `?v=${version}$1`));
  for (const name of Object.keys(files)) files[name] = sha256(readFileSync(path(name)));
  writeFileSync(join(folder, 'service-worker.js'),
                worker.replace(table[0], `const files = ${JSON.stringify(files)};`)
                      .replace(/const version = '[^']*';/, `const version = '${version}';`));
  const when = (Date.now() - daysAgo * 86400 * 1000) / 1000;
  for (const name of readdirSync(folder)) utimesSync(join(folder, name), when, when);
  return { version, files };
}

// Polls the page until the function, run in it, gives true; throws after
// limitMs. (page.waitForFunction takes a promise for true.) Each try is
// bounded as well: an evaluate waits for the page's next document while a
// navigation is under way, for ever if it is never answered.
export async function waitUntil(tab, test, arg, what, limitMs = 30000) {
  const started = Date.now();
  for (;;) {
    let timer;
    const tried = await Promise.race([
      tab.evaluate(test, arg).catch(() => false),
      new Promise((done) => { timer = setTimeout(() => done(false), Math.max(limitMs - (Date.now() - started), 0) + 100); }),
    ]);
    clearTimeout(timer);
    if (tried === true) return;
    if (Date.now() - started > limitMs) throw new Error(`${what}: not after ${limitMs / 1000} s`);
    await tab.waitForTimeout(40);  // the polling interval, not a wait for an event
  }
}

// The version of each of the page's own files that the page in the tab runs.
export function versionsInUse(tab) {
  return tab.evaluate(() => ({
    page: document.querySelector('meta[name="deployed"]').content,
    glue: window.deployedPage,
    program: window.deployedProgram,
  }));
}
