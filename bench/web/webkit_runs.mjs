// Pages run again and again in WebKitGTK (WebKitWebDriver and its
// MiniBrowser, under one Xvfb), each in a browser of its own, some side by
// side, counting the runs whose web content process crashed and those that
// failed otherwise; for the WebKit soak and the reduced case. JSC_ variables
// in the environment go to the web process, VELUDRA_SOAK_BROWSER_ARGS adds
// options to MiniBrowser's command line and VELUDRA_TEST_DISPLAY names the
// Xvfb's display.
import { serve } from '../../tests/web/browser.mjs';
import { openEngine, startXvfb } from '../../tests/web/engines.mjs';

export const browserArguments = (process.env.VELUDRA_SOAK_BROWSER_ARGS || '').split(' ').filter(Boolean);
export const environment =
  Object.fromEntries(Object.entries(process.env).filter(([name]) => name.startsWith('JSC_')));

// Serves `folder` and runs `visit(tab, url, progress)` `count` times, `side`
// at a time; a visit throws on a failure and may name its step in
// `progress.step` for the log line. `logFile(number)` names a file for a
// run's output of the browser, or null. Prints one line a failed run and the
// summary (`what` says what was run), and exits 1 if any run failed.
export async function countCrashes({ folder, count, side, noun, what, visit, logFile = () => null }) {
  const server = await serve(folder);
  const { display, xvfb } = await startXvfb();
  let next = 0;
  let crashes = 0;
  let failures = 0;
  const started = Date.now();

  async function one(number) {
    const progress = { step: null };
    const tab = await openEngine('webkit', { width: 1024, height: 768 },
                                 { environment, browserArguments, display, logFile: logFile(number) });
    try {
      await visit(tab, server.url, progress);
    } catch (error) {
      const crashed = /crash|invalid session|parse script result/i.test(String(error.message)) || await tab.crashed();
      if (crashed) ++crashes; else ++failures;
      console.log(`${noun} ${number}: ${crashed ? 'crashed' : 'failed'}${progress.step ? ` at ${progress.step}` : ''}: ` +
                  String(error.message).split('\n')[0]);
    } finally {
      await tab.close();
    }
  }
  async function worker() {
    while (next < count) await one(++next);
  }
  try {
    await Promise.all(Array.from({ length: side }, worker));
  } finally {
    await server.stop();
    xvfb.kill();
  }
  const seconds = (Date.now() - started) / 1000;
  console.log(`${what} in WebKitGTK: ${crashes} crashed, ${failures} failed otherwise, ${seconds.toFixed(0)} s` +
              `${Object.keys(environment).length ? ` with ${JSON.stringify(environment)}` : ''}` +
              `${browserArguments.length ? ` and MiniBrowser ${browserArguments.join(' ')}` : ''}`);
  process.exit(crashes + failures > 0 ? 1 : 0);
}
