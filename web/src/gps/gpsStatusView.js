// The texts and button states of the GPS panel for a receiver status. Pure, so every rule can be
// checked without a page.
import { gpsFixConfidence, gpsFixUsable } from './gpsFix.js';

const NONE = '—';

function fixed(value, digits) {
  const n = Number(value);
  return Number.isFinite(n) ? n.toFixed(digits) : '';
}

function badge(status, integrationActive, fix) {
  if (!integrationActive) return 'Offline';
  if (status?.reconnecting) return 'Reconnecting';
  if (status?.connected && fix.valid && !fix.stale) return 'GPS active';
  if (status?.connected) return 'Connected';
  return 'Disconnected';
}

function statusLine(status, integrationActive, fix) {
  if (!integrationActive) return 'Start ORVEX to use a serial GPS receiver.';
  if (status?.reconnecting) {
    const attempt = Number(status.reconnect_attempts) > 0 ? ` (attempt ${status.reconnect_attempts})` : '';
    return `GPS link interrupted; reopening ${status.port || 'the selected serial port'}${attempt}.`;
  }
  if (status?.last_error) return `Receiver error: ${status.last_error}`;
  if (status?.connected) {
    if (fix.valid && fix.stale) return 'Connected, but the last fix is stale.';
    if (fix.valid) return 'Fresh position is available.';
    return 'Connected; waiting for a valid NMEA fix.';
  }
  return 'GPS is disconnected.';
}

/**
 * Everything the panel shows for `status` (the host's gpsRuntimeStatus, or null). `page` tells
 * {integrationActive, portableActive, hasHomeSnapshot, locked}.
 */
export function gpsStatusView(status, page) {
  const fix = status?.fix && typeof status.fix === 'object' ? status.fix : { valid: false };
  const confidence = gpsFixConfidence(fix);
  const hasPosition = Number.isFinite(fix.latitude) && Number.isFinite(fix.longitude) && fix.grid;
  const hdop = Number(fix.hdop);
  const accuracy = Number(fix.accuracy_meters);
  const linked = Boolean(status?.connected || status?.reconnecting);
  return {
    badge: badge(status, page.integrationActive, fix),
    grid: fix.grid || NONE,
    coordinates: hasPosition ? `${fixed(fix.latitude, 5)}, ${fixed(fix.longitude, 5)}` : NONE,
    quality: fix.quality || NONE,
    dimension: fix.fix_dimension || confidence,
    satellites: Number(fix.satellites) > 0 ? String(fix.satellites) : NONE,
    hdop: hdop > 0 ? `HDOP ${hdop.toFixed(1)}` : 'HDOP unavailable',
    age: fix.received_at ? `${fixed(fix.age_seconds ?? 0, 1)} s` : NONE,
    accuracy: accuracy > 0 ? `±${accuracy.toFixed(1)} m reported accuracy` : `${confidence} confidence`,
    altitude: Number.isFinite(fix.altitude_meters) ? `${fix.altitude_meters.toFixed(1)} m` : 'Unavailable',
    statusLine: statusLine(status, page.integrationActive, fix),
    lockLabel: page.locked ? 'Unlock Position' : 'Lock Position',
    canUseFix: gpsFixUsable(fix),
    canRestoreHome: Boolean(page.portableActive && page.hasHomeSnapshot),
    canConnect: page.integrationActive && !linked,
    canDisconnect: page.integrationActive && linked,
  };
}

/**
 * The port choices: the configured port (or the connection's) first, then the listed ports, without
 * repeats and as written (device paths keep their case). Empty when nothing is known.
 */
export function gpsPortChoices(configuredPort, statusPort, ports) {
  const out = [];
  for (const p of [configuredPort || statusPort, ...(Array.isArray(ports) ? ports : [])]) {
    const text = String(p ?? '').trim();
    if (text && !out.includes(text)) out.push(text);
  }
  return out;
}
