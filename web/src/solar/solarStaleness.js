// Results calculated with other solar values than the page now shows (a newer NOAA reading arrived,
// or the operator switched to manual values) are marked, so nobody reads them as current.
import { $ } from '../core/dom.js';
import { num } from '../core/numbers.js';
import { onChange } from '../settings/changeEvents.js';
import { state } from '../state/state.js';
import { onSolarChange } from './renderSolar.js';
import { solarProvenance } from './solarProvenance.js';

const same = (a, b) => Math.abs(num(a, NaN) - num(b, NaN)) < 1e-9;

/** True when `current` holds other indices or a newer NOAA reading than `used` (the calculation's). */
export function solarChangedSince(used, current) {
  if (!used || !current) return false;
  if (!same(used.f107, current.f107) || !same(used.kp, current.kp) || !same(used.ap, current.ap)) return true;
  return String(used.timestamp ?? '') !== String(current.timestamp ?? '') && String(used.source) !== String(current.source);
}

/** The note over the results: empty when they match the solar values on show. */
export function staleSolarNote(used, current) {
  if (!solarChangedSince(used, current)) return '';
  return `Calculated with older solar data (${solarProvenance(used).label}); the page now holds ${solarProvenance(current).label}. Calculate again to update.`;
}

function show() {
  const el = $('resultsSolarStale');
  if (!el) return;
  const note = state.results?.length ? staleSolarNote(state.lastAnalysis?.solar, state.solar) : '';
  el.textContent = note;
  el.hidden = !note;
  $('resultsTable')?.classList.toggle('stale', Boolean(note));
}

/** Keeps the note current as solar records and results change. */
export function initSolarStaleness() {
  onSolarChange(show);
  onChange('results', show);
  show();
}
