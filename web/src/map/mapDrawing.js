// Drawing the world map on a 2D canvas context, layer by layer. The geometry comes from the pure
// modules beside this one; everything here is in CSS px of the projection's drawing area.
import { rad2deg } from '../core/numbers.js';
import { cellRect, nightCells, shadeGrid, terminatorLine } from './grayline.js';
import { projectRuns, splitAtAntimeridian } from './mapLines.js';

/** Fill of the night side where no shade image can be made: a dark blue-black at 65 % opacity. */
export const NIGHT_FILL = 'rgba(4, 9, 18, 0.65)';
/** The full night shade: a near-black blue at 80 % opacity, so land and sea alike read at least 45 %
 *  darker at night than by day (at 30 % the night side was hardly darker on a dark map). */
export const NIGHT_RGB = [2, 5, 12];
export const NIGHT_ALPHA = 0.8;
/** Resolution of the shade image: one pixel per degree, smoothed when stretched over the map. */
const SHADE_COLS = 360;
const SHADE_ROWS = 180;

/** A canvas to paint the shade image on, in a page or a worker; null elsewhere. */
function scratchCanvas(ctx, w, h) {
  if (typeof OffscreenCanvas === 'function') return new OffscreenCanvas(w, h);
  const doc = ctx.canvas?.ownerDocument;
  if (!doc) return null;
  const canvas = doc.createElement('canvas');
  canvas.width = w;
  canvas.height = h;
  return canvas;
}

/**
 * Paints the night shade as one image, one pixel per degree whose opacity follows the sun's depth
 * below the horizon, stretched over the map with smoothing: a soft terminator with the twilight band
 * beyond it, and no stair-steps at high latitudes. False when no image could be made.
 */
function paintShade(ctx, projection, sun) {
  const scratch = scratchCanvas(ctx, SHADE_COLS, SHADE_ROWS);
  const sctx = scratch?.getContext('2d');
  if (!sctx || typeof sctx.createImageData !== 'function') return false;
  const image = sctx.createImageData(SHADE_COLS, SHADE_ROWS);
  const grid = shadeGrid(sun, SHADE_COLS, SHADE_ROWS);
  const [r, g, b] = NIGHT_RGB;
  for (let i = 0; i < grid.length; i++) {
    image.data[i * 4] = r;
    image.data[i * 4 + 1] = g;
    image.data[i * 4 + 2] = b;
    image.data[i * 4 + 3] = Math.round(grid[i] * NIGHT_ALPHA * 255);
  }
  sctx.putImageData(image, 0, 0);
  const x0 = projection.x(-180);
  const y0 = projection.y(90);
  ctx.imageSmoothingEnabled = true;
  ctx.drawImage(scratch, x0, y0, projection.x(180) - x0, projection.y(-90) - y0);
  return true;
}

/** Meridians every 30° (−150…150, drawn between ±80°) and parallels every 30° (−60…60). */
const MERIDIANS = [-150, -120, -90, -60, -30, 0, 30, 60, 90, 120, 150];
const PARALLELS = [-60, -30, 0, 30, 60];

function strokeRuns(ctx, runs) {
  ctx.beginPath();
  for (const run of runs) {
    if (run.length < 2) continue;
    ctx.moveTo(run[0][0], run[0][1]);
    for (let i = 1; i < run.length; i++) ctx.lineTo(run[i][0], run[i][1]);
  }
  ctx.stroke();
}

/** The background: a vertical gradient from the theme's map-top to map-bottom colour. */
export function drawBackground(ctx, projection, palette) {
  const gradient = ctx.createLinearGradient(0, 0, 0, projection.height);
  gradient.addColorStop(0, palette.mapTop);
  gradient.addColorStop(1, palette.mapBottom);
  ctx.fillStyle = gradient;
  ctx.fillRect(0, 0, projection.width, projection.height);
}

/**
 * The night side for a subsolar point ({declination rad, longitude deg}) as a smooth shade deepening
 * through twilight (6° cells, filled as one path, where no image can be made), the terminator in the theme's grayline
 * colour (1.5 px), and a small sun at the subsolar point in the same colour.
 */
export function drawGrayline(ctx, projection, sun, palette) {
  ctx.save();
  if (!paintShade(ctx, projection, sun)) {
    ctx.beginPath();
    for (const cell of nightCells(sun)) {
      const r = cellRect(cell, projection);
      ctx.rect(r.x, r.y, r.w, r.h);
    }
    ctx.fillStyle = NIGHT_FILL;
    ctx.fill();
  }
  ctx.strokeStyle = palette.grayline;
  ctx.lineWidth = 1.5;
  ctx.lineJoin = 'round';
  strokeRuns(ctx, projectRuns(splitAtAntimeridian(terminatorLine(sun)), projection));
  // The sun overhead, so the day side reads at a glance on a dark map.
  const x = projection.x(sun.longitude);
  const y = projection.y(rad2deg(sun.declination));
  ctx.fillStyle = palette.grayline;
  ctx.shadowColor = palette.grayline;
  ctx.shadowBlur = 10;
  ctx.beginPath();
  ctx.arc(x, y, 3.5, 0, 2 * Math.PI);
  ctx.fill();
  ctx.restore();
}

/** The graticule in the theme's grid colour, 1 px. */
export function drawGraticule(ctx, projection, palette) {
  ctx.save();
  ctx.strokeStyle = palette.grid;
  ctx.lineWidth = 1;
  ctx.beginPath();
  for (const lon of MERIDIANS) {
    const x = projection.x(lon);
    ctx.moveTo(x, projection.y(80));
    ctx.lineTo(x, projection.y(-80));
  }
  for (const lat of PARALLELS) {
    const y = projection.y(lat);
    ctx.moveTo(projection.x(-180), y);
    ctx.lineTo(projection.x(180), y);
  }
  ctx.stroke();
  ctx.restore();
}

function tracePolygons(ctx, shapes, projection) {
  ctx.beginPath();
  for (const shape of shapes) {
    ctx.moveTo(projection.x(shape[0][0]), projection.y(shape[0][1]));
    for (let i = 1; i < shape.length; i++) ctx.lineTo(projection.x(shape[i][0]), projection.y(shape[i][1]));
    ctx.closePath();
  }
}

/** Land filled in the theme's land colour and outlined (0.7 px); coastlines in its coast colour (0.6 px). */
export function drawLand(ctx, projection, outlines, palette) {
  ctx.save();
  ctx.lineJoin = 'round';
  tracePolygons(ctx, outlines.land, projection);
  ctx.fillStyle = palette.land;
  ctx.fill();
  ctx.strokeStyle = palette.landLine;
  ctx.lineWidth = 0.7;
  ctx.stroke();
  const coastRuns = outlines.coastlines.map((line) => line.map(([lon, lat]) => [projection.x(lon), projection.y(lat)]));
  ctx.strokeStyle = palette.coast;
  ctx.lineWidth = 0.6;
  strokeRuns(ctx, coastRuns);
  ctx.restore();
}

/**
 * One great-circle path from projected runs: first a glow (9 px, `glow` colour, blurred by 6 px), then
 * the line (2.3 px) in `colour`, dashed 6 on 4 off when `dashed`.
 */
export function drawPath(ctx, runs, { colour, glow, dashed = false }) {
  ctx.save();
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  ctx.strokeStyle = glow;
  ctx.shadowColor = glow;
  ctx.shadowBlur = 6;
  ctx.lineWidth = 9;
  strokeRuns(ctx, runs);
  ctx.shadowBlur = 0;
  ctx.shadowColor = 'transparent';
  ctx.strokeStyle = colour;
  ctx.lineWidth = 2.3;
  if (dashed) ctx.setLineDash([6, 4]);
  strokeRuns(ctx, runs);
  ctx.restore();
}

/** A station mark at (x, y): a filled circle of radius 5 with a 12 px glow, and a white centre dot. */
export function drawEndpoint(ctx, x, y, colour) {
  ctx.save();
  ctx.fillStyle = colour;
  ctx.shadowColor = colour;
  ctx.shadowBlur = 12;
  ctx.beginPath();
  ctx.arc(x, y, 5, 0, 2 * Math.PI);
  ctx.fill();
  ctx.shadowBlur = 0;
  ctx.shadowColor = 'transparent';
  ctx.fillStyle = '#ffffff';
  ctx.beginPath();
  ctx.arc(x, y, 1.7, 0, 2 * Math.PI);
  ctx.fill();
  ctx.restore();
}
