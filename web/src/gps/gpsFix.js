// What a GPS fix is worth to the page: its confidence grade, whether it may move "Your QTH", and the
// home-location record made from it. Pure: no page, no state.
import { greatCircle } from '../geo/greatCircle.js';
import { validMaidenheadGrid } from '../geo/maidenhead.js';

/** A move shorter than this (statute miles, about 48 m) with the same grid is receiver jitter, not travel. */
export const GPS_MIN_MOVE_MILES = 0.03;
/** Shortest time between two recalculations started by GPS moves (milliseconds). */
export const GPS_RECALC_INTERVAL_MS = 30000;

/**
 * Confidence grade of a fix: "Stale", "No fix", or from the reported accuracy (metres: High ≤ 10,
 * Medium ≤ 50, else Low), else from HDOP (High ≤ 1.5, Medium ≤ 4, else Low), else "Medium".
 */
export function gpsFixConfidence(fix) {
  if (fix?.stale) return 'Stale';
  if (!fix?.valid) return 'No fix';
  const accuracy = Number(fix.accuracy_meters);
  if (accuracy > 0) return accuracy <= 10 ? 'High' : accuracy <= 50 ? 'Medium' : 'Low';
  const hdop = Number(fix.hdop);
  if (hdop > 0) return hdop <= 1.5 ? 'High' : hdop <= 4 ? 'Medium' : 'Low';
  return 'Medium';
}

/** True for a valid, fresh fix with numeric coordinates and a valid Maidenhead grid. */
export function gpsFixUsable(fix) {
  return Boolean(
    fix?.valid && !fix.stale && Number.isFinite(fix.latitude) && Number.isFinite(fix.longitude) &&
      validMaidenheadGrid(fix.grid),
  );
}

/** The key that tells one applied fix from another: latitude and longitude with 6 decimals, and the grid. */
export function gpsFixKey(fix) {
  return `${Number(fix.latitude).toFixed(6)},${Number(fix.longitude).toFixed(6)},${fix.grid}`;
}

/** Great-circle distance (statute miles) from a home location to the fix; Infinity without a home. */
export function gpsMoveMiles(home, fix) {
  if (!home || !Number.isFinite(home.latitude) || !Number.isFinite(home.longitude)) return Infinity;
  return greatCircle(home, fix).distance;
}

/**
 * Whether a usable fix should move the home location: a forced apply always does; otherwise not the
 * fix applied last, and not a move below GPS_MIN_MOVE_MILES that stays in the same grid.
 */
export function gpsFixIsNews(fix, home, lastKey, force = false) {
  if (force) return true;
  if (gpsFixKey(fix) === lastKey) return false;
  const sameGrid = String(home?.grid ?? '').toUpperCase() === String(fix.grid).toUpperCase();
  return !(gpsMoveMiles(home, fix) < GPS_MIN_MOVE_MILES && sameGrid);
}

/**
 * The home-location record for a fix. `port` names the receiver's port in the source when known;
 * `now` (ISO text) stands in for a fix without a receive time.
 */
export function gpsHomeRecord(fix, port, now) {
  const accuracy = Number(fix.accuracy_meters);
  return {
    label: fix.grid,
    grid: fix.grid,
    latitude: fix.latitude,
    longitude: fix.longitude,
    source: port ? `Portable USB GPS (${port})` : 'Portable USB GPS',
    datum: 'WGS 84',
    location_accuracy: accuracy > 0 ? `Receiver-reported ±${accuracy.toFixed(1)} m` : 'GPS position',
    location_confidence: gpsFixConfidence(fix),
    retrieved_at: fix.received_at || now,
    portable_gps: true,
  };
}
