// Take-off angle and hop count a path needs for a reflecting layer at a given virtual height.
import { rad2deg } from '../core/numbers.js';
import { EARTH_RADIUS_KM, KM_PER_MILE } from './earth.js';

// Longest single hop (statute miles) by layer height (km, rounded): E layer, low and normal F2.
const LONGEST_HOP_MILES = { 110: 1300, 250: 2100, 300: 2500 };
const DEFAULT_LONGEST_HOP_MILES = 2400;

/**
 * Take-off elevation (degrees, 1…90) and hop count (integer ≥ 1) for a path of `miles` statute miles
 * reflected by a mirror at `virtualHeightKm` km over a spherical Earth.
 */
export function requiredElevation(miles, virtualHeightKm) {
  if (!(miles > 0)) return { elevation: 90, hops: 1 };
  const longestHop = LONGEST_HOP_MILES[Math.round(virtualHeightKm)] ?? DEFAULT_LONGEST_HOP_MILES;
  const hops = Math.max(1, Math.ceil(miles / longestHop));
  const halfAngle = (miles * KM_PER_MILE) / hops / EARTH_RADIUS_KM / 2;
  const r = EARTH_RADIUS_KM + virtualHeightKm;
  const elevation = rad2deg(Math.atan2(r * Math.cos(halfAngle) - EARTH_RADIUS_KM, r * Math.sin(halfAngle)));
  return { elevation: Math.max(1, Math.min(90, elevation)), hops };
}
