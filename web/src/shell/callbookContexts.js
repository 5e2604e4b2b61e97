// The callbook joined to the two views that own a contact of their own: the log book's entry and the
// cluster viewer's selected spot. Each of the three features exposes hooks through its index; this
// module, run once at start-up, connects them, so none of them imports another's modules.
import {
  locationFallbackFromAvailableDetails, logBookCallbookHooks, maybeAutoLookupCallsign, setContactTools, setEnrichmentTarget,
} from '../callbook/index.js';
import { renderSelectedClusterSpot, setClusterCallLookup, setClusterLocationFallback } from '../cluster/index.js';
import {
  mergeLogContact, normalizeLogContact, readLogBookContact, renderContactIntelligence, renderLogBook, setLogBookCallbook,
} from '../logbook/index.js';
import { state } from '../state/state.js';

const upper = (value) => String(value ?? '').trim().toUpperCase();

/**
 * The log book entry as the callbook reads and fills it. A look-up answers for the call it asked
 * about: when the entry holds another station by the time the answer comes (the operator typed a new
 * call, the logger moved on, the entry was cleared), the answer is dropped rather than written onto it.
 */
export const logBookTarget = Object.freeze({
  read: readLogBookContact,
  commit(contact, { call, callbook } = {}) {
    if (upper(readLogBookContact().callsign) !== upper(call)) return;
    state.loggerContact = contact;
    // The log book keeps a callbook's name and place over the logger's while the call stays.
    if (callbook) state.loggerEnrichedCall = upper(call);
    renderLogBook();
  },
  redrawSummary: renderContactIntelligence,
});

// Grids a look-up or fall-back found for spots that came without one, by spot id. The id outlives the
// record (a spot seen again in a later poll is a new copy), so the mark is kept here, not on the spot.
const foundGrids = new Map();
const FOUND_GRIDS_KEPT = 1000;

// True when the spot's grid is one an enrichment found for it rather than one the cluster line gave.
function gridWasFound(spot) {
  return foundGrids.has(spot.id) && upper(spot.grid) === foundGrids.get(spot.id);
}

/**
 * The selected cluster spot as the callbook reads and fills it. The details are written onto the
 * selected record itself, which is the one the spot list holds and keeps across polls; an answer for a
 * call other than the selected spot's (the operator picked another spot meanwhile) is dropped.
 */
export const clusterTarget = Object.freeze({
  read: () => state.selectedClusterSpot ?? null,
  commit(contact, { call } = {}) {
    const spot = state.selectedClusterSpot;
    if (!spot || !contact || upper(spot.dx_call) !== upper(call)) return;
    Object.assign(spot, contact);
    renderSelectedClusterSpot();
  },
});

/**
 * The cluster viewer's look-up of a spotted call (the viewer asks for the selected spot). The spot's
 * grid counts as the station's operating grid only when the cluster line gave it: a grid found by an
 * earlier look-up is not passed back as live, and the look-up runs again on the held reply (the
 * 15-minute cache) rather than stopping at the bare grid, so a spot analysed twice is placed the same
 * way both times.
 */
export async function clusterCallLookup(call, { force = false, preserveExistingGrid = false, existingGrid = '' } = {}) {
  const selected = state.selectedClusterSpot;
  const spot = selected && upper(selected.dx_call) === upper(call) ? selected : null;
  const reused = spot !== null && gridWasFound(spot) && upper(spot.grid) === upper(existingGrid);
  const ownGrid = preserveExistingGrid && !reused ? upper(existingGrid) : '';
  if (reused && state.lastAutoLookupCall === `cluster:${upper(call)}`) state.lastAutoLookupCall = '';
  const result = await maybeAutoLookupCallsign(call, 'cluster', force, ownGrid ? { preserveExistingGrid: true, existingGrid: ownGrid } : {});
  const grid = upper(result?.committed_grid || result?.grid);
  if (spot && grid && grid !== ownGrid) {
    foundGrids.delete(spot.id);
    foundGrids.set(spot.id, grid);
    if (foundGrids.size > FOUND_GRIDS_KEPT) foundGrids.delete(foundGrids.keys().next().value);
  }
  return result;
}

/** Connects the callbook with the log book and the cluster viewer; called once at start-up. */
export function wireCallbookContexts() {
  setContactTools({ normalize: normalizeLogContact, merge: mergeLogContact });
  setLogBookCallbook(logBookCallbookHooks());
  setEnrichmentTarget('logbook', logBookTarget);
  setEnrichmentTarget('cluster', clusterTarget);
  setClusterCallLookup(clusterCallLookup);
  setClusterLocationFallback(locationFallbackFromAvailableDetails);
}
