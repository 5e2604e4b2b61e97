// The contact summary: who the contact is, and, when the current analysis is about it, how far and
// which way it lies and what the best band was. Every outside text is escaped.
import { $, esc } from '../core/dom.js';
import { cardinal } from '../geo/compass.js';
import { greatCircle } from '../geo/greatCircle.js';
import { filterResults } from '../results/resultsTable.js';
import { state } from '../state/state.js';
import { readLogBookContact } from './contactForm.js';

const dash = (v) => (String(v ?? '').trim() ? String(v).trim() : '—');

/** True when the analysis on screen is about the contact: grids that extend each other, or its call. */
export function routeMatchesContact(contact, destination, analysisCall) {
  const grid = String(contact?.grid ?? '').trim().toUpperCase();
  const dest = String(destination?.grid ?? '').trim().toUpperCase();
  if (grid && dest && (grid.startsWith(dest) || dest.startsWith(grid))) return true;
  const call = String(contact?.callsign ?? '').trim().toUpperCase();
  return call !== '' && call === String(analysisCall ?? '').trim().toUpperCase();
}

/** [label, text] rows of the summary. */
export function intelligenceRows(contact, { origin, destination, analysisCall, results }) {
  const matches = routeMatchesContact(contact, destination, analysisCall);
  const rows = [
    ['Call', dash(contact.callsign)],
    ['Name', String(contact.name ?? '').trim() || 'No name available'],
    ['QTH', dash(contact.qth)],
    ['State', dash(contact.state)],
    ['Country', dash(contact.country)],
    ['Grid', dash(contact.grid || (matches ? destination?.grid : ''))],
  ];
  const ends = origin && destination && Number.isFinite(origin.latitude) && Number.isFinite(destination.latitude);
  if (matches && ends) {
    const gc = greatCircle(origin, destination);
    rows.push(['Distance', `${Math.round(gc.distance)} mi`]);
    rows.push(['Bearing', `${gc.bearing.toFixed(1)}° ${cardinal(gc.bearing)}`]);
    const best = filterResults(results)[0];
    if (best) rows.push(['Best', `${best.band} m · ${best.antenna} · ${best.quality} (${Math.round(best.score)}/100)`]);
  }
  return rows;
}

/** Redraws the summary from the form's contact and the current analysis. */
export function renderContactIntelligence() {
  const el = $('logContactIntelligence');
  if (!el) return;
  const rows = intelligenceRows(readLogBookContact(), {
    origin: state.origin,
    destination: state.destination,
    analysisCall: state.loggerAnalysisCall,
    results: state.results,
  });
  el.innerHTML = rows.map(([k, v]) => `<dt>${esc(k)}</dt><dd>${esc(v)}</dd>`).join('');
}
