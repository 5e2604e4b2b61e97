// The cluster viewer's markup inside #clusterViewer: the connection, the spot table, the selected spot
// and the session console. Only markup; the values come from the viewer's redraw.
import { SPOT_COLUMNS } from './spotFormat.js';

const field = (id, label, input) => `<div class="field"><label for="${id}">${label}</label>${input}</div>`;
const button = (id, label, extra = '') => `<button type="button" class="btn small" id="${id}"${extra}>${label}</button>`;

const CONNECTION = `
  <div class="cluster-connection">
    <div class="cluster-state"><span class="badge" id="clusterStatusBadge">Offline</span>
      <span id="clusterSpotCount">0 spots</span><span class="sep">·</span><span id="clusterLastUpdate">No spots received</span></div>
    <p class="hint cluster-error" id="clusterLastError" hidden></p>
    <p class="hint service-off" id="clusterServiceOff" hidden>The DX cluster service is off.
      <button type="button" class="btn small" data-service-switch="dxcluster">Turn it on in Services…</button></p>
    <div class="field-grid cluster-fields">
      ${field('clusterViewerHost', 'Cluster host', '<input id="clusterViewerHost" type="text" autocomplete="off" spellcheck="false">')}
      ${field('clusterViewerPort', 'Port', '<input id="clusterViewerPort" type="number" min="1" max="65535" step="1">')}
      ${field('clusterViewerLogin', 'Login (callsign)', '<input id="clusterViewerLogin" type="text" autocomplete="off" spellcheck="false" maxlength="20">')}
      ${field('clusterViewerPassword', 'Password', '<input id="clusterViewerPassword" type="password" autocomplete="new-password" spellcheck="false">')}
    </div>
    <div class="cluster-connect-row">
      <label class="check"><input id="clusterViewerTLS" type="checkbox"> Use TLS</label>
      <span class="hint" id="clusterViewerLoginHelp"></span>
      <span class="page-actions">
        ${button('clusterViewerConnectBtn', 'Connect')}
        ${button('clusterViewerDisconnectBtn', 'Disconnect', ' disabled')}
        ${button('clusterClearSpotsBtn', 'Clear Spots')}
      </span>
    </div>
  </div>`;

const TABLE = `
  <div class="table-wrap cluster-spots" id="clusterSpotsWrap">
    <table class="data-table spots-table" id="clusterSpotsTable">
      <thead><tr>${SPOT_COLUMNS.map((c) => `<th>${c}</th>`).join('')}</tr></thead>
      <tbody id="clusterSpotsBody"></tbody>
    </table>
  </div>`;

const LOWER = `
  <div class="two-col cluster-lower">
    <section class="cluster-panel">
      <h4>Selected spot</h4>
      <div id="clusterSelectedSummary" class="cluster-selected"></div>
      <div class="page-actions">
        ${button('clusterAnalyzeBtn', 'Analyze Spot', ' disabled')}
        ${button('clusterLookupAnalyzeBtn', 'Lookup &amp; Analyze', ' disabled')}
        ${button('clusterCopyBtn', 'Copy Spot', ' disabled')}
      </div>
    </section>
    <section class="cluster-panel">
      <h4>Session console</h4>
      <pre id="clusterRawConsole" class="cluster-console">No cluster session data.</pre>
      <div class="input-row">
        <input id="clusterCommandInput" type="text" autocomplete="off" spellcheck="false" maxlength="250" placeholder="Cluster command, e.g. sh/dx 10" aria-label="Cluster command">
        ${button('clusterSendCommandBtn', 'Send', ' disabled')}
        ${button('clusterClearConsoleBtn', 'Clear Console')}
      </div>
    </section>
  </div>`;

/** The viewer's whole markup. */
export const CLUSTER_VIEWER_HTML = CONNECTION + TABLE + LOWER;
