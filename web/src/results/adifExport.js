// The best path as a one-record ADIF file, so a logging program can carry the plan (band, frequency,
// mode, both grids and the score) beside the operator's contacts.
import { distanceText } from '../core/units.js';
import { APP_NAME, APP_VERSION } from '../core/constants.js';
import { BAND_FREQUENCIES } from '../core/bands.js';
import { bearingFixed, fixed } from './format.js';

/** File name of the best-path download. */
export const ADIF_FILE_NAME = 'ORVEX_DX_Path_Plan.adi';
/** The ADIF version the file declares. */
export const ADIF_VERSION = '3.1.4';

/**
 * One ADIF data specifier: "<NAME:length[:type]>value", the length counted in characters (Unicode code
 * points). An empty or absent value writes nothing.
 */
export function adifField(name, value, type = '') {
  const text = value === null || value === undefined ? '' : String(value);
  if (text === '') return '';
  return `<${name}:${[...text].length}${type ? `:${type}` : ''}>${text}`;
}

/** The ADIF mode of the route form's operating mode: "DATA" for digital weak-signal, else upper case. */
export function adifMode(mode) {
  return mode === 'Digital weak-signal' ? 'DATA' : String(mode ?? '').toUpperCase();
}

/**
 * The ADIF text for the first (best) of a result list: header (version, program id and version, EOH),
 * then one record with band, centre frequency (MHz), mode, both grids, a comment and the application
 * fields, ended by EOR; each end tag is followed by CR LF. `view` is {results, origin, destination,
 * mode, units ("imperial", the default, or "metric")}; null when there is no result or either endpoint
 * is missing.
 */
export function buildBestPathADIF(view) {
  const b = Array.isArray(view?.results) ? view.results[0] : null;
  if (!b || !view.origin || !view.destination) return null;
  const score = fixed(b.score, 1);
  const comment =
    `ORVEX path plan: ${b.quality} ${score}/100; ${b.mechanism}; ${b.antenna}; ${distanceText(b.distance_miles, view.units === 'metric' ? 'metric' : 'imperial')}; ` +
    `${bearingFixed(b.display_bearing_deg, 1)} deg ${b.bearing_reference}.`;
  const frequency = BAND_FREQUENCIES[b.band];
  const header = adifField('ADIF_VER', ADIF_VERSION) + adifField('PROGRAMID', APP_NAME) + adifField('PROGRAMVERSION', APP_VERSION);
  const record = [
    adifField('BAND', `${b.band}M`),
    // String() of a number is its shortest decimal text: 14.175, not 14.1750000001.
    adifField('FREQ', frequency === undefined ? '' : String(frequency)),
    adifField('MODE', adifMode(view.mode)),
    adifField('MY_GRIDSQUARE', view.origin.grid),
    adifField('GRIDSQUARE', view.destination.grid),
    adifField('COMMENT', comment),
    adifField('APP_ORVEX_SCORE', score, 'N'),
    adifField('APP_ORVEX_ANTENNA', b.antenna),
    adifField('APP_ORVEX_PATH', b.path_type),
  ].join('');
  return `${header}<EOH>\r\n${record}<EOR>\r\n`;
}
