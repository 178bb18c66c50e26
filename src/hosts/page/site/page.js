// The glue between the page and the compiled program (veludra.js, from
// src/hosts/page/web_host.cpp). The C++ decides everything; this script only
// moves things between it and the browser, and owns:
// - the canvas: the program's pixels put on it (at most one putImageData an
//   animation frame, of the boxes drawn since the last, at the device's own
//   pixels, scaled by the program) and its place on the stage, as the
//   program works it out from the stage's size (before the program runs,
//   index.html may have painted the program's first screen on it, which
//   this script clears if the program cannot start);
// - the queue of events: every handler only queues what happened (a key
//   with its flags, a tap at a pixel of the screen, a bar's button, the
//   stage's size, the link and "start again" buttons) and wakes the
//   program, which takes them at its own waits; no handler calls into the
//   program. The numbers and names of these records, and the table of the
//   keys the program takes (so that the handler knows whether to prevent
//   the browser's own handling of a key), are veludraProtocol's, made from
//   the program's src/hosts/page/page_protocol.h and put in front of this
//   script at build time;
// - taps, clicks and pen touches (pointer events only, so that a touch never
//   arrives twice as the mouse event a browser makes of it): on the canvas
//   as a pixel of the screen, on the key bar as its button's name. The bar's
//   buttons and the notices over the picture are made from what the program
//   hands over, words included; the bar shows on touch screens and once a
//   pointer is used, in a room kept for it from the start (index.html's
//   veludraPage lays the page out), and the pupil can hide it;
// - waiting: the promise the program sleeps on, kept until an event comes
//   or its time is up;
// - sound: the AudioContext (made and resumed inside the handler of the
//   first key, press or release, as browsers allow: Safari on an iPad
//   lets it start only there) and the beep's samples played through it;
// - the words beside the canvas: the live region for screen readers, the
//   title, the state line, the notices (beside the picture, or in the state
//   line and the title where there is no room), the "start again" button;
// - the page's menu: full screen, the link, hiding the bar, the language;
// - full screen (hidden where the browser has no Fullscreen API, as on an
//   iPhone: there the picture already takes the largest room the viewport
//   gives), the saved picture, and the messages shown when the browser
//   cannot run the program (page_start.js, which follows this script in the
//   site's page.js, loads the program and keeps the page for offline use);
// - the language, as index.html's first script chose it (veludraPage). The
//   page's own words (marked data-text and data-attributes in index.html)
//   follow it at once, from page_texts.js, made from the catalogues at build
//   time; the program is told it as its second argument. Choosing another in
//   the list keeps it, and the page opens the address the program names for
//   this moment in that language, so the program starts again on the same
//   keys;
// - the link to this moment: the page's address with the query the program
//   names (the keys, the language, the colours and the pace), put on the
//   clipboard and in a text field beside it, and shown in the link panel
//   (link_panel.js) when the button asked. The address's keys come as
//   ?keys= or as a #keys= fragment, which never reaches a server and so
//   holds a session of any length; the program is given them as its query
//   either way.
// - what the program tells of itself (where it is, a lesson seen to its
//   end), handed to the scripts that follow this one in the site's page.js
//   (scorm.js, embed.js) through veludraPageGlue.on.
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
  const menuButton = document.getElementById('menu-button');
  const menu = document.getElementById('menu');
  const headerNotices = document.getElementById('header-notices');
  // A canvas kept in memory, not on the GPU: the program hands over pixels
  // it has already drawn, so the GPU has nothing to do for them but take
  // each box as an upload, and WebKitGTK's accelerated 2D canvas (Skia over
  // GL) takes its web process down now and then under those many small
  // boxes (docs/browsers.md). index.html's first picture asks for the same,
  // since a canvas's first getContext decides.
  const context = canvas.getContext('2d', { alpha: false, willReadFrequently: true });
  const protocol = veludraProtocol;
  const screenWidth = protocol.screen.width;
  const screenHeight = protocol.screen.height;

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
      // Not kept: the address still carries it.
    }
    // A program stopped by an error names no moment: the page opens again
    // in the language chosen, as it was opened.
    if (aborted) {
      const query = new URLSearchParams(location.search);
      query.set('lang', languageChooser.value);
      location.search = query.toString();
      return;
    }
    queue(protocol.events.language, 0, 0, languageChooser.value);
  });

  const hint = words('Frecce e Invio per scegliere, un tasto per andare avanti, Esc per il menu.');
  const states = [
    hint,
    words('In pausa: premi Pausa o Ctrl+P per riprendere.'),
    words('Il programma è terminato: premi un tasto o fai clic per ricominciare.'),
  ];

  let started = false;   // it has, at least once
  let ended = false;     // the program has ended and waits to start again
  let image = null;      // an ImageData over the program's canvas pixels
  let imageAt = 0;       // where they are in the program's memory
  let wakeUp = null;     // resolves the promise the program sleeps on
  let aborted = false;   // the program stopped with an error
  let screenAt = null;   // the program's screen, palette indices, and its colours
  let screenPalette = null;
  let timer = 0;
  let audio = null;
  let beepBuffer = null;
  let beepEnds = 0;
  // The bar: wanted once a pointer is used or on a touch screen, unless hidden.
  let barWanted = window.veludraPage.touch;
  let barHidden = false;
  let barWords = { hide: '', show: '' };
  // The state line's words, and the notices' when they have no room of
  // their own beside the picture; the title as the program gave it.
  let stateText = status.textContent;
  let noticeLines = [];
  let programTitle = document.title;

  function showProblem(text) {
    // The menu index.html put on the canvas is not to be taken for a
    // program that answers.
    if (!started) {
      unput = null;
      context.fillStyle = '#000';
      context.fillRect(0, 0, canvas.width, canvas.height);
    }
    problem.textContent = text;
    problem.hidden = false;
    stateText = text;
    showStatus();
  }

  // What happened, for the program to take at its next wait. A program that
  // does not wait for this long is not running: the oldest are dropped.
  const events = [];
  const maxEvents = 256;
  function queue(kind, first = 0, second = 0, text = '') {
    if (events.length === maxEvents) events.shift();
    events.push({ kind, first, second, text });
    wake();
  }

  function wake() {
    if (wakeUp === null) return;
    const resolve = wakeUp;
    wakeUp = null;
    clearTimeout(timer);
    resolve();
  }

  // What the program tells of itself, for the scripts that listen.
  const listeners = { place: [], lessonEnded: [], moment: [], link: [] };
  function tell(what, ...details) {
    for (const listener of listeners[what]) {
      try {
        listener(...details);
      } catch (error) {
        // A listener's fault is its own: the lesson goes on.
      }
    }
  }

  // The page laid out for the stage's size (index.html's veludraPage), and
  // the room it leaves the picture, in device pixels, for the program,
  // which places the screen in it and so sizes the canvas. The bar's room
  // is kept while the bar may show, so that its coming moves nothing.
  // Embedded (embed.js), the bar and the notices' line lie below the
  // picture, and their height is the room below it.
  let roomSent = '';
  let reservedBelow = () => 0;
  function layout() {
    const below = (bar.hidden ? 0 : bar.offsetHeight) + reservedBelow();
    const chosen = window.veludraPage.arrange(!barHidden, below);
    const { width, height } = chosen.deviceRoom;
    showNotices();
    if (`${width}x${height}` === roomSent) return;
    roomSent = `${width}x${height}`;
    queue(protocol.events.layout, width, height);
  }

  function showBar() {
    const shown = barWanted && !barHidden && bar.childElementCount > 0;
    const hiddenChanged = bar.dataset.hiddenByPupil !== String(barHidden);
    bar.dataset.hiddenByPupil = String(barHidden);
    const shownChanged = bar.hidden === shown;
    bar.hidden = !shown;
    barToggle.hidden = !barWanted || barWords.hide === '';
    barToggle.textContent = barHidden ? barWords.show : barWords.hide;
    barToggle.setAttribute('aria-pressed', barHidden ? 'true' : 'false');
    if (hiddenChanged) {
      layout();
    } else if (shownChanged) {
      showNotices();  // the room the bar leaves them changed
    }
  }

  // The notices beside the picture where the layout leaves them a place
  // (a column beside it, the room below it), else in the state line of the
  // header and the title: never over the picture.
  function showNotices() {
    const chosen = window.veludraPage.layout();
    notices.replaceChildren();
    let beside = false;
    if (chosen && chosen.mode === 'embed') {
      // Embedded, the notices' line below the picture holds them.
      for (const line of noticeLines) {
        const item = document.createElement('p');
        item.textContent = line;
        notices.appendChild(item);
      }
      beside = true;
    } else if (chosen && chosen.aside && noticeLines.length > 0) {
      for (const line of noticeLines) {
        const item = document.createElement('p');
        item.textContent = line;
        notices.appendChild(item);
      }
      // Whatever of the column the bar and the lines do not fill.
      const room = chosen.aside.height - (bar.hidden ? 0 : bar.offsetHeight) - 18;
      beside = notices.offsetHeight > 0 && notices.offsetHeight <= room;
      if (!beside) notices.replaceChildren();
    }
    // Else in the header, in the state line's place, where the line fits
    // there whole; else in the title alone.
    const elsewhere = beside ? [] : noticeLines;
    headerNotices.textContent = elsewhere.join(' · ');
    headerNotices.hidden = elsewhere.length === 0;
    status.classList.toggle('untold', !headerNotices.hidden);
    if (!headerNotices.hidden && (headerNotices.offsetWidth <= 1 ||
                                  headerNotices.scrollWidth > headerNotices.clientWidth + 1)) {
      headerNotices.hidden = true;
    }
    showStatus();
    const told = elsewhere.length === 0 || !headerNotices.hidden;
    document.title = told ? programTitle : `${programTitle} · ${elsewhere.join(' · ')}`;
  }
  function showStatus() {
    status.textContent = stateText;
    if (!headerNotices.hidden) return;
    status.classList.remove('untold');
    if (status.scrollWidth > status.clientWidth + 1) status.classList.add('untold');
  }

  function openMenu(open) {
    menu.hidden = !open;
    menuButton.setAttribute('aria-expanded', open ? 'true' : 'false');
  }

  function pointerUsed() {
    if (barWanted) return;
    barWanted = true;
    showBar();
  }

  // Called from the gestures' own handlers, never later: WebKit starts
  // the sound only there, and counts a release as the gesture rather than
  // a press that may become a scroll. A silent sample played at once
  // unlocks the output where the context alone does not. Safari suspends
  // it again ("interrupted") after a call or a lock, so every gesture may
  // resume it.
  function startAudio() {
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return;
    try {
      if (audio === null) {
        audio = new AudioContext();
        const silence = audio.createBufferSource();
        silence.buffer = audio.createBuffer(1, 1, audio.sampleRate);
        silence.connect(audio.destination);
        silence.start();
      }
      if (audio.state !== 'running' && audio.state !== 'closed') audio.resume().catch(() => {});
    } catch (error) {
      audio = null;  // no sound on this machine: the beep is silence
    }
  }

  // The Fullscreen API, or WebKit's prefixed one (Safari on an iPad before
  // 16.4); none on an iPhone, where only a video may fill the screen.
  const fullscreenElement = () => document.fullscreenElement || document.webkitFullscreenElement || null;
  const requestFullscreen = stage.requestFullscreen || stage.webkitRequestFullscreen;
  const exitFullscreen = document.exitFullscreen || document.webkitExitFullscreen;
  const fullscreenAvailable = typeof requestFullscreen === 'function' &&
    document.fullscreenEnabled !== false && document.webkitFullscreenEnabled !== false;
  fullscreenButton.hidden = !fullscreenAvailable;

  // The program's pixels reach the canvas at most once an animation frame:
  // the boxes it hands over meanwhile are united and put together, from its
  // pixels as they are then, just before the browser paints. A frame shows
  // nothing between two puts anyway, and WebKitGTK's canvas gives way under
  // many puts a second (docs/browsers.md). A hidden page has no frames: its
  // boxes only grow into one, put when it is shown again.
  let unput = null;      // { pixels, width, height, left, top, right, bottom } or null
  let frameAsked = false;
  function putOnCanvas() {
    frameAsked = false;
    if (unput === null) return;
    const { pixels, width, height, left, top, right, bottom } = unput;
    unput = null;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    // A new view when the program's memory grew or the pixels moved.
    const heap = Module.HEAPU8;
    if (image === null || imageAt !== pixels || image.data.buffer !== heap.buffer ||
        image.width !== width || image.height !== height) {
      image = new ImageData(new Uint8ClampedArray(heap.buffer, pixels, width * height * 4), width, height);
      imageAt = pixels;
    }
    context.putImageData(image, 0, 0, left, top, right - left, bottom - top);
  }

  const page = {
    present(heap, pixels, canvasWidth, canvasHeight, x, y, width, height) {
      if (unput !== null && (unput.pixels !== pixels || unput.width !== canvasWidth ||
                             unput.height !== canvasHeight)) {
        unput = null;  // pixels of another canvas's size: the program redraws it all
      }
      if (unput === null) {
        unput = { pixels, width: canvasWidth, height: canvasHeight,
                  left: x, top: y, right: x + width, bottom: y + height };
      } else {
        unput.left = Math.min(unput.left, x);
        unput.top = Math.min(unput.top, y);
        unput.right = Math.max(unput.right, x + width);
        unput.bottom = Math.max(unput.bottom, y + height);
      }
      if (!frameAsked) {
        frameAsked = true;
        requestAnimationFrame(putOnCanvas);
      }
    },
    // Where the program keeps its screen (palette indices, a byte a pixel)
    // and the colours it shows them in (0xRRGGBB each).
    setScreen(heap8, indices, heap32, palette) {
      screenAt = { heap: heap8, at: indices };
      screenPalette = Array.from(heap32.subarray(palette >> 2, (palette >> 2) + 16));
    },
    // The screen at its own 640 x 480 pixels, RGBA, as the program shows it,
    // black before it has started.
    screenPixels() {
      const pixels = new Uint8ClampedArray(screenWidth * screenHeight * 4);
      if (screenAt === null) return pixels;
      const indices = new Uint8Array(Module.HEAPU8.buffer, screenAt.at, screenWidth * screenHeight);
      for (let i = 0; i < indices.length; ++i) {
        const rgb = screenPalette[indices[i] & 15];
        pixels[4 * i] = rgb >> 16 & 255;
        pixels[4 * i + 1] = rgb >> 8 & 255;
        pixels[4 * i + 2] = rgb & 255;
        pixels[4 * i + 3] = 255;
      }
      return pixels;
    },
    nextEvent() {
      return events.length > 0 ? events.shift() : null;
    },
    wait(timeoutMs) {
      return new Promise((resolve) => {
        wakeUp = resolve;
        if (events.length > 0) {
          wake();
        } else if (timeoutMs >= 0) {
          timer = setTimeout(wake, timeoutMs);
        }
      });
    },
    placeScreen(x, y, width, height) {
      // The program makes its pixels anew for a canvas of another size, and
      // frees the old ones, before it hands over any: none of them is put.
      if (unput !== null && (unput.width !== width || unput.height !== height)) unput = null;
      window.veludraPage.placeScreen(x, y, width, height);
    },
    setTitle(title) {
      programTitle = title;
      showNotices();
    },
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
        if (id === protocol.bar.hide) { barWords.hide = label; continue; }
        if (id === protocol.bar.show) { barWords.show = label; continue; }
        if (id === protocol.bar.turn) { turn.textContent = label; continue; }
        const button = document.createElement('button');
        button.type = 'button';
        button.id = 'bar-' + id;
        button.textContent = label;
        if (name !== label) button.setAttribute('aria-label', name);
        button.disabled = state === protocol.bar.off;
        if (button.id === 'bar-fullscreen' && !fullscreenAvailable) button.hidden = true;
        bar.appendChild(button);
      }
      if (focused && document.getElementById(focused)) document.getElementById(focused).focus();
      showBar();
    },
    setNotices(lines) {
      noticeLines = lines.split('\n').filter(Boolean);
      showNotices();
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
      stateText = states[state];
      showNotices();
      ended = state === protocol.states.ended;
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
      // The whole page, so that its menu stays within reach. The prefixed
      // calls give no promise.
      if (fullscreenElement()) {
        Promise.resolve(exitFullscreen.call(document)).catch(() => {});
      } else if (fullscreenAvailable) {
        Promise.resolve(requestFullscreen.call(document.documentElement)).catch(() => {});
      }
    },
    // Ctrl+L copies the address of the moment the program names by its
    // query, into the field beside the button too; the button also opens
    // the link panel (link_panel.js) with it, and so does Ctrl+L in the
    // embed mode.
    copyLink(query) {
      const address = momentAddress(query);
      linkText.value = address;
      linkText.hidden = false;
      // The button's panel shows the address over the stage; Ctrl+L, in the
      // menu's field.
      const panel = panelAsked || document.documentElement.classList.contains('embed');
      openMenu(!panel);
      linkText.select();
      if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(address).catch(() => {});
      }
      // Embedded, with no button and no field to show, Ctrl+L opens it.
      if (panel) {
        panelAsked = false;
        showLinkPanel(query);
      }
    },
    // Where the program is: the menu (lesson -1) or a lesson by its number
    // in the menu, moving on by itself or waiting for a key.
    tellPlace(lesson, animating) { tell('place', lesson, animating); },
    // The keys of the moment a lesson waits at, when the page wants them
    // (momentRoom, asked once as the program starts: the longest text of
    // keys the page keeps, 0 for none).
    tellMoment(keys) { tell('moment', keys); },
    momentRoom: 0,
    // The lesson of that number was seen to its end, at the moment of keys.
    lessonEnded(lesson, keys) { tell('lessonEnded', lesson, keys); },
    // Another language chosen: the moment's address in it.
    openMoment(query) {
      location.assign(momentAddress(query));
    },
    showNote(text) {
      note.textContent = text;
      note.title = text;  // whole, where the row cuts it
      note.hidden = false;
    },
    saveScreen() {
      // The screen's own pixels, whatever size the canvas shows them at.
      const picture = document.createElement('canvas');
      picture.width = screenWidth;
      picture.height = screenHeight;
      picture.getContext('2d').putImageData(new ImageData(page.screenPixels(), screenWidth, screenHeight), 0, 0);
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

  // The address of a moment the program named by its query (the keys, the
  // language, the colours, the pace): this page's, or base's. The keys of a
  // long session go in a #keys= fragment, which never reaches the server: a
  // server refuses a request whose head is long (over 8 KB, by default, in
  // the common ones), and 2,000 characters is what every one takes.
  const longestQuery = 2000;
  function momentAddress(query, base = location.href) {
    const address = new URL(base);
    address.hash = '';
    address.search = query;
    if (address.search.length > longestQuery) {
      const rest = new URLSearchParams(query);
      const keys = rest.get('keys');
      rest.delete('keys');
      address.search = rest.toString();
      address.hash = new URLSearchParams({ keys }).toString();
    }
    return address.href;
  }

  // The query the program is given: the page's, with the keys of a #keys=
  // fragment in it when there is one.
  function programQuery() {
    const fragment = new URLSearchParams(location.hash.replace(/^#/, ''));
    if (!fragment.has('keys')) return location.search;
    const query = new URLSearchParams(location.search);
    query.set('keys', fragment.get('keys'));
    return '?' + query.toString();
  }

  // Whether the program takes a key (so that the browser's own handling of
  // it is prevented): the table made from the program's own rules.
  function taken(key, flags) {
    const f = protocol.flags;
    if (flags & f.meta) return false;
    let modifiers = flags & (f.shift | f.ctrl | f.alt);
    if (flags & f.altGraph) modifiers &= f.shift;  // AltGr types characters
    let mask = protocol.namedKeys[key];
    if (mask === undefined) {
      if ([...key].length !== 1) return false;  // Shift, Dead, CapsLock...
      mask = protocol.characters[key];
      if (mask === undefined) mask = protocol.characterDefault;
    }
    return (mask >> modifiers & 1) === 1;
  }

  // Keys typed while the program loads wait in the queue for it, as a
  // window's would.
  window.addEventListener('keydown', (event) => {
    if (event.target === languageChooser) return;  // the list's own keys
    if (event.target.closest && event.target.closest('[data-own-keys]')) return;  // a panel's
    startAudio();
    // Enter and Space on a focused button of the page press that button.
    if (event.target instanceof HTMLButtonElement && (event.key === 'Enter' || event.key === ' ')) return;
    const f = protocol.flags;
    const flags = (event.shiftKey ? f.shift : 0) | (event.ctrlKey ? f.ctrl : 0) | (event.altKey ? f.alt : 0) |
                  (event.metaKey ? f.meta : 0) |
                  (event.getModifierState && event.getModifierState('AltGraph') ? f.altGraph : 0) |
                  (event.repeat ? f.repeat : 0);
    if (!taken(event.key, flags)) return;
    event.preventDefault();
    queue(protocol.events.key, flags, 0, event.key);
  });

  // A tap, a click or a pen on the canvas: the screen's pixel under it,
  // read before the bar that the first use of a pointer brings moves it.
  canvas.addEventListener('pointerdown', (event) => {
    startAudio();
    event.preventDefault();
    const box = canvas.getBoundingClientRect();
    const primary = event.isPrimary && event.button === 0 && box.width > 0 && box.height > 0;
    const x = Math.floor((event.clientX - box.left) * screenWidth / box.width);
    const y = Math.floor((event.clientY - box.top) * screenHeight / box.height);
    pointerUsed();
    if (primary) queue(protocol.events.tap, x, y);
  });

  bar.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    startAudio();
    queue(protocol.events.bar, 0, 0, button.id.replace(/^bar-/, ''));
  });
  barToggle.addEventListener('click', () => {
    barHidden = !barHidden;
    showBar();
    barToggle.blur();  // Enter and Space belong to the program
  });

  menuButton.addEventListener('click', () => {
    openMenu(menu.hidden);
    menuButton.blur();
  });
  // A press anywhere else closes the menu (and does what it does there).
  window.addEventListener('pointerdown', (event) => {
    if (!menu.hidden && !menu.contains(event.target) && !menuButton.contains(event.target)) openMenu(false);
  }, true);

  // No zoom, scroll, selection or context menu from the fingers on the stage.
  stage.addEventListener('contextmenu', (event) => event.preventDefault());
  window.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'mouse' || event.button === 0) pointerUsed();
  });
  window.addEventListener('pointerup', startAudio);
  window.addEventListener('touchend', startAudio);
  window.addEventListener('pointermove', (event) => {
    if (event.pointerType === 'mouse' && (event.movementX !== 0 || event.movementY !== 0)) pointerUsed();
  });

  restart.addEventListener('click', () => {
    startAudio();
    // A program stopped by an error starts again with the page.
    if (aborted) {
      location.reload();
      return;
    }
    queue(protocol.events.restart);
  });

  fullscreenButton.addEventListener('click', () => {
    page.toggleFullscreen();
    openMenu(false);
    fullscreenButton.blur();  // Enter and Space belong to the program
  });

  let panelAsked = false;
  linkButton.addEventListener('click', () => {
    panelAsked = true;
    queue(protocol.events.link);
    linkButton.blur();  // Enter and Space belong to the program
  });

  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  document.addEventListener('webkitfullscreenchange', layout);

  // The served page names its version in this script's address (?v=...);
  // the program's files are asked for under the same, so that no cache of
  // the browser's can give a file of another version for them.
  const ownScript = document.currentScript;
  const versionQuery = ownScript && ownScript.src ? new URL(ownScript.src).search : '';

  // What neither the first picture nor the program's start needs is loaded
  // the first time it is: the link panel's script (link_panel.js, with the
  // QR code library). The served page asks for it under its version's
  // address, and the service worker keeps it with the rest; the page made to
  // open from a file carries it as a data block (make_site.py) and runs it
  // from there. A script that cannot come is asked for again next time.
  const later = new Map();
  function loadLater(name) {
    if (!later.has(name)) {
      later.set(name, new Promise((resolve, reject) => {
        const script = document.createElement('script');
        const carried = [...document.querySelectorAll('script[type="text/x-veludra-later"]')]
          .find((block) => block.dataset.name === name);
        if (carried) {
          script.textContent = carried.textContent;
          document.head.append(script);
          resolve();
          return;
        }
        script.src = name + versionQuery;
        script.onload = resolve;
        script.onerror = () => {
          later.delete(name);
          script.remove();
          reject(new Error(`${name} did not load`));
        };
        document.head.append(script);
      }));
    }
    return later.get(name);
  }
  // The link panel, once its script has come; without it (offline before
  // the worker kept it), the address in the menu's field, as Ctrl+L shows it.
  function showLinkPanel(query) {
    loadLater('link_panel.js').then(() => tell('link', query), () => {
      if (!document.documentElement.classList.contains('embed')) openMenu(true);
    });
  }

  window.Module = {
    page,
    canvas,
    arguments: [programQuery(), language, window.veludraPage.touch ? 'touch' : ''],
    locateFile: (path, folder) => folder + path + versionQuery,
    // Before main, so that the program's first picture is drawn at the
    // canvas's size and put on it as soon as it is drawn, before the page's
    // own elements change.
    onRuntimeInitialized: layout,
    // After main has started and first waits for the browser.
    postRun() {
      started = true;
      layout();
    },
    onAbort() {
      aborted = true;
      events.length = 0;
      showProblem(words('Il programma si è fermato per un errore: ricarica la pagina.'));
      // One line says so, and the button beside it starts it again.
      restart.hidden = false;
    },
  };

  // For page_start.js, which loads the program and keeps the page offline.
  // And for the scripts after this one: what the program tells (on), the
  // queue of events they may add to, the moment's address, the room below
  // the picture, and the keys to open at instead of the address's.
  window.veludraPageGlue = Object.freeze({
    showProblem, words, versionQuery, queue, protocol, momentAddress, layout, language,
    showNote: (text) => page.showNote(text),
    on(what, listener) { listeners[what].push(listener); },
    reserveBelow(height) { reservedBelow = height; },
    wantMoments(room) { page.momentRoom = room; },
    openAt(keys) {
      const query = new URLSearchParams(window.Module.arguments[0]);
      query.set('keys', keys);
      window.Module.arguments[0] = '?' + query.toString();
    },
  });
})();
