// Every station heard in the last minutes: one row per call and band, kept up to date as decodes and
// spots arrive, pruned by age and bounded in count. Rows are plain records; the views read them.

/** Most rows kept; the oldest heard go first beyond it. */
export const MAX_ACTIVITY_ROWS = 5000;
/** Minutes a station stays in the list after it was last heard, unless the operator sets otherwise. */
export const DEFAULT_ACTIVITY_MINUTES = 15;

const rows = new Map(); // key → row
const listeners = [];

export const rowKey = (call, band) => `${call}|${band}`;

/** All rows (insertion order is not meaningful). */
export function activityRows() {
  return [...rows.values()];
}

export function activityRow(key) {
  return rows.get(key);
}

/** Registers fn(changedRows, removedKeys) after each change; returns a function that removes it. */
export function onActivityChange(fn) {
  listeners.push(fn);
  return () => listeners.splice(listeners.indexOf(fn) >>> 0, 1);
}

function notify(changed, removed) {
  if (changed.length === 0 && removed.length === 0) return;
  for (const fn of [...listeners]) {
    try {
      fn(changed, removed);
    } catch (err) {
      console.error('Activity listener failed:', err);
    }
  }
}

/**
 * Takes heard entries ({call, band, time (ms), snr?, grid?, cq?, source, mode?, frequency_khz?, to?}) and
 * merges each into its row: the newest time wins, a grid once heard is kept, "CQ" follows the newest
 * message. Entries older than the window are ignored. Returns the changed rows.
 */
export function addHeard(entries, { nowMs = Date.now(), minutes = DEFAULT_ACTIVITY_MINUTES } = {}) {
  const cutoff = nowMs - minutes * 60000;
  const changed = new Map();
  for (const e of entries) {
    if (!e?.call || !Number.isFinite(e.time) || e.time < cutoff) continue;
    const key = rowKey(e.call, e.band ?? '');
    let row = rows.get(key);
    if (!row) {
      row = { key, call: e.call, band: e.band ?? '', grid: '', snr: null, first: e.time, last: 0, cq: false, source: '', mode: '', heard: 0 };
      rows.set(key, row);
    }
    row.heard += 1;
    if (e.grid) row.grid = e.grid;
    if (e.time >= row.last) {
      row.last = e.time;
      row.cq = Boolean(e.cq);
      row.source = e.source ?? row.source;
      if (e.mode) row.mode = e.mode;
      if (Number.isFinite(e.snr)) row.snr = e.snr;
      if (Number.isFinite(e.frequency_khz)) row.frequency_khz = e.frequency_khz;
    }
    changed.set(key, row);
  }
  const removed = prune(nowMs, minutes);
  for (const key of removed) changed.delete(key);
  const list = [...changed.values()];
  notify(list, removed);
  return list;
}

/** Drops rows last heard before the window and, past MAX_ACTIVITY_ROWS, the oldest heard. */
export function prune(nowMs = Date.now(), minutes = DEFAULT_ACTIVITY_MINUTES, silent = true) {
  const cutoff = nowMs - minutes * 60000;
  const removed = [];
  for (const [key, row] of rows) {
    if (row.last < cutoff) {
      rows.delete(key);
      removed.push(key);
    }
  }
  if (rows.size > MAX_ACTIVITY_ROWS) {
    const oldest = [...rows.values()].sort((a, b) => a.last - b.last).slice(0, rows.size - MAX_ACTIVITY_ROWS);
    for (const row of oldest) {
      rows.delete(row.key);
      removed.push(row.key);
    }
  }
  if (!silent) notify([], removed);
  return removed;
}

/** Tells the views that rows changed outside addHeard (a country arrived, the log book changed). */
export function touchRows(changed) {
  notify(changed, []);
}

/** Empties the list (tests, and the operator's Clear). */
export function clearActivity() {
  const removed = [...rows.keys()];
  rows.clear();
  notify([], removed);
}
