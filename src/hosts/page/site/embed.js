// The page inside another page (?embed=1, and always in a SCORM launch): no
// header and no description, the picture as large as the frame allows, the
// line of notices and the key bar below it, outside the picture. And a
// message interface for the page that embeds it, through postMessage:
// - events, each { veludra: EVENT, ... }: "ready" once the program runs;
//   "place" with place ("menu" or "lesson"), lesson (its number in the
//   menu, 0 to 5, or -1) and state ("waiting" or "animating"), whenever it
//   changes; "lesson-ended" with lesson, when a lesson was seen to its end;
// - commands, each { veludra: COMMAND }: "open" with keys (a moment's keys,
//   as ?keys= names them: the page opens there again), "back" and
//   "forward" (a step through the session's keys), "pause" (pauses or
//   resumes a lesson).
// Only origins the address lists (?parent=https://a.example,https://b.example,
// or ?parent= more than once) are talked to: events are posted to the
// parent window for those origins alone, and a command is taken only from
// the parent window at one of them. Without ?parent= the page sends nothing
// and takes no command.
'use strict';

(function () {
  const glue = window.veludraPageGlue;
  const query = new URLSearchParams(location.search);
  const embedded = query.get('embed') === '1' || document.documentElement.classList.contains('embedded-scorm');
  if (!embedded) return;
  document.documentElement.classList.add('embed');

  // The notices' line, below the picture and above nothing else; the bar
  // sits above it (page.css).
  const below = document.createElement('div');
  below.id = 'below';
  const line = document.createElement('div');
  line.id = 'notice-line';
  line.append(document.getElementById('note'), document.getElementById('notices'));
  below.append(line, document.getElementById('bar'));
  document.getElementById('stage').append(below);
  glue.reserveBelow(() => line.offsetHeight);
  new ResizeObserver(() => glue.layout()).observe(line);

  const origins = [];
  for (const value of query.getAll('parent')) {
    for (const part of value.split(',')) {
      try {
        const origin = new URL(part.trim()).origin;
        if (origin !== 'null' && !origins.includes(origin)) origins.push(origin);
      } catch (error) {
        // Not an address: no origin.
      }
    }
  }
  if (origins.length === 0 || window.parent === window) return;

  function send(message) {
    for (const origin of origins) window.parent.postMessage({ ...message }, origin);
  }

  let ready = false;
  glue.on('place', (lesson, animating) => {
    if (!ready) {
      ready = true;
      send({ veludra: 'ready' });
    }
    send({ veludra: 'place', place: lesson < 0 ? 'menu' : 'lesson', lesson,
           state: animating ? 'animating' : 'waiting' });
  });
  glue.on('lessonEnded', (lesson) => send({ veludra: 'lesson-ended', lesson }));

  const key = (name, flags = 0) => glue.queue(glue.protocol.events.key, flags, 0, name);
  const commands = {
    back: () => key('PageUp'),
    forward: () => key('y', glue.protocol.flags.ctrl),
    pause: () => key('Pause'),
    open: (message) => {
      if (typeof message.keys !== 'string') return;
      const address = new URL(location.href);
      address.searchParams.delete('keys');
      address.hash = new URLSearchParams({ keys: message.keys }).toString();
      const unchanged = address.href.split('#')[0] === location.href.split('#')[0];
      location.replace(address.href);
      // An address that differs only in its fragment is no new page: load it.
      if (unchanged) location.reload();
    },
  };
  window.addEventListener('message', (event) => {
    if (event.source !== window.parent || !origins.includes(event.origin)) return;
    const message = event.data;
    if (!message || typeof message !== 'object' || !Object.hasOwn(commands, message.veludra)) return;
    commands[message.veludra](message);
  });
})();
