// Maidenhead grid locators and coordinate fields. The host carries an identical copy of the locator
// arithmetic (host/services/grid.cpp); both must give the same answer for every valid input, which a
// shared fixture checks on both sides.

// Pairs: field (A–R, 20° × 10°), square (0–9, 2° × 1°), subsquare (A–X, 5′ × 2.5′), extended (0–9).
// The /i flag without /u only folds ASCII letters, so a dotless ı or a long ſ never upper-cases into
// a locator letter.
const GRID_PATTERN = /^[A-R]{2}\d{2}([A-X]{2}(\d{2})?)?$/i;
const SUBSQUARE_LON = 1 / 12; // degrees
const SUBSQUARE_LAT = 1 / 24; // degrees
const CODE_A = 65;
const CODE_0 = 48;

/** True when the value, as trimmed text in any letter case, is a 4-, 6- or 8-character locator. */
export function validMaidenheadGrid(value) {
  return GRID_PATTERN.test(String(value ?? '').trim());
}

/**
 * Centre of a locator's area as [latitude, longitude] in degrees. The locator must already be upper case
 * and accepted by validMaidenheadGrid; nothing is checked here.
 */
export function maidenheadToLatLon(grid) {
  const c = (i) => grid.charCodeAt(i);
  let lon = (c(0) - CODE_A) * 20 - 180 + (c(2) - CODE_0) * 2;
  let lat = (c(1) - CODE_A) * 10 - 90 + (c(3) - CODE_0);
  let lonSize = 2;
  let latSize = 1;
  if (grid.length >= 6) {
    lon += (c(4) - CODE_A) * SUBSQUARE_LON;
    lat += (c(5) - CODE_A) * SUBSQUARE_LAT;
    lonSize = SUBSQUARE_LON;
    latSize = SUBSQUARE_LAT;
  }
  if (grid.length >= 8) {
    lonSize /= 10;
    latSize /= 10;
    lon += (c(6) - CODE_0) * lonSize;
    lat += (c(7) - CODE_0) * latSize;
  }
  return [lat + latSize / 2, lon + lonSize / 2];
}

/**
 * The 6-character upper-case locator of a point (degrees). Latitude is held just inside the poles and
 * longitude wraps, so +180 lands in the same field as −180. Non-finite input gives the empty text.
 */
export function latLonToMaidenhead(lat, lon) {
  if (!Number.isFinite(lat) || !Number.isFinite(lon)) return '';
  let y = Math.max(-89.999999, Math.min(89.999999, lat)) + 90;
  let x = (lon + 180) % 360;
  if (x < 0) x += 360;
  const fieldLon = Math.floor(x / 20);
  const fieldLat = Math.floor(y / 10);
  x -= fieldLon * 20;
  y -= fieldLat * 10;
  const squareLon = Math.floor(x / 2);
  const squareLat = Math.floor(y);
  x -= squareLon * 2;
  y -= squareLat;
  const subLon = Math.floor(x / SUBSQUARE_LON);
  const subLat = Math.floor(y / SUBSQUARE_LAT);
  return (
    String.fromCharCode(CODE_A + fieldLon, CODE_A + fieldLat) +
    String(squareLon) +
    String(squareLat) +
    String.fromCharCode(CODE_A + subLon, CODE_A + subLat)
  );
}

/**
 * A coordinate typed into a field: the number (degrees) when the trimmed text is wholly a finite number
 * within min…max (bounds included), else NaN. Blank text and missing values give NaN, not 0.
 */
export function coordinateNumber(value, min, max) {
  const text = String(value ?? '').trim();
  if (text === '') return NaN;
  const n = Number(text);
  return Number.isFinite(n) && n >= min && n <= max ? n : NaN;
}
