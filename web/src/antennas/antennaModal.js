// The antenna editor dialog: add or edit one station antenna.
import { $ } from '../core/dom.js';
import { parsePatternCSV } from '../model/patternCsv.js';
import { state } from '../state/state.js';
import { closeModal, openModal } from '../shell/dialogs.js';
import { setStatus } from '../shell/status.js';
import {
  ANTENNA_TYPES, GROUND_SYSTEMS, LOOP_ORIENTATIONS, LOOP_SHAPES, POLARIZATIONS, VERTICAL_TYPES,
  antennaForm, antennaFromForm, newAntennaForm,
} from './antennaRecord.js';
import { renderAntennas } from './antennaTable.js';
import { addSaveButton, buildForm, fillForm, readForm } from './formFields.js';

/** Largest pattern file read (bytes). */
const PATTERN_FILE_LIMIT_BYTES = 5 * 1024 * 1024;

const FIELDS = [
  { key: 'name', id: 'antennaNameInput', label: 'Antenna name', wide: true },
  { key: 'bands', id: 'antennaBandsInput', label: 'Bands', placeholder: '80m, 40m, 20m', wide: true },
  { key: 'antenna_type', id: 'antennaTypeSelect', label: 'Antenna type', kind: 'select', options: ANTENNA_TYPES },
  { key: 'elements', id: 'antennaElementsInput', label: 'Yagi elements', kind: 'number' },
  { key: 'vertical_type', id: 'antennaVerticalTypeSelect', label: 'Vertical type', kind: 'select', options: VERTICAL_TYPES },
  { key: 'loop_shape', id: 'antennaLoopShapeSelect', label: 'Loop shape', kind: 'select', options: LOOP_SHAPES },
  { key: 'loop_orientation', id: 'antennaLoopOrientationSelect', label: 'Loop orientation', kind: 'select', options: LOOP_ORIENTATIONS },
  { key: 'polarization', id: 'antennaPolarizationSelect', label: 'Polarization', kind: 'select', options: POLARIZATIONS },
  { key: 'ground_system', id: 'antennaGroundSelect', label: 'Ground system', kind: 'select', options: GROUND_SYSTEMS },
  { key: 'height_agl_ft', id: 'antennaHeightInput', label: 'Height above ground (ft)', kind: 'number' },
  { key: 'site_elevation_asl_ft', id: 'antennaSiteElevationInput', label: 'Site elevation ASL (ft)', kind: 'number' },
  { key: 'orientation_deg', id: 'antennaOrientationInput', label: 'Azimuth / broadside (° true)', kind: 'number' },
  { key: 'power_w', id: 'antennaPowerInput', label: 'Transmitter power (W)', kind: 'number' },
  { key: 'feedline_loss_db', id: 'antennaLossInput', label: 'Feedline loss (dB)', kind: 'number' },
  { key: 'gain_override_dbi', id: 'antennaGainOverrideInput', label: 'Gain override, all bands (dBi)', kind: 'number',
    placeholder: 'Estimated from type' },
  { key: 'gain_by_band', id: 'antennaBandGainInput', label: 'Band-specific gain (dBi)', placeholder: '20:6.0, 15:7.0', wide: true },
  { key: 'loss_by_band', id: 'antennaBandLossInput', label: 'Band-specific feedline loss (dB)', placeholder: '20:0.7, 10:0.9',
    wide: true },
  { key: 'takeoff_by_band', id: 'antennaBandTakeoffInput', label: 'Band takeoff ranges (°)', placeholder: '20:25-55, 40:30-70',
    wide: true },
  { key: 'notes', id: 'antennaNotesInput', label: 'Notes', kind: 'textarea', wide: true },
];

/** Fields that only one antenna type uses, shown only for that type. */
const TYPE_FIELDS = { elements: ['Yagi Antenna'], vertical_type: ['Vertical'], loop_shape: ['Loop'], loop_orientation: ['Loop'] };

let editor = null;
// A pattern file chosen in this opening of the dialog: {name, points}, or null to keep the antenna's own.
let pendingPattern = null;
// The pattern file being read, so a Save pressed meanwhile waits for it rather than dropping it.
let patternReading = null;
// Counts openings of the dialog, so a file read that finishes after the dialog was reopened is dropped.
let opening = 0;
let saving = false;

function showTypeFields() {
  const type = editor.fields.antenna_type.value;
  for (const [key, types] of Object.entries(TYPE_FIELDS)) {
    editor.fields[key].closest('.field').hidden = !types.includes(type);
  }
}

function patternText(antenna) {
  if (pendingPattern) return `${pendingPattern.name}: ${pendingPattern.points.length} points (replaces on save)`;
  const points = Array.isArray(antenna?.pattern_data) ? antenna.pattern_data.length : 0;
  return points > 0 ? `${antenna.pattern_name || 'Pattern'}: ${points} points` : 'No pattern (pointing estimated from type)';
}

async function onPatternFile(input) {
  const file = input.files?.[0];
  input.value = '';
  if (!file) return;
  const readFor = opening;
  if (file.size > PATTERN_FILE_LIMIT_BYTES) {
    window.alert(`${file.name} is too large for an azimuth pattern (limit 5 MB).`);
    return;
  }
  let points;
  try {
    points = parsePatternCSV(await file.text());
  } catch (err) {
    window.alert(`${file.name} could not be read: ${err.message}`);
    return;
  }
  if (readFor !== opening) return;
  pendingPattern = { name: file.name, points };
  $('antennaPatternName').textContent = patternText(null);
}

function patternField() {
  const wrap = document.createElement('div');
  wrap.className = 'field wide';
  wrap.innerHTML =
    '<label for="antennaPatternInput">Azimuth pattern CSV</label>' +
    '<div class="file-control"><label class="btn small">Choose CSV…' +
    '<input type="file" id="antennaPatternInput" accept=".csv,text/csv" hidden></label>' +
    '<span class="file-name" id="antennaPatternName"></span></div>';
  wrap.querySelector('input').addEventListener('change', (ev) => {
    const reading = onPatternFile(ev.target).finally(() => {
      if (patternReading === reading) patternReading = null;
    });
    patternReading = reading;
  });
  return wrap;
}

/** Builds the editor's fields into the dialog once. */
function ensureEditor() {
  if (editor) return editor;
  const body = $('antennaModalBody');
  if (!body) return null;
  editor = buildForm(body, FIELDS);
  editor.fields.notes.closest('.field').before(patternField());
  const error = document.createElement('p');
  error.className = 'form-error';
  error.id = 'antennaModalError';
  error.setAttribute('role', 'alert');
  editor.form.append(error);
  editor.fields.antenna_type.addEventListener('change', showTypeFields);
  editor.form.addEventListener('submit', (ev) => {
    ev.preventDefault();
    saveAntennaFromModal();
  });
  addSaveButton($('antennaModalBackdrop')?.querySelector('.modal-foot'), 'saveAntennaBtn', saveAntennaFromModal);
  return editor;
}

/** Outlines the field a message is about (none with null) and moves the cursor there. */
function markInvalid(key) {
  for (const [k, el] of Object.entries(editor.fields)) {
    const bad = k === key || (key === 'gain_override_by_band' && k === 'gain_by_band') || (key === 'feedline_loss_by_band' && k === 'loss_by_band');
    el.closest('.field')?.classList.toggle('invalid', bad);
    el.setAttribute('aria-invalid', bad ? 'true' : 'false');
    if (bad) el.focus();
  }
}

/** Opens the editor for the antenna at `index`, or for a new antenna with −1. */
export function openAntennaModal(index = -1) {
  if (!ensureEditor()) return;
  const antenna = index >= 0 ? state.antennas[index] : null;
  state.editingAntenna = antenna ? index : -1;
  pendingPattern = null;
  patternReading = null;
  opening += 1;
  $('antennaModalTitle').textContent = antenna ? 'Edit Antenna' : 'Add Antenna';
  fillForm(editor.fields, antenna ? antennaForm(antenna) : newAntennaForm());
  $('antennaPatternName').textContent = patternText(antenna);
  $('antennaModalError').textContent = '';
  markInvalid(null);
  showTypeFields();
  openModal('antenna');
  editor.fields.name.focus();
}

/**
 * Saves the editor (after a pattern file still being read): the antenna replaces the edited one or is
 * appended, the dialog closes and the library is redrawn. A missing name or band or a malformed
 * band-specific field is alerted, shown in the dialog, and nothing is saved. Resolves to true when saved.
 */
export async function saveAntennaFromModal() {
  if (!ensureEditor() || saving) return false;
  if (patternReading) {
    // A second press while the file is still read must not save the antenna twice.
    saving = true;
    try {
      await patternReading;
    } finally {
      saving = false;
    }
  }
  const edited = state.editingAntenna >= 0 ? (state.antennas[state.editingAntenna] ?? null) : null;
  let antenna;
  try {
    antenna = antennaFromForm(readForm(editor.fields), edited, pendingPattern);
  } catch (err) {
    $('antennaModalError').textContent = err.message;
    markInvalid(err.field);
    window.alert(err.message);
    return false;
  }
  markInvalid(null);
  if (edited) state.antennas[state.editingAntenna] = antenna;
  else state.antennas.push(antenna);
  state.editingAntenna = -1;
  pendingPattern = null;
  closeModal('antenna');
  renderAntennas();
  setStatus(`Antenna saved: ${antenna.name}`);
  return true;
}
