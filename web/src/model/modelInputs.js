// Checks and conversions of the inputs every model entry point receives: the analysis instant, the two
// path endpoints and the solar record.
import { coordinateNumber } from '../geo/maidenhead.js';
import { modelNum } from './settingsFallback.js';

/** The instant (Date or epoch ms) as epoch milliseconds; throws when it is not a valid time. */
export function instantMs(instant) {
  const ms = instant instanceof Date ? instant.getTime() : typeof instant === 'number' ? instant : NaN;
  if (!Number.isFinite(ms) || Math.abs(ms) > 8.64e15) throw new Error('The analysis time is not a valid date.');
  return ms;
}

/** A location record's {latitude, longitude} (degrees); throws when either is not a finite coordinate. */
export function endpoint(record) {
  const latitude = coordinateNumber(record?.latitude, -90, 90);
  const longitude = coordinateNumber(record?.longitude, -1e6, 1e6);
  if (Number.isNaN(latitude) || Number.isNaN(longitude)) {
    throw new Error('Both path endpoints must be resolved before calculation.');
  }
  return { latitude, longitude };
}

/**
 * The three indices the model uses from a solar record (null allowed): F10.7 in sfu (default 100),
 * Kp (default 2) and Ap (default 7).
 */
export function solarIndices(solar) {
  return { f107: modelNum(solar?.f107, 100), kp: modelNum(solar?.kp, 2), ap: modelNum(solar?.ap, 7) };
}
