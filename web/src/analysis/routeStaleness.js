// Results belong to the route they were calculated for. Once that route no longer resolves, or a
// different one is entered, the results stay on screen (they are still worth reading) but greyed and
// marked "from the previous route", so nobody reads them beside an empty or different route.
import { $ } from '../core/dom.js';
import { onChange } from '../settings/changeEvents.js';
import { addLocationListener } from '../places/locationEvents.js';
import { state } from '../state/state.js';

const near = (a, b) => Math.abs(Number(a) - Number(b)) < 1e-6;

function samePlace(a, b) {
  return Boolean(a && b) && near(a.latitude, b.latitude) && near(a.longitude, b.longitude);
}

function placed(p) {
  return Boolean(p) && Number.isFinite(Number(p.latitude)) && Number.isFinite(Number(p.longitude));
}

/**
 * The note for results shown with the workspace `st`: '' while they belong to the current route, else
 * "From the previous route (EM10 → JN58); …". Needs results and the record of their calculation.
 */
export function previousRouteNote(st) {
  const kept = st.lastAnalysis;
  if (!kept || !Array.isArray(st.results) || st.results.length === 0) return '';
  const current = placed(st.origin) && placed(st.destination);
  if (current && samePlace(kept.origin, st.origin) && samePlace(kept.destination, st.destination)) return '';
  const grid = (p) => String(p?.grid || p?.label || '?');
  return `From the previous route (${grid(kept.origin)} → ${grid(kept.destination)}); calculate again for the ${current ? 'current' : 'new'} route.`;
}

function noteIn(container, id, note) {
  if (!container) return;
  let el = $(id);
  if (!el && note) {
    el = document.createElement('p');
    el.id = id;
    el.className = 'stale-note';
    container.prepend(el);
  }
  if (el) {
    el.textContent = note;
    el.hidden = !note;
  }
}

function show() {
  const note = previousRouteNote(state);
  for (const id of ['routeBestResult', 'overviewPathSummary', 'resultsTable']) $(id)?.classList.toggle('stale', Boolean(note));
  noteIn($('routeBestResult'), 'routeStaleNote', note);
  noteIn($('overviewPathSummary'), 'overviewStaleNote', note);
  noteIn($('resultsSummary')?.parentElement, 'resultsRouteStale', note);
}

/** Keeps the marks current as the route and the results change. */
export function initRouteStaleness() {
  addLocationListener(show);
  onChange('results', show);
  show();
}
