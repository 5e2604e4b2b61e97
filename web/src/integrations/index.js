// The page's integration events: the table's buttons, and the status poll for pages a host serves.
import { $ } from '../core/dom.js';
import { onChange } from '../settings/changeEvents.js';
import { exportIntegrationDiagnostics } from './diagnostics.js';
import { clearEventView, renderIntegrationEvents } from './eventsTable.js';

export { refreshIntegrationStatus, startIntegrationStatusPoll } from './statusPoll.js';
export {
  addEventSourceListener, addExternalUpdateListener, addStatusListener, setExternalCallLookup,
} from './integrationHooks.js';
export { bandFromKHz } from './bandEdges.js';
export { LOGGER_DEFS, loggerDef, loggerLabel } from './loggerDefs.js';
export { normalizeExternalFrequencyKHz } from './externalUpdate.js';

/** Draws the (empty) events table and wires its buttons. */
export function initIntegrationEvents() {
  renderIntegrationEvents();
  $('clearEventViewBtn')?.addEventListener('click', clearEventView);
  $('exportDiagnosticsBtn')?.addEventListener('click', exportIntegrationDiagnostics);
  onChange('setting', (key) => {
    if (key === null || key === 'network_log_detail') renderIntegrationEvents();
  });
}
