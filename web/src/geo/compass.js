// Bearings: the angle between two of them and their 16-point compass names.

const POINTS = ['N', 'NNE', 'NE', 'ENE', 'E', 'ESE', 'SE', 'SSE', 'S', 'SSW', 'SW', 'WSW', 'W', 'WNW', 'NW', 'NNW'];

/** Smallest angle between two bearings, degrees, 0…180. */
export function angularDiff(a, b) {
  return Math.abs(((((a - b + 180) % 360) + 360) % 360) - 180);
}

/** 16-point compass name of a bearing in degrees (any value; halves round up, so 11.25° is NNE). */
export function cardinal(bearing) {
  const b = (((bearing % 360) + 360) % 360);
  return POINTS[Math.round(b / 22.5) % 16];
}
