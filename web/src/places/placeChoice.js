// The place-choice dialog: when the offline search cannot tell which of several places is meant, the
// operator picks one. The choice is a promise answered by a row's "Use" button or a double click on
// the row, or with none when the dialog is closed.
import { $, esc, setText } from '../core/dom.js';
import { latLonToMaidenhead } from '../geo/maidenhead.js';
import { closeModal, openModal } from '../shell/dialogs.js';
import { state } from '../state/state.js';
import { CITY, cityPopulation, cityText } from './cityFields.js';
import { commaParts } from './queryVariants.js';

/** Lead (points) the best candidate needs over the second to be taken without asking. */
const CLEAR_LEAD = 5;

let pendingCandidates = [];

/**
 * The candidate taken without asking: the only one, or the best one when the text names at least two
 * comma-separated parts and it leads the second by 5 points or more; else null (ask the operator).
 */
export function pickWithoutAsking(text, candidates) {
  if (!Array.isArray(candidates) || candidates.length === 0) return null;
  if (candidates.length === 1) return candidates[0];
  if (commaParts(text).length >= 2 && candidates[0].score - candidates[1].score >= CLEAR_LEAD) return candidates[0];
  return null;
}

function degrees(value) {
  const n = Number(value);
  return Number.isFinite(n) ? n.toFixed(4) : '—';
}

/** One table row of a candidate. */
function candidateRow(candidate, i) {
  const r = candidate.record;
  const name = cityText(r, CITY.NAME);
  const ascii = cityText(r, CITY.ASCII_NAME);
  const division = cityText(r, CITY.DIVISION) || cityText(r, CITY.DIVISION_CODE) || '—';
  const lat = Number(r?.[CITY.LATITUDE]);
  const lon = Number(r?.[CITY.LONGITUDE]);
  return (
    `<tr data-index="${i}">` +
    `<td>${esc(name)}${ascii && ascii !== name ? `<div class="hint">${esc(ascii)}</div>` : ''}</td>` +
    `<td>${esc(division)}</td>` +
    `<td>${esc(cityText(r, CITY.COUNTRY))} (${esc(cityText(r, CITY.COUNTRY_CODE))})</td>` +
    `<td class="num">${cityPopulation(r).toLocaleString('en-US')}</td>` +
    `<td class="mono">${esc(latLonToMaidenhead(lat, lon))}</td>` +
    `<td class="num">${degrees(lat)}</td><td class="num">${degrees(lon)}</td>` +
    `<td><button type="button" class="btn small" data-choose="${i}">Use</button></td></tr>`
  );
}

/** The dialog body for a list of candidates and the text they were found for. */
function renderChoice(candidates, text) {
  const count = candidates.length;
  const summary =
    `${count} ${count === 1 ? 'place matches' : 'places match'} "${esc(text)}". ` +
    'Choose the intended city or cancel and enter more detail.';
  return (
    `<p class="choice-summary">${summary}</p>` +
    '<div class="table-wrap choice-table"><table class="data-table"><thead><tr>' +
    '<th>Place</th><th>State / province</th><th>Country</th><th class="num">Population</th><th>Grid</th>' +
    '<th class="num">Latitude</th><th class="num">Longitude</th><th></th></tr></thead>' +
    `<tbody>${candidates.map(candidateRow).join('')}</tbody></table></div>`
  );
}

/**
 * Asks the operator which candidate is meant for an endpoint ("origin" or "destination"); resolves
 * to the chosen candidate, or null when the dialog is closed. A choice still open is answered with
 * none first.
 */
export function chooseOfflineCity(candidates, which, text) {
  if (state.locationModalResolve) closeModal('location');
  return new Promise((resolve) => {
    pendingCandidates = Array.isArray(candidates) ? candidates : [];
    state.pendingLocationWhich = which;
    state.locationModalResolve = resolve;
    setText('locationModalTitle', `Select ${which === 'origin' ? 'Your QTH' : 'DX Location'}`);
    const body = $('locationModalBody');
    if (body) body.innerHTML = renderChoice(pendingCandidates, String(text ?? ''));
    openModal('location');
    // Focus without scrolling: on a narrow screen the button sits at the row's right end, and scrolling
    // to it would open the list with the place names out of view.
    body?.querySelector('button[data-choose]')?.focus({ preventScroll: true });
    if (body) body.scrollLeft = 0;
  });
}

/** Answers the open choice with a candidate and closes the dialog. */
export function selectCityCandidate(candidate) {
  const answer = state.locationModalResolve;
  if (typeof answer !== 'function') return;
  state.locationModalResolve = null;
  state.pendingLocationWhich = null;
  pendingCandidates = [];
  closeModal('location');
  answer(candidate ?? null);
}

/** Wires the dialog's rows (once): "Use" buttons, double clicks, and Escape to close. */
export function initPlaceChoice() {
  const body = $('locationModalBody');
  if (!body) return;
  const chooseAt = (index) => {
    const candidate = pendingCandidates[Number(index)];
    if (candidate) selectCityCandidate(candidate);
  };
  body.addEventListener('click', (event) => {
    const button = event.target.closest?.('button[data-choose]');
    if (button) chooseAt(button.dataset.choose);
  });
  body.addEventListener('dblclick', (event) => {
    const row = event.target.closest?.('tr[data-index]');
    if (row) chooseAt(row.dataset.index);
  });
  $('locationModalBackdrop')?.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') closeModal('location');
  });
}
