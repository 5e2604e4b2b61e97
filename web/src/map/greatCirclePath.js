// The short and long great-circle paths between two stations as points to draw, by rotating the
// origin's unit vector about the axis of the great circle (Rodrigues' rotation formula).
import { deg2rad, rad2deg } from '../core/numbers.js';
import { greatCircle } from '../geo/greatCircle.js';

/** Segments a drawn path is divided into (129 points). */
export const PATH_STEPS = 128;

/** Below this angle (radians, about 0.6 m on the ground) two stations count as one point. */
const SAME_POINT_RAD = 1e-7;

function unitVector(lat, lon) {
  const phi = deg2rad(lat);
  const lambda = deg2rad(lon);
  return [Math.cos(phi) * Math.cos(lambda), Math.cos(phi) * Math.sin(lambda), Math.sin(phi)];
}

function cross(a, b) {
  return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
}

function dot(a, b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

function scale(a, s) {
  return [a[0] * s, a[1] * s, a[2] * s];
}

function toLatLon(v) {
  const lat = rad2deg(Math.asin(Math.max(-1, Math.min(1, v[2]))));
  return { lat, lon: rad2deg(Math.atan2(v[1], v[0])) };
}

/**
 * Unit axis of the great circle from `from` to `to`. For the same point or antipodes the cross product
 * vanishes and names no circle; the circle leaving `from` on the short-path bearing (north for the
 * same point) is used then, so the long path of a station to itself runs south around the earth, as
 * its bearing of 180° says.
 */
function circleAxis(a, b, from, to) {
  const n = cross(a, b);
  const len = Math.hypot(...n);
  if (len > 1e-12) return scale(n, 1 / len);
  const { bearing } = greatCircle(from, to);
  const phi = deg2rad(from.latitude);
  const lambda = deg2rad(from.longitude);
  const north = [-Math.sin(phi) * Math.cos(lambda), -Math.sin(phi) * Math.sin(lambda), Math.cos(phi)];
  const east = [-Math.sin(lambda), Math.cos(lambda), 0];
  const beta = deg2rad(bearing);
  const heading = [0, 1, 2].map((i) => Math.cos(beta) * north[i] + Math.sin(beta) * east[i]);
  const axis = cross(a, heading);
  return scale(axis, 1 / (Math.hypot(...axis) || 1));
}

/**
 * Points {lat, lon} (degrees) along the great circle from `from` to `to` (records with `latitude` and
 * `longitude` in degrees): 129 points of the short path, or with `long` of the long path the other way
 * around the earth. The short path between two stations at the same place is that one point.
 */
export function greatCirclePoints(from, to, long = false) {
  const a = unitVector(from.latitude, from.longitude);
  const b = unitVector(to.latitude, to.longitude);
  const omega = Math.acos(Math.max(-1, Math.min(1, dot(a, b))));
  if (!long && omega < SAME_POINT_RAD) return [toLatLon(a)];
  const axis = circleAxis(a, b, from, to);
  const k = long ? scale(axis, -1) : axis;
  const sweep = long ? 2 * Math.PI - omega : omega;
  const kxa = cross(k, a);
  const points = [];
  for (let i = 0; i <= PATH_STEPS; i++) {
    const theta = (sweep * i) / PATH_STEPS;
    // Rodrigues: v = a cos θ + (k × a) sin θ + k (k · a)(1 − cos θ); k · a is 0 for an axis ⟂ a.
    const c = Math.cos(theta);
    const s = Math.sin(theta);
    const kDotA = dot(k, a) * (1 - c);
    points.push(toLatLon([0, 1, 2].map((j) => a[j] * c + kxa[j] * s + k[j] * kDotA)));
  }
  return points;
}
