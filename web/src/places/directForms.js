// Endpoint texts that need no search: a Maidenhead grid or a latitude/longitude pair.
import { coordinateNumber, latLonToMaidenhead, maidenheadToLatLon, validMaidenheadGrid } from '../geo/maidenhead.js';

// A decimal number as the host's coordinate parser reads one: sign, digits, fraction, exponent. Hex,
// "Infinity" and the like are not coordinates, so both sides accept the same pairs.
const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

/** ASCII letters upper-cased; other characters unchanged (so "ſ" never turns into a locator "S"). */
function asciiUpper(text) {
  return text.replace(/[a-z]+/g, (run) => run.toUpperCase());
}

/** The text as a grid locator with all white space removed, or null when it is not one. */
function gridOf(text) {
  const compact = asciiUpper(text).replace(/\s+/g, '');
  return validMaidenheadGrid(compact) ? compact : null;
}

/** The text as a latitude/longitude pair in degrees (split at ";", "," and white space), or null. */
export function coordinatePair(text) {
  const parts = String(text ?? '')
    .trim()
    .split(/[;,\s]+/)
    .filter(Boolean);
  if (parts.length !== 2 || !parts.every((part) => DECIMAL.test(part))) return null;
  const latitude = coordinateNumber(parts[0], -90, 90);
  const longitude = coordinateNumber(parts[1], -180, 180);
  if (Number.isNaN(latitude) || Number.isNaN(longitude)) return null;
  return { latitude, longitude };
}

/**
 * A location record for a grid (centre of its square) or a coordinate pair (degrees, latitude first),
 * or null when the text is neither. No search is made.
 */
export function resolveLocationDirect(text) {
  const grid = gridOf(String(text ?? ''));
  if (grid) {
    const [latitude, longitude] = maidenheadToLatLon(grid);
    return {
      label: grid,
      latitude,
      longitude,
      grid,
      source: 'Maidenhead grid center',
      grid_source: 'Manual Route grid',
      datum: 'WGS 84',
    };
  }
  const pair = coordinatePair(text);
  if (!pair) return null;
  return {
    label: `${pair.latitude.toFixed(5)}, ${pair.longitude.toFixed(5)}`,
    latitude: pair.latitude,
    longitude: pair.longitude,
    grid: latLonToMaidenhead(pair.latitude, pair.longitude),
    source: 'Manual coordinates',
    grid_source: 'Calculated from manual coordinates',
    datum: 'WGS 84',
  };
}

// Texts an operator meant as a locator: letter pairs and digit pairs in locator order, 4–10 characters.
const GRID_LIKE = /^[A-Z]{2}\d{2}([A-Z0-9]{1,6})?$/;

/** Why a text that looks like a locator is not one: the first character pair that breaks the rules. */
function gridProblem(grid) {
  if (!/^[A-R]{2}$/.test(grid.slice(0, 2))) return `${grid} is not a grid locator: the first two letters run A–R.`;
  const rest = grid.slice(4);
  if (rest.length % 2 !== 0 || rest.length > 4) return `${grid} is not a grid locator: a locator has 4, 6 or 8 characters.`;
  if (rest && !/^[A-X]{2}/.test(rest)) return `${grid} is not a grid locator: the fifth and sixth characters are letters A–X.`;
  if (rest.length === 4 && !/^\d{2}$/.test(rest.slice(2))) return `${grid} is not a grid locator: the seventh and eighth characters are digits.`;
  return `${grid} is not a grid locator.`;
}

/**
 * What is wrong with a text meant as a locator or a coordinate pair ("ZZ99 is not a grid locator: the
 * first two letters run A–R", "latitude 91 is outside −90…90"), or '' when it is neither kind of text
 * (a place name) or is valid. Said before any search, so the operator is not sent to an online look-up
 * for a typing slip.
 */
export function directFormProblem(text) {
  const raw = String(text ?? '').trim();
  if (!raw || resolveLocationDirect(raw)) return '';
  const compact = asciiUpper(raw).replace(/\s+/g, '');
  if (GRID_LIKE.test(compact)) return gridProblem(compact);
  const parts = raw.split(/[;,\s]+/).filter(Boolean);
  if (parts.length === 2 && parts.every((part) => DECIMAL.test(part))) {
    const [lat, lon] = parts.map(Number);
    if (!(Math.abs(lat) <= 90)) return `Latitude ${parts[0]} is outside −90…90 (latitude first, then longitude).`;
    if (!(Math.abs(lon) <= 180)) return `Longitude ${parts[1]} is outside −180…180.`;
  }
  return '';
}
