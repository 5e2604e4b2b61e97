// The contact filled live from the selected logger: its entry in the host's logger contact table after
// every status poll, and the external updates it sends. A new reading is merged into the contact on
// screen, its grid marked as the logger's, its place derived, and a callbook asked when it is missing.
import { validMaidenheadGrid } from '../geo/maidenhead.js';
import { normalizedExternalData } from '../integrations/externalUpdate.js';
import { state } from '../state/state.js';
import { autoLookupLogBookCall, logBookContactNeedsEnrichment, logBookLocationFallback } from './callbookHooks.js';
import { mergeLoggerLiveContact, normalizeLogContact } from './logContact.js';
import { renderLogBook } from './renderLogBook.js';

export const LOGGER_GRID_SOURCE = 'Logger/digital operating grid';

function before(time, limitMs) {
  const t = Date.parse(String(time ?? ''));
  return !Number.isNaN(t) && t < limitMs;
}

// Merges a reading, completes the contact, redraws and starts an enrichment when one is needed.
function takeReading(reading) {
  const { contact, sameCall } = mergeLoggerLiveContact(state.loggerContact, reading, state.loggerEnrichedCall);
  if (!sameCall) state.loggerEnrichedCall = '';
  if (validMaidenheadGrid(contact.grid)) contact.grid_source = LOGGER_GRID_SOURCE;
  state.loggerContact = logBookLocationFallback(contact);
  renderLogBook();
  if (logBookContactNeedsEnrichment(state.loggerContact)) {
    const { callsign, grid } = state.loggerContact;
    autoLookupLogBookCall(callsign, false, { preserveExistingGrid: true, existingGrid: grid }).catch((err) =>
      console.warn('Log book enrichment failed:', err),
    );
  }
}

/**
 * After a status poll: the active logger's host contact, when it is newer than the last one taken and
 * not older than the clearing of the contact. The same reading seen again in later polls is not
 * applied again, so what the operator typed meanwhile stays.
 */
export function updateLogBookFromStatus(status) {
  const key = state.activeLogger;
  if (!key || key === 'manual') return;
  const hostContact = status?.logger_contacts?.[key];
  if (!hostContact || typeof hostContact !== 'object') return;
  if (before(hostContact.updated_at, state.loggerContactIgnoreBefore)) return;
  const readingKey = `${key}|${hostContact.updated_at ?? ''}`;
  if (readingKey === state.lastLoggerEventKey) return;
  state.lastLoggerEventKey = readingKey;
  takeReading(hostContact);
}

/** An external update from the active logger: its event's fields, with the update's call, grid, band, mode and frequency. */
export function updateLogBookFromExternal(update) {
  if (!update || update.source !== state.activeLogger || update.source === 'manual') return;
  if (before(update.event?.time, state.loggerContactIgnoreBefore)) return;
  const reading = normalizeLogContact(normalizedExternalData(update.event), update.source);
  for (const [member, value] of [['callsign', update.call], ['grid', update.grid], ['band', update.band], ['mode', update.mode]]) {
    if (value) reading[member] = value;
  }
  if (update.frequency_khz > 0) reading.frequency = update.frequency_khz / 1000;
  takeReading(reading);
}
