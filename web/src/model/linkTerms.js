// The station side of a link, in decibels, for one antenna, band and path: gain, pointing, take-off
// angle, feedline loss and the operating mode. Operator-supplied engineering data (per-band gain, per-band
// take-off range, a measured azimuth pattern) always wins over the estimates by antenna type.
import { BAND_FREQUENCIES } from '../core/bands.js';
import { angularDiff } from '../geo/compass.js';
import { rad2deg } from '../core/numbers.js';
import { modelNum } from './settingsFallback.js';
import { normalizeTakeoffEntry } from './takeoffRange.js';

// Typical gain of a Yagi by element count, 2 to 10 elements (dBi); the model's own planning figures.
const YAGI_GAIN_DBI = [4.2, 6.5, 8, 9.3, 10.2, 11, 11.7, 12.3, 12.8];
const WIRE_GAIN_DBI = { 'Flat Top Dipole': 2.15, 'Inverted V': 1.6, 'OCF Dipole': 1.4, 'End Fed HW': 1.1, 'End Fed RW': 0 };
const VERTICAL_BASE_DBI = {
  '1/4-wave ground mounted': 1,
  '1/4-wave elevated': 1.8,
  '3/8-wave': 2.2,
  '1/2-wave': 2.1,
  '5/8-wave': 3,
  'Loaded/mobile': -1.5,
  Other: 1,
};
const GROUND_ADJUST_DB = { Poor: -3, Fair: -1.5, Good: -0.5, Excellent: 0 };
const BIDIRECTIONAL_WIRES = new Set(['Flat Top Dipole', 'Inverted V', 'OCF Dipole', 'End Fed HW']);
const MODE_BONUS_DB = { 'Digital weak-signal': 10, CW: 5, SSB: 0, AM: -5, FM: -9 };
// Speed of light in feet per microsecond: wavelength (ft) = 983.571 / f (MHz).
const FEET_PER_MICROSECOND = 983.571;

// Table and map look-ups by own key only, so a stray text such as "constructor" finds nothing.
const _own = (obj, key) =>
  obj && typeof obj === 'object' && !Array.isArray(obj) && Object.hasOwn(obj, key) ? obj[key] : undefined;
const _given = (value) => value !== undefined && value !== null && value !== '';
// A penalty of `x` dB (x ≥ 0) as a term ≤ 0, written so that no penalty is +0 and never −0.
const _penalty = (x) => (x === 0 ? 0 : -x);
const _isVerticalLoop = (antenna) => antenna?.antenna_type === 'Loop' && antenna?.loop_orientation === 'Vertical';

/** Gain of a Yagi (dBi) from its element count; counts below 2 give 2.2, beyond 10 +0.32 each up to 17. */
export function estimateYagiGain(elements) {
  const n = Math.max(0, Math.round(modelNum(elements, 0)));
  if (n <= 1) return 2.2;
  if (n <= 10) return YAGI_GAIN_DBI[n - 2];
  return Math.min(17, 12.8 + 0.32 * (n - 10));
}

/** Antenna gain G (dBi) on a band: per-band entry, else the override for every band, else by type. */
export function estimatedGain(antenna, band) {
  const perBand = _own(antenna?.gain_override_by_band, band);
  if (_given(perBand)) return modelNum(perBand, 0);
  if (_given(antenna?.gain_override_dbi)) return modelNum(antenna.gain_override_dbi, 0);
  const type = antenna?.antenna_type;
  if (type === 'Yagi Antenna') return estimateYagiGain(antenna.elements);
  if (_own(WIRE_GAIN_DBI, type) !== undefined) return WIRE_GAIN_DBI[type];
  if (type === 'Loop') return antenna.loop_orientation === 'Vertical' ? 2.8 : 2.2;
  if (type === 'Vertical') {
    const base = _own(VERTICAL_BASE_DBI, antenna.vertical_type) ?? 1;
    return base + (_own(GROUND_ADJUST_DB, antenna.ground_system) ?? -1.5);
  }
  return 0;
}

/**
 * Pointing term P0 (dB, ≤ 0) of the antenna's own directivity for a path bearing (degrees true):
 * beamwidth-based for a Yagi, broadside-based for wires and vertical loops, flat for the rest.
 */
export function orientationPenalty(antenna, bearing) {
  const type = antenna?.antenna_type;
  const orientation = modelNum(antenna?.orientation_deg, 0);
  const delta = angularDiff(orientation, bearing);
  // Both broadside directions of a wire count as its main lobe.
  const offBroadside = () => Math.min(delta, angularDiff(orientation + 180, bearing));
  if (type === 'Yagi Antenna') {
    const e = Math.max(2, modelNum(antenna.elements, 2));
    const beamwidth = Math.max(28, Math.min(80, 92 - 6.3 * e));
    if (delta <= 90) return Math.max(-30, _penalty(3 * (delta / (beamwidth / 2)) ** 2));
    // Behind the beam: a flat front-to-back figure, which can be milder than the value at 90°.
    return -Math.max(10, Math.min(25, 8 + 1.5 * e));
  }
  if (BIDIRECTIONAL_WIRES.has(type)) return _penalty(3 * (offBroadside() / 45) ** 2);
  if (type === 'End Fed RW') return -2;
  if (_isVerticalLoop(antenna)) return _penalty(3 * (offBroadside() / 50) ** 2);
  return 0;
}

/**
 * Pattern term Pi (dB, ≤ 0) from measured points [[azimuth°, relative dB], …]: the gain of the point
 * nearest the bearing (first on a tie) less the pattern's peak; 0 without points. No interpolation.
 */
export function patternAdjustment(points, bearing) {
  if (!Array.isArray(points)) return 0;
  let peak = -Infinity;
  let nearestGain = 0;
  let nearestDiff = Infinity;
  for (const point of points) {
    if (!Array.isArray(point)) continue;
    const gain = modelNum(point[1], 0);
    const diff = angularDiff(modelNum(point[0], 0), bearing);
    if (gain > peak) peak = gain;
    if (diff < nearestDiff) {
      nearestDiff = diff;
      nearestGain = gain;
    }
  }
  return peak === -Infinity ? 0 : nearestGain - peak;
}

/** Pointing term P (dB, ≤ 0) the model uses: the worse of P0 and the pattern term when a pattern exists. */
export function pointingTerm(antenna, bearing) {
  const p0 = orientationPenalty(antenna, bearing);
  const points = antenna?.pattern_data;
  const hasPoint = Array.isArray(points) && points.some((point) => Array.isArray(point));
  return hasPoint ? Math.min(p0, patternAdjustment(points, bearing)) : p0;
}

/** Take-off angle (degrees) the antenna favours on a band, from its type and height in wavelengths. */
export function preferredElevation(antenna, band) {
  const type = antenna?.antenna_type;
  if (type === 'Vertical') return antenna.vertical_type === 'Loaded/mobile' ? 14 : 10;
  if (_isVerticalLoop(antenna)) return 14;
  const mhz = _own(BAND_FREQUENCIES, band) ?? BAND_FREQUENCIES[20];
  const wavelengthFt = FEET_PER_MICROSECOND / mhz;
  const hl = Math.max(0.01, modelNum(antenna?.height_agl_ft, 20) / wavelengthFt);
  if (hl < 0.12) return 82;
  if (hl < 0.25) return 65;
  // First lobe of a horizontal antenna over a perfect ground reflection.
  const angle = rad2deg(Math.asin(Math.max(0.12, Math.min(1, 1 / (4 * hl)))));
  return Math.max(7, Math.min(60, angle));
}

/**
 * Take-off term H (dB, −16…0) for the angle a path needs (degrees): against the antenna's per-band range
 * when it has one, else against its preferred angle.
 */
export function elevationPenalty(antenna, band, requiredAngle) {
  return elevationPenaltyFor(antenna, band)(requiredAngle);
}

/**
 * The take-off term of elevationPenalty as a function of the required angle (degrees) alone, with the
 * antenna's range or preferred angle on the band read once: an analysis asks it for many angles.
 */
export function elevationPenaltyFor(antenna, band) {
  const range = normalizeTakeoffEntry(_own(antenna?.takeoff_angle_by_band, band));
  if (range) {
    const width = Math.max(8, (range.max - range.min) / 2);
    return (requiredAngle) => {
      if (requiredAngle >= range.min && requiredAngle <= range.max) return 0;
      const delta = requiredAngle < range.min ? range.min - requiredAngle : requiredAngle - range.max;
      return Math.max(-16, _penalty(3 * (delta / width) ** 2));
    };
  }
  const width = antenna?.antenna_type === 'Yagi Antenna' ? 22 : 28;
  const preferred = preferredElevation(antenna, band);
  return (requiredAngle) => Math.max(-16, _penalty(3 * ((requiredAngle - preferred) / width) ** 2));
}

/** Feedline loss L (dB, ≥ 0) on a band: the per-band entry when it is a number, else the default loss. */
export function antennaLoss(antenna, band) {
  const perBand = modelNum(_own(antenna?.feedline_loss_by_band, band), NaN);
  return Math.max(0, Number.isNaN(perBand) ? modelNum(antenna?.feedline_loss_db, 0) : perBand);
}

/** Mode bonus M (dB) of the operating mode, relative to SSB; unknown modes 0. */
export function modeBonus(mode) {
  return _own(MODE_BONUS_DB, mode) ?? 0;
}
