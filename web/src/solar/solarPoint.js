// Where the sun stands overhead at an instant: the low-precision solar coordinates of the U.S. Naval
// Observatory ("Approximate Solar Coordinates", good to about 0.01° between 1950 and 2050).
import { deg2rad, rad2deg } from '../core/numbers.js';

const DAY_MS = 86400000;
/** Julian date of the Unix epoch and of J2000.0 (2000-01-01 12:00 TT). */
const JD_UNIX_EPOCH = 2440587.5;
const JD_J2000 = 2451545;

function mod(v, m) {
  return ((v % m) + m) % m;
}

/**
 * The subsolar point at an instant (Date or epoch ms, UTC): `declination` in radians (north positive)
 * and `longitude` in degrees (east positive, −180 ≤ lon < 180).
 */
export function solarPoint(instant) {
  const ms = instant instanceof Date ? instant.getTime() : Number(instant);
  const d = ms / DAY_MS + JD_UNIX_EPOCH - JD_J2000;
  const g = deg2rad(mod(357.529 + 0.98560028 * d, 360));
  const q = mod(280.459 + 0.98564736 * d, 360);
  const l = deg2rad(q + 1.915 * Math.sin(g) + 0.02 * Math.sin(2 * g));
  const e = deg2rad(23.439 - 0.00000036 * d);
  const declination = Math.asin(Math.sin(e) * Math.sin(l));
  const rightAscension = rad2deg(Math.atan2(Math.cos(e) * Math.sin(l), Math.cos(l)));
  const gmstHours = mod(18.697374558 + 24.06570982441908 * d, 24);
  const longitude = mod(rightAscension - 15 * gmstHours + 540, 360) - 180;
  return { declination, longitude };
}
