// What the step-back benchmarks share: a watcher in the page that times a
// step back from its keydown (Page Up) to the first frame that shows the
// expected screen on the canvas.
export function watchStepBack(page, after) {
  return page.evaluate((expected) => new Promise((done) => {
    const bytes = Uint8Array.from(atob(expected), (c) => c.charCodeAt(0));
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d');
    let pressed = 0;
    window.addEventListener('keydown', (event) => { if (event.key === 'PageUp') pressed = performance.now(); },
                            { once: true, capture: true });
    const frame = () => {
      if (pressed > 0) {
        const shown = context.getImageData(0, 0, 640, 480).data;
        let same = true;
        for (let p = 0; p < 640 * 480 && same; p += 7) {
          same = shown[p * 4] === bytes[p * 3] && shown[p * 4 + 1] === bytes[p * 3 + 1] &&
                 shown[p * 4 + 2] === bytes[p * 3 + 2];
        }
        if (same) return done(performance.now() - pressed);
      }
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }), after.rgb.toString('base64'));
}
