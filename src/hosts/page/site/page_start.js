// The program's start and the page kept for offline use, after page.js in
// the site's page.js: the program's WebAssembly compiled while its script is
// read, a new version of the site that waits taken over as the page opens,
// and the service worker registered once the menu is shown. The messages of
// a program that cannot load are page.js's (veludraPageGlue).
'use strict';

(function () {
  const { showProblem, words, versionQuery } = window.veludraPageGlue;
  if (typeof WebAssembly !== 'object') {
    showProblem(words('Questo browser non esegue WebAssembly: per le lezioni serve un browser più recente.'));
    Module.onAbort = () => {};  // the program's own complaint says less
    return;
  }
  const cannotLoad = () => showProblem(words('Il programma non si è potuto caricare: ricarica la pagina.'));

  // The program's WebAssembly, compiled as it arrives (by the page's first
  // script, else from here) while the program's script (veludra.js, after
  // this one) is read; the program starts once both are ready. Where the
  // packed file or its streaming fails, the whole file from its bytes.
  function compileEarly() {
    const address = 'veludra.wasm' + versionQuery;
    const asked = () => fetch(address, { credentials: 'same-origin' });
    const compiled = (window.veludraCompiling ||
                      (WebAssembly.compileStreaming ? WebAssembly.compileStreaming(asked())
                                                    : Promise.reject(new Error('no streaming'))))
      // A server that names the file's type otherwise: compiled from its bytes.
      .catch(() => asked().then((response) => {
        if (!response.ok) throw new Error(`${address}: ${response.status}`);
        return response.arrayBuffer();
      }).then((bytes) => WebAssembly.compile(bytes)));
    Module.instantiateWasm = (imports, receive) => {
      compiled.then((module) => WebAssembly.instantiate(module, imports)
        .then((instance) => receive(instance, module))).catch(cannotLoad);
      return {};
    };
  }

  // A new version of the site that waits (service-worker.js) takes over now
  // if this is the site's only open page, this page loading again from it.
  // The page asks as it opens, beside the program's start rather than before
  // it, which would wait for the browser's answer about its workers: it
  // loads again before the pupil has done anything in it. A page never
  // changes version while it runs.
  function takeOverIfWaiting() {
    const workers = navigator.serviceWorker;
    // A page that no worker answered (a first visit) is the server's.
    if (!workers.controller) return;
    workers.getRegistration().then((registration) => {
      const waiting = registration && registration.waiting;
      if (!waiting) return;
      const answer = (event) => {
        if (event.data !== 'taking-over' && event.data !== 'staying') return;
        workers.removeEventListener('message', answer);
        if (event.data === 'taking-over') location.reload();
      };
      workers.addEventListener('message', answer);
      workers.startMessages();
      waiting.postMessage('take-over');
    }).catch(() => {});
  }

  // The page made to open from a file carries the program inline, after
  // this script, WebAssembly included; the served page names veludra.js
  // after this script, compiles its WebAssembly meanwhile, and keeps itself
  // for offline use.
  if (!document.documentElement.hasAttribute('data-single-file')) {
    window.addEventListener('error', (event) => {
      if (event.target instanceof HTMLScriptElement && /veludra\.js/.test(event.target.src)) cannotLoad();
    }, true);
    compileEarly();
    if ('serviceWorker' in navigator && location.protocol !== 'file:') {
      takeOverIfWaiting();
      // Once the menu is shown, so that a first visit's install finds the
      // page's files in the browser's cache and takes nothing from the
      // page's own loading. Every visit asks the server for a new version,
      // which installs beside this one while this page runs.
      const started = Module.postRun;
      Module.postRun = () => {
        started();
        navigator.serviceWorker.register('service-worker.js')
          .then((registration) => registration.update()).catch(() => {});
      };
    }
  }
})();
