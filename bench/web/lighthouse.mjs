// Lighthouse's audit of the page, by hand (not part of the test suite): its
// mobile run (a phone's screen, the network and CPU of a mid-range phone,
// simulated) and its desktop run, several times each in Debian's Chromium
// (CHROME_PATH, /usr/bin/chromium unless set; Lighthouse downloads no
// browser), each from a fresh profile against the site served on loopback:
// the performance score, the cumulative layout shift and the metrics the
// score is made of, as medians with every run's figure beside them, and the
// other categories' scores.
//
//   node bench/web/lighthouse.mjs [SITE_DIR] [RUNS] [plain|gzip]
//   (build-web/site, 5 and gzip by default; run scripts/build-web first, and
//   npm ci in bench/web, which scripts/install-deps bench does)
// gzip serves the text files compressed, as a static host does (GitHub
// Pages, nginx's gzip_static, a CDN); plain serves them as the tests'
// server and Python's http.server do, for comparison.
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse, { desktopConfig } from 'lighthouse';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const [site = join(root, 'build-web/site'), runsText = '5', encoding = 'gzip'] = process.argv.slice(2);
if (!['plain', 'gzip'].includes(encoding)) throw new Error(`plain or gzip, not ${encoding}`);
const runs = Number(runsText);
const chromePath = process.env.CHROME_PATH || '/usr/bin/chromium';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml',
};
const compressible = new Set(['.html', '.js', '.css', '.wasm', '.webmanifest', '.svg']);

// The site on 127.0.0.1, each file compressed once if asked.
const compressed = new Map();
const server = createServer((request, response) => {
  const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  let file = resolve(join(site, path));
  if (file !== resolve(site) && !file.startsWith(resolve(site) + '/')) file = '';
  if (file && existsSync(file) && statSync(file).isDirectory()) file = join(file, 'index.html');
  if (!file || !existsSync(file)) {
    response.writeHead(404).end();
    return;
  }
  const headers = { 'Content-Type': types[extname(file)] || 'application/octet-stream',
                    'Last-Modified': new Date(statSync(file).mtimeMs).toUTCString() };
  let body = readFileSync(file);
  if (encoding === 'gzip' && compressible.has(extname(file)) &&
      /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
    if (!compressed.has(file)) compressed.set(file, gzipSync(body, { level: 9 }));
    body = compressed.get(file);
    headers['Content-Encoding'] = 'gzip';
    headers.Vary = 'Accept-Encoding';
  }
  response.writeHead(200, headers).end(body);
});
await new Promise((done) => server.listen(0, '127.0.0.1', done));
const url = `http://127.0.0.1:${server.address().port}/`;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const metrics = [
  ['first-contentful-paint', 'FCP', 'ms'], ['largest-contentful-paint', 'LCP', 'ms'],
  ['total-blocking-time', 'TBT', 'ms'], ['speed-index', 'SI', 'ms'],
  ['cumulative-layout-shift', 'CLS', ''], ['interactive', 'TTI', 'ms'],
];
const categories = ['performance', 'accessibility', 'best-practices'];
const chromeFlags = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                     '--disable-component-update', '--disable-sync'];
if (process.getuid && process.getuid() === 0) chromeFlags.push('--no-sandbox');

const { version } = JSON.parse(readFileSync(new URL('./node_modules/lighthouse/package.json', import.meta.url)));
console.log(`Lighthouse ${version} on ${chromePath}, ` +
            `the site served ${encoding === 'gzip' ? 'gzipped' : 'plain'}, ${runs} runs of each:`);
try {
  for (const [name, config] of [['mobile', undefined], ['desktop', desktopConfig]]) {
    const figures = { score: [], ...Object.fromEntries(metrics.map(([id]) => [id, []])),
                      ...Object.fromEntries(metrics.map(([id]) => [`${id}:score`, []])),
                      ...Object.fromEntries(categories.slice(1).map((c) => [c, []])) };
    const opportunities = new Map();
    let weights = {};
    for (let run = 0; run < runs; ++run) {
      const chrome = await chromeLauncher.launch({ chromePath, chromeFlags });
      try {
        const result = await lighthouse(url, { port: chrome.port, output: 'json', logLevel: 'error',
                                               onlyCategories: categories }, config);
        const lhr = result.lhr;
        if (lhr.runtimeError) throw new Error(`${name}: ${lhr.runtimeError.code} ${lhr.runtimeError.message}`);
        figures.score.push(lhr.categories.performance.score * 100);
        for (const c of categories.slice(1)) figures[c].push(lhr.categories[c].score * 100);
        for (const [id] of metrics) {
          figures[id].push(lhr.audits[id].numericValue);
          figures[`${id}:score`].push(lhr.audits[id].score);
        }
        weights = Object.fromEntries(lhr.categories.performance.auditRefs.map((ref) => [ref.id, ref.weight]));
        // What Lighthouse says would help, and by how much, in this run.
        for (const audit of Object.values(lhr.audits)) {
          if (audit.score !== null && audit.score < 0.9 && audit.scoreDisplayMode !== 'informative' &&
              audit.scoreDisplayMode !== 'notApplicable' && audit.scoreDisplayMode !== 'manual') {
            opportunities.set(audit.id, `${audit.title}${audit.displayValue ? ` (${audit.displayValue})` : ''}`);
          }
        }
      } finally {
        await chrome.kill();
      }
    }
    const list = (values, digits) => values.map((v) => v.toFixed(digits)).join(', ');
    console.log(`  ${name}: performance ${median(figures.score).toFixed(0)} (${list(figures.score, 0)}), ` +
                `accessibility ${median(figures.accessibility).toFixed(0)}, ` +
                `best practices ${median(figures['best-practices']).toFixed(0)}`);
    for (const [id, label, unit] of metrics) {
      const digits = unit === 'ms' ? 0 : 3;
      // What the metric's own score (0 to 1) costs the performance score:
      // its weight times what it lacks of 1.
      const score = median(figures[`${id}:score`]);
      const weight = weights[id] || 0;
      const cost = weight > 0 ? `, scored ${score.toFixed(2)} of weight ${weight}: ${(weight * (1 - score)).toFixed(1)} points lost` : '';
      console.log(`    ${label} ${median(figures[id]).toFixed(digits)}${unit && ` ${unit}`} (${list(figures[id], digits)})${cost}`);
    }
    if (opportunities.size > 0) {
      console.log(`    audits under 0.9 in some run: ${[...opportunities.values()].join('; ')}`);
    }
  }
} finally {
  server.close();
}
