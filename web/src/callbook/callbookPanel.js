// The callbook panel of the Integration Center's cluster-and-callbook card: a manual lookup with its
// reply, the login tests, clearing the sessions, and both providers' status. The markup holds no
// callbook text; replies and statuses are written as text only.
import { errorText } from '../connectivity/hostRequest.js';
import { $, fieldValue, setText } from '../core/dom.js';
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { applyCallbookResult } from './applyResult.js';
import { requestCallbook } from './callbookRequest.js';
import { clearCallbookSessions, testCallbookLogin } from './providerStatus.js';

export const PANEL_ID = 'callbookPanel';

const PANEL = `
  <div class="form callbook-panel">
    <div class="field-grid two">
      <div class="field"><label for="callbookCall">Callsign lookup</label>
        <input id="callbookCall" type="text" autocomplete="off" spellcheck="false" maxlength="20" placeholder="K1ABC"></div>
      <div class="field"><label for="callbookService">Service</label>
        <select id="callbookService" autocomplete="off"><option value="auto">Automatic</option>
          <option value="hamqth">HamQTH</option><option value="qrz">QRZ XML</option></select></div>
    </div>
    <div class="input-row callbook-actions">
      <button type="button" class="btn" id="callbookLookupBtn">Lookup</button>
      <button type="button" class="btn" id="testQrzLoginBtn">Test QRZ</button>
      <button type="button" class="btn" id="testHamqthLoginBtn">Test HamQTH</button>
      <button type="button" class="btn" id="clearCallbookSessionsBtn">Clear Sessions</button>
    </div>
    <p class="hint service-off" data-service-off="qrz" hidden>QRZ XML is off.
      <button type="button" class="btn small" data-service-switch="qrz">Turn it on in Services…</button></p>
    <p class="hint service-off" data-service-off="hamqth" hidden>HamQTH is off.
      <button type="button" class="btn small" data-service-switch="hamqth">Turn it on in Services…</button></p>
    <div class="field-grid two">
      <pre class="callbook-status" id="qrzStatusOutput"></pre>
      <pre class="callbook-status" id="hamqthStatusOutput"></pre>
    </div>
    <pre class="callbook-output" id="callbookOutput" aria-live="polite"></pre>
  </div>`;

/** The Lookup button: a fresh lookup of the panel's call through its service, shown and applied to the Route. */
export async function lookupCallbook() {
  const call = fieldValue('callbookCall').trim().toUpperCase();
  const service = fieldValue('callbookService') || 'auto';
  if (!call) {
    window.alert('Enter a callsign.');
    return;
  }
  if (!INTEGRATION_ACTIVE) {
    setText('callbookOutput', 'Callbook service is unavailable; local place and grid analysis remain available.');
    return;
  }
  setText('callbookOutput', `Looking up ${call}...`);
  try {
    const reply = await requestCallbook(call, service, true);
    setText('callbookOutput', JSON.stringify(reply, null, 2));
    applyCallbookResult(reply, 'route', call);
  } catch (err) {
    setText('callbookOutput', `Lookup failed: ${errorText(err)}`);
  }
}

// A login test started by a button reports through its output and the status line; nothing else to do.
const quietly = (promise) => promise.catch(() => {});

/** Draws the panel into its container (when the page has one) and wires its controls. */
export function drawCallbookPanel() {
  const container = $(PANEL_ID);
  if (!container) return;
  container.innerHTML = PANEL;
  const call = $('callbookCall');
  call.value = $('dxCallInput')?.value ?? '';
  call.addEventListener('input', () => {
    const upper = call.value.toUpperCase();
    if (call.value !== upper) call.value = upper;
  });
  call.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && !event.isComposing) {
      event.preventDefault();
      lookupCallbook();
    }
  });
  $('callbookLookupBtn').addEventListener('click', lookupCallbook);
  $('testQrzLoginBtn').addEventListener('click', () => quietly(testCallbookLogin('qrz')));
  $('testHamqthLoginBtn').addEventListener('click', () => quietly(testCallbookLogin('hamqth')));
  $('clearCallbookSessionsBtn').addEventListener('click', clearCallbookSessions);
}
