// The header's path graphic: a strip of the world with the day side lit by a simplified sun, three
// ionospheric layers (E, F1, F2) whose height follows F10.7 and whose ripple follows Kp, and the
// path with pulses running along it. Decorative: the map beneath it is the real one.
import { clamp, deg2rad, rad2deg } from '../core/numbers.js';
import { greatCirclePoints } from '../map/greatCirclePath.js';
import { splitAtAntimeridian } from '../map/mapLines.js';
import { withAlpha } from './canvasKit.js';

/** Smallest canvas (CSS px) the graphic is drawn on. */
export const MIN_HEADER_SIZE = Object.freeze({ width: 120, height: 54 });
/** Latitudes the strip shows, north to south. */
const LAT_TOP = 75;
const LAT_BOTTOM = -60;
/** Stand-in path when the route is not resolved: Texas to central Europe. */
const SAMPLE_ROUTE = [{ latitude: 30.5, longitude: -97 }, { latitude: 48.5, longitude: 11 }];

/** The simplified sun: declination 23.44·sin(360/365·(day − 81)) degrees, subsolar longitude 180 − 15·UTC hour. */
export function simpleSun(ms) {
  const d = new Date(ms);
  const day = (Date.UTC(d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate()) - Date.UTC(d.getUTCFullYear(), 0, 0)) / 86400000;
  const hour = d.getUTCHours() + d.getUTCMinutes() / 60 + d.getUTCSeconds() / 3600;
  return { declination: 23.44 * Math.sin(deg2rad((360 / 365) * (day - 81))), longitude: 180 - 15 * hour };
}

/** Height factor of the layers from F10.7 (sfu, 120 when missing): clamp((F10.7 − 60)/180, 0.15, 1) with F10.7 held to 60…300. */
export function layerEnergy(f107) {
  const f = Number.isFinite(f107) ? clamp(f107, 60, 300) : 120;
  return clamp((f - 60) / 180, 0.15, 1);
}

function projector(width, height) {
  return {
    x: (lon) => ((lon + 180) / 360) * width,
    y: (lat) => ((LAT_TOP - lat) / (LAT_TOP - LAT_BOTTOM)) * height,
  };
}

/**
 * The still part of the graphic (land, day glow, terminator and sun) for a size, the time's sun and
 * the colours; drawn onto `ctx`. Kept apart so the animation can reuse one drawing of it.
 */
export function drawHeaderBackdrop(ctx, width, height, scene, colours) {
  const p = projector(width, height);
  const sun = simpleSun(scene.nowMs);
  const sx = p.x(((sun.longitude + 540) % 360) - 180);
  const sy = p.y(sun.declination);
  for (const shift of [-width, 0, width]) {
    const glow = ctx.createRadialGradient(sx + shift, sy, 0, sx + shift, sy, width * 0.3);
    glow.addColorStop(0, withAlpha(colours.warn, 0.22));
    glow.addColorStop(1, withAlpha(colours.warn, 0));
    ctx.fillStyle = glow;
    ctx.fillRect(0, 0, width, height);
  }
  ctx.fillStyle = withAlpha(colours.accent, 0.14);
  ctx.strokeStyle = withAlpha(colours.accent, 0.3);
  ctx.lineWidth = 0.5;
  ctx.beginPath();
  for (const shape of scene.outlines?.land ?? []) {
    ctx.moveTo(p.x(shape[0][0]), p.y(shape[0][1]));
    for (let i = 1; i < shape.length; i += 2) ctx.lineTo(p.x(shape[i][0]), p.y(shape[i][1]));
    ctx.closePath();
  }
  ctx.fill();
  ctx.stroke();
  // Terminator of the simplified sun.
  const dec = deg2rad(sun.declination || 1e-6);
  ctx.strokeStyle = withAlpha(colours.warn, 0.55);
  ctx.lineWidth = 1;
  ctx.beginPath();
  for (let lon = -180; lon <= 180; lon += 4) {
    const lat = rad2deg(Math.atan(-Math.cos(deg2rad(lon - sun.longitude)) / Math.tan(dec)));
    if (lon === -180) ctx.moveTo(p.x(lon), p.y(lat));
    else ctx.lineTo(p.x(lon), p.y(lat));
  }
  ctx.stroke();
  ctx.fillStyle = colours.warn;
  ctx.beginPath();
  ctx.arc(sx, clamp(sy, 4, height - 4), 3, 0, 2 * Math.PI);
  ctx.fill();
}

function layers(ctx, width, height, scene, phase, colours) {
  const energy = layerEnergy(scene.f107);
  const ripple = 1 + 3 * clamp((Number(scene.kp) || 0) / 9, 0, 1);
  const specs = [['E', 0.22, colours.brand], ['F1', 0.42, colours.accent], ['F2', 0.62, colours.accent2]];
  ctx.lineWidth = 1.2;
  ctx.font = '9px sans-serif';
  ctx.textBaseline = 'middle';
  ctx.textAlign = 'left';
  for (const [label, base, colour] of specs) {
    const y0 = height * (1 - (base * 0.6 + base * 0.5 * energy));
    ctx.strokeStyle = withAlpha(colour, 0.55);
    ctx.beginPath();
    for (let x = 0; x <= width; x += 6) {
      const y = y0 + ripple * Math.sin(x / 23 + phase * 1.6 + base * 9);
      if (x === 0) ctx.moveTo(x, y);
      else ctx.lineTo(x, y);
    }
    ctx.stroke();
    ctx.fillStyle = withAlpha(colour, 0.9);
    ctx.fillText(label, 3, y0 - 5);
  }
}

function routeRuns(scene, p) {
  const ends = scene.origin && scene.destination ? [scene.origin, scene.destination] : SAMPLE_ROUTE;
  const longs = scene.origin && scene.destination ? { 'Short path': [false], 'Long path': [true] }[scene.selection] ?? [false, true] : [false];
  return longs.map((long) => splitAtAntimeridian(greatCirclePoints(ends[0], ends[1], long)).map((run) => run.map((q) => [p.x(q.lon), p.y(q.lat)])));
}

function pointAt(runs, t) {
  const all = runs.flat();
  return all[Math.min(all.length - 1, Math.max(0, Math.round(t * (all.length - 1))))];
}

/**
 * Draws the whole graphic: `backdrop` (a canvas holding drawHeaderBackdrop, or null to draw it here),
 * the layers, the route(s) with pulses (`phase` in seconds; 0 holds them still), a dot at each hop
 * boundary, the "QTH" bullseye and the "DX" diamond. Returns false on a canvas smaller than 120 × 54.
 */
export function drawV120HeaderGraphic(ctx, width, height, scene, phase, colours, backdrop = null) {
  if (width < MIN_HEADER_SIZE.width || height < MIN_HEADER_SIZE.height) return false;
  if (backdrop) ctx.drawImage(backdrop, 0, 0, width, height);
  else drawHeaderBackdrop(ctx, width, height, scene, colours);
  layers(ctx, width, height, scene, phase, colours);
  const p = projector(width, height);
  const paths = routeRuns(scene, p);
  const hops = clamp(Math.round(Number(scene.hops) || 1), 1, 8);
  paths.forEach((runs, i) => {
    const colour = i === 0 ? colours.accent : colours.accent2;
    ctx.strokeStyle = withAlpha(colour, 0.85);
    ctx.lineWidth = 1.6;
    ctx.setLineDash(i === 0 ? [] : [4, 3]);
    ctx.beginPath();
    for (const run of runs) run.forEach(([x, y], k) => (k ? ctx.lineTo(x, y) : ctx.moveTo(x, y)));
    ctx.stroke();
    ctx.setLineDash([]);
    ctx.fillStyle = colours.ink;
    for (let h = 1; h < hops; h++) {
      const [x, y] = pointAt(runs, h / hops);
      ctx.beginPath();
      ctx.arc(x, y, 1.8, 0, 2 * Math.PI);
      ctx.fill();
    }
    for (let k = 0; k < 2; k++) {
      const t = ((phase * 0.25 + k / 2 + i * 0.25) % 1 + 1) % 1;
      const [x, y] = pointAt(runs, t);
      ctx.fillStyle = withAlpha(colour, 1);
      ctx.beginPath();
      ctx.arc(x, y, 2.6, 0, 2 * Math.PI);
      ctx.fill();
    }
  });
  const [from, to] = scene.origin && scene.destination ? [scene.origin, scene.destination] : SAMPLE_ROUTE;
  const ox = p.x(from.longitude);
  const oy = p.y(clamp(from.latitude, LAT_BOTTOM, LAT_TOP));
  ctx.strokeStyle = colours.accent;
  ctx.lineWidth = 1.2;
  for (const r of [2.5, 5]) {
    ctx.beginPath();
    ctx.arc(ox, oy, r, 0, 2 * Math.PI);
    ctx.stroke();
  }
  const dx = p.x(to.longitude);
  const dy = p.y(clamp(to.latitude, LAT_BOTTOM, LAT_TOP));
  ctx.fillStyle = colours.accent2;
  ctx.beginPath();
  ctx.moveTo(dx, dy - 5);
  ctx.lineTo(dx + 5, dy);
  ctx.lineTo(dx, dy + 5);
  ctx.lineTo(dx - 5, dy);
  ctx.closePath();
  ctx.fill();
  ctx.font = '9px sans-serif';
  ctx.fillStyle = colours.ink;
  ctx.textAlign = 'left';
  ctx.textBaseline = 'bottom';
  ctx.fillText('QTH', ox + 6, oy - 2);
  ctx.fillText('DX', dx + 6, dy - 2);
  return true;
}
