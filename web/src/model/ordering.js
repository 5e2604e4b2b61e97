// The order results are shown in, and the best result of each band.
import { BAND_ORDER } from '../core/bands.js';

const BAND_INDEX = new Map(BAND_ORDER.map((band, i) => [band, i]));
// Made on first use: creating a collator loads the browser's collation data (some 20-30 ms), which the
// page's start-up has no need of; most analyses never compare two antenna names.
let collator = null;

/** Position of a band in band order (160 m first); unknown bands sort last. */
export function bandIndex(band) {
  return BAND_INDEX.get(String(band)) ?? BAND_ORDER.length;
}

/**
 * Comparison of two band results for Array.prototype.sort: higher score first, then band order, then
 * antenna name (locale-aware). Equal results keep their order, as the sort is stable.
 */
export function resultSort(a, b) {
  if (a.score !== b.score) return b.score > a.score ? 1 : -1;
  const byBand = bandIndex(a.band) - bandIndex(b.band);
  if (byBand !== 0) return byBand;
  collator ??= new Intl.Collator();
  return collator.compare(String(a.antenna ?? ''), String(b.antenna ?? ''));
}

/** At most one band result per band, the highest-scoring (the first met on a tie), in band order. */
export function bestByBand(results) {
  const best = new Map();
  for (const result of results ?? []) {
    const current = best.get(result.band);
    if (!current || result.score > current.score) best.set(result.band, result);
  }
  return [...best.values()].sort((a, b) => bandIndex(a.band) - bandIndex(b.band));
}
