// Waiting in tests without assuming speed: a condition is polled until it holds or a generous deadline
// passes, and a process is given a bounded time to end.
//
// LUMIVAR_TEST_TIME_FACTOR (a number, default 1) multiplies every deadline and every quiet period the
// helpers wait through, for machines far slower than a developer's (an emulator, a shared CI runner).
// Deadlines only bound a hang, so a factor never makes a test pass that should fail.

/** The slow-machine factor from the environment; 1 when unset or not a number of at least 1. */
export const TIME_FACTOR = (() => {
  const f = Number(process.env.LUMIVAR_TEST_TIME_FACTOR);
  return Number.isFinite(f) && f >= 1 ? f : 1;
})();

/** `ms` scaled by the slow-machine factor. */
export function scaled(ms) {
  return Math.round(ms * TIME_FACTOR);
}

/**
 * How long a test waits for something that needs no rule's time to pass (a page loading, a process
 * ending) before it calls it a hang; waitFor and within scale it.
 */
export const HANG_MS = 120000;

/**
 * Resolves once `cond()` (sync or async) is true; throws "{what} did not happen within {ms} ms" when
 * the deadline (scaled by the factor) passes first. Polls every `every` milliseconds.
 */
export async function waitFor(cond, ms, what, every = 50) {
  const limit = scaled(ms);
  const end = Date.now() + limit;
  while (!(await cond())) {
    if (Date.now() > end) throw new Error(`${what} did not happen within ${limit} ms`);
    await new Promise((r) => setTimeout(r, every));
  }
}

/**
 * The value of `promise` when it settles within `ms` milliseconds (scaled by the factor), else the text
 * "still running".
 */
export function within(promise, ms) {
  let timer;
  const late = new Promise((r) => {
    timer = setTimeout(() => r('still running'), scaled(ms));
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}
