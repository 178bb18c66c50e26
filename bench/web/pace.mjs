// The lessons' pace as the page's benchmarks model it: the program's clock
// reads the time of day at the pace of the PC's timer, 1573040 ticks a day
// (about 18.2 Hz), and each pause counts whole hundredths of that clock (5 or
// 6 a tick) from the tick it starts in, which is the tick where the pause
// before it ended (src/session/tick_clock.h).

export const ticksPerDay = 1573040;
export const tickMs = 86400000 / ticksPerDay;
const hundredths = (tick) => Math.floor((tick % ticksPerDay) * 8640000 / ticksPerDay);

// The tick in which each pause ends, for pauses (in seconds, as the trace
// writes them) that follow one another from startTick.
export function pauseEnds(pausesSeconds, startTick) {
  const ends = [];
  let tick = startTick;
  for (const d of pausesSeconds) {
    const wanted = Math.round(d * 100);
    const start = hundredths(tick);
    for (;;) {
      ++tick;
      let elapsed = hundredths(tick) - start;
      if (elapsed < 0) elapsed += 8640000;
      if (elapsed >= wanted) break;
    }
    ends.push(tick);
  }
  return ends;
}

// The clock's ticks that the pauses take from the tick they start in.
export function pauseTicks(pausesSeconds, startTick) {
  const ends = pauseEnds(pausesSeconds, startTick);
  return ends.length > 0 ? ends[ends.length - 1] - startTick : 0;
}

// Local midnight of the day of a wall-clock time (ms since the epoch), as ms
// since the epoch.
function localMidnight(wallMs) {
  const day = new Date(wallMs);
  day.setHours(0, 0, 0, 0);
  return day.getTime();
}

// The tick that a wall-clock time falls in, and the wall-clock time at which
// a tick begins, on the day of `dayOf`.
export function tickAt(wallMs) {
  return Math.floor((wallMs - localMidnight(wallMs)) * ticksPerDay / 86400000);
}
export function tickStartMs(tick, dayOf) {
  return localMidnight(dayOf) + tick * tickMs;
}

// The tick now, by this machine's local time.
export function localTick() {
  return tickAt(Date.now());
}
