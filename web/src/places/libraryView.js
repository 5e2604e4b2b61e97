// The saved and recent locations card (container locationLibrary): one selector with both groups and
// the buttons that apply, save, delete and clear.
import { $, esc } from '../core/dom.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { assignLocation } from './assignLocation.js';
import { isResolvedLocation } from './locationRecord.js';
import { libraryChoices, libraryEntry, withSavedLocation } from './locationLibrary.js';

const ENDPOINT_WORDS = { origin: 'My QTH', destination: 'DX station' };

const BUTTONS = [
  ['useLibraryOriginBtn', 'Use as My QTH', () => useSelectedLibraryLocation('origin')],
  ['useLibraryDestinationBtn', 'Use as DX', () => useSelectedLibraryLocation('destination')],
  ['saveOriginLocationBtn', 'Save My QTH', () => saveResolvedLocation('origin')],
  ['saveDestinationLocationBtn', 'Save DX', () => saveResolvedLocation('destination')],
  ['deleteSavedLocationBtn', 'Delete Saved', () => deleteSelectedSavedLocation()],
  ['clearRecentLocationsBtn', 'Clear Recent', () => clearRecentLocations()],
];

/** Builds the selector and buttons once (the card may be drawn before start-up wires the page). */
function ensureLibraryControls() {
  const box = $('locationLibrary');
  if (!box || $('locationLibrarySelect')) return;
  box.innerHTML =
    '<select id="locationLibrarySelect" class="library-select" size="7" autocomplete="off" aria-label="Saved and recent locations"></select>' +
    `<div class="library-actions">${BUTTONS.map(([id, label]) => `<button type="button" class="btn small" id="${id}">${label}</button>`).join('')}</div>`;
  for (const [id, , fn] of BUTTONS) $(id).addEventListener('click', fn);
}

/** Redraws the library selector from the workspace, keeping the selection where it still exists. */
export function renderLocationLibrary() {
  ensureLibraryControls();
  const select = $('locationLibrarySelect');
  if (!select) return;
  const previous = select.value;
  const { saved, recent } = libraryChoices(state.savedLocations, state.recentLocations);
  const options = (list) => list.map((c) => `<option value="${esc(c.value)}">${esc(c.text)}</option>`).join('');
  if (saved.length === 0 && recent.length === 0) {
    select.innerHTML = '<option value="" disabled>No saved or recent locations</option>';
    return;
  }
  select.innerHTML =
    (saved.length ? `<optgroup label="Saved locations">${options(saved)}</optgroup>` : '') +
    (recent.length ? `<optgroup label="Recent locations">${options(recent)}</optgroup>` : '');
  if (previous && [...saved, ...recent].some((c) => c.value === previous)) select.value = previous;
}

function selected() {
  return libraryEntry($('locationLibrarySelect')?.value, state.savedLocations, state.recentLocations);
}

/** Uses the selected saved or recent place as an endpoint ("origin" or "destination"). */
export function useSelectedLibraryLocation(which) {
  const choice = selected();
  if (!choice) {
    globalThis.alert?.('Select a saved or recent location first.');
    return false;
  }
  const { entry } = choice;
  assignLocation(which, { ...entry, label: entry.label || entry.savedName || '' });
  setStatus(`Location applied as ${ENDPOINT_WORDS[which]}.`);
  return true;
}

/** Saves a resolved endpoint under a name the operator gives. */
export function saveResolvedLocation(which) {
  const record = state[which];
  if (!isResolvedLocation(record)) {
    globalThis.alert?.(`Resolve the ${which} first.`);
    return false;
  }
  const answer = globalThis.prompt?.('Name this saved location:', record.savedName || record.label || '');
  const name = typeof answer === 'string' ? answer.trim() : '';
  if (!name) return false;
  state.savedLocations = withSavedLocation(state.savedLocations, record, name);
  saveState();
  renderLocationLibrary();
  setStatus(`Saved location: ${name}`);
  return true;
}

/** Deletes the selected saved place after the operator confirms; recent places are not touched. */
export function deleteSelectedSavedLocation() {
  const choice = selected();
  if (!choice || choice.group !== 'saved') {
    globalThis.alert?.('Select an item under Saved locations. Recent history is cleared separately.');
    return false;
  }
  const name = choice.entry.savedName || choice.entry.label || '';
  if (!globalThis.confirm?.(`Delete saved location "${name}"?`)) return false;
  state.savedLocations = state.savedLocations.filter((_, i) => i !== choice.index);
  saveState();
  renderLocationLibrary();
  setStatus('Saved location deleted.');
  return true;
}

/** Empties the recent list after the operator confirms. */
export function clearRecentLocations() {
  if (!Array.isArray(state.recentLocations) || state.recentLocations.length === 0) return false;
  if (!globalThis.confirm?.('Clear the recent-location history? Saved locations will remain.')) return false;
  state.recentLocations = [];
  saveState();
  renderLocationLibrary();
  setStatus('Recent locations cleared.');
  return true;
}
