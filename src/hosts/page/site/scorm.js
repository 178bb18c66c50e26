// The page as a SCORM 1.2 package's one SCO (the page carries data-scorm
// there, made by make_site.py): it finds the learning platform's API
// object, as SCORM 1.2 has a SCO look for it, and tells it what the pupil
// did. Without a platform the page is the offline page as it always was.
// What it tells:
// - LMSInitialize("") before anything else; cmi.core.lesson_status
//   "incomplete" on the first visit, "completed" once each of the six
//   lessons was seen to its end (the program says when: the menu's
//   lesson_keys_to_end), with LMSCommit at each lesson's end;
// - the moment in cmi.suspend_data: the lessons seen and the keys of the
//   latest moment a lesson waited at whose text fits SCORM 1.2's 4,096
//   characters (a longer one is never cut: the one before it stays), from
//   which a launch with cmi.core.entry "resume" opens;
// - cmi.core.session_time (HHHH:MM:SS.SS) and cmi.core.exit "suspend" as
//   the page is left, then LMSFinish, once; nothing after it.
// A call that fails (or throws) is said once, in one line, and the lesson
// goes on: the platform is told what it will take, the pupil is never
// stopped.
'use strict';

(function () {
  if (!document.documentElement.hasAttribute('data-scorm')) return;
  const glue = window.veludraPageGlue;

  // The window that holds API: this one or one of its parents, then the
  // opener's chain, each at most maxDepth windows up. A parent of another
  // origin cannot be read: the search ends there.
  const maxDepth = 7;
  function apiAbove(start) {
    let here = start;
    for (let depth = 0; here && depth <= maxDepth; ++depth) {
      try {
        if (here.API) return here.API;
      } catch (error) {
        return null;
      }
      if (!here.parent || here.parent === here) return null;
      here = here.parent;
    }
    return null;
  }
  let api = apiAbove(window);
  if (!api) {
    try {
      api = window.opener ? apiAbove(window.opener) : null;
    } catch (error) {
      api = null;
    }
  }
  if (!api) return;

  // What SCORM 1.2 allows cmi.suspend_data (CMIString4096).
  const suspendLimit = 4096;
  const lessonCount = 6;

  let finished = false;
  let complained = false;
  function complain(call) {
    if (complained) return;
    complained = true;
    let code = '';
    try {
      code = String(api.LMSGetLastError());
    } catch (error) {
      code = '';
    }
    glue.showNote(glue.words('La piattaforma non ha accettato i dati della lezione: la lezione continua.') +
                  ` (${call}${code && code !== '0' ? ', ' + code : ''})`);
  }
  // One call of the API: its answer as a string, or null when it failed.
  function call(name, ...values) {
    if (finished) return null;
    try {
      const answer = String(api[name](...values));
      if (name !== 'LMSGetValue' && answer !== 'true') {
        complain(name);
        return null;
      }
      if (name === 'LMSGetValue' && answer === '' && String(api.LMSGetLastError()) !== '0') {
        complain(name);
        return null;
      }
      return answer;
    } catch (error) {
      complain(name);
      return null;
    }
  }

  // Inside a platform the page is embedded, header-less (embed.js), whether
  // the platform answers or not.
  document.documentElement.classList.add('embedded-scorm');

  const startedAt = Date.now();
  if (call('LMSInitialize', '') === null) {
    // A platform that will not start the session is told nothing more.
    finished = true;
    return;
  }
  glue.wantMoments(suspendLimit);

  // suspend_data: "veludra1;seen=DIGITS;keys=KEYS", the keys last, as
  // keys_for_link writes them (the program reads them as ?keys= does).
  const prefix = 'veludra1;';
  function parse(text) {
    const kept = { seen: new Set(), keys: null };
    if (!text.startsWith(prefix)) return kept;
    const seen = /(?:^|;)seen=([0-9]*)(?:;|$)/.exec(text.slice(prefix.length));
    for (const digit of seen ? seen[1] : '') {
      if (Number(digit) < lessonCount) kept.seen.add(Number(digit));
    }
    const at = text.indexOf(';keys=');
    if (at >= 0) kept.keys = text.slice(at + ';keys='.length);
    return kept;
  }
  function written(seen, keys) {
    const digits = [...seen].sort().join('');
    return prefix + 'seen=' + digits + (keys === null ? '' : ';keys=' + keys);
  }

  const entry = call('LMSGetValue', 'cmi.core.entry');
  const status = call('LMSGetValue', 'cmi.core.lesson_status');
  const kept = parse(call('LMSGetValue', 'cmi.suspend_data') || '');
  const seen = kept.seen;
  let suspendData = written(seen, kept.keys);
  if (suspendData.length > suspendLimit) suspendData = written(seen, null);
  if (entry === 'resume' && kept.keys !== null && kept.keys !== '') glue.openAt(kept.keys);
  if (status !== 'completed' && status !== 'passed') call('LMSSetValue', 'cmi.core.lesson_status', 'incomplete');

  function keepMoment(keys) {
    const data = written(seen, keys);
    if (data.length <= suspendLimit) suspendData = data;
  }
  // The lessons seen, with the moment last kept (whose text may then no
  // longer fit beside them: then none).
  function keepSeen() {
    const moment = parse(suspendData).keys;
    suspendData = written(seen, moment);
    if (suspendData.length > suspendLimit) suspendData = written(seen, null);
  }

  // SCORM 1.2's CMITimespan, HHHH:MM:SS.SS.
  function timespan(ms) {
    const hundredths = Math.floor(ms / 10);
    const hours = Math.min(Math.floor(hundredths / 360000), 9999);
    const minutes = Math.floor(hundredths / 6000) % 60;
    const seconds = Math.floor(hundredths / 100) % 60;
    const two = (n) => String(n).padStart(2, '0');
    return `${String(hours).padStart(4, '0')}:${two(minutes)}:${two(seconds)}.${two(hundredths % 100)}`;
  }

  glue.on('moment', keepMoment);
  glue.on('lessonEnded', (lesson, keys) => {
    if (finished) return;
    seen.add(lesson);
    keepSeen();
    keepMoment(keys);
    call('LMSSetValue', 'cmi.suspend_data', suspendData);
    if (seen.size === lessonCount) call('LMSSetValue', 'cmi.core.lesson_status', 'completed');
    call('LMSCommit', '');
  });

  function leave() {
    if (finished) return;
    call('LMSSetValue', 'cmi.suspend_data', suspendData);
    call('LMSSetValue', 'cmi.core.session_time', timespan(Date.now() - startedAt));
    call('LMSSetValue', 'cmi.core.exit', 'suspend');
    call('LMSFinish', '');
    finished = true;
  }
  window.addEventListener('pagehide', leave);
  window.addEventListener('beforeunload', leave);
})();
