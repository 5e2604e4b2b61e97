// The basic maximum usable frequency of a path, hour by hour, after ITU-R P.533 (Annex 1, §§ 2–3) on the
// ionosphere of ITU-R P.1239: foF2 and M(3000)F2 from the numerical maps at the path's control points,
// the F2-layer MUF for the hop length, the E-layer MUF for short hops, and the decile factors that give
// the MUF exceeded on 10 % and on 90 % of the days of the month.
import geomagnetism from 'geomagnetism';
import { EARTH_RADIUS_KM, EARTH_RADIUS_MILES, KM_PER_MILE } from '../geo/earth.js';
import { placeMaps, modifiedDip } from './ionoMaps.js';
import { foEAtZenith, foEDay } from './eLayer.js';
import { decileFactors, supportProbability } from './foF2Deciles.js';

const DEG = Math.PI / 180;
const HOUR_MS = 3600000;
const DAY_MS = 24 * HOUR_MS;
// One control point at the midpoint up to this path length; beyond, two points this far in from each end.
const MIDPOINT_LIMIT_KM = 4000;
const F2_END_KM = 2000;
// E modes: one hop up to 2000 km (midpoint), two hops up to 4000 km (points 1000 km from each end).
const E_HOP_KM = 2000;
const E_LIMIT_KM = 4000;
const E_HEIGHT_KM = 110;
// The E layer varies far less within the month than F2; its MUF deciles are taken as ±5 %.
const E_DECILES = { lower: 0.95, upper: 1.05 };
// The maps hold for R12 up to about 160; foF2 saturates beyond.
const R12_MAX = 160;
// The 10.7 cm flux the E-layer formula is used over (sfu): the quietest sun to beyond any cycle seen.
const FLUX_MIN = 60;
const FLUX_MAX = 400;
// Electron gyrofrequency per unit of field: e / (2π m_e) = 27.99 Hz/nT, in MHz/nT.
const GYRO_MHZ_PER_NT = 2.799e-5;
const FIELD_HEIGHT_KM = 300;

/**
 * Twelve-month smoothed sunspot number R12 from the 10.7 cm flux Φ (sfu), inverting the relation
 * Φ = 63.7 + 0.728·R12 + 0.00089·R12² (ITU-R P.371); 0 at and below 63.7 sfu.
 */
export function sunspotFromFlux(flux) {
  const f = Math.max(63.7, Number(flux) || 0);
  return (Math.sqrt(0.728 ** 2 + 4 * 0.00089 * (f - 63.7)) - 0.728) / (2 * 0.00089);
}

/**
 * The point `km` along the great circle leaving `from` ({latitude, longitude}) on bearing `bearingDeg`,
 * on the sphere the path distances are measured on.
 */
export function pointAlong(from, bearingDeg, km) {
  const d = km / (EARTH_RADIUS_MILES * KM_PER_MILE);
  const p1 = from.latitude * DEG;
  const t = bearingDeg * DEG;
  const p2 = Math.asin(Math.sin(p1) * Math.cos(d) + Math.cos(p1) * Math.sin(d) * Math.cos(t));
  const l2 = from.longitude * DEG + Math.atan2(Math.sin(t) * Math.sin(d) * Math.cos(p1), Math.cos(d) - Math.sin(p1) * Math.sin(p2));
  return { lat: p2 / DEG, lon: ((((l2 / DEG + 540) % 360) + 360) % 360) - 180 };
}

/**
 * Control points of a path of `km` kilometres, as distances from its start: {f2: [km], e: [km]}, with
 * the hop length each layer's MUF is worked out for ({f2Hop, eHop}, eHop null when E modes do not reach).
 */
export function controlPoints(km) {
  const f2 = km <= MIDPOINT_LIMIT_KM ? [km / 2] : [F2_END_KM, km - F2_END_KM];
  let e = [];
  if (km <= E_HOP_KM) e = [km / 2];
  else if (km <= E_LIMIT_KM) e = [E_HOP_KM / 2, km - E_HOP_KM / 2];
  return { f2, e, f2Hop: Math.min(km, MIDPOINT_LIMIT_KM), eHop: km <= E_HOP_KM ? km : km <= E_LIMIT_KM ? E_HOP_KM : null };
}

// The distance factor C_d of P.533 as a polynomial in Z = 1 − 2D/dmax.
function _cd(Z) {
  return 0.74 + Z * (-0.591 + Z * (-0.424 + Z * (-0.09 + Z * (0.088 + Z * (0.181 + Z * 0.096)))));
}

/**
 * F2-layer basic MUF (MHz) for a hop of `hopKm` from foF2, M(3000)F2, foE and the gyrofrequency fH
 * (MHz) at the control point (P.533 § 3.5): B from M(3000)F2 and x = foF2/foE, the longest hop dmax
 * (at most 4000 km), and for a hop beyond dmax the lowest-order mode's hop D/n. Returns {muf, dmax}.
 */
export function f2Muf(hopKm, fof2, m3000, fo_e, fH) {
  const x = Math.max(2, fof2 / Math.max(fo_e, 1e-6));
  const B = m3000 - 0.124 + (m3000 * m3000 - 4) * (0.0215 + 0.005 * Math.sin(7.854 / x - 1.9635));
  const x2 = 1 / (x * x);
  const dmax = Math.min(4000, 4780 + (12610 + x2 * (2140 + x2 * (-49720 + x2 * 688900))) * (1 / B - 0.303));
  const hop = hopKm <= dmax ? hopKm : hopKm / Math.ceil(hopKm / dmax);
  const ratio = _cd(1 - (2 * hop) / dmax) / _cd(1 - 6000 / dmax);
  return { muf: (1 + ratio * (B - 1)) * fof2 + (fH / 2) * (1 - hop / dmax), dmax };
}

/** E-layer basic MUF (MHz) for a hop of `hopKm`: foE times the secant of the incidence angle at 110 km. */
export function eMuf(hopKm, fo_e) {
  const theta = hopKm / (2 * EARTH_RADIUS_KM);
  const tanI = (EARTH_RADIUS_KM * Math.sin(theta)) / (EARTH_RADIUS_KM + E_HEIGHT_KM - EARTH_RADIUS_KM * Math.cos(theta));
  return fo_e * Math.sqrt(1 + tanI * tanI);
}

/**
 * The sun on one UTC day (epoch day number), taken at its noon with the NOAA fractional-year series the
 * sun elevation uses: {month 1–12, declination (degrees), equation of time (minutes)}. Within a day they
 * move too little to matter to foE.
 */
function _sunOfDay(dayNumber) {
  // The day's start is a valid date whenever the instant is; its noon may not be, at the very ends.
  const start = dayNumber * DAY_MS;
  const date = new Date(start);
  const month = date.getUTCMonth() + 1;
  const counted = Math.floor((start - Date.UTC(date.getUTCFullYear(), 0, 1)) / DAY_MS) + 1;
  const dayOfYear = Number.isFinite(counted) ? counted : Math.round(30.44 * (month - 1) + 15);
  const g = ((2 * Math.PI) / 365) * (dayOfYear - 1);
  const decl =
    0.006918 - 0.399912 * Math.cos(g) + 0.070257 * Math.sin(g) - 0.006758 * Math.cos(2 * g) + 0.000907 * Math.sin(2 * g) -
    0.002697 * Math.cos(3 * g) + 0.00148 * Math.sin(3 * g);
  const eqTime =
    229.18 * (0.000075 + 0.001868 * Math.cos(g) - 0.032077 * Math.sin(g) - 0.014615 * Math.cos(2 * g) - 0.040849 * Math.sin(2 * g));
  return { month, decl: decl / DEG, sinDecl: Math.sin(decl), cosDecl: Math.cos(decl), eqTime };
}

/** Solar zenith angle (degrees) at a place {sinLat, cosLat, lon} at `ut` hours on a day of _sunOfDay. */
function _zenith(p, sun, ut) {
  const hourAngle = ((60 * ut + sun.eqTime + 4 * p.lon) / 4 - 180) * DEG;
  const c = p.sinLat * sun.sinDecl + p.cosLat * sun.cosDecl * Math.cos(hourAngle);
  return Math.acos(Math.max(-1, Math.min(1, c))) / DEG;
}

let _field = null;
// The field at a place is the same for every run of a year; an operator runs the same routes again
// and again, and each point costs as much as a whole hour of the MUF.
const _points = new Map();
const POINTS_KEPT = 64;

// The years the package's World Magnetic Models cover; other years take the nearest one.
const WMM_FIRST_YEAR = 2015;
const WMM_LAST_YEAR = 2029;

/** Magnetic dip and total field at 300 km from the World Magnetic Model (the one nearest the date). */
function _magnetic(lat, lon, ms) {
  const year = Math.min(WMM_LAST_YEAR, Math.max(WMM_FIRST_YEAR, new Date(ms).getUTCFullYear()));
  const key = `${year} ${lat} ${lon}`;
  let found = _points.get(key);
  if (!found) {
    if (!_field || _field.year !== year) {
      _field = { year, model: geomagnetism.model(new Date(Date.UTC(year, 6, 1)), { allowOutOfBoundsModel: true }) };
    }
    const point = _field.model.point([lat, lon, FIELD_HEIGHT_KM]);
    found = { dip: point.incl, fH: point.f * GYRO_MHZ_PER_NT };
    if (_points.size >= POINTS_KEPT) _points.delete(_points.keys().next().value);
    _points.set(key, found);
  }
  return found;
}

/**
 * The hour-by-hour MUF of one path: `from` ({latitude, longitude}), initial bearing `bearingDeg` and
 * length `miles`, under a 10.7 cm flux (sfu). `at(ms)` gives {muf50, muf10, muf90, layer ("F2" or "E")}
 * in MHz for an instant; each month's control-point maps are worked out once and kept.
 */
export function pathMufModel(from, bearingDeg, miles, fluxIn) {
  const km = Number.isFinite(miles) ? Math.max(0, miles) * KM_PER_MILE : 0;
  const cps = controlPoints(km);
  // A damaged or absurd flux must not make the E layer infinite or imaginary.
  const flux = Math.min(FLUX_MAX, Math.max(FLUX_MIN, Number.isFinite(fluxIn) ? fluxIn : 100));
  const r12 = Math.min(R12_MAX, sunspotFromFlux(flux));
  const places = new Map();
  const place = (distance, ms) => {
    const key = distance;
    let p = places.get(key);
    if (!p) {
      const { lat, lon } = pointAlong(from, bearingDeg, distance);
      const { dip, fH } = _magnetic(lat, lon, ms);
      p = {
        lat, lon, fH, sinLat: Math.sin(lat * DEG), cosLat: Math.cos(lat * DEG), modip: modifiedDip(dip, lat),
        months: new Map(), geo: null, eDay: null, eParts: null,
      };
      places.set(key, p);
    }
    return p;
  };
  const mapsOf = (p, month) => {
    let maps = p.months.get(month);
    if (!maps) {
      maps = placeMaps(month, r12, p.modip, p.lat, p.lon, p.geo);
      p.geo = maps.geographic;
      p.months.set(month, maps);
    }
    return maps;
  };
  const days = new Map();
  const foEAt = (p, sun, ut) => {
    if (p.eDay !== sun) {
      p.eDay = sun;
      p.eParts = foEDay(flux, p.lat, sun.decl);
    }
    return foEAtZenith(p.eParts, _zenith(p, sun, ut));
  };
  return {
    r12,
    controlPoints: cps,
    /** {muf50, muf10, muf90, layer} in MHz at an instant (epoch ms). */
    at(ms) {
      const dayNumber = Math.floor(ms / DAY_MS);
      let sun = days.get(dayNumber);
      if (!sun) {
        sun = _sunOfDay(dayNumber);
        days.set(dayNumber, sun);
      }
      const { month } = sun;
      const ut = (ms - dayNumber * DAY_MS) / HOUR_MS;
      let muf50 = Infinity;
      let governing = null;
      for (const distance of cps.f2) {
        const p = place(distance, ms);
        const maps = mapsOf(p, month);
        const fof2 = Math.max(0.5, maps.foF2(ut));
        const muf = f2Muf(cps.f2Hop, fof2, maps.m3000(ut), foEAt(p, sun, ut), p.fH).muf;
        if (muf < muf50) {
          muf50 = muf;
          governing = p;
        }
      }
      let { lower, upper } = decileFactors(month, governing.lat, ut + governing.lon / 15, r12);
      let layer = 'F2';
      let eLowest = Infinity;
      for (const distance of cps.e) eLowest = Math.min(eLowest, eMuf(cps.eHop, foEAt(place(distance, ms), sun, ut)));
      if (cps.e.length > 0 && eLowest > muf50) {
        muf50 = eLowest;
        layer = 'E';
        ({ lower, upper } = E_DECILES);
      }
      return { muf50, muf10: muf50 * upper, muf90: muf50 * lower, layer, lower, upper };
    },
    /** The 24 whole hours of the UTC day that holds `ms`, as `at` gives them. */
    day(ms) {
      const start = Math.floor(ms / DAY_MS) * DAY_MS;
      const hours = [];
      for (let h = 0; h < 24; h++) hours.push(this.at(start + h * HOUR_MS));
      return hours;
    },
  };
}

const OPEN = Object.freeze({ open: true, closed: false, factor: 1 });
const CLOSED = Object.freeze({ open: false, closed: true, factor: 0 });

/**
 * How far a band's frequency `f` (MHz) is carried by the path's ionosphere at one hour, from `at`'s
 * record: {open: f ≤ MUF90 (the score stands), closed: f > MUF10, factor: 1 when open, else P.533's
 * probability that f is supported}.
 */
export function mufGate(f, muf) {
  if (f <= muf.muf90) return OPEN;
  if (f > muf.muf10) return CLOSED;
  return { open: false, closed: false, factor: supportProbability(f, muf.muf50, muf.lower, muf.upper) };
}
