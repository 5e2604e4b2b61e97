// Resolving an endpoint from its field: grid, coordinates, the offline place database, and only when a
// host serves the page, the host's online lookup. Failures land on the endpoint's resolved line and in
// the status, never in an alert.
import { $, fieldValue } from '../core/dom.js';
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { assignLocation } from './assignLocation.js';
import { directFormProblem, resolveLocationDirect } from './directForms.js';
import { geocodeOnline } from './geocodeOnline.js';
import { candidateToLocation, isResolvedLocation } from './locationRecord.js';
import { chooseOfflineCity, pickWithoutAsking } from './placeChoice.js';
import { placeDatabaseReady } from './placeData.js';
import { searchOfflineCities } from './placeSearch.js';
import { showResolvedMessage } from './resolvedLine.js';

/** Failure when nothing anywhere matched the text. */
export const NOT_FOUND_MESSAGE =
  'No matching offline place was found. Add state/province and country, enter decimal latitude/longitude, or explicitly enable online place-name lookup in Integration or LAN Mode.';
/** Failure of ensureLocations. */
export const BOTH_ENDPOINTS_MESSAGE = 'Both path endpoints must be resolved before calculation.';

const SEARCH_LIMIT = 30;

/**
 * The location record a text names, for an endpoint ("origin" or "destination"); asks the operator
 * when several places fit. A place name waits for the place database while it is still loading. Rejects with the message to show when nothing was found or the choice was
 * cancelled.
 */
export async function findLocation(which, text, { online = INTEGRATION_ACTIVE } = {}) {
  const direct = resolveLocationDirect(text);
  if (direct) return direct;
  const problem = directFormProblem(text);
  if (problem) throw new Error(problem);
  // Grids and coordinates need no place database; a place name waits until it has arrived.
  await placeDatabaseReady();
  const candidates = searchOfflineCities(text, SEARCH_LIMIT);
  if (candidates.length > 0) {
    const chosen = pickWithoutAsking(text, candidates) ?? (await chooseOfflineCity(candidates, which, text));
    if (!chosen) throw new Error('Location selection canceled.');
    return candidateToLocation(chosen);
  }
  if (online) {
    const found = await geocodeOnline(text);
    if (found) return found;
  }
  throw new Error(NOT_FOUND_MESSAGE);
}

function enableCalculate() {
  const button = $('calculateBtn');
  if (button) button.disabled = false;
}

/**
 * Resolves an endpoint ("origin" or "destination") from its field and assigns it. Resolves to the
 * stored record, or null when the field is empty or resolution failed (shown on the resolved line).
 */
export async function resolveOne(which) {
  const text = fieldValue(`${which}Input`).trim();
  if (!text) {
    showResolvedMessage(which, 'Enter a grid, coordinates, or place name.');
    enableCalculate();
    return null;
  }
  setStatus(`Resolving ${which} location...`, true);
  try {
    const record = await findLocation(which, text);
    const stored = assignLocation(which, record, true);
    setStatus('Location resolved.');
    return stored;
  } catch (err) {
    const message = String(err?.message ?? err).trim();
    showResolvedMessage(which, `Error: ${message}`);
    setStatus('Location could not be resolved.');
    return null;
  } finally {
    enableCalculate();
  }
}

/** Which end is still open, in the operator's words ('' when both are resolved). */
export function missingEndpoints(st) {
  const home = isResolvedLocation(st.origin);
  const dx = isResolvedLocation(st.destination);
  if (home && dx) return '';
  if (!home && !dx) return 'Enter Your QTH and the DX station (grid, coordinates or place name) before calculating.';
  return home
    ? 'The DX station is not resolved yet: enter its grid, coordinates or place name.'
    : 'Your QTH is not resolved yet: enter your grid, coordinates or place name on Path Analysis.';
}

/**
 * Both endpoints, resolving from their fields whichever is not resolved yet: {origin, destination}.
 * Rejects with "Both path endpoints must be resolved before calculation." when either stays open.
 */
export async function ensureLocations() {
  for (const which of ['origin', 'destination']) {
    if (!isResolvedLocation(state[which])) await resolveOne(which);
  }
  const open = missingEndpoints(state);
  if (open) throw new Error(open);
  return { origin: state.origin, destination: state.destination };
}
