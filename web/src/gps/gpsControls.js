// The receiver controls of the GPS panel: the port and speed choices, the settings check boxes, and
// the Refresh, Detect, Connect, Disconnect and Save actions that call the host.
import { $, esc } from '../core/dom.js';
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { errorText, gpsRequest } from './gpsApi.js';
import { gpsPortChoices } from './gpsStatusView.js';

/** Serial speeds the host accepts. */
export const GPS_BAUDS = [4800, 9600, 19200, 38400, 57600, 115200];
const NOT_AVAILABLE = 'USB GPS is available in Integration or LAN Mode.';
const NO_PORTS_OPTION = 'Refresh ports in Integration/LAN mode';

let applyStatus = () => {};
/** What the controls call with each status the host returns (the panel's applyGPSStatus). */
export function setGPSStatusSink(fn) {
  applyStatus = fn;
}

// Descriptions of the listed ports (USB identity), by path, for the option texts.
const portDescriptions = new Map();

function alertError(heading, err) {
  window.alert(`${heading}\n\n${errorText(err)}`);
}

function selectedPort() {
  return String($('gpsPortSelect')?.value ?? '').trim();
}

function selectedBaud() {
  return Number($('gpsBaudSelect')?.value) || 4800;
}

/** Fills the port list: `first` (when given) leads, then the configured or connected port, then the
 *  listed ports. The current choice is kept when it is still there. */
function fillPorts(first = '') {
  const select = $('gpsPortSelect');
  if (!select) return;
  const previous = first || select.value;
  const ports = gpsPortChoices(state.integrationConfig?.gps_port, state.gpsStatus?.port, state.gpsPorts);
  if (first) ports.splice(0, ports.length, first, ...ports.filter((p) => p !== first));
  if (ports.length === 0) {
    select.innerHTML = `<option value="">${esc(NO_PORTS_OPTION)}</option>`;
    return;
  }
  select.innerHTML = ports
    .map((p) => {
      const about = portDescriptions.get(p);
      return `<option value="${esc(p)}">${esc(about ? `${p} — ${about}` : p)}</option>`;
    })
    .join('');
  if (ports.includes(previous)) select.value = previous;
}

/**
 * Sets the controls from the configuration (`state.integrationConfig`) or, until that is loaded, from
 * the switches the host reports with the status: speed (4800 by default), auto-connect (off),
 * auto-apply (on unless false), auto-recalculate (off) and the stale threshold (15 s).
 */
export function populateGPSControls(cfg = state.integrationConfig, status = state.gpsStatus) {
  const pick = (cfgKey, statusKey) => (cfg && cfg[cfgKey] !== undefined ? cfg[cfgKey] : status?.[statusKey]);
  fillPorts();
  const baud = Number(cfg?.gps_baud ?? status?.baud);
  if ($('gpsBaudSelect')) $('gpsBaudSelect').value = String(GPS_BAUDS.includes(baud) ? baud : 4800);
  if ($('gpsAutoConnect')) $('gpsAutoConnect').checked = pick('gps_auto_connect', 'auto_connect') === true;
  if ($('gpsAutoApply')) $('gpsAutoApply').checked = pick('gps_auto_apply', 'auto_apply') !== false;
  if ($('gpsAutoRecalculate')) $('gpsAutoRecalculate').checked = pick('gps_auto_recalculate', 'auto_recalculate') === true;
  const stale = Number(pick('gps_stale_seconds', 'stale_seconds'));
  if ($('gpsStaleSeconds')) $('gpsStaleSeconds').value = String(stale > 0 ? stale : 15);
}

/** Asks the host for its serial ports and lists them. `quiet` (at start-up) reports nothing. */
export async function refreshGPSPorts({ quiet = false } = {}) {
  if (!INTEGRATION_ACTIVE) {
    if (!quiet) window.alert(NOT_AVAILABLE);
    return;
  }
  if (!quiet) setStatus('Refreshing serial ports…');
  try {
    const reply = await gpsRequest('/api/gps/ports');
    state.gpsPorts = Array.isArray(reply.ports) ? reply.ports : [];
    portDescriptions.clear();
    for (const d of Array.isArray(reply.port_details) ? reply.port_details : []) {
      if (d?.port && d.description) portDescriptions.set(d.port, d.description);
    }
    if (reply.status) applyStatus(reply.status);
    fillPorts();
    if (quiet) return;
    setStatus(
      state.gpsPorts.length
        ? `Found ${state.gpsPorts.length} serial port(s).`
        : 'No serial ports are currently available on this computer.',
    );
  } catch (err) {
    if (quiet) return;
    setStatus('Serial-port refresh failed.');
    alertError('Could not list serial ports:', err);
  }
}

/** Tries every port at the likely speeds until one gives a valid fix, and selects it. */
export async function detectGPSReceiver() {
  if (!INTEGRATION_ACTIVE) {
    window.alert(NOT_AVAILABLE);
    return;
  }
  const button = $('gpsDetectBtn');
  if (button) button.disabled = true;
  setStatus('Scanning serial ports for valid NMEA position data…');
  try {
    const reply = await gpsRequest('/api/gps/detect', { method: 'POST', body: { baud: selectedBaud() } });
    if (!reply.found) {
      setStatus(reply.message || 'No valid NMEA receiver detected.');
      return;
    }
    fillPorts(reply.port);
    if ($('gpsBaudSelect')) $('gpsBaudSelect').value = String(reply.baud);
    setStatus(`Detected an NMEA receiver on ${reply.port} at ${reply.baud} baud.`);
  } catch (err) {
    setStatus('GPS auto-detection failed.');
    alertError('GPS auto-detection failed:', err);
  } finally {
    if (button) button.disabled = false;
  }
}

/** Connects the chosen port at the chosen speed. */
export async function connectGPS() {
  if (!INTEGRATION_ACTIVE) {
    window.alert(NOT_AVAILABLE);
    return;
  }
  const port = selectedPort();
  if (!port) {
    window.alert('Refresh serial ports and choose the receiver port first.');
    return;
  }
  const baud = selectedBaud();
  setStatus(`Connecting GPS on ${port}…`);
  try {
    applyStatus(await gpsRequest('/api/gps/connect', { method: 'POST', body: { port, baud } }));
    setStatus(`GPS connected on ${port} at ${baud} baud.`);
  } catch (err) {
    alertError('GPS connection failed:', err);
    setStatus('GPS connection failed.');
  }
}

/** Closes the receiver connection. */
export async function disconnectGPS() {
  if (!INTEGRATION_ACTIVE) return;
  try {
    applyStatus(await gpsRequest('/api/gps/disconnect', { method: 'POST' }));
    setStatus('GPS disconnected.');
  } catch (err) {
    alertError('Could not disconnect GPS:', err);
  }
}

/**
 * The GPS members of the integration configuration from the controls, with the previous values (or
 * 4800 and 15) where a control is missing or empty. The settings form merges these into what it saves.
 */
export function gpsSettingsFromControls(previous = {}) {
  const stale = Number($('gpsStaleSeconds')?.value);
  const checked = (id, fallback) => ($(id) ? Boolean($(id).checked) : fallback);
  return {
    gps_port: $('gpsPortSelect') ? selectedPort() : String(previous.gps_port ?? ''),
    gps_baud: $('gpsBaudSelect') ? selectedBaud() : Number(previous.gps_baud) || 4800,
    gps_auto_connect: checked('gpsAutoConnect', Boolean(previous.gps_auto_connect)),
    gps_auto_apply: checked('gpsAutoApply', previous.gps_auto_apply !== false),
    gps_auto_recalculate: checked('gpsAutoRecalculate', Boolean(previous.gps_auto_recalculate)),
    gps_stale_seconds: Number.isFinite(stale) && stale !== 0 ? stale : Number(previous.gps_stale_seconds) || 15,
  };
}

/** The stale-threshold rule of the settings: a whole number of seconds from 3 to 300. */
export function validGPSStaleSeconds(value) {
  const n = Number(value);
  return Number.isInteger(n) && n >= 3 && n <= 300;
}

/** Saves the GPS settings with the rest of the integration configuration. */
export async function saveGPSSettings() {
  if (!INTEGRATION_ACTIVE) {
    window.alert('GPS settings require Integration or shack-network access.');
    return;
  }
  const settings = gpsSettingsFromControls(state.integrationConfig ?? {});
  if (!validGPSStaleSeconds(settings.gps_stale_seconds)) {
    window.alert('Stale-fix threshold must be 3-300 seconds.');
    return;
  }
  try {
    const base = state.integrationConfig ?? (await gpsRequest('/api/config'));
    const reply = await gpsRequest('/api/config', { method: 'POST', body: { ...base, ...settings } });
    state.integrationConfig = { ...base, ...settings };
    setStatus(reply?.message || 'GPS settings saved.');
  } catch (err) {
    alertError('Could not save GPS settings:', err);
  }
}
