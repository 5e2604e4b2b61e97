// Analysing the selected spot: its call, band and mode become the target, its station's position comes
// from the callbook, the spot's own DX grid or its other details, and the full analysis runs. Copying
// a spot to the clipboard lives here too.
import { countryOf } from '../activity/countryLookup.js';
import { calculateAll } from '../analysis/calculateAll.js';
import { autoSelectDxAntennaSetupForCallsign } from '../antennas/dxManager.js';
import { BAND_ORDER } from '../core/bands.js';
import { fieldValue, setFieldValue } from '../core/dom.js';
import { coordinateNumber, latLonToMaidenhead, validMaidenheadGrid } from '../geo/maidenhead.js';
import { assignLocation } from '../places/assignLocation.js';
import { resolveLocationDirect } from '../places/directForms.js';
import { renderResolvedLocation } from '../places/resolvedLine.js';
import { updateRouteGeometry } from '../places/routeSummary.js';
import { renderResults } from '../results/resultsTable.js';
import { commitSetting } from '../settings/settingControls.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { clusterModeActive } from './clusterConnection.js';
import { clusterCallLookup, clusterLocationFallback } from './clusterHooks.js';
import { LOCATION_MEMBERS } from './clusterSpots.js';
import { renderSelectedClusterSpot } from './clusterViewer.js';
import { spotCopyText } from './spotFormat.js';

export const LOOKUP_UNAVAILABLE_ALERT = 'Callbook lookup requires Integration or LAN Mode with automatic callsign enrichment enabled.';
export const NO_LOCATION_ALERT =
  'This cluster spot does not include enough geographic information and automatic callsign lookup did not return a usable grid, coordinates, city, province/country centroid, or named location.';
const OPERATING_GRID = 'DX Cluster operating grid';
const GEOGRAPHIC_DETAILS = 'DX Cluster geographic details';

const MODE_CHOICES = ['SSB', 'CW', 'Digital weak-signal', 'AM', 'FM'];

function gridOf(value) {
  const grid = String(value ?? '').trim().toUpperCase();
  return validMaidenheadGrid(grid) ? grid : '';
}

function names(details) {
  return [details.qth, details.state, details.country].map((v) => String(v ?? '').trim()).filter(Boolean).join(', ');
}

/** Location members a look-up or fall-back found that the spot lacks are written onto it. */
function enrichSpot(spot, found) {
  for (const key of LOCATION_MEMBERS) {
    const value = key === 'grid' ? gridOf(found.committed_grid || found.grid) : found[key];
    const empty = (v) => v === undefined || v === null || v === '' || (Array.isArray(v) && v.length === 0);
    if (empty(spot[key]) && !empty(value)) spot[key] = value;
  }
}

/** The destination from the spot's DX grid (never the spotter's). */
function destinationFromGrid(grid) {
  const direct = grid ? resolveLocationDirect(grid) : null;
  if (!direct) return false;
  assignLocation('destination', { ...direct, label: grid, source: OPERATING_GRID, grid_source: OPERATING_GRID }, true);
  return true;
}

/** The destination from the spot's other details: coordinates, or what the offline fall-back makes of its names. */
function destinationFromDetails(spot) {
  const contact = { callsign: spot.dx_call, ...Object.fromEntries(LOCATION_MEMBERS.map((k) => [k, spot[k]])) };
  const fallback = clusterLocationFallback();
  const details = (fallback ? fallback(contact) : null) ?? contact;
  const latitude = coordinateNumber(details.latitude, -90, 90);
  const longitude = coordinateNumber(details.longitude, -180, 180);
  if (Number.isNaN(latitude) || Number.isNaN(longitude)) return false;
  enrichSpot(spot, details);
  const grid = gridOf(details.grid) || latLonToMaidenhead(latitude, longitude);
  assignLocation(
    'destination',
    {
      label: details.location_label || names(details) || grid,
      named_location: names(details),
      latitude,
      longitude,
      grid,
      grid_source: details.grid_source || GEOGRAPHIC_DETAILS,
      source: details.location_source || GEOGRAPHIC_DETAILS,
      location_accuracy: details.location_accuracy || '',
      location_confidence: details.location_confidence || '',
      auto_enriched: true,
    },
    true,
  );
  return true;
}

function setDxCall(call) {
  state.dxCall = call;
  setFieldValue('dxCallInput', call);
  setFieldValue('callbookCall', call);
  autoSelectDxAntennaSetupForCallsign(call);
}

/** Puts the target back as it was when no position could be found for the spot. */
function restoreTarget(before) {
  if (state.dxCall !== before.dxCall) setDxCall(before.dxCall);
  if (before.destination) {
    assignLocation('destination', before.destination, false);
  } else {
    state.destination = null;
    setFieldValue('destinationInput', before.destinationInput);
    renderResolvedLocation('destination');
    updateRouteGeometry();
  }
}

/** The spot's call, mode and band become the target, and the cluster counts as moderate evidence. */
function takeSpotAsTarget(spot) {
  setDxCall(spot.dx_call);
  const mode = spot.mode === 'Digital' ? 'Digital weak-signal' : spot.mode;
  if (MODE_CHOICES.includes(mode)) setFieldValue('modeSelect', mode);
  setFieldValue('resultFilterBand', BAND_ORDER.includes(spot.band) ? spot.band : '');
  commitSetting('cluster_evidence', 'Moderate');
}

async function lookUp(spot, grid, force) {
  const lookup = clusterCallLookup();
  try {
    const found = await lookup(spot.dx_call, { force, preserveExistingGrid: Boolean(grid), existingGrid: grid });
    if (found) enrichSpot(spot, found);
    return grid || gridOf(found?.committed_grid || found?.grid);
  } catch (err) {
    console.warn('Callbook look-up of a cluster spot failed:', err);
    return grid;
  } finally {
    renderSelectedClusterSpot();
  }
}

/**
 * Analyses the selected spot (`forceCallbook`: a fresh callbook look-up). The destination is the
 * callbook's position, else the spot's DX grid, else its other details; without any the target stays
 * as it was and the operator is told. Resolves to true when the analysis ran.
 */
export async function analyzeSelectedClusterSpot(forceCallbook = false) {
  const spot = state.selectedClusterSpot;
  if (!spot) return false;
  const lookupOn = clusterModeActive() && state.integrationConfig?.auto_callbook_lookup !== false && clusterCallLookup() !== null;
  if (forceCallbook && !lookupOn) {
    window.alert(LOOKUP_UNAVAILABLE_ALERT);
    return false;
  }
  const before = { dxCall: state.dxCall, destination: state.destination, destinationInput: fieldValue('destinationInput') };
  // What is on screen belongs to the station analysed before: this one needs a position of its own.
  state.destination = null;
  let grid = gridOf(spot.grid);
  if (lookupOn) grid = await lookUp(spot, grid, forceCallbook);
  if (!state.destination && !destinationFromGrid(grid)) {
    // The call's country is the last resort of the location fall-backs: ask for it before they run.
    await countryOf(spot.dx_call);
    if (!destinationFromDetails(spot)) {
      restoreTarget(before);
      renderSelectedClusterSpot();
      window.alert(NO_LOCATION_ALERT);
      return false;
    }
  }
  takeSpotAsTarget(spot);
  renderSelectedClusterSpot();
  saveState();
  const previousRun = state.lastAnalysis;
  await calculateAll();
  setFieldValue('resultFilterBand', BAND_ORDER.includes(spot.band) ? spot.band : '');
  renderResults();
  // The calculation reports its own failure; only a new analysis is announced.
  if (state.lastAnalysis === previousRun) return false;
  const dest = state.destination ?? {};
  const band = spot.band ? `${spot.band} m` : 'the spotted';
  setStatus(`Analyzed ${spot.dx_call} from the cluster viewer on ${band} band using ${dest.location_accuracy || dest.source || 'available location enrichment'}.`);
  return true;
}

/** Copies the selected spot (its line as received) to the clipboard. */
export async function copySelectedClusterSpot() {
  const spot = state.selectedClusterSpot;
  if (!spot) return;
  const text = spotCopyText(spot);
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // No clipboard access (an unfocused page, an older engine): the copy command over a hidden text area.
    const area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    area.style.position = 'fixed';
    area.style.opacity = '0';
    document.body.append(area);
    area.select();
    document.execCommand('copy');
    area.remove();
  }
  setStatus('Selected DX spot copied.');
}
