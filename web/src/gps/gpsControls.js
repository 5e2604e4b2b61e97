// The receiver controls of the GPS panel: the port and speed choices, the settings check boxes, and
// the Refresh, Detect, Connect, Disconnect and Save actions that call the host.
import { $, esc } from '../core/dom.js';
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { pageFields } from '../integrationSettings/formState.js';
import { postIntegrationForm } from '../integrationSettings/saveConfig.js';
import { errorText, gpsRequest } from './gpsApi.js';
import { gpsSettingsFromControls, validGPSStaleSeconds } from './gpsSettings.js';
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
 * the switches the host reports with the status: the configured (else the connected) port selected,
 * speed (4800 by default), auto-connect (off), auto-apply (on unless false), auto-recalculate (off)
 * and the stale threshold (15 s).
 */
export function populateGPSControls(cfg = state.integrationConfig, status = state.gpsStatus) {
  const pick = (cfgKey, statusKey) => (cfg && cfg[cfgKey] !== undefined ? cfg[cfgKey] : status?.[statusKey]);
  fillPorts();
  // The settings as saved, not a port picked since: the first choice is the configured one.
  if ($('gpsPortSelect')?.options.length) $('gpsPortSelect').selectedIndex = 0;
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
 * Save GPS Settings: the whole settings form goes to the host with the controls' GPS members, as SAVE
 * sends it, so nothing typed elsewhere in the form is lost or half-saved. The host connects or stops
 * the receiver when its settings changed; the panel shows that at once.
 */
export async function saveGPSSettings() {
  if (!INTEGRATION_ACTIVE) {
    window.alert('GPS settings require Integration or shack-network access.');
    return;
  }
  const settings = gpsSettingsFromControls(state.integrationConfig ?? {}, pageFields);
  if (!validGPSStaleSeconds(settings.gps_stale_seconds)) {
    window.alert('Stale-fix threshold must be 3-300 seconds.');
    return;
  }
  try {
    const reply = await postIntegrationForm();
    setStatus(reply?.message || 'GPS settings saved.');
  } catch (err) {
    alertError('Could not save GPS settings:', err);
    return;
  }
  try {
    applyStatus(await gpsRequest('/api/gps/status'));
  } catch {
    // The next status poll brings it.
  }
}
