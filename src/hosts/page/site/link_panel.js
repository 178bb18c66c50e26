// The link panel: "Collegamento" (and Ctrl+L) opens it over the stage with
// the moment's address, a button that copies it, and the address as a QR
// code at least 60 % of the picture's height, large enough to scan off a
// projector from the back of a classroom. The code is drawn by
// qrcode-generator (vendored by make_site.py as veludraQr in front of this
// script, which page.js loads the first time the panel is asked for).
// A page whose own address no pupil can open (the single file, opened from
// a file; the SCORM package, served by the learning platform) says so and
// offers the link of a site address the teacher gives once (kept in
// localStorage), or the query alone (?keys=... with the language, the
// colours and the pace), to paste after any address of the page. The keyboard stays the program's while the panel is shown:
// Esc closes it, and any other key closes it and goes on to the program,
// whose moment it changes; only keys typed in the panel's own fields stay
// there.
'use strict';

(function () {
  const glue = window.veludraPageGlue;
  const { words } = glue;
  const siteKey = 'veludra-site-address';
  const ownAddressUnusable = location.protocol === 'file:' ||
                             document.documentElement.hasAttribute('data-scorm');

  const panel = document.createElement('div');
  panel.id = 'link-panel';
  panel.hidden = true;
  panel.dataset.ownKeys = '';
  panel.setAttribute('role', 'dialog');
  panel.setAttribute('aria-modal', 'false');
  panel.setAttribute('aria-label', words('Collegamento a questo momento'));
  panel.innerHTML = `
    <div id="link-box">
      <canvas id="link-qr" role="img"></canvas>
      <div id="link-controls">
      <p id="link-unusable" hidden></p>
      <label id="link-site-label" hidden><span></span>
        <input id="link-site" type="url" placeholder="https://…" spellcheck="false"></label>
      <p id="link-choice" hidden>
        <label><input type="radio" name="link-form" value="site" checked> <span></span></label>
        <label><input type="radio" name="link-form" value="keys"> <span></span></label>
      </p>
      <input id="link-address" type="text" readonly>
      <p id="link-buttons"><button id="link-copy" type="button"></button>
        <button id="link-close" type="button"></button></p>
      </div>
    </div>`;
  document.getElementById('stage').append(panel);
  const address = panel.querySelector('#link-address');
  const copy = panel.querySelector('#link-copy');
  const close = panel.querySelector('#link-close');
  const qr = panel.querySelector('#link-qr');
  const unusable = panel.querySelector('#link-unusable');
  const siteLabel = panel.querySelector('#link-site-label');
  const site = panel.querySelector('#link-site');
  const choice = panel.querySelector('#link-choice');
  address.setAttribute('aria-label', words("L'indirizzo di questo momento della lezione"));
  copy.textContent = words('Copia');
  close.textContent = words('Chiudi');
  qr.setAttribute('aria-label', words("Il codice QR dell'indirizzo"));
  unusable.textContent = words("Gli alunni non possono aprire questo indirizzo: scrivi l'indirizzo del sito " +
                               'delle lezioni, o incolla ?keys= dopo il suo.');
  siteLabel.querySelector('span').textContent = words('Indirizzo del sito delle lezioni');
  const [siteChoice, keysChoice] = choice.querySelectorAll('span');
  siteChoice.textContent = words('sul sito');
  keysChoice.textContent = words('solo ?keys=');

  let query = '';  // the moment's, as the program names it

  function storedSite() {
    try {
      return localStorage.getItem(siteKey) || '';
    } catch (error) {
      return '';
    }
  }
  function validSite(text) {
    try {
      const url = new URL(text);
      return url.protocol === 'https:' || url.protocol === 'http:' ? url.href : '';
    } catch (error) {
      return '';
    }
  }

  // The link shown, copied and drawn.
  function link() {
    if (!ownAddressUnusable) return glue.momentAddress(query);
    const base = validSite(site.value.trim());
    const form = choice.querySelector('input:checked').value;
    if (form === 'keys' || base === '') return '?' + query;
    return glue.momentAddress(query, base);
  }

  // The QR code, its modules whole pixels of the canvas, at least 60 % of
  // the picture's height and within the panel's room.
  function drawQr(text) {
    const screen = document.getElementById('screen');
    const pictureHeight = screen.getBoundingClientRect().height || window.innerHeight;
    let code = null;
    for (const level of ['M', 'L']) {
      try {
        code = veludraQr(0, level);
        code.addData(text, 'Byte');
        code.make();
        break;
      } catch (error) {
        code = null;  // too long for this level
      }
    }
    const context = qr.getContext('2d');
    if (code === null) {
      qr.hidden = true;
      return;
    }
    qr.hidden = false;
    const modules = code.getModuleCount() + 8;  // with the quiet zone of four modules a side
    const ratio = window.devicePixelRatio || 1;
    const side = Math.max(Math.ceil(0.6 * pictureHeight), Math.min(0.8 * pictureHeight, window.innerWidth * 0.9));
    const pitch = Math.max(1, Math.floor(side * ratio / modules));
    qr.width = qr.height = pitch * modules;
    qr.style.width = qr.style.height = (pitch * modules / ratio) + 'px';
    if (pitch * modules / ratio < 0.6 * pictureHeight) {
      // Whole pixels would make it smaller than asked: let it scale, crisply.
      qr.style.width = qr.style.height = Math.ceil(0.6 * pictureHeight) + 'px';
    }
    context.fillStyle = '#fff';
    context.fillRect(0, 0, qr.width, qr.height);
    context.fillStyle = '#000';
    for (let row = 0; row < modules - 8; ++row) {
      for (let column = 0; column < modules - 8; ++column) {
        if (code.isDark(row, column)) context.fillRect((column + 4) * pitch, (row + 4) * pitch, pitch, pitch);
      }
    }
  }

  function show() {
    const text = link();
    address.value = text;
    drawQr(text);
  }

  function open(momentQuery) {
    query = momentQuery;
    unusable.hidden = !ownAddressUnusable;
    siteLabel.hidden = !ownAddressUnusable;
    choice.hidden = !ownAddressUnusable;
    if (ownAddressUnusable && site.value === '') site.value = storedSite();
    panel.hidden = false;
    show();
  }

  function shut() {
    panel.hidden = true;
  }

  copy.addEventListener('click', () => {
    address.select();
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(address.value).catch(() => document.execCommand('copy'));
    } else {
      document.execCommand('copy');
    }
  });
  close.addEventListener('click', shut);
  site.addEventListener('input', () => {
    const base = validSite(site.value.trim());
    if (base !== '') {
      try {
        localStorage.setItem(siteKey, base);
      } catch (error) {
        // Not kept: asked again next time.
      }
    }
    show();
  });
  choice.addEventListener('change', show);
  // Before page.js hands the key to the program.
  window.addEventListener('keydown', (event) => {
    if (panel.hidden) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopImmediatePropagation();
      shut();
    } else if (!panel.contains(event.target)) {
      shut();
    }
  }, true);
  // A click beside the box closes it too.
  panel.addEventListener('pointerdown', (event) => {
    if (event.target === panel) shut();
  });
  window.addEventListener('resize', () => {
    if (!panel.hidden) show();
  });

  glue.on('link', open);
})();
