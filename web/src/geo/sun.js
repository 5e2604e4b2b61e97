// Position of the sun and the season, for illumination and seasonal tendencies of a path.
import { deg2rad, rad2deg } from '../core/numbers.js';

const DAY_MS = 86400000;

/**
 * Sun elevation in degrees (negative below the horizon, no refraction) at an instant (Date or epoch
 * milliseconds, UTC) and a place (degrees). NOAA general solar-position approximation (fractional-year
 * series; NOAA Global Monitoring Laboratory, "General Solar Position Calculations").
 */
export function solarElevation(instant, lat, lon) {
  const t = instant instanceof Date ? instant.getTime() : Number(instant);
  const date = new Date(t);
  const year = date.getUTCFullYear();
  // Day 1 is 1 January: whole days since 00:00 UTC on 31 December of the previous year.
  const dayOfYear = Math.floor((t - Date.UTC(year - 1, 11, 31)) / DAY_MS);
  const hour = date.getUTCHours() + date.getUTCMinutes() / 60 + date.getUTCSeconds() / 3600;
  const g = ((2 * Math.PI) / 365) * (dayOfYear - 1 + (hour - 12) / 24);
  const eqTime =
    229.18 *
    (0.000075 + 0.001868 * Math.cos(g) - 0.032077 * Math.sin(g) - 0.014615 * Math.cos(2 * g) - 0.040849 * Math.sin(2 * g));
  const decl =
    0.006918 -
    0.399912 * Math.cos(g) +
    0.070257 * Math.sin(g) -
    0.006758 * Math.cos(2 * g) +
    0.000907 * Math.sin(2 * g) -
    0.002697 * Math.cos(3 * g) +
    0.00148 * Math.sin(3 * g);
  // Only the cosine of the hour angle is used, so a negative remainder needs no correction.
  const trueSolarMinutes = (60 * hour + eqTime + 4 * lon) % 1440;
  const hourAngle = deg2rad(trueSolarMinutes / 4 - 180);
  const latR = deg2rad(lat);
  const cosZenith = Math.sin(latR) * Math.sin(decl) + Math.cos(latR) * Math.cos(decl) * Math.cos(hourAngle);
  return 90 - rad2deg(Math.acos(Math.max(-1, Math.min(1, cosZenith))));
}

const NORTHERN_SEASONS = ['Winter', 'Winter', 'Spring', 'Spring', 'Spring', 'Summer', 'Summer', 'Summer', 'Autumn', 'Autumn', 'Autumn', 'Winter'];
const SOUTHERN_SWAP = { Winter: 'Summer', Spring: 'Autumn', Summer: 'Winter', Autumn: 'Spring' };

/**
 * Meteorological season at a latitude (degrees) in a month (1–12): "Winter", "Spring", "Summer" or
 * "Autumn". The equator counts as north; southern latitudes get the opposite season.
 */
export function seasonFor(lat, month) {
  const index = ((((Math.trunc(month) - 1) % 12) + 12) % 12) || 0;
  const north = NORTHERN_SEASONS[index];
  return lat >= 0 ? north : SOUTHERN_SWAP[north];
}
