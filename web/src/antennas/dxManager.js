// The DX station antenna manager on the station tab: which source the far end's antenna comes from,
// the saved setups, and what the model will use on the band in view.
import { $, esc, setText } from '../core/dom.js';
import { num } from '../core/numbers.js';
import { BAND_ORDER } from '../core/bands.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { emitChange } from '../settings/changeEvents.js';
import { BOUND_ATTRIBUTE, commitSetting, syncSettingControls } from '../settings/settingControls.js';
import { DEF_BY_KEY } from '../settings/definitions.js';
import { setStatus } from '../shell/status.js';
import {
  DX_SOURCE_SAVED, effectiveDxAntennaForBand, removeDxSetup, selectDxSetupForCallsign, selectedDxAntennaSetup,
} from './dxSetups.js';

/** Shown in the table when no setup is saved. */
export const NO_DX_SETUPS_TEXT =
  'No saved DX station antenna setups. Manual gain remains editable in Advanced Station Options.';
/** Alerted when Edit or Delete is used without a selected setup. */
export const SELECT_FIRST_TEXT = 'Select a saved DX antenna setup first.';

function ensureManager() {
  const host = $('dxAntennaSetupManager');
  if (!host) return null;
  if (!$('dxAntennaSourceSelect')) {
    host.innerHTML = `<div class="dx-manager-controls">
        <label class="inline-field" for="dxAntennaSourceSelect">Source</label>
        <select id="dxAntennaSourceSelect" autocomplete="off" ${BOUND_ATTRIBUTE}="dx_antenna_source"></select>
        <label class="inline-field" for="dxAntennaSetupSelect">Setup</label>
        <div class="input-row">
          <select id="dxAntennaSetupSelect" autocomplete="off"></select>
          <button type="button" class="btn small" id="addDxAntennaSetupBtn">Add Setup</button>
          <button type="button" class="btn small" id="editDxAntennaSetupBtn">Edit</button>
          <button type="button" class="btn small danger" id="deleteDxAntennaSetupBtn">Delete</button>
        </div>
      </div>
      <p class="resolved-line" id="dxAntennaSummary"></p>
      <div id="dxAntennaSetupTable"></div>`;
    const source = $('dxAntennaSourceSelect');
    for (const choice of DEF_BY_KEY.dx_antenna_source.choices) source.append(new Option(choice, choice));
    source.addEventListener('change', () => {
      commitSetting('dx_antenna_source', source.value, source);
      setStatus('DX antenna source updated.');
    });
    $('dxAntennaSetupSelect').addEventListener('change', (ev) => chooseDxSetup(ev.target.value));
  }
  return host;
}

/** The band whose values the summary shows: the results table's band filter, else 20 m. */
function summaryBand() {
  const band = $('resultFilterBand')?.value;
  return BAND_ORDER.includes(band) ? band : '20';
}

function setupRow(setup, index) {
  const bands = BAND_ORDER.filter((b) => Object.hasOwn(setup.gain_by_band ?? {}, b) || Object.hasOwn(setup.loss_by_band ?? {}, b));
  return `<tr>
    <td><div class="cell-main">${esc(setup.name)}</div>${setup.description ? `<div class="cell-sub">${esc(setup.description)}</div>` : ''}</td>
    <td>${esc(setup.callsign || 'Any')}</td>
    <td>${esc(setup.polarization || 'Unknown')}</td>
    <td class="num">${num(setup.default_gain_dbi, 0)} dBi / ${num(setup.default_loss_db, 0)} dB</td>
    <td>${esc(bands.length ? bands.map((b) => `${b} m`).join(', ') : 'Defaults only')}</td>
    <td class="actions"><button type="button" class="btn small" data-dx-edit="${index}">Edit</button>
      <button type="button" class="btn small danger" data-dx-delete="${index}">Delete</button></td>
  </tr>`;
}

/**
 * Redraws the manager: the source, the setup selector (a selection that no longer exists is cleared;
 * with none, the current DX callsign's setup or else the first is selected), the summary for the band
 * in view and the table of setups.
 */
export function renderDxAntennaManager() {
  if (!ensureManager()) return;
  const setups = state.dxAntennaSetups;
  if (!selectedDxAntennaSetup()) state.activeDxAntennaSetupId = '';
  if (!state.activeDxAntennaSetupId && setups.length > 0 && !selectDxSetupForCallsign(state.dxCall)) {
    state.activeDxAntennaSetupId = setups[0].id;
  }
  const source = state.settings.dx_antenna_source;
  $('dxAntennaSourceSelect').value = source;

  const select = $('dxAntennaSetupSelect');
  select.replaceChildren(
    ...(setups.length
      ? setups.map((s) => new Option(s.callsign ? `${s.name} — ${s.callsign}` : s.name, s.id))
      : [new Option('No saved DX antenna setups', '')]),
  );
  select.value = state.activeDxAntennaSetupId;
  select.disabled = setups.length === 0 || source !== DX_SOURCE_SAVED;
  const selected = Boolean(selectedDxAntennaSetup());
  $('editDxAntennaSetupBtn').disabled = !selected;
  $('deleteDxAntennaSetupBtn').disabled = !selected;

  const band = summaryBand();
  const eff = effectiveDxAntennaForBand(band);
  setText(
    'dxAntennaSummary',
    `Active source: ${eff.source}. ${eff.description}; ${eff.gain_dbi.toFixed(1)} dBi gain and ` +
      `${eff.loss_db.toFixed(1)} dB loss on ${band} m; ${eff.polarization}. ` +
      'Calculations automatically use each band\'s saved values.',
  );

  $('dxAntennaSetupTable').innerHTML = setups.length
    ? `<div class="table-wrap"><table class="data-table" id="dxSetupTable"><thead><tr><th>Setup</th><th>Callsign</th>
        <th>Polarization</th><th class="num">Defaults</th><th>Band values</th><th></th></tr></thead>
        <tbody>${setups.map(setupRow).join('')}</tbody></table></div>`
    : `<p class="empty">${esc(NO_DX_SETUPS_TEXT)}</p>`;
}

/** Selects a saved setup from the manager's selector and makes saved setups the source. */
function chooseDxSetup(id) {
  if (!state.dxAntennaSetups.some((s) => s.id === id)) return;
  state.activeDxAntennaSetupId = id;
  state.settings.dx_antenna_source = DX_SOURCE_SAVED;
  syncSettingControls('dx_antenna_source');
  emitChange('setting', 'dx_antenna_source');
  emitChange('dx-setup');
  saveState();
  setStatus('Saved DX antenna setup selected.');
}

/**
 * Selects the first setup saved for a callsign (portable and mobile suffixes ignored) without changing
 * the source; redraws and saves when one was found. Returns true when found.
 */
export function autoSelectDxAntennaSetupForCallsign(callsign) {
  const found = selectDxSetupForCallsign(callsign);
  if (found) {
    renderDxAntennaManager();
    emitChange('dx-setup');
    saveState();
  }
  return found;
}

/** Index of the selected setup, or −1. */
export function selectedDxSetupIndex() {
  const setup = selectedDxAntennaSetup();
  return setup ? state.dxAntennaSetups.indexOf(setup) : -1;
}

/**
 * Asks, then deletes the setup at `index`; the selection moves to the first remaining setup, and the
 * source returns to "Manual entry" when the last saved setup was the source. Returns true when deleted.
 */
export function deleteDxAntennaSetup(index) {
  const setup = state.dxAntennaSetups[index];
  if (!setup || !window.confirm(`Delete DX antenna setup “${setup.name}”?`)) return false;
  removeDxSetup(state, index);
  syncSettingControls('dx_antenna_source');
  emitChange('setting', 'dx_antenna_source');
  emitChange('dx-setup');
  saveState();
  setStatus('DX station antenna setup deleted.');
  return true;
}

/** Deletes the selected setup (after asking); alerts when none is selected. */
export function deleteSelectedDxAntennaSetup() {
  const index = selectedDxSetupIndex();
  if (index < 0) {
    window.alert(SELECT_FIRST_TEXT);
    return false;
  }
  return deleteDxAntennaSetup(index);
}
