// Which operating mode the page runs in, read from the address it was opened with. Pure: the caller
// hands in the location, so Node tests can ask about any address.

const MODE_LABELS = { offline: 'Local / Offline', lan: 'LAN', safe: 'Safe' };

/**
 * Reads the operating mode from a page location ({protocol, search}): the `mode` query parameter, else
 * "offline" for a page opened from a file and "integration" otherwise. `integrationActive` is true when
 * the page came over HTTP or HTTPS, i.e. a host is there to answer.
 */
export function detectAppMode(location) {
  const protocol = String(location?.protocol || '').toLowerCase();
  let mode;
  try {
    mode = new URLSearchParams(location?.search || '').get('mode') || '';
  } catch {
    mode = '';
  }
  mode = mode.trim().toLowerCase();
  if (!mode) mode = protocol === 'file:' ? 'offline' : 'integration';
  return { mode, integrationActive: protocol === 'http:' || protocol === 'https:' };
}

/** The label of an operating-mode key: "Local / Offline", "LAN", "Safe", else "Integration". */
export function operatingModeLabel(mode) {
  return MODE_LABELS[mode] || 'Integration';
}
