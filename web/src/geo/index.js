// Path geometry, the sun, compass and grades, and grid locators: pure functions with no page access.
export { validMaidenheadGrid, maidenheadToLatLon, latLonToMaidenhead, coordinateNumber } from './maidenhead.js';
export { EARTH_RADIUS_MILES, EARTH_RADIUS_KM, KM_PER_MILE, LONG_PATH_TOTAL_MILES } from './earth.js';
export { greatCircle, longPath, midpoint } from './greatCircle.js';
export { solarElevation, seasonFor } from './sun.js';
export { angularDiff, cardinal } from './compass.js';
export { quality } from './grades.js';
export { requiredElevation } from './hops.js';
export { formatUTCHour, approximateSolarHour } from './timeWindows.js';
