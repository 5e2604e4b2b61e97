// The horizon an antenna sees along the path, from a distance/elevation profile file.
import { rad2deg } from '../core/numbers.js';
import { modelNum } from './settingsFallback.js';

const FEET_PER_MILE = 5280;

/**
 * Profile points {miles, elevationFt} from profile text: one point per line (LF or CR LF), fields split at
 * ";", "," or tab; the distance must be a finite number above 0 and the elevation finite (blank reads as
 * 0 ft). Headers and junk lines are skipped.
 */
export function parseTerrainProfile(text) {
  const points = [];
  for (const line of String(text ?? '').split(/\r?\n/)) {
    const fields = line.trim().split(/[;,\t]/);
    if (fields.length < 2) continue;
    const miles = Number(fields[0]);
    const elevationFt = Number(fields[1]);
    if (!Number.isFinite(miles) || !Number.isFinite(elevationFt) || miles <= 0) continue;
    points.push({ miles, elevationFt });
  }
  return points;
}

// The same profile text is read for every antenna, band and path of an analysis; keep the last parse.
let _lastText = null;
let _lastPoints = [];
function _pointsOf(text) {
  if (text !== _lastText) {
    _lastPoints = parseTerrainProfile(text);
    _lastText = text;
  }
  return _lastPoints;
}

/**
 * Obstruction angle (degrees, ≥ 0) of a terrain profile ({name, text}, or null) seen from the antenna's
 * height above its site: the steepest angle up to any profile point.
 */
export function terrainProfileHorizon(antenna, profile) {
  const text = typeof profile === 'string' ? profile : profile?.text;
  if (!text) return 0;
  const eye = modelNum(antenna?.site_elevation_asl_ft, 0) + modelNum(antenna?.height_agl_ft, 20);
  let horizon = 0;
  for (const { miles, elevationFt } of _pointsOf(text)) {
    horizon = Math.max(horizon, rad2deg(Math.atan2(elevationFt - eye, miles * FEET_PER_MILE)));
  }
  return horizon;
}
