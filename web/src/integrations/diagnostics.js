// The integration diagnostics file: the last status reply and its events at the operator's detail
// level, with call signs (and anything shaped like one) redacted unless the operator turned it off.
import { APP_NAME, APP_VERSION } from '../core/constants.js';
import { downloadFile } from '../results/download.js';
import { APP_MODE } from '../shell/pageMode.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { eventDataForDisplay } from './eventView.js';

// 3 to 12 letters, digits and "/" with at least one letter and one digit, standing alone.
const CALL_LIKE = /(?<![A-Za-z0-9/_])(?=[A-Za-z0-9/]{0,11}[A-Za-z])(?=[A-Za-z0-9/]{0,11}[0-9])[A-Za-z0-9/]{3,12}(?![A-Za-z0-9/_])/g;

/** The text with call-sign-like words replaced by "[CALLSIGN]" when `redact` is "Yes". */
export function redactCallsigns(text, redact = state.settings.redact_external_calls) {
  if (redact !== 'Yes') return String(text);
  return String(text).replace(CALL_LIKE, '[CALLSIGN]');
}

/** The diagnostics document (before redaction) for a status reply and its events. */
export function integrationDiagnostics(status, events, level, now = new Date()) {
  return {
    application: APP_NAME,
    version: APP_VERSION,
    mode: APP_MODE,
    generated_utc: now.toISOString(),
    status,
    events: (Array.isArray(events) ? events : []).map((e) => {
      const out = { time: e.time, source: e.source, type: e.type, data: eventDataForDisplay(e, level) };
      if (level === 'Detailed' && e.raw) out.raw = e.raw;
      return out;
    }),
  };
}

/** Downloads "ORVEX_Integration_Diagnostics.json". */
export function exportIntegrationDiagnostics() {
  const doc = integrationDiagnostics(state.integrationStatus, state.integrationEvents, state.settings.network_log_detail);
  downloadFile('ORVEX_Integration_Diagnostics.json', redactCallsigns(JSON.stringify(doc, null, 2)), 'application/json');
  setStatus('Integration diagnostics exported.');
}
