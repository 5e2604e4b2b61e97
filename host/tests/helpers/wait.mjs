// Waiting in tests without assuming speed: a condition is polled until it holds or a generous deadline
// passes, and a process is given a bounded time to end.

/**
 * Resolves once `cond()` (sync or async) is true; throws "{what} did not happen within {ms} ms" when
 * the deadline passes first. Polls every `every` milliseconds.
 */
export async function waitFor(cond, ms, what, every = 50) {
  const end = Date.now() + ms;
  while (!(await cond())) {
    if (Date.now() > end) throw new Error(`${what} did not happen within ${ms} ms`);
    await new Promise((r) => setTimeout(r, every));
  }
}

/** The value of `promise` when it settles within `ms` milliseconds, else the text "still running". */
export function within(promise, ms) {
  let timer;
  const late = new Promise((r) => {
    timer = setTimeout(() => r('still running'), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}
