// What the operator does with the contact: look it up, analyse the path to it, write its call and grid
// back into the logger, or clear it.
import { calculateAll } from '../analysis/calculateAll.js';
import { autoSelectDxAntennaSetupForCallsign } from '../antennas/dxManager.js';
import { BAND_ORDER } from '../core/bands.js';
import { fieldValue, setFieldValue } from '../core/dom.js';
import { coordinateNumber, validMaidenheadGrid } from '../geo/maidenhead.js';
import { noteWrittenBack } from '../integrations/following.js';
import { loggerDef } from '../integrations/loggerDefs.js';
import { assignLocation, refreshDestinationInputPreference } from '../places/assignLocation.js';
import { directFormProblem } from '../places/directForms.js';
import { resolveOne } from '../places/resolveOne.js';
import { renderResults } from '../results/resultsTable.js';
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { setStatus } from '../shell/status.js';
import { showTab } from '../shell/tabs.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { logBookLocationFallback, lookupLogBookCall } from './callbookHooks.js';
import { WRITE_BACK_KEYS } from './connectorPanel.js';
import { mergedFormContact, readLogBookContact, setLogBookFields } from './contactForm.js';
import { renderContactIntelligence } from './intelligence.js';
import { loggerRequest } from './loggerApi.js';
import { renderLogBook } from './renderLogBook.js';

const message = (err) => String(err?.message ?? err).trim();
const joined = (c) => [c.qth, c.state, c.country].map((v) => String(v ?? '').trim()).filter(Boolean).join(', ');

/** Looks the form's call up in the callbook chosen beside it; resolves to true when it was applied. */
export async function lookupLogBookContact() {
  const call = fieldValue('logCall').trim().toUpperCase();
  if (!call) {
    setStatus('Enter a callsign first.');
    return false;
  }
  setStatus(`Looking up ${call}…`);
  try {
    await lookupLogBookCall(call, fieldValue('logCallbookService') || 'auto');
    return true;
  } catch (err) {
    setStatus(`Callsign lookup unavailable for ${call}: ${message(err)}`);
    return false;
  }
}

// The destination a callbook found for this call stays; any other is derived from the contact.
function destinationFromCallbook(call) {
  const d = state.destination;
  return Boolean(d && (d.callbook_service || d.callbook_callsign) && String(d.callbook_callsign ?? '').toUpperCase() === call);
}

async function setDestinationFromContact(contact) {
  const derived = logBookLocationFallback({ ...contact });
  const latitude = coordinateNumber(derived.latitude, -90, 90);
  const longitude = coordinateNumber(derived.longitude, -180, 180);
  if (Number.isFinite(latitude) && Number.isFinite(longitude)) {
    assignLocation('destination', {
      ...derived,
      latitude,
      longitude,
      label: derived.location_label || joined(derived) || derived.grid,
      source: derived.location_source || 'Log Book geographic details',
      grid_source: derived.grid_source || 'Log Book geographic details',
      auto_enriched: true,
    }, true);
    return;
  }
  const text = String(contact.grid ?? '').trim() || joined(contact);
  if (!text) throw new Error('Enter a grid or QTH/state/country for path analysis.');
  setFieldValue('destinationInput', text);
  state.destination = null;
  if (!(await resolveOne('destination'))) {
    throw new Error('The contact destination could not be resolved. Add a grid or a more complete city/state/country.');
  }
}

function setBandFilter(band) {
  if (BAND_ORDER.includes(band)) setFieldValue('resultFilterBand', band);
}

/** Makes the contact the analysis target and runs the analysis, looking the call up first when asked. */
export async function analyzeLogBookContact(useCallbook = false) {
  try {
    if (useCallbook) await lookupLogBookContact();
    const contact = mergedFormContact();
    const call = String(contact.callsign ?? '').trim().toUpperCase();
    if (!call) throw new Error('Enter a callsign.');
    // A grid that is not a locator stops here: no earlier place may stand in for it.
    const gridText = String(contact.grid ?? '').trim();
    if (gridText && !validMaidenheadGrid(gridText)) throw new Error(directFormProblem(gridText) || `${gridText} is not a grid locator.`);
    state.dxCall = call;
    setFieldValue('dxCallInput', call);
    setFieldValue('callbookCall', call);
    autoSelectDxAntennaSetupForCallsign(call);
    setBandFilter(contact.band);
    if (contact.mode) setFieldValue('modeSelect', contact.mode);
    if (!destinationFromCallbook(call)) await setDestinationFromContact(contact);
    if (!state.origin && !(await resolveOne('origin'))) throw new Error('Resolve your station location first.');
    refreshDestinationInputPreference();
    saveState();
    const before = state.results;
    await calculateAll();
    // calculateAll reports its own failure; the old results stay.
    if (state.results === before) {
      setStatus('Log Book analysis failed.');
      return;
    }
    state.loggerAnalysisCall = call;
    setBandFilter(contact.band);
    renderResults();
    renderContactIntelligence();
    showTab('logbook');
    setStatus(`Analyzed ${call} from the Log Book.`);
  } catch (err) {
    window.alert(`Log Book analysis could not be completed:\n\n${message(err)}`);
    setStatus('Log Book analysis failed.');
  }
}

function showConnectorMessage(text) {
  state.loggerConnectorMessage = text;
  renderLogBook();
  setStatus(text);
}

/** Writes the form's call and grid into N3FJP or FLDigi after the operator confirms. */
export async function sendLogBookContact() {
  const def = loggerDef(state.activeLogger);
  if (!WRITE_BACK_KEYS.includes(def.key)) return showConnectorMessage('Write-back is available only for N3FJP and FLDigi.');
  if (!INTEGRATION_ACTIVE) return showConnectorMessage('ORVEX must be running.');
  const { callsign: call, grid } = readLogBookContact();
  if (!call && !grid) return showConnectorMessage('Enter a callsign or grid to send.');
  if (!window.confirm(`Send ${call || 'no callsign'} ${grid} to ${def.label}?`)) return undefined;
  try {
    // What the page writes comes back from the logger as its own contact: not a new change to follow.
    noteWrittenBack(def.key, { call, grid });
    const reply = await loggerRequest('/api/logger/send', { name: def.key, call, grid });
    return showConnectorMessage(String(reply?.message ?? '').trim() || `Call/Grid sent to ${def.label}.`);
  } catch (err) {
    window.alert(`Logger write-back failed:\n\n${message(err)}`);
    return undefined;
  }
}

/** Empties the contact; host contacts older than now no longer refill it. */
export function clearLogBookContact() {
  state.loggerContact = null;
  state.loggerAnalysisCall = '';
  state.loggerEnrichedCall = '';
  state.loggerContactIgnoreBefore = Date.now();
  setLogBookFields(null);
  state.loggerConnectorMessage = '';
  renderLogBook();
  setStatus('Log Book contact cleared. New logger activity can populate it again.');
}
