// What the overview's cards say, worked out from the workspace without touching the page: the home
// station, the path summary, the solar record, the best bands, the recent analyses and the footer
// line. Missing values read "—".
import { BAND_FREQUENCIES } from '../core/bands.js';
import { num } from '../core/numbers.js';
import { distanceText, distanceValue } from '../core/units.js';
import { shownUnits } from '../themes/unitChoice.js';
import { angularDiff } from '../geo/compass.js';
import { greatCircle, longPath, midpoint } from '../geo/greatCircle.js';
import { latLonToMaidenhead } from '../geo/maidenhead.js';
import { bestByBand, resultSort } from '../model/ordering.js';
import { fixed } from '../results/format.js';
import { settingNumber, settingText, pathSelection } from '../solar/settingValues.js';
import { solarProvenance } from '../solar/solarProvenance.js';
import { solarFigures } from '../solar/solarRecord.js';
import { loggerLabel } from '../integrations/loggerDefs.js';

export const DASH = '—';
/** Name of the home station before the operator enters a callsign. */
export const DEFAULT_STATION_CALL = 'MY STATION';
/** Entries of the recent-analyses list shown; bands in the Best Bands card. */
export const RECENT_SHOWN = 5;
export const BEST_BANDS_SHOWN = 7;

function placed(loc) {
  return loc != null && Number.isFinite(loc.latitude) && Number.isFinite(loc.longitude);
}

const text = (v) => (v === undefined || v === null || String(v).trim() === '' ? DASH : String(v).trim());

/** The station callsign of the integration configuration, upper case, else "MY STATION". */
export function stationCall(st) {
  const call = String(st.integrationConfig?.callsign ?? '').trim().toUpperCase();
  return call || DEFAULT_STATION_CALL;
}

/** My Station: {call, place (omitted — "—" — when it is the grid), grid, coords (4 decimals)}. */
export function stationTexts(st) {
  const o = placed(st.origin) ? st.origin : null;
  const grid = String(o?.grid ?? '').trim();
  const label = String(o?.label ?? '').trim();
  return {
    call: stationCall(st),
    place: label && label.toUpperCase() !== grid.toUpperCase() ? label : DASH,
    grid: text(grid),
    coords: o ? `${o.latitude.toFixed(4)}, ${o.longitude.toFixed(4)}` : DASH,
  };
}

function hemisphere(value, pos, neg) {
  return `${Math.abs(value).toFixed(1)}° ${value < 0 ? neg : pos}`;
}

/** A bearing with 0 decimals, where 359.6 reads 0. */
function bearing0(deg) {
  const t = fixed(deg, 0);
  return Number(t) >= 360 ? '0' : t;
}

/**
 * Path Summary texts: route calls and grids, distance and bearing for the path selection (both for
 * "Compare both"), bearing reference, midpoint and its 4-character grid, the best result and the focus
 * result with its antenna figures. Values that need both stations or a result are "—" without them.
 */
export function pathSummaryTexts(st) {
  const out = {
    route: `${stationCall(st)}  →  ${String(st.dxCall ?? '').trim().toUpperCase() || 'DX'}`,
    grids: `${text(st.origin?.grid)}  →  ${text(st.destination?.grid)}`,
    distance: DASH, bearing: DASH, midpoint: DASH, midGrid: DASH,
    bestBand: DASH, bestDetail: DASH, bestWindow: DASH, bestWindowFull: DASH,
    antenna: DASH, mechanism: DASH, score: DASH, quality: DASH, scoreOf: DASH, selected: DASH,
    takeoff: DASH, gain: DASH, displayBearing: DASH, pointing: DASH,
  };
  const magnetic = settingText(st.settings, 'bearing_reference') === 'Magnetic';
  const reference = magnetic ? 'magnetic' : 'true';
  if (placed(st.origin) && placed(st.destination)) {
    const short = greatCircle(st.origin, st.destination);
    const long = longPath(short);
    const decl = magnetic ? settingNumber(st.settings, 'magnetic_declination_deg', 0) : 0;
    const shown = (b) => `${bearing0((((b - decl) % 360) + 360) % 360)}°`;
    const selection = pathSelection(st.settings);
    if (selection === 'Compare both') {
      const units = shownUnits(st);
      out.distance = `${fixed(distanceValue(short.distance, units), 0)} / ${distanceText(long.distance, units)}`;
      out.bearing = `${shown(short.bearing)} / ${shown(long.bearing)} ${reference}`;
    } else {
      const path = selection === 'Long path' ? long : short;
      out.distance = distanceText(path.distance, shownUnits(st));
      out.bearing = `${shown(path.bearing)} ${reference}`;
    }
    const mid = midpoint(st.origin, st.destination);
    out.midpoint = `${hemisphere(mid.lat, 'N', 'S')} · ${hemisphere(mid.lon, 'E', 'W')}`;
    out.midGrid = latLonToMaidenhead(mid.lat, mid.lon).slice(0, 4) || DASH;
  }
  const results = Array.isArray(st.results) ? st.results : [];
  const best = results[0]; // results are kept in resultSort order
  if (best) {
    out.bestBand = `${best.band}m`;
    out.bestDetail = `${BAND_FREQUENCIES[best.band] ?? DASH} MHz · ${best.quality}`;
    // The window's first clause (the UTC hours); the whole text is the cell's tooltip.
    out.bestWindow = text(String(best.best_window ?? '').split(';')[0]);
    out.bestWindowFull = text(best.best_window);
  }
  // One result per card: every row below the best band describes that same result.
  const focus = best;
  if (focus) {
    const score = fixed(focus.score, 0);
    const antenna = (st.antennas ?? []).find((a) => a.name === focus.antenna);
    out.antenna = text(focus.antenna);
    out.mechanism = text(focus.mechanism);
    out.score = score;
    out.quality = text(focus.quality);
    out.scoreOf = `${score}/100`;
    out.selected = `${focus.quality} · best result, ${focus.band} m`;
    out.takeoff = `${fixed(focus.required_elevation_deg, 1)}°`;
    out.gain = `${fixed(focus.estimated_gain_dbi, 1)} dBi`;
    out.displayBearing = `${bearing0(focus.display_bearing_deg)}°`;
    out.pointing = antenna ? `${fixed(angularDiff(num(antenna.orientation_deg, 0), num(focus.azimuth_deg, 0)), 0)}°` : DASH;
  }
  return out;
}

/**
 * Solar card texts: {f107, kp, ap, ssn, ssnTitle, updated}. `updated` says where the values came from
 * and how old they are (with the SSN date), never "Updated" for values nobody measured.
 */
export function solarTexts(record, nowMs = Date.now()) {
  const f = solarFigures(record);
  const hasSsn = record && record.ssn !== undefined && record.ssn !== null;
  const ssnTitle = hasSsn
    ? `${String(record.ssn_source ?? '').trim() || 'NOAA SWPC daily observed SSN'} · ${String(record.ssn_date ?? '').trim() || DASH}`
    : 'Daily observed SSN unavailable';
  const ssnDate = hasSsn ? String(record.ssn_date ?? '').trim() : '';
  const updated = solarProvenance(record, nowMs).line + (ssnDate ? ` · SSN ${ssnDate}` : '');
  return { f107: f.f107, kp: f.kp, ap: f.ap, ssn: f.ssn, ssnTitle, updated };
}

/** Best Bands: the best result of each band by score, at most 7, as [{band, score (whole), quality}]. */
export function bestBandRows(results) {
  return bestByBand(results)
    .sort(resultSort)
    .slice(0, BEST_BANDS_SHOWN)
    .map((r) => ({ band: r.band, score: Math.round(clamp100(r.score)), quality: String(r.quality ?? '') }));
}

function clamp100(v) {
  return Math.max(0, Math.min(100, num(v, 0)));
}

/** Recent Analyses: the first 5 entries as [{title "{call} {grid}", detail, time "HH:MMZ", call, grid}]. */
export function recentRows(entries) {
  return (Array.isArray(entries) ? entries : []).slice(0, RECENT_SHOWN).map((e) => {
    const ms = Date.parse(String(e?.time ?? ''));
    return {
      call: String(e?.call ?? ''),
      grid: String(e?.grid ?? ''),
      title: `${e?.call ?? ''} ${e?.grid ?? ''}`.trim(),
      detail: `${e?.band ?? ''}m · ${e?.mode ?? ''} · ${e?.quality ?? ''}`,
      time: Number.isFinite(ms) ? `${new Date(ms).toISOString().slice(11, 16)}Z` : DASH,
    };
  });
}

/** The overview's footer line: solar source · "Offline GeoNames" · logger · "ORVEX comparative model". */
export function footerLine(st) {
  const source = String(st.solar?.source ?? '').trim() || 'Solar conditions not loaded';
  const logger = st.activeLogger && st.activeLogger !== 'manual' ? loggerLabel(st.activeLogger) : 'Manual station input';
  return [source, 'Offline GeoNames', logger, 'ORVEX comparative model'].join(' · ');
}
