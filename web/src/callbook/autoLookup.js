// Automatic lookups of a DX call (typed in the Route, from a station program, the log book or a cluster
// spot) and the check before each calculation that the typed call has been resolved.
import { errorText } from '../connectivity/hostRequest.js';
import { $, fieldValue } from '../core/dom.js';
import { validMaidenheadGrid } from '../geo/maidenhead.js';
import { moduleEnabled } from '../connectivity/networkModules.js';
import { APP_MODE, INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { applyCallbookResult } from './applyResult.js';
import { requestCallbook } from './callbookRequest.js';
import { validCallsign } from './callsign.js';
import { applyGridLocationFallback } from './locationFallback.js';

const APPROXIMATE = ['approx', 'city-level', 'regional', 'country-level', 'postal'];

/** True when a result's location is only approximate (by its accuracy text or a low confidence). */
export function isApproximate(result) {
  const accuracy = String(result?.location_accuracy ?? '').toLowerCase();
  const confidence = String(result?.location_confidence ?? '').toLowerCase();
  return APPROXIMATE.some((word) => accuracy.includes(word)) || confidence.includes('low');
}

/** The status line after a successful automatic lookup. */
export function autoLookupStatusText(call, result, committedGrid) {
  const approximate = isApproximate(result);
  const service = String(result?.service ?? '').trim() || 'callbook';
  let line = `${call} ${approximate ? 'approximate ' : ''}grid ${committedGrid || 'location'} populated from ${service}`;
  if (result?.portable_fallback_used === true) line += ` using base callsign ${result.lookup_callsign}`;
  if (approximate) line += '; verify or manually correct for directional accuracy';
  return `${line}.`;
}

const autoLookupOff = () => state.integrationConfig?.auto_callbook_lookup === false;

/** Why a lookup was not sent: no callbook can be asked in this run. */
export const NO_CALLBOOK_MESSAGE = 'QRZ and HamQTH are switched off for this session.';

// Whether this run can ask a callbook at all: not in Safe Mode, and with one of the two switched on.
function callbookAvailable() {
  const config = state.integrationConfig;
  return APP_MODE !== 'safe' && (moduleEnabled(config, 'qrz') || moduleEnabled(config, 'hamqth'));
}

function destinationFoundFor(call) {
  const d = state.destination;
  return d && String(d.callbook_callsign ?? '').toUpperCase() === call && validMaidenheadGrid(d.grid) ? d : null;
}

/**
 * Looks a call up automatically in a context ("route", "logbook", "cluster") and applies the reply.
 * Runs once per context and call until it fails, the call changes or the sessions or settings are
 * reset, unless `force` (Enter in a call field, a calculation). Options: `preserveExistingGrid`,
 * `existingGrid`, `keepCalculateEnabled`. Resolves to the applied result, the offline fall-back's
 * result (log book and cluster), or null; every failure ends as a status text, never a rejection.
 */
export async function maybeAutoLookupCallsign(callText, context = 'route', force = false, options = {}) {
  const call = String(callText ?? '').trim().toUpperCase();
  if (!validCallsign(call) || !INTEGRATION_ACTIVE || autoLookupOff()) return null;
  // With no callbook to ask, the Route has nothing to gain; other contexts still get their fall-back.
  if (context === 'route' && !callbookAvailable()) return null;
  const key = `${context}:${call}`;
  if (!force && key === state.lastAutoLookupCall) {
    const held = context === 'route' ? destinationFoundFor(call) : null;
    return held ? { ...held, committed_grid: held.grid } : null;
  }
  setStatus(`Looking up ${call}…`, !options.keepCalculateEnabled);
  try {
    if (!callbookAvailable()) throw new Error(NO_CALLBOOK_MESSAGE);
    const service = String(state.integrationConfig?.preferred_callbook ?? '').trim() || 'auto';
    const reply = await requestCallbook(call, service, force);
    const result = applyCallbookResult(reply, context, call, options);
    state.lastAutoLookupCall = key;
    const committed = context === 'route' ? String(state.destination?.grid ?? '') : String(result.committed_grid || result.grid || '');
    if (context === 'route' && !validMaidenheadGrid(committed)) {
      throw new Error(`${String(reply?.service ?? '').trim() || 'Callbook'} did not commit a usable Route grid for ${call}.`);
    }
    setStatus(autoLookupStatusText(call, result, committed));
    return result;
  } catch (err) {
    state.lastAutoLookupCall = '';
    const message = errorText(err);
    if (context === 'route') {
      setStatus(`Callbook grid unavailable for ${call}: ${message}`);
      return null;
    }
    const fallback = applyGridLocationFallback(context, call, options);
    if (fallback) {
      setStatus(`${call} location resolved from available operating or demographic information; callbook lookup was unavailable.`);
      return fallback;
    }
    setStatus(`Callsign lookup unavailable for ${call}: ${message}`);
    return null;
  } finally {
    const button = $('calculateBtn');
    if (button) button.disabled = false;
  }
}

/** The message of a calculation stopped because the typed DX call gave no usable location. */
export function unresolvedCallMessage(call) {
  return (
    `A usable QRZ, HamQTH, city, state/province, or country location could not be populated for ${call}. ` +
    'Enter a grid, coordinates, or a more complete location before calculating.'
  );
}

/**
 * Before a calculation: the Route's DX call (its field, else the held call) is looked up, forced,
 * unless it is not a valid call, the page has no host, no callbook can be asked (Safe Mode, both
 * switched off), automatic lookup is off, or the destination already came from a lookup of this call
 * with a valid grid. Resolves to the destination. When the lookup gives nothing usable, a destination
 * already resolved (typed and resolved by the operator, or set by a station program's grid) still
 * serves; without one it fails with unresolvedCallMessage.
 */
export async function ensureManualRouteCallsignResolved() {
  const call = String(fieldValue('dxCallInput').trim() || state.dxCall || '').trim().toUpperCase();
  if (!validCallsign(call) || !INTEGRATION_ACTIVE || !callbookAvailable() || autoLookupOff()) return state.destination;
  if (destinationFoundFor(call)) return state.destination;
  const result = await maybeAutoLookupCallsign(call, 'route', true);
  if (result && destinationFoundFor(call)) return state.destination;
  // A destination a callbook found for another call was dropped when the call changed; what is left
  // was resolved for this route, and an unreachable callbook must not stop its analysis.
  if (state.destination) return state.destination;
  throw new Error(unresolvedCallMessage(call));
}
