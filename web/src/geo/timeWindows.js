// Hours of the day as text and local solar time, for time windows.

/** An hour (any integer, wraps) as "HH:00" UTC; 24 gives "00:00" and −1 gives "23:00". */
export function formatUTCHour(hour) {
  const h = ((Math.floor(hour) % 24) + 24) % 24;
  return `${String(h).padStart(2, '0')}:00`;
}

/** Approximate local solar hour (0 ≤ h < 24, fractional) at a longitude (degrees east) for a UTC hour. */
export function approximateSolarHour(utcHour, lon) {
  return (((utcHour + lon / 15 + 24) % 24) + 24) % 24;
}
