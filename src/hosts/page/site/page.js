// The glue between the page and the compiled program (veludra.js, from
// src/hosts/page/web_host.cpp). The C++ decides everything; this script only
// moves things between it and the browser, and owns:
// - the canvas: the program's pixels put on it (one putImageData of the box
//   drawn since the last time, at the device's own pixels, scaled by the
//   program) and its place on the stage, as the program works it out from
//   the stage's size (before the program runs, index.html may have painted
//   the program's first screen on it, which this script clears if the
//   program cannot start);
// - keys: every keydown handed to the program, preventDefault when it says;
// - taps, clicks and pen touches (pointer events only, so that a touch never
//   arrives twice as the mouse event a browser makes of it): on the canvas
//   as a pixel of the screen, on the key bar as its button's name; the
//   program turns them into keys. The bar's buttons and the notices over the
//   picture are made from what the program hands over, words included;
//   the bar shows on touch screens and once a pointer is used, and hides;
// - waiting: the promise the program sleeps on, kept until a key comes or
//   its time is up;
// - sound: the AudioContext (made on the first key, as browsers allow) and
//   the beep's samples played through it;
// - the words beside the canvas: the live region for screen readers, the
//   title, the state line, the "start again" button;
// - full screen, the saved picture, the service worker, and the messages
//   shown when the browser cannot run the program;
// - the language, as index.html's first script chose it (veludraPage). The
//   page's own words (marked data-text and data-attributes in index.html)
//   follow it at once, from page_texts.js, made from the catalogues at build
//   time; the program is told it as its second argument. Choosing another in
//   the list keeps it and reloads.
// - the link to this moment: the page's address with ?keys= of the keys the
//   program names, put on the clipboard and in a text field beside it.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const status = document.getElementById('status');
  const spoken = document.getElementById('spoken');
  const restart = document.getElementById('restart');
  const fullscreenButton = document.getElementById('fullscreen');
  const problem = document.getElementById('problem');
  const languageChooser = document.getElementById('language');
  const linkButton = document.getElementById('link');
  const linkText = document.getElementById('link-text');
  const note = document.getElementById('note');
  const bar = document.getElementById('bar');
  const barToggle = document.getElementById('bar-toggle');
  const notices = document.getElementById('notices');
  const turn = document.getElementById('turn');
  const context = canvas.getContext('2d', { alpha: false });

  const language = window.veludraPage.language;
  const pageTexts = window.veludraPageTexts || {};
  // The page's words in its language, or the Italian where none is made.
  function words(italian) {
    const translations = pageTexts[italian];
    return (translations && translations[language]) || italian;
  }
  function speakLanguage() {
    document.documentElement.lang = language;
    languageChooser.value = language;
    if (language === 'it') return;
    for (const element of document.querySelectorAll('[data-text]')) {
      element.textContent = words(element.textContent.replace(/\s+/g, ' ').trim());
    }
    for (const element of document.querySelectorAll('[data-attributes]')) {
      for (const name of element.dataset.attributes.split(' ')) {
        element.setAttribute(name, words(element.getAttribute(name)));
      }
    }
  }
  speakLanguage();
  languageChooser.addEventListener('change', () => {
    try {
      localStorage.setItem(window.veludraPage.languageKey, languageChooser.value);
    } catch (error) {
      // Not kept: the address below still carries it.
    }
    const query = new URLSearchParams(location.search);
    query.set('lang', languageChooser.value);
    location.search = query.toString();
  });

  const hint = words('Frecce e Invio per scegliere, un tasto per andare avanti, Esc per il menu.');
  const states = [
    hint,
    words('In pausa: premi Pausa o Ctrl+P per riprendere.'),
    words('Il programma è terminato: premi un tasto o fai clic per ricominciare.'),
  ];

  let running = false;   // the program's main has started
  let started = false;   // it has, at least once
  let ended = false;     // the program has ended and waits to start again
  let image = null;      // an ImageData over the program's canvas pixels
  let imageAt = 0;       // where they are in the program's memory
  let wakeUp = null;     // resolves the promise the program sleeps on
  let timer = 0;
  let audio = null;
  let beepBuffer = null;
  let beepEnds = 0;
  // The bar: wanted once a pointer is used or on a touch screen, unless hidden.
  let barWanted = window.veludraPage.touch;
  let barHidden = false;
  let barWords = { hide: '', show: '' };

  function showProblem(text) {
    // The menu index.html put on the canvas is not to be taken for a
    // program that answers.
    if (!started) {
      context.fillStyle = '#000';
      context.fillRect(0, 0, canvas.width, canvas.height);
    }
    problem.textContent = text;
    problem.hidden = false;
    status.textContent = text;
  }

  function wake() {
    if (wakeUp === null) return;
    const resolve = wakeUp;
    wakeUp = null;
    clearTimeout(timer);
    resolve();
  }

  // Where the screen goes in the stage, and so the canvas's size.
  function placeCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const below = bar.hidden ? 0 : bar.offsetHeight;
    Module._veludra_layout(Math.floor(stage.clientWidth * ratio),
                           Math.floor(Math.max(stage.clientHeight - below, 0) * ratio));
  }
  function layout() {
    if (running) placeCanvas();
  }

  function showBar() {
    const shown = barWanted && !barHidden && bar.childElementCount > 0;
    const changed = bar.hidden === shown;
    bar.hidden = !shown;
    barToggle.hidden = !barWanted || barWords.hide === '';
    barToggle.textContent = barHidden ? barWords.show : barWords.hide;
    barToggle.setAttribute('aria-pressed', barHidden ? 'true' : 'false');
    if (changed) layout();
  }

  function pointerUsed() {
    if (barWanted) return;
    barWanted = true;
    showBar();
  }

  function startAudio() {
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return;
    try {
      if (audio === null) audio = new AudioContext();
      if (audio.state === 'suspended') audio.resume().catch(() => {});
    } catch (error) {
      audio = null;  // no sound on this machine: the beep is silence
    }
  }

  const page = {
    present(heap, pixels, canvasWidth, canvasHeight, x, y, width, height) {
      if (canvas.width !== canvasWidth || canvas.height !== canvasHeight) {
        canvas.width = canvasWidth;
        canvas.height = canvasHeight;
      }
      // A new view when the program's memory grew or the pixels moved.
      if (image === null || imageAt !== pixels || image.data.buffer !== heap.buffer ||
          image.width !== canvasWidth || image.height !== canvasHeight) {
        image = new ImageData(new Uint8ClampedArray(heap.buffer, pixels, canvasWidth * canvasHeight * 4),
                              canvasWidth, canvasHeight);
        imageAt = pixels;
      }
      context.putImageData(image, 0, 0, x, y, width, height);
    },
    // The screen at its own 640 x 480 pixels, RGBA, as the program shows it:
    // made by the program when asked for, black before it has started.
    screenPixels() {
      const at = running ? Module._veludra_screen_rgba() : 0;
      return at ? new Uint8ClampedArray(Module.HEAPU8.buffer, at, 640 * 480 * 4)
                : new Uint8ClampedArray(640 * 480 * 4);
    },
    wait(timeoutMs) {
      return new Promise((resolve) => {
        wakeUp = resolve;
        if (timeoutMs >= 0) timer = setTimeout(wake, timeoutMs);
      });
    },
    placeScreen(x, y, width, height) {
      const ratio = window.devicePixelRatio || 1;
      canvas.style.left = x / ratio + 'px';
      canvas.style.top = y / ratio + 'px';
      canvas.style.width = width / ratio + 'px';
      canvas.style.height = height / ratio + 'px';
    },
    setTitle(title) { document.title = title; },
    // One line a button: its name, its label, its accessible name, and
    // "off" when it has nothing to do now; the toggle's two words come as the
    // lines "-hide" and "-show", the hint to turn a phone on its side as
    // "-turn".
    setBar(lines) {
      const focused = document.activeElement && bar.contains(document.activeElement)
        ? document.activeElement.id : null;
      bar.replaceChildren();
      for (const line of lines.split('\n').filter(Boolean)) {
        const [id, label, name, state] = line.split('\t');
        if (id === '-hide') { barWords.hide = label; continue; }
        if (id === '-show') { barWords.show = label; continue; }
        if (id === '-turn') { turn.textContent = label; continue; }
        const button = document.createElement('button');
        button.type = 'button';
        button.id = 'bar-' + id;
        button.textContent = label;
        if (name !== label) button.setAttribute('aria-label', name);
        button.disabled = state === 'off';
        bar.appendChild(button);
      }
      if (focused && document.getElementById(focused)) document.getElementById(focused).focus();
      showBar();
    },
    setNotices(lines) {
      notices.replaceChildren();
      for (const line of lines.split('\n').filter(Boolean)) {
        const item = document.createElement('p');
        item.textContent = line;
        notices.appendChild(item);
      }
    },
    // The words written on the screen since the last time, one paragraph a
    // line (the menu's items each on their own). Once the program has ended
    // the screen is blank and so is this, whatever the program wrote before
    // its last clear.
    announce(text) {
      if (ended) return;
      spoken.replaceChildren(...text.split('\n').map((line) => {
        const paragraph = document.createElement('p');
        paragraph.textContent = line;
        return paragraph;
      }));
    },
    showState(state) {
      status.textContent = states[state];
      ended = state === 2;
      restart.hidden = !ended;
      if (ended) spoken.replaceChildren();
    },
    beep(heap, samples, count, sampleRate) {
      if (audio === null || audio.state !== 'running') return;
      // A beep while one still sounds is dropped, as in the window.
      if (audio.currentTime < beepEnds) return;
      if (beepBuffer === null) {
        beepBuffer = audio.createBuffer(1, count, sampleRate);
        const channel = beepBuffer.getChannelData(0);
        const from = new Int16Array(heap.buffer, samples, count);
        for (let i = 0; i < count; ++i) channel[i] = from[i] / 32768;
      }
      const source = audio.createBufferSource();
      source.buffer = beepBuffer;
      source.connect(audio.destination);
      source.start();
      beepEnds = audio.currentTime + beepBuffer.duration;
    },
    toggleFullscreen() {
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(() => {});
      } else if (stage.requestFullscreen) {
        stage.requestFullscreen().catch(() => {});
      }
    },
    copyLink(keys) {
      const address = new URL(location.href);
      address.hash = '';
      address.searchParams.set('keys', keys);
      linkText.value = address.href;
      linkText.hidden = false;
      linkText.select();
      if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(address.href).catch(() => {});
      }
    },
    showNote(text) {
      note.textContent = text;
      note.hidden = false;
    },
    saveScreen() {
      // The screen's own pixels, whatever size the canvas shows them at.
      const picture = document.createElement('canvas');
      picture.width = 640;
      picture.height = 480;
      picture.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(page.screenPixels()), 640, 480),
                                            0, 0);
      picture.toBlob((blob) => {
        if (blob === null) return;
        const link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = 'veludra.png';
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 1000);
      }, 'image/png');
    },
  };

  // Keys typed while the program loads wait for it, as a window's would.
  const early = [];
  // A name for the program goes through its text buffer, so that the call
  // gives its result at once even while the program waits.
  function passText(text) {
    Module.stringToUTF8(text, Module._veludra_text_buffer(), 64);
  }
  function keyDown(key, flags) {
    passText(key);
    return Module._veludra_key_down(flags) !== 0;
  }

  window.addEventListener('keydown', (event) => {
    if (event.target === languageChooser) return;  // the list's own keys
    startAudio();
    // Enter and Space on a focused button of the page press that button.
    if (event.target instanceof HTMLButtonElement && (event.key === 'Enter' || event.key === ' ')) return;
    const flags = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                  (event.metaKey ? 8 : 0) |
                  (event.getModifierState && event.getModifierState('AltGraph') ? 16 : 0) |
                  (event.repeat ? 32 : 0);
    if (!running) {
      if (early.length < 32) early.push([event.key, flags]);
      return;
    }
    if (keyDown(event.key, flags)) event.preventDefault();
    wake();
  });

  // A tap, a click or a pen on the canvas: the screen's pixel under it.
  canvas.addEventListener('pointerdown', (event) => {
    startAudio();
    pointerUsed();
    event.preventDefault();
    if (!running || !event.isPrimary || event.button !== 0) return;
    const box = canvas.getBoundingClientRect();
    if (box.width <= 0 || box.height <= 0) return;
    const x = Math.floor((event.clientX - box.left) * 640 / box.width);
    const y = Math.floor((event.clientY - box.top) * 480 / box.height);
    Module._veludra_tap(x, y);
    wake();
  });

  bar.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button || !running) return;
    startAudio();
    passText(button.id.replace(/^bar-/, ''));
    Module._veludra_bar_press();
    wake();
  });
  barToggle.addEventListener('click', () => {
    barHidden = !barHidden;
    showBar();
  });

  // No zoom, scroll, selection or context menu from the fingers on the stage.
  stage.addEventListener('contextmenu', (event) => event.preventDefault());
  window.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'mouse' || event.button === 0) pointerUsed();
  });
  window.addEventListener('pointermove', (event) => {
    if (event.pointerType === 'mouse' && (event.movementX !== 0 || event.movementY !== 0)) pointerUsed();
  });

  restart.addEventListener('click', () => {
    startAudio();
    if (!running) return;
    Module._veludra_restart_request();
    wake();
  });

  fullscreenButton.addEventListener('click', () => {
    page.toggleFullscreen();
    fullscreenButton.blur();  // Enter and Space belong to the program
  });

  linkButton.addEventListener('click', () => {
    if (running) Module._veludra_copy_link();
    linkButton.blur();  // Enter and Space belong to the program
  });

  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);

  window.Module = {
    page,
    canvas,
    arguments: [location.search, language],
    locateFile: (path, folder) => folder + path + versionQuery,
    // Before main, so that the program's first picture is drawn at the
    // canvas's size and put on it as soon as it is drawn, before the page's
    // own elements change.
    onRuntimeInitialized: placeCanvas,
    // After main has started and first waits for the browser.
    postRun() {
      running = true;
      started = true;
      status.textContent = hint;
      layout();
      for (const [key, flags] of early.splice(0)) keyDown(key, flags);
      wake();
    },
    onAbort() {
      running = false;
      showProblem(words('Il programma si è fermato per un errore: ricarica la pagina.'));
    },
  };

  if (typeof WebAssembly !== 'object') {
    showProblem(words('Questo browser non esegue WebAssembly: per le lezioni serve un browser più recente.'));
    Module.onAbort = () => {};  // the program's own complaint says less
    return;
  }
  // The served page names its version in this script's address (?v=...);
  // the program's WebAssembly is asked for under the same, so that no cache
  // of the browser's can give a file of another version for it.
  const ownScript = document.currentScript;
  const versionQuery = ownScript && ownScript.src ? new URL(ownScript.src).search : '';
  const cannotLoad = () => showProblem(words('Il programma non si è potuto caricare: ricarica la pagina.'));

  // The program's WebAssembly, compiled as it arrives (by the page's first
  // script, else from here: the same request as the page's preload, whose
  // answer it takes) while the program's script (veludra.js, after this
  // one) is read; the program starts once both are ready.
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
