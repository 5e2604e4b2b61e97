// The GPS panel of the station page: the receiver controls, the fix as the host last reported it, and
// the buttons that move "Your QTH" to the fix and back. The page's status poll hands every status to
// applyGPSStatus; until that poll runs (or whenever it has been quiet for a while) the panel asks
// /api/gps/status itself.
import { calculateAll } from '../analysis/calculateAll.js';
import { $, esc, setText } from '../core/dom.js';
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { state } from '../state/state.js';
import { errorText, gpsRequest } from './gpsApi.js';
import { applyGPSFix, maybeApplyGPSFix, restoreHomeQTH, setGPSApplyHooks, toggleGPSPositionLock } from './gpsApply.js';
import {
  GPS_BAUDS, connectGPS, detectGPSReceiver, disconnectGPS, populateGPSControls, refreshGPSPorts, saveGPSSettings,
  setGPSStatusSink,
} from './gpsControls.js';
import { gpsStatusView, gpsStripText } from './gpsStatusView.js';

/** How often the panel asks for the status itself while nobody else hands it one (milliseconds). */
const OWN_POLL_MS = 5000;
/** A status handed in more recently than this keeps the panel's own poll quiet (milliseconds). */
const HANDED_IN_FRESH_MS = 7000;

let lastHandedIn = 0;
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
  setText('statusGpsText', gpsStripText(state.gpsPortableActive, state.origin));
}

// Takes a status from any source: shows it and offers the fix for use.
function takeStatus(gps) {
  if (!gps || typeof gps !== 'object') return;
  state.gpsStatus = gps;
  if (!controlsFilled && !state.integrationConfig) {
    populateGPSControls();
    controlsFilled = true;
  }
  renderGPSStatus();
  maybeApplyGPSFix();
}

/**
 * The page's status poll calls this with the `gps` member of each /api/status reply: the panel shows
 * it and, when allowed, moves Your QTH to the fix. A missing member keeps the previous status.
 */
export function applyGPSStatus(gps) {
  if (!gps || typeof gps !== 'object') return;
  lastHandedIn = Date.now();
  takeStatus(gps);
}

async function ownPoll() {
  if (Date.now() - lastHandedIn < HANDED_IN_FRESH_MS) return;
  try {
    takeStatus(await gpsRequest('/api/gps/status'));
  } catch (err) {
    console.warn('GPS status unavailable:', errorText(err));
  }
}

/** Builds the panel in its card, wires its buttons, and starts following the receiver: the port list
 *  is fetched once, and the status whenever the page's status poll has not handed one in. */
export function initGPSPanel() {
  const body = $('portableGpsBody');
  if (!body) return;
  body.innerHTML = gpsPanelHtml();
  setGPSStatusSink(takeStatus);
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
  ownPoll().then(() => refreshGPSPorts({ quiet: true }));
  setInterval(ownPoll, OWN_POLL_MS);
}
