// The GPS panel of the station page: the receiver controls, the fix as the host last reported it, and
// the buttons that move "Your QTH" to the fix and back. The page's status poll hands the `gps` member
// of every /api/status reply to applyGPSStatus.
import { calculateAll } from '../analysis/calculateAll.js';
import { $, esc, setText } from '../core/dom.js';
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { state } from '../state/state.js';
import { addStatusListener } from '../integrations/integrationHooks.js';
import { renderStatusStrip } from '../themes/statusStrip.js';
import { applyGPSFix, maybeApplyGPSFix, restoreHomeQTH, setGPSApplyHooks, toggleGPSPositionLock } from './gpsApply.js';
import {
  GPS_BAUDS, connectGPS, detectGPSReceiver, disconnectGPS, populateGPSControls, refreshGPSPorts, saveGPSSettings,
  setGPSStatusSink,
} from './gpsControls.js';
import { gpsStatusView } from './gpsStatusView.js';

let controlsFilled = false;

const READOUT = [
  ['gpsGrid', 'Grid'],
  ['gpsCoordinates', 'Coordinates'],
  ['gpsQuality', 'Quality'],
  ['gpsDimension', 'Solution'],
  ['gpsSatellites', 'Satellites'],
  ['gpsHdop', 'Dilution'],
  ['gpsAge', 'Fix age'],
  ['gpsAccuracy', 'Accuracy'],
  ['gpsAltitude', 'Altitude'],
];

/** The panel's markup. */
export function gpsPanelHtml() {
  const bauds = GPS_BAUDS.map((b) => `<option value="${b}">${b}</option>`).join('');
  const check = (id, label) => `<label class="check"><input type="checkbox" id="${id}"> ${esc(label)}</label>`;
  const readout = READOUT.map(([id, label]) => `<dt>${label}</dt><dd id="${id}">—</dd>`).join('');
  return `
    <div class="gps-head"><span class="badge" id="gpsBadge">Disconnected</span>
      <span class="hint" id="gpsStatusLine">GPS is disconnected.</span></div>
    <div class="form">
      <div class="field">
        <label for="gpsPortSelect">Receiver serial port</label>
        <div class="input-row">
          <select id="gpsPortSelect" autocomplete="off"></select>
          <button type="button" class="btn small" id="gpsRefreshPortsBtn">Refresh</button>
          <button type="button" class="btn small" id="gpsDetectBtn">Detect</button>
        </div>
      </div>
      <div class="field">
        <label for="gpsBaudSelect">Speed (baud)</label>
        <div class="input-row">
          <select id="gpsBaudSelect" autocomplete="off">${bauds}</select>
          <button type="button" class="btn small primary" id="gpsConnectBtn">Connect</button>
          <button type="button" class="btn small" id="gpsDisconnectBtn">Disconnect</button>
        </div>
      </div>
      <p class="hint">Connecting or detecting raises the DTR and RTS lines of the ports it opens; detection opens
        every serial port in turn. Keep radio interfaces keyed by RTS or DTR unplugged or off while detecting.</p>
    </div>
    <dl class="kv gps-readout">${readout}</dl>
    <div class="input-row gps-actions">
      <button type="button" class="btn small primary" id="gpsUseFixBtn">Use GPS Fix</button>
      <button type="button" class="btn small" id="gpsLockBtn">Lock Position</button>
      <button type="button" class="btn small" id="gpsRestoreHomeBtn">Restore Home QTH</button>
    </div>
    <div class="form gps-settings">
      ${check('gpsAutoApply', 'Move Your QTH with fresh fixes')}
      ${check('gpsAutoRecalculate', 'Recalculate after a move')}
      ${check('gpsAutoConnect', 'Connect the receiver at start-up')}
      <div class="field">
        <label for="gpsStaleSeconds">Stale-fix threshold (seconds)</label>
        <div class="input-row">
          <input type="number" id="gpsStaleSeconds" min="3" max="300" step="1" value="15">
          <button type="button" class="btn small" id="gpsSaveSettingsBtn">Save GPS Settings</button>
        </div>
      </div>
    </div>`;
}

/** Redraws the panel and the status strip from state.gpsStatus and the portable-position state. */
export function renderGPSStatus() {
  const view = gpsStatusView(state.gpsStatus, {
    integrationActive: INTEGRATION_ACTIVE,
    portableActive: state.gpsPortableActive,
    hasHomeSnapshot: Boolean(state.gpsHomeSnapshot),
    locked: state.gpsPositionLocked,
  });
  setText('gpsBadge', view.badge);
  setText('gpsStatusLine', view.statusLine);
  setText('gpsGrid', view.grid);
  setText('gpsCoordinates', view.coordinates);
  setText('gpsQuality', view.quality);
  setText('gpsDimension', view.dimension);
  setText('gpsSatellites', view.satellites);
  setText('gpsHdop', view.hdop);
  setText('gpsAge', view.age);
  setText('gpsAccuracy', view.accuracy);
  setText('gpsAltitude', view.altitude);
  setText('gpsLockBtn', view.lockLabel);
  const enable = (id, on) => {
    if ($(id)) $(id).disabled = !on;
  };
  enable('gpsUseFixBtn', view.canUseFix);
  enable('gpsRestoreHomeBtn', view.canRestoreHome);
  enable('gpsConnectBtn', view.canConnect);
  enable('gpsDisconnectBtn', view.canDisconnect);
  for (const id of ['gpsRefreshPortsBtn', 'gpsDetectBtn', 'gpsSaveSettingsBtn']) enable(id, INTEGRATION_ACTIVE);
  renderStatusStrip();
}

/**
 * Takes a receiver status (the `gps` member of /api/status, or the reply of a GPS route): the panel
 * shows it and, when allowed, moves Your QTH to the fix. Anything but an object keeps the previous
 * status.
 */
export function applyGPSStatus(gps) {
  if (!gps || typeof gps !== 'object') return;
  state.gpsStatus = gps;
  if (!controlsFilled && !state.integrationConfig) {
    populateGPSControls();
    controlsFilled = true;
  }
  renderGPSStatus();
  maybeApplyGPSFix();
}

/** Builds the panel in its card, wires its buttons, lists the ports once, and follows the receiver
 *  through the page's status poll. */
export function initGPSPanel() {
  const body = $('portableGpsBody');
  if (!body) return;
  body.innerHTML = gpsPanelHtml();
  setGPSStatusSink(applyGPSStatus);
  setGPSApplyHooks({ onChange: renderGPSStatus, recalculateAll: calculateAll });
  const on = (id, fn) => $(id)?.addEventListener('click', fn);
  on('gpsRefreshPortsBtn', refreshGPSPorts);
  on('gpsDetectBtn', detectGPSReceiver);
  on('gpsConnectBtn', connectGPS);
  on('gpsDisconnectBtn', disconnectGPS);
  on('gpsSaveSettingsBtn', saveGPSSettings);
  on('gpsUseFixBtn', () => applyGPSFix(true));
  on('gpsLockBtn', toggleGPSPositionLock);
  on('gpsRestoreHomeBtn', restoreHomeQTH);
  populateGPSControls();
  renderGPSStatus();
  if (!INTEGRATION_ACTIVE) return;
  addStatusListener((status) => applyGPSStatus(status?.gps));
  refreshGPSPorts({ quiet: true });
}
