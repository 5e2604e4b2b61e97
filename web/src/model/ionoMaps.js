// Monthly median foF2 and M(3000)F2 from the CCIR numerical maps of ITU-R P.1239 (Annex 1, § 2): a
// Fourier series in universal time whose coefficients are sums of geographic functions of the modified
// magnetic dip, the geographic latitude and the east longitude, one map set per month for R12 = 0 and
// R12 = 100, interpolated (and extrapolated) linearly in R12.
import { MAPS_BASE64 } from './ionoCoefficients.data.js';

const DEG = Math.PI / 180;
// Each map: harmonics H (2H + 1 Fourier coefficients), and how many sin^n(modip) terms each longitude
// order m = 0, 1, 2, … carries (the "if2"/"ifm3" index arrays of the coefficient files).
const FOF2 = { name: 'foF2', fourier: 13, terms: [12, 12, 9, 5, 2, 1, 1, 1, 1] };
const M3000 = { name: 'M(3000)F2', fourier: 9, terms: [7, 8, 6, 3, 2, 1, 1] };
for (const map of [FOF2, M3000]) map.functions = map.terms[0] + 2 * map.terms.slice(1).reduce((a, b) => a + b, 0);
const MONTH_FLOATS = 2 * (FOF2.fourier * FOF2.functions + M3000.fourier * M3000.functions);

let _maps = null;

/** Every month's coefficients as float32 views {foF2, m3000}, decoded from the shipped data once. */
function _monthMaps(month) {
  if (!_maps) {
    const binary = atob(MAPS_BASE64);
    const view = new DataView(new ArrayBuffer(binary.length));
    for (let i = 0; i < binary.length; i++) view.setUint8(i, binary.charCodeAt(i));
    const all = new Float64Array(binary.length / 4);
    for (let i = 0; i < all.length; i++) all[i] = view.getFloat32(i * 4, true);
    _maps = [];
    for (let m = 0; m < 12; m++) {
      const at = m * MONTH_FLOATS;
      const f2Size = 2 * FOF2.fourier * FOF2.functions;
      _maps.push({ foF2: all.subarray(at, at + f2Size), m3000: all.subarray(at + f2Size, at + MONTH_FLOATS) });
    }
  }
  return _maps[month - 1];
}

/**
 * The geographic functions G_k of a map at a place: 1, sin^n μ for n = 1 … , then for each longitude
 * order m the pairs cos^m φ sin^n μ cos mλ and cos^m φ sin^n μ sin mλ (n = 0 …), in the order of
 * P.1239 Table 1. μ modified dip, φ latitude, λ east longitude (degrees in).
 */
export function geographicFunctions(map, modipDeg, latDeg, lonDeg) {
  const sinMu = Math.sin(modipDeg * DEG);
  const cosLat = Math.cos(latDeg * DEG);
  const g = new Float64Array(map.functions);
  let k = 0;
  let p = 1;
  for (let n = 0; n < map.terms[0]; n++, p *= sinMu) g[k++] = p;
  let cosM = 1;
  for (let m = 1; m < map.terms.length; m++) {
    cosM *= cosLat;
    const c = Math.cos(m * lonDeg * DEG);
    const s = Math.sin(m * lonDeg * DEG);
    let q = cosM;
    for (let n = 0; n < map.terms[m]; n++, q *= sinMu) {
      g[k++] = q * c;
      g[k++] = q * s;
    }
  }
  return g;
}

/**
 * The Fourier coefficients of a map at a place for a month and R12: a_j = Σ_k U_{j,k} G_k, interpolated
 * linearly between the R12 = 0 and R12 = 100 maps. The time series is then cheap at any hour.
 */
function _fourierAt(map, coefficients, g, r12) {
  const { fourier, functions } = map;
  const out = new Float64Array(fourier);
  const level = functions * fourier;
  for (let j = 0; j < fourier; j++) {
    let low = 0;
    let high = 0;
    for (let k = 0; k < functions; k++) {
      low += coefficients[j + fourier * k] * g[k];
      high += coefficients[level + j + fourier * k] * g[k];
    }
    out[j] = low + ((high - low) * r12) / 100;
  }
  return out;
}

/**
 * Value of a map's time series at UT hours: a_0 + Σ (a_{2j−1} sin jT + a_{2j} cos jT), T = 15·UT − 180°.
 * The sine term comes first in each pair of the coefficient files.
 */
function _series(a, utHours) {
  const T = (15 * utHours - 180) * DEG;
  let v = a[0];
  for (let j = 1; 2 * j < a.length; j++) v += a[2 * j - 1] * Math.sin(j * T) + a[2 * j] * Math.cos(j * T);
  return v;
}

/**
 * foF2 and M(3000)F2 at one place in one month (1–12) and sunspot number R12, as a function of the UT
 * hour: {foF2(ut) MHz, m3000(ut)}. Positions in degrees (north, east positive); modip from modifiedDip.
 */
export function placeMaps(month, r12, modipDeg, latDeg, lonDeg) {
  const maps = _monthMaps(month);
  const f2 = _fourierAt(FOF2, maps.foF2, geographicFunctions(FOF2, modipDeg, latDeg, lonDeg), r12);
  const m3 = _fourierAt(M3000, maps.m3000, geographicFunctions(M3000, modipDeg, latDeg, lonDeg), r12);
  return { foF2: (ut) => _series(f2, ut), m3000: (ut) => _series(m3, ut) };
}

/** Modified dip μ (degrees) of Rawer, tan μ = I / √cos φ, from the dip I and the latitude φ (degrees). */
export function modifiedDip(dipDeg, latDeg) {
  const I = dipDeg * DEG;
  return Math.atan2(I, Math.sqrt(Math.max(1e-9, Math.cos(latDeg * DEG)))) / DEG;
}

/** The map layouts, for tests that evaluate the coefficient file by hand. */
export const MAP_LAYOUTS = { FOF2, M3000 };

/** Raw coefficient U[j][k][level] of a month's map (level 0: R12 = 0, 1: R12 = 100). */
export function coefficient(map, month, j, k, level) {
  const maps = _monthMaps(month);
  const data = map === FOF2 ? maps.foF2 : maps.m3000;
  return data[j + map.fourier * (k + map.functions * level)];
}
