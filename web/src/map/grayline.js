// The night side of the earth and the terminator for a subsolar point ({declination in radians,
// longitude in degrees}): pure geometry, drawn by mapDrawing.js.
import { deg2rad, rad2deg } from '../core/numbers.js';

/** Size of one shading cell, degrees of latitude and of longitude. */
export const CELL_DEG = 6;
/** Step between terminator points, degrees of longitude. */
export const TERMINATOR_STEP_DEG = 2;

/** True when the sun is below the horizon at a place (degrees), i.e. the cosine of its zenith is < 0. */
export function isNight(lat, lon, sun) {
  const phi = deg2rad(lat);
  const dec = sun.declination;
  return Math.sin(phi) * Math.sin(dec) + Math.cos(phi) * Math.cos(dec) * Math.cos(deg2rad(lon - sun.longitude)) < 0;
}

/**
 * Every 6° × 6° cell of the map as {lat, lon, night}: the south-west corner in degrees (rows from −90,
 * columns from −180: 30 × 60 cells covering the whole map) and whether the sun is below the horizon at
 * the cell's centre.
 */
export function shadingCells(sun) {
  const cells = [];
  for (let lat = -90; lat < 90; lat += CELL_DEG) {
    for (let lon = -180; lon < 180; lon += CELL_DEG) {
      cells.push({ lat, lon, night: isNight(lat + CELL_DEG / 2, lon + CELL_DEG / 2, sun) });
    }
  }
  return cells;
}

/** The cells on the night side, each {lat, lon} of its south-west corner (degrees). */
export function nightCells(sun) {
  return shadingCells(sun).filter((c) => c.night).map(({ lat, lon }) => ({ lat, lon }));
}

/**
 * A cell's rectangle {x, y, w, h} in CSS px, widened by 1 px on every side so that neighbouring cells
 * overlap and no seam shows between them.
 */
export function cellRect(cell, projection) {
  const x0 = projection.x(cell.lon);
  const x1 = projection.x(cell.lon + CELL_DEG);
  const yTop = projection.y(cell.lat + CELL_DEG);
  const yBottom = projection.y(cell.lat);
  return { x: x0 - 1, y: yTop - 1, w: x1 - x0 + 2, h: yBottom - yTop + 2 };
}

/**
 * The terminator as {lat, lon} points (degrees) every 2° of longitude from −180 to 180: latitude =
 * atan(−cos(lon − subsolar lon) / tan(declination)). At a declination of exactly 0 (an equinox instant)
 * 0.000001 rad stands in, which turns the line into the near-vertical meridians it really is.
 */
export function terminatorLine(sun) {
  const dec = sun.declination === 0 ? 0.000001 : sun.declination;
  const points = [];
  for (let lon = -180; lon <= 180; lon += TERMINATOR_STEP_DEG) {
    points.push({ lat: rad2deg(Math.atan(-Math.cos(deg2rad(lon - sun.longitude)) / Math.tan(dec))), lon });
  }
  return points;
}

/** Depth of the sun below the horizon (degrees) at which the night shade is full: the end of nautical
 *  twilight. Between the horizon and this depth the shade deepens, which draws the twilight band. */
export const TWILIGHT_DEPTH_DEG = 12;

/** The sun's elevation at a place (degrees; negative below the horizon). */
export function sunElevation(lat, lon, sun) {
  const phi = deg2rad(lat);
  const dec = sun.declination;
  const s = Math.sin(phi) * Math.sin(dec) + Math.cos(phi) * Math.cos(dec) * Math.cos(deg2rad(lon - sun.longitude));
  return rad2deg(Math.asin(Math.max(-1, Math.min(1, s))));
}

/**
 * How much of the night shade a place gets, 0 (sun up) … 1 (sun 12° or more below the horizon), eased
 * so the terminator has no hard edge and the twilight band reads as a band.
 */
export function nightShade(lat, lon, sun) {
  const t = Math.max(0, Math.min(1, -sunElevation(lat, lon, sun) / TWILIGHT_DEPTH_DEG));
  // A quarter of the shade at the terminator itself, so the band starts visibly there.
  return t <= 0 ? 0 : 0.25 + 0.75 * t * t * (3 - 2 * t);
}

/**
 * The shade over the whole map as an alpha grid: `cols` × `rows` values 0…1, row 0 at 90° N, column 0 at
 * 180° W, each for the centre of its cell.
 */
export function shadeGrid(sun, cols = 360, rows = 180) {
  const out = new Float32Array(cols * rows);
  for (let r = 0; r < rows; r++) {
    const lat = 90 - ((r + 0.5) * 180) / rows;
    for (let c = 0; c < cols; c++) out[r * cols + c] = nightShade(lat, -180 + ((c + 0.5) * 360) / cols, sun);
  }
  return out;
}
