// The ranges every typed number is checked against, in one table: the antenna editor, the antenna
// importers, the manual solar values, the analysis date and the integration settings all ask here, so a
// value refused in one place is refused in all, with the same words. A value out of range is refused,
// never clamped or replaced: a silent 0 W or a 279° that was typed as 9999 misleads more than a message.
// Pure data and functions; no page.

/**
 * key → {label, min, max, unit, integer}. Ranges are what an amateur station can have, with room to
 * spare: legal power limits top out around 1.5–2 kW, so 10 kW only catches typing slips; towers and
 * hill-top sites stay under 1000 ft above ground; HF beams of more than 30 elements do not exist.
 */
export const FIELD_RANGES = Object.freeze({
  height_agl_ft: { label: 'Height above ground', min: 0, max: 1000, unit: 'ft' },
  site_elevation_asl_ft: { label: 'Site elevation', min: -1500, max: 30000, unit: 'ft' },
  orientation_deg: { label: 'Azimuth', min: 0, max: 360, unit: '°' },
  power_w: { label: 'Transmitter power', min: 0.001, max: 10000, unit: 'W' },
  feedline_loss_db: { label: 'Feedline loss', min: 0, max: 30, unit: 'dB' },
  gain_override_dbi: { label: 'Gain', min: -30, max: 30, unit: 'dBi' },
  elements: { label: 'Yagi elements', min: 2, max: 30, unit: '', integer: true },
  beamwidth_deg: { label: 'Beamwidth', min: 1, max: 360, unit: '°' },
  // NOAA's observed F10.7 has stayed within about 60–370 sfu since 1947; Kp is 0–9 by definition and
  // Ap 0–400 by its conversion table.
  manual_f107: { label: 'Manual F10.7', min: 50, max: 400, unit: 'sfu' },
  manual_kp: { label: 'Manual Kp', min: 0, max: 9, unit: '' },
  manual_ap: { label: 'Manual Ap', min: 0, max: 400, unit: '' },
  reliability_pct: { label: 'Target reliability', min: 10, max: 99, unit: '%' },
  // The sun's position formula is good to 0.01° between 1950 and 2050, and the solar indices are
  // meaningful over the recorded cycles; outside that span the results are invented.
  analysis_year: { label: 'Analysis year', min: 1950, max: 2050, unit: '', integer: true },
  // The page's own server must not take a privileged port; peers may use any port.
  server_port: { label: 'Server port', min: 1024, max: 65535, unit: '', integer: true },
  peer_port: { label: 'Port', min: 1, max: 65535, unit: '', integer: true },
  gps_stale_s: { label: 'GPS stale time', min: 3, max: 300, unit: 's', integer: true },
});

function rangeText(r) {
  const unit = r.unit ? (r.unit === '°' || r.unit === '%' ? r.unit : ` ${r.unit}`) : '';
  return `from ${r.min} to ${r.max}${unit}`;
}

/** The message for a value outside `key`'s range: "Transmitter power must be from 0.001 to 10000 W (got “1e12”)." */
export function rangeMessage(key, shown, label = FIELD_RANGES[key]?.label) {
  const r = FIELD_RANGES[key];
  const whole = r.integer ? 'a whole number ' : '';
  return `${label} must be ${whole}${rangeText(r)} (got ${shown === '' ? 'nothing' : `“${shown}”`}).`;
}

/** A typed value as a number: a number as it is, text only when it is wholly one; else null. */
function numberOf(raw) {
  if (typeof raw === 'number') return Number.isFinite(raw) ? raw : null;
  const text = String(raw ?? '').trim().replace(/^\+/, '');
  if (text === '' || !/^-?(\d+(\.\d*)?|\.\d+)(e[+-]?\d+)?$/i.test(text)) return null;
  const n = Number(text);
  return Number.isFinite(n) ? n : null;
}

/**
 * Checks a typed value against `key`'s range: {ok: true, value} or {ok: false, message}. Text must be
 * wholly a number ("20 ft", "abc" and "" are refused); `label` overrides the table's name.
 */
export function checkField(key, raw, { label } = {}) {
  const r = FIELD_RANGES[key];
  if (!r) throw new Error(`No range for ${key}`);
  const value = numberOf(raw);
  const shown = String(raw ?? '').trim();
  if (value === null || value < r.min || value > r.max || (r.integer && !Number.isInteger(value))) {
    return { ok: false, message: rangeMessage(key, shown, label ?? r.label) };
  }
  return { ok: true, value };
}

/** An Error that names the field it is about (`field`, a range key or form key), for outlining it. */
export class FieldError extends Error {
  constructor(field, message) {
    super(message);
    this.name = 'FieldError';
    this.field = field;
  }
}

/** `checkField`'s value, or a FieldError naming `field` (default `key`). */
export function requireField(key, raw, { label, field = key } = {}) {
  const result = checkField(key, raw, { label });
  if (!result.ok) throw new FieldError(field, result.message);
  return result.value;
}
