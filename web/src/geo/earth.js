// Earth constants for path geometry.

/** Mean Earth radius for great-circle distances, statute miles (IUGG mean radius 6371.0088 km). */
export const EARTH_RADIUS_MILES = 3958.7613;
/** Earth radius for hop geometry, km. */
export const EARTH_RADIUS_KM = 6371;
/** Kilometres in one statute mile (exact by definition). */
export const KM_PER_MILE = 1.609344;
/**
 * Short plus long path, statute miles. A fixed round figure the model has always used; it is not the
 * circumference of EARTH_RADIUS_MILES (24873.6 miles).
 */
export const LONG_PATH_TOTAL_MILES = 24901;
