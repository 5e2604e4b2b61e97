// The overview's band chart: the best score of every band, 6 m at the left to 160 m at the right,
// as a line over a shaded area, with the quick-route band ringed by a pulsing circle.
import { BAND_ORDER } from '../core/bands.js';
import { bestByBand } from '../model/ordering.js';
import { withAlpha } from './canvasKit.js';

/** Shown on the chart before any analysis. */
export const NO_CHART_TEXT = 'Run an analysis to plot comparative band opportunity.';

/** Chart points: [{band, score}] from 6 m to 160 m, each the band's best score (0 without a result). */
export function chartPoints(results) {
  const best = new Map(bestByBand(results).map((r) => [r.band, r.score]));
  return [...BAND_ORDER].reverse().map((band) => ({ band, score: Math.max(0, Math.min(100, Number(best.get(band)) || 0)) }));
}

/**
 * Draws the chart on a context of width × height CSS px. `data` is {points, quickBand, hasResults};
 * `phase` (seconds) drives the pulse, and stays 0 when motion is reduced.
 */
export function drawV120SignalChart(ctx, width, height, data, phase, colours) {
  const left = 26;
  const right = width - 10;
  const top = 12;
  const bottom = height - 20;
  ctx.font = '10px sans-serif';
  ctx.lineWidth = 1;
  ctx.strokeStyle = withAlpha(colours.line, 0.9);
  ctx.fillStyle = colours.muted;
  ctx.textAlign = 'right';
  ctx.textBaseline = 'middle';
  for (const v of [0, 50, 100]) {
    const y = bottom - ((bottom - top) * v) / 100;
    ctx.beginPath();
    ctx.moveTo(left, y);
    ctx.lineTo(right, y);
    ctx.stroke();
    ctx.fillText(String(v), left - 4, y);
  }
  const { points } = data;
  const step = (right - left) / (points.length - 1);
  const xy = points.map((p, i) => [left + i * step, bottom - ((bottom - top) * p.score) / 100]);
  ctx.textAlign = 'center';
  ctx.textBaseline = 'top';
  points.forEach((p, i) => {
    ctx.fillStyle = p.band === String(data.quickBand) ? colours.ink : colours.muted;
    ctx.fillText(p.band, xy[i][0], bottom + 5);
  });
  if (!data.hasResults) {
    ctx.fillStyle = colours.muted;
    ctx.textBaseline = 'middle';
    ctx.font = '12px sans-serif';
    ctx.fillText(NO_CHART_TEXT, (left + right) / 2, (top + bottom) / 2, right - left - 8);
    return;
  }
  const area = ctx.createLinearGradient(0, top, 0, bottom);
  area.addColorStop(0, withAlpha(colours.accent, 0.35));
  area.addColorStop(1, withAlpha(colours.accent, 0.02));
  ctx.beginPath();
  ctx.moveTo(xy[0][0], bottom);
  for (const [x, y] of xy) ctx.lineTo(x, y);
  ctx.lineTo(xy.at(-1)[0], bottom);
  ctx.closePath();
  ctx.fillStyle = area;
  ctx.fill();
  ctx.beginPath();
  xy.forEach(([x, y], i) => (i ? ctx.lineTo(x, y) : ctx.moveTo(x, y)));
  ctx.strokeStyle = colours.accent;
  ctx.lineWidth = 2;
  ctx.lineJoin = 'round';
  ctx.stroke();
  ctx.fillStyle = colours.accent;
  for (const [x, y] of xy) {
    ctx.beginPath();
    ctx.arc(x, y, 2.5, 0, 2 * Math.PI);
    ctx.fill();
  }
  const q = points.findIndex((p) => p.band === String(data.quickBand));
  if (q >= 0) {
    const pulse = (Math.sin(phase * 4) + 1) / 2;
    ctx.beginPath();
    ctx.arc(xy[q][0], xy[q][1], 6 + 4 * pulse, 0, 2 * Math.PI);
    ctx.strokeStyle = withAlpha(colours.warn, 0.9 - 0.5 * pulse);
    ctx.lineWidth = 2;
    ctx.stroke();
  }
}
