// The cluster viewer's spot records: one per "dxcluster" spot event, kept across status polls (the poll
// carries only the host's newest 100 events, which a busy GPS or logger turns over in seconds) and
// pruned by age and count. Pure functions: the caller passes the time.
import { BAND_ORDER } from '../core/bands.js';
import { coordinateNumber, validMaidenheadGrid } from '../geo/maidenhead.js';
import { bandFromKHz } from '../integrations/bandEdges.js';
import { firstExternalValue } from '../integrations/externalUpdate.js';

/** Most spots the viewer keeps; past it the oldest go. */
export const CLUSTER_SPOT_CAP = 1000;
/** Maximum spot age (minutes) when neither the filter field nor the setting gives one. */
export const DEFAULT_MAX_AGE_MINUTES = 20;
/** Largest maximum age the viewer takes (minutes): the setting's own upper limit. */
export const MAX_AGE_LIMIT_MINUTES = 1440;
/** Where the DX grid of a spot came from when its comment named it. */
export const COMMENT_GRID_SOURCE = 'Propagation report in the spot comment';
/** Mode of a spot whose event names none and whose comment and frequency say nothing. */
export const UNKNOWN_MODE = 'Unknown';

const FREQUENCY_KEYS = ['frequency_khz', 'frequency', 'freq_khz'];
const CALL_KEYS = ['dx_call', 'dxcall', 'call', 'callsign'];
const SPOTTER_KEYS = ['spotter', 'de_call', 'source_call'];
const COMMENT_KEYS = ['comment', 'remarks', 'note'];
const DX_GRID_KEYS = ['gridsquare', 'grid_square', 'locator'];
const TIME_KEYS = ['spot_time', 'time', 'timestamp'];

/**
 * Members that describe where the spotted station is. A callbook look-up may fill them on the record;
 * a later copy of the same spot that lacks one keeps the earlier value.
 */
export const LOCATION_MEMBERS = Object.freeze([
  'grid', 'name', 'qth', 'state', 'country', 'latitude', 'longitude', 'location_label', 'location_source',
  'location_accuracy', 'location_confidence', 'grid_source', 'location_warnings',
]);

const ANNOUNCEMENT = /^\s*DX\s+de\s/i;
// The page's own reading of an announcement the host could not split: spotter, frequency, call, rest.
const ANNOUNCEMENT_PARTS = /^\s*DX\s+de\s+([^:]+?)\s*:\s*([0-9][0-9.,]*)\s+(\S+)\s*(.*)$/i;
// A propagation report in the comment, "JO90<ES>IL18" or "FN42 <> JN58": the spotter's locator, the
// mode of propagation, then the spotted station's locator. The one place a spot names the DX's grid.
const LOCATOR_PAIR = /(?:^|[^A-Z0-9])([A-R]{2}[0-9]{2}(?:[A-X]{2})?)\s*<[A-Z0-9-]{0,6}>\s*([A-R]{2}[0-9]{2}(?:[A-X]{2})?)(?![A-Z0-9])/i;

function text(value) {
  return value === undefined || value === null ? '' : String(value).trim();
}

function upper(value) {
  return text(value).toUpperCase();
}

function gridText(value) {
  const grid = upper(value);
  return validMaidenheadGrid(grid) ? grid : '';
}

function objectOrEmpty(value) {
  return value && typeof value === 'object' && !Array.isArray(value) ? value : {};
}

function frequencyNumber(value) {
  const n = Number(text(value).replace(/,/g, ''));
  return Number.isFinite(n) && n > 0 ? n : NaN;
}

/**
 * The mode a spot's comment names, as the viewer labels spots that arrived without one: "Digital",
 * "CW", "FM", "AM", "SSB"; else "FM" from 30 MHz up and "Unknown" below. CW, FM and AM count only as
 * words of their own ("TEAM" is not AM).
 */
export function inferSpotMode(frequencyKHz, comment) {
  const c = text(comment).toUpperCase();
  if (/FT8|FT4|RTTY|PSK|JT65|JS8|VARA|DIGI|DATA/.test(c)) return 'Digital';
  if (/\bCW\b/.test(c)) return 'CW';
  if (/\bFM\b/.test(c)) return 'FM';
  if (/\bAM\b/.test(c)) return 'AM';
  if (/SSB|USB|LSB/.test(c)) return 'SSB';
  return Number(frequencyKHz) >= 30000 ? 'FM' : UNKNOWN_MODE;
}

/**
 * The spotter's and the spotted station's locators. A locator after the time is the spotter's where a
 * node adds one (DXSpider's set/dxgrid, and the like on other node software), and nothing on the line
 * says otherwise, so the host's `grid` member of an announcement line is never taken as the DX's. The
 * DX's grid comes from a member that names it, from the event's location object, or from a locator
 * pair in the comment.
 */
function spotGrids(data, location, announcement, comment) {
  const pair = LOCATOR_PAIR.exec(comment);
  let dx = gridText(firstExternalValue(data, DX_GRID_KEYS)) || gridText(firstExternalValue(location, ['grid', 'gridsquare', 'locator']));
  let spotter = '';
  if (announcement) {
    spotter = gridText(data.grid);
  } else if (!dx) {
    dx = gridText(data.grid);
  }
  let source = '';
  if (pair) {
    if (!dx) {
      dx = pair[2].toUpperCase();
      source = COMMENT_GRID_SOURCE;
    }
    if (!spotter) spotter = pair[1].toUpperCase();
  }
  return { dx, spotter, source };
}

function locationMembers(data, location) {
  const pick = (dataKeys, locationKeys) => text(firstExternalValue(data, dataKeys) ?? firstExternalValue(location, locationKeys));
  const coordinate = (keys, limit) => {
    const fromData = coordinateNumber(firstExternalValue(data, keys), -limit, limit);
    return Number.isNaN(fromData) ? coordinateNumber(firstExternalValue(location, keys), -limit, limit) : fromData;
  };
  const latitude = coordinate(['latitude', 'lat'], 90);
  const longitude = coordinate(['longitude', 'lon', 'lng'], 180);
  const warnings = data.location_warnings ?? location.warnings;
  return {
    name: text(data.name),
    qth: pick(['qth', 'city', 'town', 'location_name'], ['qth', 'city', 'town', 'name']),
    state: pick(['state', 'province', 'region', 'state_province', 'admin1'], ['state', 'province', 'region', 'admin1']),
    country: pick(['country', 'dx_country', 'country_name'], ['country', 'country_name']),
    latitude: Number.isNaN(latitude) || Number.isNaN(longitude) ? null : latitude,
    longitude: Number.isNaN(latitude) || Number.isNaN(longitude) ? null : longitude,
    location_label: text(firstExternalValue(location, ['label', 'location_label'])),
    location_source: text(firstExternalValue(location, ['source'])),
    location_accuracy: text(firstExternalValue(location, ['accuracy'])),
    location_confidence: text(firstExternalValue(location, ['confidence'])),
    grid_source: text(firstExternalValue(location, ['grid_source'])),
    location_warnings: Array.isArray(warnings) ? warnings.map(text).filter(Boolean) : [],
  };
}

/**
 * The viewer's record of a "dxcluster" spot event, or null when the event names no usable frequency
 * and call. `nowMs` (epoch ms) stands in for a spot time that does not parse. `grid` is the spotted
 * station's locator (empty when the spot gives none); `spotter_grid` the spotter's.
 */
export function normalizeClusterSpot(event, nowMs = Date.now()) {
  const data = objectOrEmpty(event?.data);
  const location = objectOrEmpty(data.location);
  const raw = text(event?.raw) || text(data.line);
  let frequency = frequencyNumber(firstExternalValue(data, FREQUENCY_KEYS));
  let call = upper(firstExternalValue(data, CALL_KEYS));
  let spotter = upper(firstExternalValue(data, SPOTTER_KEYS));
  let comment = text(firstExternalValue(data, COMMENT_KEYS)).replace(/\s+/g, ' ');
  const announcement = ANNOUNCEMENT.test(raw);
  if ((Number.isNaN(frequency) || !call) && announcement) {
    const m = ANNOUNCEMENT_PARTS.exec(raw);
    if (m) {
      spotter = spotter || m[1].trim().toUpperCase();
      if (Number.isNaN(frequency)) frequency = frequencyNumber(m[2]);
      call = call || m[3].toUpperCase();
      comment = comment || m[4].trim().replace(/\s+/g, ' ');
    }
  }
  if (Number.isNaN(frequency) || !call) return null;

  const named = text(data.band).replace(/m$/i, '').trim();
  const band = BAND_ORDER.includes(named) ? named : bandFromKHz(frequency);
  let mode = text(firstExternalValue(data, ['mode', 'submode']));
  if (!mode || mode === UNKNOWN_MODE) mode = inferSpotMode(frequency, comment);
  const spotTime = Date.parse(text(firstExternalValue(data, TIME_KEYS) ?? event?.time));
  const received = Date.parse(text(event?.time));
  const grids = spotGrids(data, location, announcement, comment);
  const located = locationMembers(data, location);
  return {
    id: `${text(event?.time)}|${raw}`,
    time: Number.isFinite(spotTime) ? spotTime : nowMs,
    received: Number.isFinite(received) ? received : nowMs,
    frequency_khz: frequency,
    band,
    dx_call: call,
    spotter,
    mode,
    comment,
    grid: grids.dx,
    spotter_grid: grids.spotter,
    raw,
    ...located,
    grid_source: located.grid_source || grids.source,
  };
}

function blank(value) {
  return value === undefined || value === null || value === '' || (Array.isArray(value) && value.length === 0);
}

/** A new copy of a spot over the record held before: location members the copy lacks keep their value. */
export function mergeSpotRecord(previous, next) {
  const out = { ...next, seq: previous?.seq ?? next.seq };
  for (const key of LOCATION_MEMBERS) {
    if (blank(next[key]) && !blank(previous?.[key])) out[key] = previous[key];
  }
  return out;
}

/** The viewer's maximum spot age in minutes: the filter field, else the setting, else 20; 1 to 1440. */
export function clusterMaxAgeMinutes(field, setting) {
  const pick = [field, setting].map((v) => (text(v) === '' ? NaN : Number(v))).find((n) => Number.isFinite(n) && n > 0);
  const minutes = pick ?? DEFAULT_MAX_AGE_MINUTES;
  return Math.min(MAX_AGE_LIMIT_MINUTES, Math.max(1, minutes));
}

// Spot times have whole minutes and event times whole seconds: the order of arrival (`seq`, given by
// whoever takes the events) breaks the ties.
const newestFirst = (a, b) => b.time - a.time || b.received - a.received || (b.seq ?? 0) - (a.seq ?? 0);

/**
 * The held spots with newly received ones merged in (each by `id`, over the earlier copy), then pruned:
 * spots older than `maxAgeMinutes` or received before `ignoreBefore` (epoch ms; the spot's own time has
 * only whole minutes, so it cannot tell a spot from just after a clear) go, newest first, at most `cap`. `selected` (the record the operator picked, which a callbook look-up may have enriched) stands
 * in for the held copy with its id.
 */
export function mergeClusterSpots(held, incoming, { nowMs = Date.now(), maxAgeMinutes = DEFAULT_MAX_AGE_MINUTES, ignoreBefore = 0, cap = CLUSTER_SPOT_CAP, selected = null } = {}) {
  const byId = new Map((Array.isArray(held) ? held : []).map((s) => [s.id, s]));
  if (selected && byId.has(selected.id)) byId.set(selected.id, selected);
  for (const spot of incoming) {
    if (!spot) continue;
    const previous = byId.get(spot.id);
    byId.set(spot.id, previous ? mergeSpotRecord(previous, spot) : spot);
  }
  const oldest = nowMs - maxAgeMinutes * 60000;
  return [...byId.values()]
    .filter((s) => s.time >= oldest && s.received >= ignoreBefore)
    .sort(newestFirst)
    .slice(0, cap);
}

/** Age of a spot in minutes at `nowMs` (never negative). */
export function spotAgeMinutes(spot, nowMs = Date.now()) {
  return Math.max(0, (nowMs - spot.time) / 60000);
}

/**
 * The spots the filters let through, in list order: `maxAgeMinutes`, `band` and `mode` ('' for all),
 * and `text`, which the call, spotter and comment joined by blanks must contain (any letter case).
 */
export function filteredClusterSpots(spots, { text: wanted = '', band = '', mode = '', maxAgeMinutes = DEFAULT_MAX_AGE_MINUTES } = {}, nowMs = Date.now()) {
  const needle = upper(wanted);
  return (Array.isArray(spots) ? spots : []).filter(
    (s) =>
      spotAgeMinutes(s, nowMs) <= maxAgeMinutes &&
      (!band || s.band === band) &&
      (!mode || s.mode === mode) &&
      (!needle || `${s.dx_call} ${s.spotter} ${s.comment}`.toUpperCase().includes(needle)),
  );
}
