// The overview's antenna dial for the focus result: where the antenna points against where the path
// goes, how much gain it has there, and the take-off angle the path needs.
import { clamp, deg2rad } from '../core/numbers.js';
import { withAlpha } from './canvasKit.js';

/** Shown on the dial before any analysis. */
export const NO_DIAL_TEXT = 'Run analysis';
/** Half-width of the wedge drawn around the antenna's azimuth, degrees. */
const WEDGE_DEG = 18;

/** The dial's figures for a result and its antenna: {azimuth, bearing, gain, takeoff} in degrees and dBi; null without a result. */
export function dialFigures(result, antenna) {
  if (!result) return null;
  return {
    azimuth: Number(antenna?.orientation_deg) || 0,
    bearing: Number(result.azimuth_deg) || 0,
    gain: Number(result.estimated_gain_dbi) || 0,
    takeoff: Number(result.required_elevation_deg) || 0,
  };
}

/** Fraction of the gain arc filled for a gain in dBi: clamp((gain + 5) / 25, 0, 1). */
export function gainFraction(gain) {
  return clamp((gain + 5) / 25, 0, 1);
}

// Compass angle (0 = north, clockwise) to canvas angle.
const canvasAngle = (deg) => deg2rad(deg - 90);

function arrow(ctx, cx, cy, deg, length, colour, width) {
  const a = canvasAngle(deg);
  const x = cx + Math.cos(a) * length;
  const y = cy + Math.sin(a) * length;
  ctx.strokeStyle = colour;
  ctx.fillStyle = colour;
  ctx.lineWidth = width;
  ctx.beginPath();
  ctx.moveTo(cx, cy);
  ctx.lineTo(x, y);
  ctx.stroke();
  ctx.beginPath();
  ctx.moveTo(x, y);
  ctx.lineTo(x - Math.cos(a - 0.4) * 8, y - Math.sin(a - 0.4) * 8);
  ctx.lineTo(x - Math.cos(a + 0.4) * 8, y - Math.sin(a + 0.4) * 8);
  ctx.closePath();
  ctx.fill();
}

function rose(ctx, cx, cy, r, colours) {
  ctx.strokeStyle = withAlpha(colours.line, 1);
  ctx.lineWidth = 1;
  ctx.beginPath();
  ctx.arc(cx, cy, r, 0, 2 * Math.PI);
  ctx.stroke();
  ctx.beginPath();
  for (let deg = 0; deg < 360; deg += 15) {
    const a = canvasAngle(deg);
    const inner = deg % 90 === 0 ? r - 8 : r - 4;
    ctx.moveTo(cx + Math.cos(a) * inner, cy + Math.sin(a) * inner);
    ctx.lineTo(cx + Math.cos(a) * r, cy + Math.sin(a) * r);
  }
  ctx.stroke();
  ctx.fillStyle = colours.muted;
  ctx.font = '10px sans-serif';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  for (const [label, deg] of [['N', 0], ['E', 90], ['S', 180], ['W', 270]]) {
    const a = canvasAngle(deg);
    ctx.fillText(label, cx + Math.cos(a) * (r + 9), cy + Math.sin(a) * (r + 9));
  }
}

/**
 * Draws the dial on a context of width × height CSS px: compass rose, a ±18° wedge and a short arrow
 * along the antenna's azimuth, a long arrow along the path bearing with a dot moving outward, the gain
 * arc, and an inset with the take-off angle. `phase` (seconds) moves the dot; 0 keeps it still.
 */
export function drawV120AntennaAnalysis(ctx, width, height, dial, phase, colours) {
  const inset = Math.min(90, width * 0.3);
  const cx = (width - inset) / 2;
  const cy = height / 2;
  const r = Math.max(10, Math.min(cx, cy) - 16);
  rose(ctx, cx, cy, r, colours);
  if (!dial) {
    ctx.fillStyle = colours.muted;
    ctx.font = '12px sans-serif';
    ctx.fillText(NO_DIAL_TEXT, cx, cy);
    return;
  }
  // Gain arc around the rose, from north clockwise in proportion to the gain.
  ctx.lineWidth = 4;
  ctx.strokeStyle = withAlpha(colours.line, 0.8);
  ctx.beginPath();
  ctx.arc(cx, cy, r + 3, 0, 2 * Math.PI);
  ctx.stroke();
  ctx.strokeStyle = colours.good;
  ctx.beginPath();
  ctx.arc(cx, cy, r + 3, canvasAngle(0), canvasAngle(360 * gainFraction(dial.gain)));
  ctx.stroke();
  // The antenna's main direction.
  ctx.fillStyle = withAlpha(colours.accent2, 0.25);
  ctx.beginPath();
  ctx.moveTo(cx, cy);
  ctx.arc(cx, cy, r * 0.9, canvasAngle(dial.azimuth - WEDGE_DEG), canvasAngle(dial.azimuth + WEDGE_DEG));
  ctx.closePath();
  ctx.fill();
  arrow(ctx, cx, cy, dial.azimuth, r * 0.5, colours.accent2, 2);
  // The path, with a dot travelling outward along it.
  arrow(ctx, cx, cy, dial.bearing, r * 0.92, colours.accent, 2);
  const t = phase ? (phase * 0.6) % 1 : 0.6;
  const a = canvasAngle(dial.bearing);
  ctx.fillStyle = colours.ink;
  ctx.beginPath();
  ctx.arc(cx + Math.cos(a) * r * 0.85 * t, cy + Math.sin(a) * r * 0.85 * t, 2.5, 0, 2 * Math.PI);
  ctx.fill();
  // Take-off inset: a horizon and the angle above it.
  const ix = width - inset + 6;
  const iy = height - 22;
  const len = inset - 16;
  ctx.strokeStyle = colours.muted;
  ctx.lineWidth = 1;
  ctx.beginPath();
  ctx.moveTo(ix, iy);
  ctx.lineTo(ix + len, iy);
  ctx.stroke();
  const e = deg2rad(clamp(dial.takeoff, 0, 90));
  ctx.strokeStyle = colours.warn;
  ctx.lineWidth = 2;
  ctx.beginPath();
  ctx.moveTo(ix, iy);
  ctx.lineTo(ix + Math.cos(e) * len, iy - Math.sin(e) * len);
  ctx.stroke();
  ctx.fillStyle = colours.ink;
  ctx.font = '11px sans-serif';
  ctx.textAlign = 'left';
  ctx.textBaseline = 'top';
  ctx.fillText(`${dial.takeoff.toFixed(1)}° take-off`, ix, iy + 5, len + 10);
  ctx.fillText(`${dial.gain.toFixed(1)} dBi`, ix, 6, len + 10);
}
