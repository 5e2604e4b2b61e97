// The overview's Quick Route card: a DX callsign, a locator, a band and a mode, analysed with one
// button. It hands its values to the route form (through the form's own fields and events, so every
// rule of the route form applies) and runs the full analysis.
import { calculateAll } from '../analysis/calculateAll.js';
import { BAND_ORDER } from '../core/bands.js';
import { MODE_CHOICES } from '../core/constants.js';
import { $, fieldValue } from '../core/dom.js';
import { showTab } from '../shell/tabs.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';

// While the operator types in the card, redraws leave its fields alone.
let editing = false;

/** Fills the card from the workspace (unless the operator is typing in it). */
export function renderQuickRoute() {
  if (editing) return;
  const call = $('quickCallInput');
  if (call) call.value = state.dxCall || '';
  const locator = $('quickLocatorInput');
  if (locator) locator.value = state.destination?.grid || '';
  const band = $('quickBandSelect');
  if (band) band.value = String(state.ui?.quickBand || '20');
  const mode = $('quickModeSelect');
  if (mode) mode.value = fieldValue('modeSelect') || 'SSB';
}

/** Puts a value into a route-form field and lets the form react as if the operator had typed it. */
function setFormField(id, value, event = 'input') {
  const el = $(id);
  if (!el || el.value === value) return;
  el.value = value;
  el.dispatchEvent(new Event(event, { bubbles: true }));
}

/**
 * Analyze: the callsign becomes the route's DX callsign, a locator replaces the DX station, the mode is
 * copied, the full analysis runs (taking the locator as typed), then the card shows the resolved
 * callsign and grid and the overview is shown again.
 */
export async function analyzeQuickRoute() {
  const call = fieldValue('quickCallInput').trim().toUpperCase();
  const locator = fieldValue('quickLocatorInput').trim();
  setFormField('dxCallInput', call);
  if (locator) setFormField('destinationInput', locator);
  setFormField('modeSelect', fieldValue('quickModeSelect') || 'SSB', 'change');
  editing = false;
  await calculateAll({ manualDestinationAuthoritative: Boolean(locator) });
  renderQuickRoute();
  showTab('overview');
}

function chooseBand(band) {
  state.ui.quickBand = band;
  saveState();
}

/** Fills the card's choices and wires it. `onBandChange` redraws what depends on the focus band. */
export function initQuickRoute(onBandChange) {
  const band = $('quickBandSelect');
  if (band && !band.options.length) for (const b of BAND_ORDER) band.append(new Option(`${b}m`, b));
  const mode = $('quickModeSelect');
  if (mode && !mode.options.length) for (const m of MODE_CHOICES) mode.append(new Option(m, m));
  for (const id of ['quickCallInput', 'quickLocatorInput']) {
    $(id)?.addEventListener('input', () => {
      editing = true;
    });
    $(id)?.addEventListener('keydown', (ev) => {
      if (ev.key === 'Enter' && !ev.isComposing) {
        ev.preventDefault();
        analyzeQuickRoute();
      }
    });
  }
  band?.addEventListener('change', () => {
    chooseBand(band.value);
    onBandChange();
  });
  // The card mirrors the route form's mode both ways.
  mode?.addEventListener('change', () => setFormField('modeSelect', mode.value, 'change'));
  $('modeSelect')?.addEventListener('change', () => {
    if (mode) mode.value = fieldValue('modeSelect');
  });
  $('quickAnalyzeBtn')?.addEventListener('click', analyzeQuickRoute);
  renderQuickRoute();
}
