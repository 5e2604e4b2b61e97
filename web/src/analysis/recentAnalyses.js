// The overview's list of recent analyses: one entry per DX station, grid and band, newest first.
import { state } from '../state/state.js';

/** The most analyses the list keeps. */
export const MAX_RECENT_ANALYSES = 8;
/** The band the overview's quick route looks at before the operator picks one. */
export const DEFAULT_QUICK_BAND = '20';

/** The result the overview focuses on: the best on the quick-route band, else the first result. */
export function focusResult(results, quickBand) {
  const list = Array.isArray(results) ? results : [];
  const band = String(quickBand || DEFAULT_QUICK_BAND);
  return list.find((r) => r.band === band) ?? list[0] ?? null;
}

/**
 * Puts the latest analysis first in st.recentAnalyses: {time (ISO 8601 UTC), call (upper case, "DX"
 * without one), grid, band, mode, score (whole number), quality} from the best result. An older entry
 * of the same call, grid and band is removed and 8 are kept. Needs both endpoints and a result; returns
 * the entry, or null when nothing was recorded.
 */
export function recordRecentAnalysis(mode, nowMs = Date.now(), st = state) {
  // The list records what the analysis found: its best result, whatever band the quick route shows.
  const focus = Array.isArray(st.results) ? (st.results[0] ?? null) : null;
  if (!focus || !st.origin || !st.destination) return null;
  const entry = {
    time: new Date(nowMs).toISOString(),
    call: String(st.dxCall ?? '').trim().toUpperCase() || 'DX',
    grid: String(st.destination.grid ?? ''),
    band: focus.band,
    mode: String(mode ?? ''),
    score: Math.round(focus.score),
    quality: focus.quality,
  };
  const same = (e) => e && e.call === entry.call && e.grid === entry.grid && e.band === entry.band;
  const earlier = Array.isArray(st.recentAnalyses) ? st.recentAnalyses.filter((e) => !same(e)) : [];
  st.recentAnalyses = [entry, ...earlier].slice(0, MAX_RECENT_ANALYSES);
  return entry;
}
