// The antenna library table on the antennas tab, the analysis-scope selectors that list its names, and
// the examples added on request.
import { $, esc, setText } from '../core/dom.js';
import { num } from '../core/numbers.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { emitChange } from '../settings/changeEvents.js';
import { setStatus } from '../shell/status.js';
import { calculateButtonLabel, chooseAnalysisAntenna, dropStaleScope } from './analysisScope.js';
import { appendImportedAntennas } from './appendAntennas.js';
import { exampleAntennas } from './sampleAntennas.js';

/** Shown instead of the table when the library is empty. */
export const EMPTY_LIBRARY_TEXT =
  'No station antennas configured. Add or import an antenna, or choose Load Examples.';

function hasEntries(map) {
  return map !== null && typeof map === 'object' && Object.keys(map).length > 0;
}

/** The details column: elements of a Yagi, the kind of vertical, a loop's shape and orientation, else the polarization. */
export function antennaDetails(a) {
  switch (a.antenna_type) {
    case 'Yagi Antenna':
      return `${num(a.elements, 0)} elements`;
    case 'Vertical':
      return a.vertical_type || 'Vertical';
    case 'Loop':
      return `${a.loop_shape || 'Loop'} / ${a.loop_orientation || ''}`;
    default:
      return a.polarization || '';
  }
}

function row(a, index) {
  const bands = (Array.isArray(a.bands) ? a.bands : []).map((b) => `${b} m`).join(', ');
  const engineered = hasEntries(a.gain_override_by_band) || hasEntries(a.takeoff_angle_by_band);
  return `<tr>
    <td><div class="cell-main">${esc(a.name)}</div>${a.notes ? `<div class="cell-sub">${esc(a.notes)}</div>` : ''}</td>
    <td><div>${esc(bands)}</div>${engineered ? '<div class="cell-sub marker">band-specific engineering data</div>' : ''}</td>
    <td>${esc(a.antenna_type)}</td>
    <td>${esc(antennaDetails(a))}</td>
    <td class="num"><div>${num(a.height_agl_ft, 0).toFixed(1)} ft AGL</div><div class="cell-sub">${
      num(a.site_elevation_asl_ft, 0).toFixed(0)} ft ASL site</div></td>
    <td class="num">${num(a.orientation_deg, 0).toFixed(1)}°</td>
    <td class="num">${num(a.power_w, 0).toFixed(0)} W</td>
    <td class="num">${num(a.feedline_loss_db, 0).toFixed(2)} dB</td>
    <td class="actions"><button type="button" class="btn small" data-antenna-edit="${index}">Edit</button>
      <button type="button" class="btn small danger" data-antenna-delete="${index}">Delete</button></td>
  </tr>`;
}

function fillNameSelect(select, names, wanted) {
  if (!select) return;
  select.replaceChildren(new Option('All antennas', ''), ...names.map((name) => new Option(name, name)));
  select.value = names.includes(wanted) ? wanted : '';
}

/**
 * Refills the analysis-scope selector and the results table's antenna filter with "All antennas" and
 * every antenna name; each keeps its choice while that name exists. Sets the Calculate button's label.
 */
export function syncAntennaSelectors() {
  const names = [...new Set(state.antennas.map((a) => a.name))];
  fillNameSelect($('analysisAntennaSelect'), names, state.analysisAntenna);
  const filter = $('resultFilterAntenna');
  fillNameSelect(filter, names, filter?.value ?? '');
  setText('calculateBtn', calculateButtonLabel());
}

/** Shows "{n} antenna(s)" in the antennas tab's badge. */
function showAntennaCount() {
  const count = state.antennas.length;
  setText('antennaCount', `${count} ${count === 1 ? 'antenna' : 'antennas'}`);
}

/**
 * Draws the antenna library, then: a scope naming a removed antenna reverts to all antennas, the
 * selectors are refilled, the count is shown, listeners of "antennas" are told and the workspace saved.
 */
export function renderAntennas() {
  const host = $('antennaLibrary');
  if (host) {
    host.innerHTML = state.antennas.length
      ? `<div class="table-wrap"><table class="data-table antenna-table" id="antennaTable">
          <thead><tr><th>Antenna</th><th>Bands</th><th>Type</th><th>Details</th><th class="num">Height</th>
          <th class="num">Azimuth</th><th class="num">Power</th><th class="num">Loss</th><th></th></tr></thead>
          <tbody>${state.antennas.map(row).join('')}</tbody></table></div>`
      : `<p class="empty" id="antennaLibraryEmpty">${esc(EMPTY_LIBRARY_TEXT)}</p>`;
  }
  const scopeDropped = dropStaleScope();
  syncAntennaSelectors();
  showAntennaCount();
  emitChange('antennas');
  if (scopeDropped) emitChange('scope', '');
  saveState();
}

/** Asks, then removes the antenna at `index` and redraws. Returns true when removed. */
export function deleteAntenna(index) {
  const antenna = state.antennas[index];
  if (!antenna || !window.confirm(`Delete “${antenna.name}”?`)) return false;
  state.antennas.splice(index, 1);
  renderAntennas();
  return true;
}

/**
 * Sets the analysis scope to an antenna name (anything not in the library means all antennas), drops
 * the results and seasonal outlook, redraws, saves and tells the operator what to run next.
 */
export function setAnalysisAntenna(name) {
  const status = chooseAnalysisAntenna(name);
  syncAntennaSelectors();
  emitChange('scope', state.analysisAntenna);
  saveState();
  setStatus(status);
}

/** Asked before the examples join a library that already has antennas. */
export const APPEND_EXAMPLES_CONFIRM_TEXT = 'Append the five generic example antennas to your existing antenna library?';

/**
 * Appends the example antennas (names already in use get "(Imported n)"), redraws and reports the
 * count. With a non-empty library the operator confirms first. Returns the number added.
 */
export function loadExampleAntennas() {
  if (state.antennas.length > 0 && !window.confirm(APPEND_EXAMPLES_CONFIRM_TEXT)) return 0;
  const { added } = appendImportedAntennas(state.antennas, exampleAntennas());
  renderAntennas();
  const n = added.length;
  setStatus(`Loaded ${n} generic example antenna${n === 1 ? '' : 's'}.`);
  return n;
}
