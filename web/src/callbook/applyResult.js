// Committing a callbook reply: the call becomes the DX call, the log book entry or the selected spot
// takes the details, and the Route destination moves to the resolved position.
import { autoSelectDxAntennaSetupForCallsign } from '../antennas/dxManager.js';
import { setFieldValue } from '../core/dom.js';
import { assignLocation } from '../places/assignLocation.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { enrichmentTarget, mergeContact, redrawContactSummary } from './enrichmentTargets.js';
import { callbookDestination, resolveCallbookReply } from './resolveCallbook.js';

let statusRedraw = () => {};

/** Sets the redraw of the provider status that follows every applied reply (the callbook panel's). */
export function setProviderStatusRedraw(fn) {
  statusRedraw = typeof fn === 'function' ? fn : () => {};
}

function commitLogBook(r, call) {
  const target = enrichmentTarget('logbook');
  if (!target) return;
  const merged = mergeContact(target.read?.() ?? {}, r.details);
  if (r.resolvedGrid) merged.grid = r.resolvedGrid;
  merged.grid_source = r.gridSource;
  target.commit(merged, { call, callbook: true });
}

function commitClusterSpot(r, call) {
  const target = enrichmentTarget('cluster');
  const spot = target?.read?.();
  if (!spot) return;
  const d = r.details;
  const pick = (key) => (String(d[key] ?? '').trim() ? d[key] : spot[key]);
  target.commit(
    {
      ...spot,
      name: pick('name'),
      qth: pick('qth'),
      state: pick('state'),
      country: pick('country'),
      grid: r.resolvedGrid || spot.grid,
      grid_source: r.gridSource,
      latitude: r.position?.latitude ?? spot.latitude,
      longitude: r.position?.longitude ?? spot.longitude,
      location_source: String(d.location_source ?? '').trim() || r.service,
      location_accuracy: d.location_accuracy,
      location_confidence: d.location_confidence,
      location_warnings: r.warnings,
    },
    { call, callbook: true },
  );
}

/**
 * Applies a callbook reply in a context ("route", "logbook" or "cluster") for `call`: the call becomes
 * the DX call (Route field, callbook field, DX antenna setup), the context's contact takes the details,
 * and with a valid grid and a position the Route destination is assigned. Options:
 * `preserveExistingGrid` and `existingGrid` (a live operating grid that wins over the callbook's).
 * Returns the reply merged with the resolved details and `committed_grid`. For "route", fails when no
 * usable grid came back or the destination did not take it.
 */
export function applyCallbookResult(reply, context, callText, options = {}) {
  const call = String(callText ?? '').trim().toUpperCase();
  const r = resolveCallbookReply(reply, context, call, options);
  if (context === 'route' && !r.resolvedGrid) throw new Error(`${r.service} did not provide a usable grid for ${call}.`);

  state.dxCall = call;
  setFieldValue('dxCallInput', call);
  setFieldValue('callbookCall', call);
  autoSelectDxAntennaSetupForCallsign(call);

  if (context === 'logbook') commitLogBook(r, call);
  if (context === 'cluster') commitClusterSpot(r, call);
  if (r.resolvedGrid && r.position) assignLocation('destination', callbookDestination(reply, call, r), true);

  if (context === 'route') {
    const destination = state.destination;
    const accepted =
      String(destination?.grid ?? '').toUpperCase() === r.resolvedGrid &&
      String(destination?.callbook_callsign ?? '').toUpperCase() === call;
    if (!accepted) throw new Error(`${r.service} returned ${r.resolvedGrid}, but the Route destination did not accept that grid.`);
  }
  saveState();
  redrawContactSummary();
  statusRedraw();
  return { ...(reply && typeof reply === 'object' ? reply : {}), ...r.details, committed_grid: r.resolvedGrid };
}
