// The plain-text report: every input and assumption behind the latest results, written so an operator
// can file it with a log or send it to someone who wants to check the numbers. Pure: it reads only
// the record it is given.
import { APP_NAME, APP_TAGLINE, APP_VERSION } from '../core/constants.js';
import { num } from '../core/numbers.js';
import { distanceText, heightText } from '../core/units.js';
import { bestByBand } from '../model/ordering.js';
import { pathIonosphere } from '../model/hourlyGrid.js';
import { sunText } from '../model/sunTimes.js';
import { formatUTCHour } from '../geo/timeWindows.js';
import { pathSelection } from '../solar/settingValues.js';
import { ADVANCED_DEFS } from '../settings/definitions.js';
import { formatSettingValue } from '../settings/settingValues.js';
import { bearingFixed, bearingText, fixed } from './format.js';
import { SEASONS, seasonRows } from './seasonalCards.js';

/** The report's text (and the report page's summary) before any calculation. */
export const NO_CALCULATION_TEXT = 'No calculation has been run.';

/** The fixed paragraph that says what the model is and is not. */
export const MODEL_DISCLOSURE =
  'This is a comparative planning model. It estimates relative opportunity using great-circle geometry, simplified ' +
  'F2/NVIS/ground-wave/Sporadic-E/tropo/meteor mechanisms, entered solar and geomagnetic conditions, antenna ' +
  'gain/orientation/height/power/feedline loss, and advanced site assumptions. It is not a guaranteed opening, ' +
  'signal level, MUF, or reliability prediction. Terrain, noise, ionospheric structure, transmitter spectral ' +
  'quality, receiver bandwidth, real antenna patterns, and distant-station conditions may differ materially.';

const RULE = '='.repeat(74);
const SEASON_ROWS_IN_SUMMARY = 5;

function text(value, fallback = '') {
  return typeof value === 'string' && value.trim() !== '' ? value : fallback;
}

/** An instant (Date or epoch ms) as ISO 8601 UTC with milliseconds; an invalid one as "unknown". */
function isoTime(instant) {
  const date = new Date(instant instanceof Date ? instant.getTime() : Number(instant));
  return Number.isFinite(date.getTime()) ? date.toISOString() : 'unknown';
}

function place(loc) {
  return `${text(loc?.label)} (${text(loc?.grid)}) ${fixed(loc?.latitude, 5)}, ${fixed(loc?.longitude, 5)}`;
}

function antennaLine(a, units) {
  const bands = (Array.isArray(a?.bands) ? a.bands : []).join('/');
  const elements = a?.antenna_type === 'Yagi Antenna' ? `, ${num(a.elements, 0)} elements` : '';
  return (
    `- ${text(a?.name)}: ${bands} m; ${text(a?.antenna_type)}${elements}; ${heightText(num(a?.height_agl_ft, NaN), units, 1)} AGL; ` +
    `site ${heightText(num(a?.site_elevation_asl_ft, NaN), units, 0)} ASL; orientation ${fixed(a?.orientation_deg, 1)}°; ` +
    `${fixed(a?.power_w, 1)} W; default feedline loss ${fixed(a?.feedline_loss_db, 2)} dB.`
  );
}

function bandLine(r) {
  return [`${String(r.band).padStart(3)} m`, fixed(r.score, 1).padStart(5), String(r.quality).padEnd(9), r.antenna, r.mechanism, r.path_type].join(' | ');
}

function seasonLine(seasonal, season) {
  const rows = seasonRows(seasonal, season).slice(0, SEASON_ROWS_IN_SUMMARY);
  return `${season}: ${rows.map((r) => `${r.band} m ${r.antenna} ${fixed(r.score, 0)}`).join('; ')}`;
}

/** The route's ionosphere for the report, or null when the record cannot give one (no valid route or time). */
function ionosphereOf(view) {
  try {
    return pathIonosphere(view.instant, view.solar, pathSelection(view.settings), view);
  } catch {
    return null;
  }
}

/**
 * The path MUF hour by hour and sunrise and sunset at both ends: the section that shows which bands the
 * ionosphere can carry, and when.
 */
function ionosphereLines(view) {
  const ion = ionosphereOf(view);
  if (!ion) return [];
  const lines = [
    'SUNRISE AND SUNSET (analysis day, UTC)',
    `Origin: ${sunText(ion.sun.origin)}`,
    `Destination: ${sunText(ion.sun.destination)}`,
    '',
    'PATH MUF BY HOUR (MHz; median, and the range between the 90 % and 10 % days of the month)',
    `Sunspot number R12 ${fixed(ion.r12, 0)} from F10.7; ITU-R P.1239 maps, ITU-R P.533 basic MUF. Bands above the 10 % MUF are graded Closed.`,
    ['  UTC', ...ion.paths.map((p) => p.path_type.padEnd(20))].join(' | ').trimEnd(),
  ];
  for (let h = 0; h < 24; h++) {
    const cells = ion.paths.map((p) => {
      const m = p.hours[h];
      return `${fixed(m.muf50, 1).padStart(5)} (${fixed(m.muf90, 1)}–${fixed(m.muf10, 1)})`.padEnd(20);
    });
    lines.push([formatUTCHour(h), ...cells].join(' | ').trimEnd());
  }
  lines.push('');
  return lines;
}

/**
 * The report text, lines joined with LF. `view` holds {results (sorted band results), seasonal, origin,
 * destination (location records), solar (record), antennas (the library), settings, mode (text),
 * instant (analysis time) and now (time of writing), both Date or epoch ms, and units ("imperial",
 * the default, or "metric") for distances and heights}.
 */
export function buildReport(view) {
  const units = view?.units === 'metric' ? 'metric' : 'imperial';
  const lines = [APP_NAME, APP_TAGLINE, `Version ${APP_VERSION}`, RULE, ''];
  const results = Array.isArray(view?.results) ? view.results : [];
  if (results.length === 0) return [...lines, NO_CALCULATION_TEXT].join('\n');
  const b = results[0];
  const { origin, destination, solar } = view;
  lines.push(
    `Generated: ${isoTime(view.now)}`,
    `Analysis UTC: ${isoTime(view.instant)}`,
    `Origin: ${place(origin)}; source ${text(origin?.source, 'User entry')}; datum ${text(origin?.datum, 'WGS 84')}`,
    `Destination: ${place(destination)}; grid source ${text(destination?.grid_source, 'Resolved destination')}; ` +
      `location source ${text(destination?.source, 'User entry')}; datum ${text(destination?.datum, 'WGS 84')}`,
    `Mode: ${text(view.mode)}`,
    `Solar: F10.7 ${fixed(num(solar?.f107, 100), 0)} sfu, Kp ${fixed(num(solar?.kp, 2), 1)}, Ap ${fixed(num(solar?.ap, 7), 0)} — ${text(solar?.source)}`,
    '',
    'BEST OVERALL',
    `Band: ${b.band} m`,
    `Antenna: ${b.antenna}`,
    `Path: ${b.path_type}; ${distanceText(b.distance_miles, units, 1, { long: true })}; ${bearingText(b)}`,
    `Quality: ${b.quality}; score ${fixed(b.score, 1)}/100`,
    `Mechanism: ${b.mechanism}`,
    `Required elevation: ${fixed(b.required_elevation_deg, 1)}°; estimated hops: ${b.estimated_hops}`,
    `Power at antenna: ${fixed(b.power_at_antenna_w, 1)} W; estimated directional EIRP: ${fixed(b.eirp_dbw, 1)} dBW`,
    `Best window: ${b.best_window}`,
    `Seasonal note: ${b.seasonal_note}`,
    '',
    'BEST OPTION BY BAND',
    ...bestByBand(results).map(bandLine),
    '',
    ...ionosphereLines(view),
    'ANTENNA DEFINITIONS',
    ...(Array.isArray(view.antennas) ? view.antennas : []).map((a) => antennaLine(a, units)),
    '',
    'ADVANCED SETTINGS',
    ...ADVANCED_DEFS.map((def) => `${def.label}: ${formatSettingValue(def, view.settings?.[def.key])}`),
    '',
    'SEASONAL SUMMARY',
    ...SEASONS.map((season) => seasonLine(view.seasonal, season)),
    '',
    'MODEL DISCLOSURE',
    MODEL_DISCLOSURE,
    '',
    `Top-result assumptions: ${b.assumptions}`,
  );
  return lines.join('\n');
}

/** The report page's one-line summary of the top result, or "No calculation has been run.". */
export function reportSummary(results, units = 'imperial') {
  const b = Array.isArray(results) ? results[0] : null;
  if (!b) return NO_CALCULATION_TEXT;
  return (
    `${b.band} m using ${b.antenna}: ${b.quality} (${fixed(b.score, 1)}/100), ${b.mechanism}, ` +
    `${distanceText(b.distance_miles, units, 0, { long: true })} at ${bearingFixed(b.display_bearing_deg, 1)}° ${b.bearing_reference}.`
  );
}
