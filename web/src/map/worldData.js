// The world outlines loaded by the page before the main script (worldmap.js): land polygons and
// coastlines as lists of [longitude, latitude] points in degrees, already cut at the antimeridian.

function validPoint(p) {
  return Array.isArray(p) && p.length >= 2 && Number.isFinite(p[0]) && Number.isFinite(p[1]);
}

/** The usable shapes of a list: those that are lists of at least two [lon, lat] number pairs. */
export function usableShapes(shapes) {
  if (!Array.isArray(shapes)) return [];
  return shapes.filter((s) => Array.isArray(s) && s.length >= 2 && s.every(validPoint));
}

let cached = null;

/**
 * {land, coastlines} from the page's map data (globals ORVEX_WORLD_LAND and ORVEX_WORLD_COASTLINES);
 * missing or damaged data gives empty lists, and the map is then drawn without land.
 */
export function worldOutlines(source = globalThis) {
  if (source === globalThis && cached) return cached;
  const outlines = {
    land: usableShapes(source?.ORVEX_WORLD_LAND),
    coastlines: usableShapes(source?.ORVEX_WORLD_COASTLINES),
  };
  if (source === globalThis && (outlines.land.length || outlines.coastlines.length)) cached = outlines;
  return outlines;
}
