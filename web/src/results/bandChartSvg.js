// The hour-by-hour band chart as SVG text: a 24-hour × band grid coloured by score, the path's median
// MUF drawn over it with the range between its 90 % and 10 % values shaded, the analysis hour and
// sunrise and sunset at both ends marked. Pure: it reads only the grid it is given (see hourlyBandGrid).
import { BAND_FREQUENCIES } from '../core/bands.js';
import { esc } from '../core/dom.js';
import { quality } from '../geo/grades.js';
import { fixed } from './format.js';

const HOUR_MS = 3600000;
// A band chart with one row spreads it over this frequency ratio either side of the band.
const SINGLE_ROW_RATIO = 1.4;

/** Fill colour of a cell: red at 0 through amber to green at 100; closed cells stay dark. */
export function scoreColour(score, closed) {
  if (closed) return 'var(--band-closed, #1b232c)';
  const s = Math.max(0, Math.min(100, Number(score) || 0));
  return `hsl(${Math.round((130 * s) / 100)}, 62%, ${Math.round(30 + s * 0.12)}%)`;
}

/** The grade a cell shows: "Closed" above the MUF, else the grade of its score. */
export function cellGrade(cell) {
  return cell.closed ? 'Closed' : quality(cell.score);
}

/**
 * Maps a frequency (MHz) to a y position between band rows: linear in log frequency between the
 * centres of neighbouring rows, extended past the ends at the nearest pair's spacing and kept inside
 * [top, bottom]. `rows` are {band, y} from the top (highest band) down.
 */
export function frequencyToY(rows, mhz, top, bottom) {
  const f = Math.log(Math.max(0.1, mhz));
  const points = rows.map((r) => ({ f: Math.log(BAND_FREQUENCIES[r.band]), y: r.y }));
  if (points.length === 1) {
    const half = (bottom - top) / 2;
    const y = points[0].y - (half * (f - points[0].f)) / Math.log(SINGLE_ROW_RATIO);
    return Math.max(top, Math.min(bottom, y));
  }
  // Rows run from high to low frequency; find the pair that brackets f (or the end pair).
  let i = 0;
  while (i < points.length - 2 && f < points[i + 1].f) i++;
  const a = points[i];
  const b = points[i + 1];
  const y = a.y + ((b.y - a.y) * (f - a.f)) / (b.f - a.f);
  return Math.max(top, Math.min(bottom, y));
}

function _hourX(layout, hours) {
  return layout.left + (layout.width * hours) / 24;
}

function _sunMarks(grid, layout, top, bottom) {
  const marks = [];
  const add = (ms, label, cls) => {
    if (ms === null || !Number.isFinite(ms)) return;
    const x = _hourX(layout, (ms - grid.dayStart) / HOUR_MS);
    marks.push(
      `<line class="band-chart-sun ${cls}" x1="${x.toFixed(1)}" y1="${top}" x2="${x.toFixed(1)}" y2="${bottom}"/>` +
        `<text class="band-chart-sun-label ${cls}" x="${x.toFixed(1)}" y="${top - 4}" text-anchor="middle">${label}</text>`,
    );
  };
  add(grid.sun.origin.sunrise, 'O↑', 'origin');
  add(grid.sun.origin.sunset, 'O↓', 'origin');
  add(grid.sun.destination.sunrise, 'DX↑', 'dx');
  add(grid.sun.destination.sunset, 'DX↓', 'dx');
  return marks.join('');
}

/**
 * The chart's SVG text for a grid of hourlyBandGrid. `options.compact` draws lower rows and fewer hour
 * labels (the overview). Each cell carries its band, hour, score, grade and MUF as data attributes for
 * the hover text.
 */
export function bandChartSvg(grid, options = {}) {
  const compact = options.compact === true;
  // The overview's card is narrow: a smaller drawing keeps its text readable when scaled to fit.
  const rowH = compact ? 13 : 22;
  const layout = { left: compact ? 30 : 40, right: compact ? 8 : 10, top: compact ? 16 : 20, bottom: compact ? 15 : 18, width: 0 };
  const W = compact ? 400 : 960;
  layout.width = W - layout.left - layout.right;
  const cellW = layout.width / 24;
  const rowsTopDown = [...grid.bands].reverse();
  const top = layout.top;
  const bottom = top + rowH * rowsTopDown.length;
  const H = bottom + layout.bottom;
  const rows = rowsTopDown.map((b, i) => ({ band: b.band, y: top + rowH * i + rowH / 2, cells: b.cells }));
  const parts = [];
  for (const row of rows) {
    parts.push(`<text class="band-chart-band" x="${layout.left - 6}" y="${(row.y + 4).toFixed(1)}" text-anchor="end">${esc(row.band)} m</text>`);
    row.cells.forEach((cell, h) => {
      const muf = grid.muf[h];
      const x = layout.left + cellW * h;
      parts.push(
        `<rect class="band-chart-cell${cell.closed ? ' closed' : ''}" x="${x.toFixed(1)}" y="${(row.y - rowH / 2).toFixed(1)}" ` +
          `width="${(cellW - 1).toFixed(1)}" height="${rowH - 1}" fill="${scoreColour(cell.score, cell.closed)}" ` +
          `data-band="${esc(row.band)}" data-hour="${h}" data-score="${fixed(cell.score, 1)}" data-grade="${esc(cellGrade(cell))}" ` +
          `data-muf="${fixed(muf.muf50, 1)}" data-muf90="${fixed(muf.muf90, 1)}" data-muf10="${fixed(muf.muf10, 1)}" ` +
          `data-antenna="${esc(cell.antenna)}" data-mechanism="${esc(cell.mechanism)}"/>`,
      );
    });
  }
  // The MUF over the grid: hour h is drawn at the middle of its column.
  const at = (h, key) => `${(layout.left + cellW * (h + 0.5)).toFixed(1)},${frequencyToY(rows, grid.muf[h][key], top, bottom).toFixed(1)}`;
  const hours = [...Array(24).keys()];
  const band = [...hours.map((h) => at(h, 'muf10')), ...hours.reverse().map((h) => at(h, 'muf90'))].join(' ');
  parts.push(`<polygon class="band-chart-muf-range" points="${band}"/>`);
  parts.push(`<polyline class="band-chart-muf" points="${[...Array(24).keys()].map((h) => at(h, 'muf50')).join(' ')}"/>`);
  parts.push(_sunMarks(grid, layout, top, bottom));
  const nowX = _hourX(layout, grid.hour);
  parts.push(
    `<line class="band-chart-now" x1="${nowX.toFixed(1)}" y1="${top - 2}" x2="${nowX.toFixed(1)}" y2="${bottom + 2}"/>`,
  );
  const step = compact ? 6 : 3;
  for (let h = 0; h <= 24; h += step) {
    parts.push(`<text class="band-chart-hour" x="${_hourX(layout, h).toFixed(1)}" y="${bottom + (compact ? 11 : 13)}" text-anchor="middle">${String(h % 24).padStart(2, '0')}</text>`);
  }
  const title = `Band scores by UTC hour, ${esc(grid.path_type)}, with the path MUF`;
  return (
    `<svg class="band-chart-svg${compact ? ' compact' : ''}" viewBox="0 0 ${W} ${H}" preserveAspectRatio="xMidYMid meet" role="img" aria-label="${title}">` +
    `${parts.join('')}</svg>`
  );
}

/** The hover text of a cell's data attributes: band, hour, score, grade and the MUF. */
export function cellHoverText(data) {
  const hour = String(data.hour).padStart(2, '0');
  return (
    `${data.band} m · ${hour}:00 UTC · score ${data.score} · ${data.grade}` +
    ` · MUF ${data.muf} MHz (${data.muf90}–${data.muf10})${data.antenna ? ` · ${data.antenna}` : ''}`
  );
}
