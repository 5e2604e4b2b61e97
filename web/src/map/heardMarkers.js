// Heard stations on the world map: a small dot per station, coloured by its band, and a ring around
// the one picked in the activity list (the path is drawn to it once it is the DX target).
import { activityRows } from '../activity/activityStore.js';

/** One colour per band, long waves warm to short waves cool, readable on the dark and light maps. */
export const BAND_COLOURS = {
  160: '#b5523b', 80: '#e0703a', 60: '#f0a03a', 40: '#f2d04b', 30: '#a8d84e', 20: '#46d07f',
  17: '#2ed9c3', 15: '#3ab0f0', 12: '#5a7cf0', 10: '#a56eff', 6: '#f06ed0',
};

/** Map points of the heard stations with a position: {latitude, longitude, colour, selected}. */
export function heardMarkers(rows = activityRows(), selectedKey = '') {
  const out = [];
  for (const r of rows) {
    const p = r.position;
    if (!p || !Number.isFinite(p.latitude) || !Number.isFinite(p.longitude)) continue;
    out.push({ latitude: p.latitude, longitude: p.longitude, colour: BAND_COLOURS[r.band] ?? '#9aa4b2', selected: r.key === selectedKey });
  }
  return out;
}

/** Draws the markers (selected last, so it stays on top). */
export function drawHeardMarkers(ctx, projection, markers) {
  const ordered = [...markers].sort((a, b) => Number(a.selected) - Number(b.selected));
  for (const m of ordered) {
    const x = projection.x(m.longitude);
    const y = projection.y(m.latitude);
    ctx.beginPath();
    ctx.arc(x, y, m.selected ? 3.5 : 2.2, 0, Math.PI * 2);
    ctx.fillStyle = m.colour;
    ctx.fill();
    if (m.selected) {
      ctx.beginPath();
      ctx.arc(x, y, 7, 0, Math.PI * 2);
      ctx.strokeStyle = m.colour;
      ctx.lineWidth = 1.5;
      ctx.stroke();
    }
  }
}
