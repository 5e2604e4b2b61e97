// The world map's projection: equirectangular (plate carrée) inside a fixed margin, so longitude and
// latitude map linearly onto the drawing area and the antimeridian lies on its left and right edges.

/** Blank border around the map inside the drawing area, CSS px. */
export const MAP_MARGIN = 12;

/**
 * The projection for a drawing area of width × height CSS px: {width, height, margin, mapWidth,
 * mapHeight, x(lon), y(lat)} with x = 12 + (lon + 180)/360 · (width − 24), y = 12 + (90 − lat)/180 ·
 * (height − 24), degrees in, CSS px out.
 */
export function equirectangular(width, height, margin = MAP_MARGIN) {
  const mapWidth = Math.max(0, width - 2 * margin);
  const mapHeight = Math.max(0, height - 2 * margin);
  return {
    width,
    height,
    margin,
    mapWidth,
    mapHeight,
    x: (lon) => margin + ((lon + 180) / 360) * mapWidth,
    y: (lat) => margin + ((90 - lat) / 180) * mapHeight,
  };
}
