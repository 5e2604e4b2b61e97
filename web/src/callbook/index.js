// The callbook in the page: lookups and their cache, enrichment of the Route, log book and cluster
// contacts, the offline location fall-backs, and the callbook panel. The log book and the cluster
// viewer reach the callbook through the functions exported here and register their contacts with
// setEnrichmentTarget.
import { onCallbookStatusChange, onConnectivityChange, setCallbookTester } from '../connectivity/integrationHooks.js';
import { $ } from '../core/dom.js';
import { setExternalCallLookup } from '../integrations/integrationHooks.js';
import { setStatus } from '../shell/status.js';
import { applyCallbookResult, setProviderStatusRedraw } from './applyResult.js';
import { autoLookupStatusText, maybeAutoLookupCallsign } from './autoLookup.js';
import { drawCallbookPanel } from './callbookPanel.js';
import { requestCallbook } from './callbookRequest.js';
import { contactNeedsLocationEnrichment } from './callsign.js';
import { locationFallbackFromAvailableDetails } from './locationFallback.js';
import { prepareOfflinePlaceIndexes } from './offlinePlaces.js';
import { renderCallbookProviderStatus, testCallbookLogin } from './providerStatus.js';

export { applyCallbookResult } from './applyResult.js';
export { ensureManualRouteCallsignResolved, maybeAutoLookupCallsign } from './autoLookup.js';
export { lookupCallbook } from './callbookPanel.js';
export { requestCallbook } from './callbookRequest.js';
export { contactNeedsLocationEnrichment, validCallsign } from './callsign.js';
export { enrichmentTarget, setContactTools, setEnrichmentTarget } from './enrichmentTargets.js';
export { callbookGeographyWarnings } from './geographyWarnings.js';
export {
  _enrichedUsable, applyGridLocationFallback, locationFallbackFromAvailableDetails, locationFallbackFromGrid,
} from './locationFallback.js';
export { nearestOfflinePlace, regionalCentroid } from './offlinePlaces.js';
export { recordMatches } from './regionalCentroid.js';
export { clearCallbookSessions, formatProviderStatus, renderCallbookProviderStatus, testCallbookLogin } from './providerStatus.js';

/**
 * Looks a contact's call up in a context ("logbook" or "cluster"), keeping the contact's own grid as
 * the operating grid when it has one. `force` asks the host afresh (Enter, a look-up-and-analyse).
 */
export function enrichContact(context, contact, force = false) {
  const grid = String(contact?.grid ?? '').trim();
  const call = contact?.callsign ?? contact?.dx_call ?? contact?.call;
  return maybeAutoLookupCallsign(call, context, force, { preserveExistingGrid: grid !== '', existingGrid: grid });
}

/** The callbook's share of the log book, in the shape the log book's setLogBookCallbook takes. */
export function logBookCallbookHooks() {
  return {
    autoLookup: (call, force, options) => maybeAutoLookupCallsign(call, 'logbook', force, options),
    // The Lookup button: says what came back, as an automatic look-up does.
    lookup: async (call, service) => {
      const result = applyCallbookResult(await requestCallbook(call, service || 'auto', true), 'logbook', call);
      setStatus(autoLookupStatusText(String(call).trim().toUpperCase(), result, result.committed_grid));
      return result;
    },
    needsEnrichment: contactNeedsLocationEnrichment,
    locationFallback: locationFallbackFromAvailableDetails,
  };
}

/** Milliseconds after start-up before the nearest-place and centroid indexes are built. */
const INDEX_DELAY_MS = 1500;

function onDxCallField() {
  const field = $('dxCallInput');
  if (!field) return;
  // Leaving the field looks the call up once (Calculate stays usable); Enter always asks again.
  field.addEventListener('blur', () => maybeAutoLookupCallsign(field.value, 'route', false, { keepCalculateEnabled: true }));
  field.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && !event.isComposing) {
      event.preventDefault();
      maybeAutoLookupCallsign(field.value, 'route', true);
    }
  });
}

/** Starts the callbook in the page: the panel, the DX call field, and its hooks into the integrations. */
export function initCallbook() {
  drawCallbookPanel();
  onDxCallField();
  setCallbookTester((service) => testCallbookLogin(service, true));
  setProviderStatusRedraw(() => renderCallbookProviderStatus(true));
  onCallbookStatusChange(() => renderCallbookProviderStatus(true));
  onConnectivityChange(() => renderCallbookProviderStatus(false));
  setExternalCallLookup((call, { keepGrid = false, grid = '' } = {}) =>
    maybeAutoLookupCallsign(call, 'route', false, { preserveExistingGrid: keepGrid, existingGrid: grid }));
  renderCallbookProviderStatus(false);
  setTimeout(prepareOfflinePlaceIndexes, INDEX_DELAY_MS);
}
