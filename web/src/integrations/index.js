// The page's integration events: the table's buttons, and the status poll for pages a host serves.
import { $ } from '../core/dom.js';
import { onChange } from '../settings/changeEvents.js';
import { processExternalIntegrationEvents } from './applyExternal.js';
import { exportIntegrationDiagnostics } from './diagnostics.js';
import { onEvents } from './eventStream.js';
import { clearEventView, renderIntegrationEvents } from './eventsTable.js';

export { refreshIntegrationStatus, startIntegrationStatusPoll } from './statusPoll.js';
export { eventStreamStats, onEvents } from './eventStream.js';
export {
  addEventSourceListener, addExternalUpdateListener, addStatusListener, setExternalCallLookup,
} from './integrationHooks.js';
export { bandFromKHz } from './bandEdges.js';
export { LOGGER_DEFS, loggerDef, loggerLabel } from './loggerDefs.js';
export { normalizeExternalFrequencyKHz } from './externalUpdate.js';

// External updates take the events in order, one batch after the other, while the stream goes on
// reading: a recalculation in progress never holds back the events table.
let processing = Promise.resolve();
let drawPending = false;

// One redraw of the table per frame however many batches arrive: on a busy band the stream must spend
// its time reading, not drawing the same hundred rows again.
function scheduleEventsDraw() {
  if (drawPending) return;
  drawPending = true;
  const draw = () => {
    drawPending = false;
    renderIntegrationEvents();
  };
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(draw);
  else setTimeout(draw, 0);
}

/** Draws the (empty) events table, wires its buttons and follows the event stream. */
export function initIntegrationEvents() {
  renderIntegrationEvents();
  onEvents((events) => {
    scheduleEventsDraw();
    processing = processing.then(() => processExternalIntegrationEvents(events)).catch((err) => console.error('External update failed:', err));
  });
  $('clearEventViewBtn')?.addEventListener('click', clearEventView);
  $('exportDiagnosticsBtn')?.addEventListener('click', exportIntegrationDiagnostics);
  onChange('setting', (key) => {
    if (key === null || key === 'network_log_detail') renderIntegrationEvents();
  });
}
