// Sunrise and sunset at a place on one UTC day, from the same solar-position approximation the model
// uses for day, night and the gray line.
import { solarElevation } from '../geo/sun.js';

const DAY_MS = 86400000;
const STEP_MS = 600000;
// The sun's upper limb on the horizon: its semidiameter and the refraction at the horizon.
const HORIZON_DEG = -0.833;

function _crossing(lo, hi, lat, lon) {
  const rising = solarElevation(lo, lat, lon) < HORIZON_DEG;
  for (let i = 0; i < 24; i++) {
    const mid = (lo + hi) / 2;
    if (solarElevation(mid, lat, lon) < HORIZON_DEG === rising) lo = mid;
    else hi = mid;
  }
  return Math.round((lo + hi) / 2);
}

/**
 * Sunrise and sunset (epoch ms, or null when there is none that day) at a place (degrees) on the UTC
 * day that holds `ms`: {sunrise, sunset, always: "day", "night" or null}. When the sun rises after it
 * sets within the UTC day, both are still that day's events.
 */
export function sunriseSunset(ms, lat, lon) {
  const start = Math.floor(ms / DAY_MS) * DAY_MS;
  let sunrise = null;
  let sunset = null;
  let prev = solarElevation(start, lat, lon) >= HORIZON_DEG;
  const firstUp = prev;
  for (let t = start + STEP_MS; t <= start + DAY_MS; t += STEP_MS) {
    const up = solarElevation(t, lat, lon) >= HORIZON_DEG;
    if (up !== prev) {
      const at = _crossing(t - STEP_MS, t, lat, lon);
      if (up && sunrise === null) sunrise = at;
      if (!up && sunset === null) sunset = at;
    }
    prev = up;
  }
  const always = sunrise === null && sunset === null ? (firstUp ? 'day' : 'night') : null;
  return { sunrise, sunset, always };
}

/** "HH:MM" UTC of an epoch-ms instant, or "—" for null. */
export function formatUTCMinutes(ms) {
  if (ms === null || !Number.isFinite(ms)) return '—';
  return new Date(ms).toISOString().slice(11, 16);
}

/** A place's sunrise and sunset as text: "sunrise 12:02 UTC, sunset 23:41 UTC", or the sun up or down all day. */
export function sunText(times) {
  if (times.always === 'day') return 'sun up all day';
  if (times.always === 'night') return 'sun down all day';
  return `sunrise ${formatUTCMinutes(times.sunrise)} UTC, sunset ${formatUTCMinutes(times.sunset)} UTC`;
}
