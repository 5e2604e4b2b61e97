// The integration settings form: what goes into each card of the Integration Center. Only markup; the
// values are filled by populate and read by collect.

const field = (id, label, input) => `<div class="field"><label for="${id}">${label}</label>${input}</div>`;
const text = (id, extra = '') => `<input id="${id}" type="text" autocomplete="off" spellcheck="false"${extra}>`;
const secret = (id, extra = '') => `<input id="${id}" type="password" autocomplete="new-password" spellcheck="false"${extra}>`;
const check = (id, label) => `<label class="check"><input id="${id}" type="checkbox"> ${label}</label>`;

const CONNECTIVITY = `
  <div class="integration-mode"><span class="badge" id="integrationModeBadge">Integration Mode</span>
    <span id="integrationModeText"></span></div>
  <div class="internet-line">
    <span id="internetConnectionStatus" class="connection-line">Checking internet access…</span>
    <button type="button" class="btn small" id="checkInternetBtn">Check Now</button>
  </div>
  <div class="form">
    <div class="field-grid two">
      ${field('integrationCallsignInput', 'Station callsign', text('integrationCallsignInput', ' maxlength="20"'))}
      ${field('integrationGridInput', 'Station grid', text('integrationGridInput', ' maxlength="8"'))}
    </div>
    ${check('autoConnectOnStartInput', 'Connect enabled internet services at start-up')}
  </div>`;

const CLUSTER = `
  <div class="form cluster-form">
    <div class="field-grid two">
      ${field('clusterHost', 'DX cluster host', text('clusterHost', ' placeholder="dxc.example.org"'))}
      ${field('clusterPort', 'Cluster port', '<input id="clusterPort" type="number" min="1" max="65535" step="1">')}
      ${field('clusterLoginName', 'Cluster login (callsign)', text('clusterLoginName', ' maxlength="20"'))}
      ${field('clusterPassword', 'Cluster password (only when the node asks)', secret('clusterPassword'))}
    </div>
    ${check('rememberClusterPasswordInput', 'Remember the cluster password on this computer')}
    ${check('clusterUseTLS', 'Connect with TLS')}
    ${field('clusterPostLogin', 'Commands after login (one per line or separated by ;)', '<textarea id="clusterPostLogin" rows="2" autocomplete="off" spellcheck="false"></textarea>')}
  </div>`;

const CALLBOOK = `
  <div class="form">
    <div class="field-grid two">
      ${field('qrzUsernameInput', 'QRZ XML user name', text('qrzUsernameInput'))}
      ${field('qrzPasswordInput', 'QRZ XML password', secret('qrzPasswordInput'))}
    </div>
    ${check('rememberQrzPasswordInput', 'Remember the QRZ password on this computer')}
    <div class="field-grid two">
      ${field('hamqthUsernameInput', 'HamQTH user name', text('hamqthUsernameInput'))}
      ${field('hamqthPasswordInput', 'HamQTH password', secret('hamqthPasswordInput'))}
    </div>
    ${check('rememberHamqthPasswordInput', 'Remember the HamQTH password on this computer')}
    <div class="field-grid two">
      ${field('preferredCallbookSelect', 'Preferred callbook', `<select id="preferredCallbookSelect" autocomplete="off">
        <option value="auto">Automatic</option><option value="qrz">QRZ XML</option><option value="hamqth">HamQTH</option></select>`)}
    </div>
    ${check('autoCallbookLookupInput', 'Look up DX callsigns automatically')}
  </div>`;

const NETWORK = `
  <div class="form">
    <div id="lanRemoteStatus" class="connection-line lan-status">Shack-network status not read yet.</div>
    ${field('bindAdapterSelect', 'Shack-network adapter', `<select id="bindAdapterSelect" autocomplete="off">
      <option value="127.0.0.1">Local setup only</option></select>`)}
    <div class="field-grid two">
      ${field('bindAddressInput', 'Shack-network adapter address', text('bindAddressInput', ' list="bindAddressChoices"'))}
      ${field('integrationPortInput', 'Port', '<input id="integrationPortInput" type="number" min="1024" max="65535" step="1">')}
    </div>
    <datalist id="bindAddressChoices"><option value="127.0.0.1"></option></datalist>
    ${check('allowShackNetworkInput', 'Allow authenticated access from the shack network (LAN Mode)')}
    ${field('lanAuthTokenInput', 'Station access token', secret('lanAuthTokenInput'))}
    ${check('clearLanTokenInput', 'Remove the saved station token')}
    ${field('browserLaunchModeSelect', 'Open the operator window in', `<select id="browserLaunchModeSelect" autocomplete="off">
      <option value="webview2">Native application window</option>
      <option value="edge_app">Application-style browser window</option>
      <option value="default_browser">Default browser</option>
      <option value="none">Do not open automatically</option></select>`)}
  </div>`;

const UPDATE = `
  <div class="form">
    ${field('updateManifestUrlInput', 'Update manifest address', text('updateManifestUrlInput', ' placeholder="https://…"'))}
    <div class="update-actions">
      <button type="button" class="btn small" id="checkUpdatesBtn">Check for Updates</button>
      <button type="button" class="btn small" id="downloadUpdateBtn" disabled>Download Verified Update</button>
      <button type="button" class="btn small" id="launchUpdateBtn" disabled>Launch Installer</button>
    </div>
    <p class="hint service-off" data-service-off="updates" hidden>Update checks are off.
      <button type="button" class="btn small" data-service-switch="updates">Turn them on in Services…</button></p>
    <pre id="updateOutput" class="update-output" aria-live="polite"></pre>
  </div>`;

const ACTIONS = `
  <span id="integrationApplyStatus" class="apply-status">No unapplied changes.</span>
  <button type="button" class="btn" id="resetIntegrationBtn" disabled>Reset</button>
  <button type="button" class="btn primary" id="saveIntegrationBtn" disabled>SAVE</button>`;

/** Card body id → its markup. The module table goes into "integrationServices" when drawn. */
export const FORM_SECTIONS = Object.freeze({
  integrationConnectivity: CONNECTIVITY,
  integrationClusterCallbook: CLUSTER + CALLBOOK,
  integrationNetwork: NETWORK,
  integrationUpdate: UPDATE,
  integrationActionBar: ACTIONS,
});

/** Card body ids whose controls belong to the form (dirty tracking, disabling). */
export const FORM_CONTAINERS = Object.freeze([...Object.keys(FORM_SECTIONS), 'integrationServices']);
