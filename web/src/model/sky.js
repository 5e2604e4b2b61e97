// The sun over a path at one instant: what every mechanism of the model asks about the time of day.
import { midpoint } from '../geo/greatCircle.js';
import { solarElevation, seasonFor } from '../geo/sun.js';

// An endpoint within this many degrees of the horizon sits in the gray line (either side of sunrise or
// sunset); the path midpoint counts as daylit until the sun is this far below the horizon.
const GRAY_LINE_DEG = 7;
const DAY_SUN_DEG = -3;

/**
 * The sun over a path at an instant (epoch ms): midpoint sun elevation `midSun` (degrees), `gray` (an
 * endpoint near the terminator), `day` (midpoint daylit), `season` at the midpoint and the UTC `month`
 * (1–12). `mid` is the short-path midpoint {lat, lon} of the two endpoints, used for both paths.
 */
export function skyAt(ms, origin, destination, mid = midpoint(origin, destination)) {
  const midSun = solarElevation(ms, mid.lat, mid.lon);
  const originSun = solarElevation(ms, origin.latitude, origin.longitude);
  const destinationSun = solarElevation(ms, destination.latitude, destination.longitude);
  const month = new Date(ms).getUTCMonth() + 1;
  return {
    ms,
    midSun,
    gray: Math.abs(originSun) <= GRAY_LINE_DEG || Math.abs(destinationSun) <= GRAY_LINE_DEG,
    day: midSun > DAY_SUN_DEG,
    season: seasonFor(mid.lat, month),
    month,
  };
}
