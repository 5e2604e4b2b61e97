// Great-circle geometry between two stations on a spherical Earth.
import { deg2rad, rad2deg } from '../core/numbers.js';
import { EARTH_RADIUS_MILES, LONG_PATH_TOTAL_MILES } from './earth.js';

/**
 * Short-path distance (statute miles) and initial bearing (degrees true, 0 ≤ b < 360) from `from` to
 * `to`, each a record with `latitude` and `longitude` in degrees. Identical points give 0 and 0.
 */
export function greatCircle(from, to) {
  const phi1 = deg2rad(from.latitude);
  const phi2 = deg2rad(to.latitude);
  const dPhi = deg2rad(to.latitude - from.latitude);
  const dLambda = deg2rad(to.longitude - from.longitude);
  const sinHalfPhi = Math.sin(dPhi / 2);
  const sinHalfLambda = Math.sin(dLambda / 2);
  const a = sinHalfPhi * sinHalfPhi + Math.cos(phi1) * Math.cos(phi2) * sinHalfLambda * sinHalfLambda;
  const c = 2 * Math.atan2(Math.sqrt(a), Math.sqrt(Math.max(0, 1 - a)));
  const y = Math.sin(dLambda) * Math.cos(phi2);
  const x = Math.cos(phi1) * Math.sin(phi2) - Math.sin(phi1) * Math.cos(phi2) * Math.cos(dLambda);
  return { distance: EARTH_RADIUS_MILES * c, bearing: (rad2deg(Math.atan2(y, x)) + 360) % 360 };
}

/**
 * Long-path counterpart of a short path {distance, bearing}: 24901 miles less the short distance (never
 * below 0) and the reverse bearing (degrees, 0 ≤ b < 360).
 */
export function longPath(shortPath) {
  return {
    distance: Math.max(0, LONG_PATH_TOTAL_MILES - shortPath.distance),
    bearing: (shortPath.bearing + 180) % 360,
  };
}

/**
 * Midpoint of the short great-circle arc between two records with `latitude`/`longitude` (degrees):
 * {lat, lon} in degrees with −180 ≤ lon < 180.
 */
export function midpoint(from, to) {
  const phi1 = deg2rad(from.latitude);
  const phi2 = deg2rad(to.latitude);
  const lambda1 = deg2rad(from.longitude);
  const dLambda = deg2rad(to.longitude - from.longitude);
  const bx = Math.cos(phi2) * Math.cos(dLambda);
  const by = Math.cos(phi2) * Math.sin(dLambda);
  const lat = Math.atan2(Math.sin(phi1) + Math.sin(phi2), Math.sqrt((Math.cos(phi1) + bx) ** 2 + by ** 2));
  const lon = lambda1 + Math.atan2(by, Math.cos(phi1) + bx);
  return { lat: rad2deg(lat), lon: ((rad2deg(lon) + 540) % 360) - 180 };
}
