// Cuts land outlines at the antimeridian for an equirectangular map whose x runs from −180° to 180°:
// land polygons to fill and coastline polylines to stroke, as [longitude, latitude] points rounded to
// 0.01°. Rings are first "unwrapped" so longitudes run on continuously across ±180; each 360°-wide
// window of that line is then one side of the map, shifted back into range.

const EPSILON = 1e-9;

/** Degrees rounded to 2 decimals (never −0). */
function round2(value) {
  return Math.round(value * 100) / 100 || 0;
}

/** Index of the map window [360k − 180, 360k + 180] that holds longitude u. */
function windowOf(u) {
  return Math.floor((u + 180) / 360);
}

/** Ring or line → the same points with longitudes made continuous (no jump beyond 180°). */
export function unwrap(points) {
  // Whole turns are counted rather than steps summed, so a point keeps its exact longitude ± 360k.
  let turns = 0;
  return points.map(([lon, lat], i) => {
    if (i > 0) {
      const step = lon - points[i - 1][0];
      if (step > 180) turns -= 1;
      else if (step < -180) turns += 1;
    }
    return [lon + 360 * turns, lat];
  });
}

/** Rounded copy without consecutive repeats. */
function tidy(points, shift) {
  const out = [];
  for (const [u, lat] of points) {
    const p = [round2(u - shift), round2(lat)];
    const last = out[out.length - 1];
    if (!last || last[0] !== p[0] || last[1] !== p[1]) out.push(p);
  }
  return out;
}

/** Twice the signed area of an open ring (shoelace), in square degrees. */
function doubleArea(ring) {
  let sum = 0;
  for (let i = 0; i < ring.length; i += 1) {
    const [x1, y1] = ring[i];
    const [x2, y2] = ring[(i + 1) % ring.length];
    sum += x1 * y2 - x2 * y1;
  }
  return sum;
}

/** Keeps the part of an open ring on one side of the vertical line x = edge (Sutherland–Hodgman). */
function clipAt(ring, edge, keepEast) {
  const inside = (p) => (keepEast ? p[0] >= edge : p[0] <= edge);
  const out = [];
  for (let i = 0; i < ring.length; i += 1) {
    const a = ring[i];
    const b = ring[(i + 1) % ring.length];
    const aIn = inside(a);
    const bIn = inside(b);
    if (aIn) out.push(a);
    if (aIn !== bIn) out.push([edge, a[1] + ((edge - a[0]) * (b[1] - a[1])) / (b[0] - a[0])]);
  }
  return out;
}

/** One closed ring (first point = last) → closed polygons, each within −180…180. */
export function cutPolygon(ring) {
  if (ring.length < 4) return [];
  const path = unwrap(ring);
  const open = path.slice(0, -1);
  const first = open[0];
  const end = path[path.length - 1];
  // A ring whose longitudes gain a full turn circles a pole (Antarctica): close it along the pole.
  if (Math.abs(end[0] - first[0]) > 180) {
    const meanLat = open.reduce((sum, p) => sum + p[1], 0) / open.length;
    const pole = meanLat < 0 ? -90 : 90;
    open.push(end, [end[0], pole], [first[0], pole]);
  }
  const lons = open.map((p) => p[0]);
  const polygons = [];
  for (let k = windowOf(Math.min(...lons)); k <= windowOf(Math.max(...lons)); k += 1) {
    const west = 360 * k - 180;
    const part = clipAt(clipAt(open, west, true), west + 360, false);
    if (part.length < 3 || Math.abs(doubleArea(part)) < EPSILON) continue;
    const points = tidy(part, 360 * k);
    const [head, tail] = [points[0], points[points.length - 1]];
    if (head[0] !== tail[0] || head[1] !== tail[1]) points.push([...head]);
    if (points.length < 4) continue;
    polygons.push(points);
  }
  return polygons;
}

/** Segment a→b (unwrapped) → its pieces, split wherever it crosses a window edge. */
function splitAtEdges(a, b) {
  const lo = Math.min(a[0], b[0]);
  const hi = Math.max(a[0], b[0]);
  const edges = [];
  for (let k = windowOf(lo); k < windowOf(hi); k += 1) {
    const edge = 360 * k + 180;
    if (edge > lo && edge < hi) edges.push(edge);
  }
  if (b[0] < a[0]) edges.reverse();
  const points = [a, ...edges.map((edge) => [edge, a[1] + ((edge - a[0]) * (b[1] - a[1])) / (b[0] - a[0])]), b];
  return points.slice(1).map((p, i) => [points[i], p]);
}

/** One ring or line → polylines within −180…180 that end and begin at ±180 where they cross it. */
export function cutLine(points) {
  const path = unwrap(points);
  const pieces = [];
  let current = null;
  for (let i = 1; i < path.length; i += 1) {
    for (const [a, b] of splitAtEdges(path[i - 1], path[i])) {
      // A stretch along a window edge is a cut made by the data, not coastline.
      const onEdge = a[0] === b[0] && (a[0] + 180) % 360 === 0;
      if (onEdge || (a[0] === b[0] && a[1] === b[1])) {
        current = null;
        continue;
      }
      const k = windowOf((a[0] + b[0]) / 2);
      if (!current || current.k !== k) {
        current = { k, points: [a] };
        pieces.push(current);
      }
      current.points.push(b);
    }
  }
  const lines = pieces.map((piece) => tidy(piece.points, 360 * piece.k)).filter((line) => line.length >= 2);
  // A closed ring cut open: its last piece runs on into its first one through the starting point.
  if (lines.length > 1) {
    const head = lines[0][0];
    const tail = lines[lines.length - 1].at(-1);
    if (head[0] === tail[0] && head[1] === tail[1]) lines[0] = lines.pop().concat(lines[0].slice(1));
  }
  return lines;
}

/**
 * Land polygons as GeoJSON polygon coordinates ([outer ring, ...holes]) → { land, coastlines }.
 * Holes cannot be filled separately in the page's format, so they appear only as coastlines.
 */
export function worldOutlines(polygons) {
  const land = [];
  const coastlines = [];
  for (const [outer, ...holes] of polygons) {
    land.push(...cutPolygon(outer));
    for (const ring of [outer, ...holes]) coastlines.push(...cutLine(ring));
  }
  return { land, coastlines };
}

/** Outlines → the script that assigns ORVEX_WORLD_LAND and ORVEX_WORLD_COASTLINES, one shape per line. */
export function worldMapScript({ land, coastlines }, source) {
  const list = (shapes) => `[\n${shapes.map((s) => JSON.stringify(s)).join(',\n')}\n]`;
  return (
    `// World outlines: ${source}. Generated by web/data/buildWorldMap.mjs.\n` +
    `window.ORVEX_WORLD_LAND = ${list(land)};\n` +
    `window.ORVEX_WORLD_COASTLINES = ${list(coastlines)};\n`
  );
}

/** Number of points in a list of shapes. */
export function pointCount(shapes) {
  return shapes.reduce((sum, shape) => sum + shape.length, 0);
}
