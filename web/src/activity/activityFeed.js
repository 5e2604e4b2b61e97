// The one door through which heard stations come in: integration events as the page receives them
// (today the status poll's events; a pushed event stream can call the same function). WSJT-X/JTDX
// (and GridTracker's forward) decodes name the sender and maybe its grid; the band comes from the
// dial frequency of that program's last Status. Cluster spots name the spotted station and its band.
import { normalizeClusterSpot } from '../cluster/clusterSpots.js';
import { bandFromKHz } from '../integrations/bandEdges.js';
import { integrationEventKey } from '../integrations/eventView.js';
import { parseDecodeText } from './decodeText.js';

const WSJTX_SOURCES = new Set(['wsjtx', 'gridtracker']);
// Events already taken; the poll hands the whole recent log every time.
const SEEN_LIMIT = 4000;
let seen = new Set();
const dial = new Map(); // source|client id → {khz, mode}

/** Tests only: forgets the events taken and the dial frequencies. */
export function resetActivityFeed() {
  seen = new Set();
  dial.clear();
}

function firstTime(event, nowMs) {
  const t = Date.parse(String(event?.time ?? ''));
  return Number.isFinite(t) ? t : nowMs;
}

/** The heard entry an event gives, or null. Status events only update the dial of their program. */
export function heardFromEvent(event, nowMs = Date.now()) {
  const data = event?.data && typeof event.data === 'object' ? event.data : {};
  const source = String(event?.source ?? '');
  if (WSJTX_SOURCES.has(source)) {
    const program = `${source}|${data.id ?? ''}`;
    if (event.type === 'status') {
      const hz = Number(data.dial_frequency_hz);
      if (Number.isFinite(hz) && hz > 0) dial.set(program, { khz: hz / 1000, mode: String(data.mode ?? '') });
      return null;
    }
    if (event.type !== 'decode') return null;
    const said = parseDecodeText(data.message);
    if (!said) return null;
    const tuned = dial.get(program);
    const snr = Number(data.snr_db);
    return {
      call: said.call,
      grid: said.grid,
      cq: said.cq,
      to: said.to,
      band: tuned ? bandFromKHz(tuned.khz) : '',
      mode: tuned?.mode || 'FT8',
      frequency_khz: tuned ? tuned.khz : NaN,
      snr: Number.isFinite(snr) ? snr : null,
      time: firstTime(event, nowMs),
      source,
    };
  }
  if (source === 'dxcluster' && (event.type === 'spot' || event.type === 'line')) {
    const spot = normalizeClusterSpot(event, nowMs);
    if (!spot) return null;
    return {
      call: spot.dx_call,
      grid: spot.grid,
      cq: /\bCQ\b/i.test(spot.comment ?? ''),
      band: spot.band,
      mode: spot.mode,
      frequency_khz: spot.frequency_khz,
      snr: null,
      time: spot.received,
      source,
    };
  }
  return null;
}

/**
 * Takes a batch of events (each at most once, in time order) and returns the heard entries they give.
 */
export function heardFromEvents(events, nowMs = Date.now()) {
  const fresh = [];
  for (const event of Array.isArray(events) ? events : []) {
    // Events of the host's stream carry their sequence number; older hosts' events are told apart by content.
    const key = Number.isFinite(event?.seq) ? `#${event.seq}` : integrationEventKey(event);
    if (seen.has(key)) continue;
    seen.add(key);
    fresh.push(event);
  }
  if (seen.size > SEEN_LIMIT) seen = new Set([...seen].slice(-SEEN_LIMIT / 2));
  fresh.sort((a, b) => firstTime(a, nowMs) - firstTime(b, nowMs));
  const out = [];
  for (const event of fresh) {
    const entry = heardFromEvent(event, nowMs);
    if (entry) out.push(entry);
  }
  return out;
}
