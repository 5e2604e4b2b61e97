// What the page shows of an integration event, and how it tells events apart. Pure functions.

const MINIMAL_KEYS = ['dx_call', 'call', 'callsign', 'dx_grid', 'grid', 'gridsquare', 'band', 'mode', 'frequency', 'freq', 'dial_frequency_hz'];
const NORMAL_KEYS = [
  'dx_call', 'call', 'callsign', 'dx_grid', 'grid', 'gridsquare', 'band', 'mode', 'frequency', 'freq', 'rxfreq', 'txfreq',
  'dial_frequency_hz', 'report', 'message', 'snr_db', 'delta_frequency_hz', 'remote', 'line', 'command', 'text',
];

/** Most events the table shows. */
export const EVENT_TABLE_LIMIT = 100;

/**
 * The identity of an event: source, type, time and the raw text (or, without one, the data's JSON),
 * joined by "|", and the host's sequence number when the event has one: the same event read twice has
 * the same key, while two identical datagrams in one second (two QSO Logged, say) stay two events.
 */
export function integrationEventKey(event) {
  const e = event || {};
  const tail = e.raw ? e.raw : JSON.stringify(e.data ?? {});
  const parts = [e.source ?? '', e.type ?? '', e.time ?? '', tail];
  if (Number.isFinite(e.seq)) parts.push(`#${e.seq}`);
  return parts.join('|');
}

/** Epoch ms of an event's time, or NaN when it does not parse. */
export function eventTimeMs(event) {
  return Date.parse(String(event?.time ?? ''));
}

/**
 * The data members worth showing at a detail level ("Minimal", "Normal", "Detailed"; anything else
 * counts as "Normal"): the whole data when detailed or when none of the level's keys has a value.
 */
export function eventDataForDisplay(event, level = 'Normal') {
  const data = event?.data && typeof event.data === 'object' ? event.data : {};
  if (level === 'Detailed') return data;
  const keys = level === 'Minimal' ? MINIMAL_KEYS : NORMAL_KEYS;
  const shown = {};
  for (const key of keys) {
    const value = data[key];
    if (value !== undefined && value !== null && value !== '') shown[key] = value;
  }
  return Object.keys(shown).length > 0 ? shown : data;
}

/**
 * The events the table lists, newest first: at most `limit`, without those whose time parses to a
 * moment before `ignoreBefore` (epoch ms). An event whose time does not parse is always kept.
 */
export function visibleEvents(events, ignoreBefore = 0, limit = EVENT_TABLE_LIMIT) {
  const list = Array.isArray(events) ? events : [];
  return list
    .filter((e) => {
      const t = eventTimeMs(e);
      return Number.isNaN(t) || t >= ignoreBefore;
    })
    .reverse()
    .slice(0, limit);
}
