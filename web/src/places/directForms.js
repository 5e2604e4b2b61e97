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
