// The GPS members of the integration configuration as the GPS panel's controls hold them. The controls
// are read through an accessor ({get(id)}: a check box gives a boolean, another control its text,
// a missing control undefined), so the settings form's collection is checked without a page.
import { checkField } from '../core/fieldRanges.js';

/**
 * The GPS members from the controls, with the previous values (or 4800 and 15) where a control is
 * missing or empty. Port names are kept as written: device paths are case-sensitive.
 */
export function gpsSettingsFromControls(previous = {}, access) {
  const read = (id) => access.get(id);
  const positive = (value, fallback) => (Number.isInteger(Number(value)) && Number(value) > 0 ? Number(value) : fallback);
  const checked = (id, fallback) => (typeof read(id) === 'boolean' ? read(id) : fallback);
  const port = read('gpsPortSelect');
  const baud = read('gpsBaudSelect');
  const staleText = read('gpsStaleSeconds');
  const stale = staleText === undefined || String(staleText).trim() === '' ? NaN : Number(staleText);
  return {
    gps_port: port === undefined ? String(previous.gps_port ?? '') : String(port).trim(),
    gps_baud: positive(baud ?? previous.gps_baud, 4800),
    gps_auto_connect: checked('gpsAutoConnect', previous.gps_auto_connect === true),
    gps_auto_apply: checked('gpsAutoApply', previous.gps_auto_apply !== false),
    gps_auto_recalculate: checked('gpsAutoRecalculate', previous.gps_auto_recalculate === true),
    // A typed value goes as it is, so an out-of-range one is refused rather than replaced.
    gps_stale_seconds: Number.isFinite(stale) ? stale : positive(previous.gps_stale_seconds, 15),
  };
}

/** The stale-threshold rule of the settings: a whole number of seconds from 3 to 300. */
export function validGPSStaleSeconds(value) {
  return checkField('gps_stale_s', value).ok;
}
