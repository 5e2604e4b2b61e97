// The DX station antenna setup dialog: add or edit one far-station receive antenna.
import { $ } from '../core/dom.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { emitChange } from '../settings/changeEvents.js';
import { syncSettingControls } from '../settings/settingControls.js';
import { closeModal, openModal } from '../shell/dialogs.js';
import { setStatus } from '../shell/status.js';
import { SELECT_FIRST_TEXT, selectedDxSetupIndex } from './dxManager.js';
import { DX_POLARIZATIONS, DX_SOURCE_SAVED, dxSetupForm, dxSetupFromForm, makeDxSetupId } from './dxSetups.js';
import { addSaveButton, buildForm, fillForm, readForm } from './formFields.js';

const FIELDS = [
  { key: 'name', id: 'dxSetupNameInput', label: 'Setup name', wide: true },
  { key: 'callsign', id: 'dxSetupCallsignInput', label: 'Callsign (empty for any station)' },
  { key: 'polarization', id: 'dxSetupPolarizationSelect', label: 'Polarization', kind: 'select', options: DX_POLARIZATIONS },
  { key: 'description', id: 'dxSetupDescriptionInput', label: 'Antenna description', wide: true },
  { key: 'default_gain_dbi', id: 'dxSetupGainInput', label: 'Default gain (dBi)', kind: 'number' },
  { key: 'default_loss_db', id: 'dxSetupLossInput', label: 'Default feedline loss (dB)', kind: 'number' },
  { key: 'gain_by_band', id: 'dxSetupBandGainInput', label: 'Band-specific gain (dBi)', placeholder: '20:6.0, 15:7.0', wide: true },
  { key: 'loss_by_band', id: 'dxSetupBandLossInput', label: 'Band-specific loss (dB)', placeholder: '20:0.5, 10:0.8', wide: true },
  { key: 'notes', id: 'dxSetupNotesInput', label: 'Notes', kind: 'textarea', wide: true },
];

let editor = null;

function ensureEditor() {
  if (editor) return editor;
  const body = $('dxAntennaSetupModalBody');
  if (!body) return null;
  editor = buildForm(body, FIELDS);
  const error = document.createElement('p');
  error.className = 'form-error';
  error.id = 'dxAntennaSetupModalError';
  error.setAttribute('role', 'alert');
  editor.form.append(error);
  editor.form.addEventListener('submit', (ev) => {
    ev.preventDefault();
    saveDxAntennaSetupFromModal();
  });
  const footer = $('dxAntennaSetupModalBackdrop')?.querySelector('.modal-foot');
  addSaveButton(footer, 'saveDxAntennaSetupBtn', saveDxAntennaSetupFromModal);
  return editor;
}

/** Opens the editor for the setup at `index`, or for a new setup (proposing the route's DX callsign) with −1. */
export function openDxAntennaSetupModal(index = -1) {
  if (!ensureEditor()) return;
  const setup = index >= 0 ? state.dxAntennaSetups[index] : null;
  state.editingDxAntennaSetup = setup ? index : -1;
  $('dxAntennaSetupModalTitle').textContent = setup ? 'Edit DX Station Antenna Setup' : 'Add DX Station Antenna Setup';
  fillForm(editor.fields, dxSetupForm(setup, state.dxCall));
  $('dxAntennaSetupModalError').textContent = '';
  openModal('dx-antenna');
  editor.fields.name.focus();
}

/** Opens the editor for the selected setup; alerts when none is selected. */
export function openSelectedDxAntennaSetup() {
  const index = selectedDxSetupIndex();
  if (index < 0) {
    window.alert(SELECT_FIRST_TEXT);
    return;
  }
  openDxAntennaSetupModal(index);
}

/**
 * Saves the editor: the setup replaces the edited one or is appended, becomes the selected setup and
 * the source; the dialog closes. A missing name or a malformed band-specific field is alerted and
 * nothing is saved. Returns true when saved.
 */
export function saveDxAntennaSetupFromModal() {
  if (!ensureEditor()) return false;
  const index = state.editingDxAntennaSetup;
  const edited = index >= 0 ? (state.dxAntennaSetups[index] ?? null) : null;
  let setup;
  try {
    setup = dxSetupFromForm(readForm(editor.fields), edited, makeDxSetupId());
  } catch (err) {
    $('dxAntennaSetupModalError').textContent = err.message;
    window.alert(err.message);
    return false;
  }
  if (edited) state.dxAntennaSetups[index] = setup;
  else state.dxAntennaSetups.push(setup);
  state.editingDxAntennaSetup = -1;
  state.activeDxAntennaSetupId = setup.id;
  state.settings.dx_antenna_source = DX_SOURCE_SAVED;
  syncSettingControls('dx_antenna_source');
  closeModal('dx-antenna');
  emitChange('setting', 'dx_antenna_source');
  emitChange('dx-setup');
  saveState();
  setStatus(`DX station antenna setup saved: ${setup.name}`);
  return true;
}
