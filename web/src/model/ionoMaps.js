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

// Coefficients interpolated to one R12, per month: the flux changes once a day at most, so a session
// asks for the same few again and again. Kept for the last few (month, R12) pairs.
const _levels = new Map();
const LEVELS_KEPT = 24;

/** A month's maps at one R12: U_jk(R12) = U_jk(0) + (U_jk(100) − U_jk(0))·R12/100, both maps. */
function _atLevel(month, r12) {
  const key = month * 1000 + r12;
  let level = _levels.get(key);
  if (!level) {
    const maps = _monthMaps(month);
    const lerp = (data) => {
      const half = data.length / 2;
      const out = new Float64Array(half);
      for (let i = 0; i < half; i++) out[i] = data[i] + ((data[half + i] - data[i]) * r12) / 100;
      return out;
    };
    level = { foF2: lerp(maps.foF2), m3000: lerp(maps.m3000) };
    if (_levels.size >= LEVELS_KEPT) _levels.delete(_levels.keys().next().value);
    _levels.set(key, level);
  }
  return level;
}

/**
 * The Fourier coefficients of a map at a place, a_j = Σ_k U_{j,k} G_k, from coefficients already
 * interpolated to the R12 wanted. The time series is then cheap at any hour.
 */
function _fourierAt(map, coefficients, g) {
  const { fourier, functions } = map;
  const out = new Float64Array(fourier);
  // The coefficients of one geographic function lie side by side; walk them in that order.
  for (let k = 0; k < functions; k++) {
    const gk = g[k];
    const at = fourier * k;
    for (let j = 0; j < fourier; j++) out[j] += coefficients[at + j] * gk;
  }
  return out;
}

// sin jT and cos jT for j = 1 … 6 at the last UT asked for: every place and both maps share them.
const _trig = { ut: NaN, sin: new Float64Array(7), cos: new Float64Array(7) };

function _harmonics(utHours) {
  if (_trig.ut !== utHours) {
    const T = (15 * utHours - 180) * DEG;
    const s1 = Math.sin(T);
    const c1 = Math.cos(T);
    _trig.sin[1] = s1;
    _trig.cos[1] = c1;
    for (let j = 2; j < 7; j++) {
      _trig.sin[j] = _trig.sin[j - 1] * c1 + _trig.cos[j - 1] * s1;
      _trig.cos[j] = _trig.cos[j - 1] * c1 - _trig.sin[j - 1] * s1;
    }
    _trig.ut = utHours;
  }
  return _trig;
}

/**
 * Value of a map's time series at UT hours: a_0 + Σ (a_{2j−1} sin jT + a_{2j} cos jT), T = 15·UT − 180°.
 * The sine term comes first in each pair of the coefficient files.
 */
function _series(a, utHours) {
  const { sin, cos } = _harmonics(utHours);
  let v = a[0];
  for (let j = 1; 2 * j < a.length; j++) v += a[2 * j - 1] * sin[j] + a[2 * j] * cos[j];
  return v;
}

/**
 * foF2 and M(3000)F2 at one place in one month (1–12) and sunspot number R12, as a function of the UT
 * hour: {foF2(ut) MHz, m3000(ut), geographic}. Positions in degrees (north, east positive); modip from
 * modifiedDip. `geographic`, the place's geographic functions, may be handed back for another month of
 * the same place, which then needs only the month's sums.
 */
export function placeMaps(month, r12, modipDeg, latDeg, lonDeg, geographic = null) {
  const level = _atLevel(month, r12);
  const g = geographic ?? {
    f2: geographicFunctions(FOF2, modipDeg, latDeg, lonDeg),
    m3: geographicFunctions(M3000, modipDeg, latDeg, lonDeg),
  };
  const f2 = _fourierAt(FOF2, level.foF2, g.f2);
  const m3 = _fourierAt(M3000, level.m3000, g.m3);
  return { foF2: (ut) => _series(f2, ut), m3000: (ut) => _series(m3, ut), geographic: g };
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
