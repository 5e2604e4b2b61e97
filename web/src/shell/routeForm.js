// The route form's own behaviours: edits that invalidate a resolved endpoint, the DX callsign field,
// the analysis time and its lock, and the mirrored profile selectors.
import { $ } from '../core/dom.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { setUTCNow } from './analysisTime.js';
import { setStatus } from './status.js';

/** Resolved-line text after an endpoint was edited and is no longer resolved. */
export const LOCATION_CHANGED_TEXT = 'Location changed; resolve or calculate again.';

function on(id, type, fn) {
  $(id)?.addEventListener(type, fn);
}

/** Typing in an endpoint field drops its resolved location until it is resolved again. */
function clearEndpoint(which) {
  state[which] = null;
  const line = $(`${which}Resolved`);
  if (line) line.textContent = LOCATION_CHANGED_TEXT;
  saveState();
}

/** The DX callsign field: upper case without blanks, copied to the callbook field, saved. */
function onDxCallInput() {
  const input = $('dxCallInput');
  const call = input.value.trim().toUpperCase();
  if (input.value !== call) input.value = call;
  const callbookField = $('callbookCall');
  if (callbookField) callbookField.value = call;
  if (call !== state.dxCall) {
    state.lastAutoLookupCall = '';
    // A destination a callbook found for another call is not this station's.
    const foundFor = state.destination?.callbook_callsign;
    if (foundFor && String(foundFor).toUpperCase() !== call) clearEndpoint('destination');
  }
  state.dxCall = call;
  saveState();
}

function onLockChange() {
  state.analysisTimeLocked = Boolean($('lockAnalysisTime')?.checked);
  setStatus(
    state.analysisTimeLocked
      ? 'Analysis time locked across restarts.'
      : 'Analysis time will refresh to current UTC at next startup.',
  );
  saveState();
}

function onUseCurrentUtc() {
  setUTCNow();
  state.analysisTimeLocked = false;
  const lock = $('lockAnalysisTime');
  if (lock) lock.checked = false;
  saveState();
  setStatus('Analysis time set to current UTC.');
}

/** Keeps the toolbar's and the advanced page's profile selectors showing the same profile. */
function mirrorProfileSelectors() {
  const pair = [$('profileSelect'), $('advancedProfileSelect')];
  pair.forEach((select, i) => {
    select?.addEventListener('change', () => {
      const other = pair[1 - i];
      if (other && other.value !== select.value) other.value = select.value;
    });
  });
}

/** Wires the route form. */
export function initRouteForm() {
  on('originInput', 'input', () => {
    if (state.gpsPortableActive) state.gpsPositionLocked = true;
    clearEndpoint('origin');
  });
  on('destinationInput', 'input', () => clearEndpoint('destination'));
  on('dxCallInput', 'input', onDxCallInput);
  on('modeSelect', 'change', saveState);
  on('dateTimeInput', 'change', saveState);
  on('lockAnalysisTime', 'change', onLockChange);
  on('useCurrentUtcBtn', 'click', onUseCurrentUtc);
  mirrorProfileSelectors();
}
