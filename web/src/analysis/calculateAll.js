// The full analysis the Calculate button, the File menu and the integrations run: resolve the route,
// take the solar record, rate every band with every antenna in scope on the selected paths, and show
// the results everywhere. A failure keeps the results already shown.
import { selectedAnalysisAntennas } from '../antennas/analysisScope.js';
import { ensureManualRouteCallsignResolved } from '../callbook/autoLookup.js';
import { $, fieldValue } from '../core/dom.js';
import { computeAnalysis } from '../model/seasonalOutlook.js';
import { ensureLocations } from '../places/resolveOne.js';
import { updateAllOutputs } from '../results/outputs.js';
import { replacedTimeNote, takeAnalysisTime } from '../shell/analysisTime.js';
import { setStatus } from '../shell/status.js';
import { showTab } from '../shell/tabs.js';
import { loadSolar } from '../solar/loadSolar.js';
import { pathSelection } from '../solar/settingValues.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { analysisRecord } from './analysisRecord.js';
import {
  FAILURE_STATUS, NO_ANTENNA_ALERT, NO_ANTENNA_STATUS, analysisScopeName, calculatedStatus, calculatingStatus,
  failureAlert, modelInputs,
} from './analysisInputs.js';
import { recordRecentAnalysis } from './recentAnalyses.js';

/** A resolved route without an antenna to rate: the old results go, the operator is told what is missing. */
// The mark beside the results summary of a recalculation a live update started; empty otherwise.
function showLiveNote() {
  const summary = $('resultsSummary');
  if (!summary) return;
  let el = $('resultsLiveNote');
  if (!el) {
    el = document.createElement('div');
    el.id = 'resultsLiveNote';
    el.className = 'live-note';
    summary.before(el);
  }
  el.textContent = state.liveResultNote ? `Results ${state.liveResultNote}` : '';
  el.hidden = !state.liveResultNote;
}

function noAntennas(quiet = false) {
  state.results = [];
  state.seasonal = {};
  state.lastAnalysis = null;
  updateAllOutputs();
  saveState();
  if (!quiet) window.alert(NO_ANTENNA_ALERT);
  setStatus(NO_ANTENNA_STATUS);
}

/**
 * Runs a full analysis and shows it (results tab, seasonal outlook, report, route summary, map).
 * A DX callsign typed in the route form is looked up first, unless `options.manualDestinationAuthoritative`
 * (the operator typed the DX locator). Resolves when the results are shown or the run has failed; a
 * failure is reported by an alert and the status, never by a rejection, and keeps the results shown.
 * `options.stayOnTab` (a live update) refreshes the results where the operator is, without switching
 * tabs or alerting, and `options.liveNote` marks them ("updated from WSJT-X 18:04:09").
 */
export async function calculateAll(options = {}) {
  setStatus(calculatingStatus(analysisScopeName()), true);
  try {
    if (!options.manualDestinationAuthoritative) {
      await ensureManualRouteCallsignResolved();
      // A lookup shows its own status and frees the button; the run is still going.
      setStatus(calculatingStatus(analysisScopeName()), true);
    }
    await ensureLocations();
    const antennas = selectedAnalysisAntennas();
    if (antennas.length === 0) {
      noAntennas(options.stayOnTab === true);
      return;
    }
    const scopeName = analysisScopeName();
    // The date is checked before NOAA is asked for it.
    const { instant, replaced } = takeAnalysisTime();
    const solar = await loadSolar(true);
    const mode = fieldValue('modeSelect');
    const selection = pathSelection(state.settings);
    const { results, seasonal } = computeAnalysis(instant, mode, solar, selection, modelInputs(antennas));
    state.results = results;
    state.seasonal = seasonal;
    state.lastAnalysis = analysisRecord(instant, mode, solar);
    recordRecentAnalysis(mode);
    updateAllOutputs();
    state.liveResultNote = options.liveNote ?? '';
    showLiveNote();
    if (options.stayOnTab) {
      saveState();
    } else {
      // Showing the tab saves the workspace (with the new recent analysis) too.
      showTab('results');
    }
    const live = options.liveNote ? ` Results ${options.liveNote}.` : '';
    const note = (replaced === null ? '' : ` ${replacedTimeNote(replaced, instant)}`) + live;
    setStatus(calculatedStatus(results.length, scopeName) + note);
  } catch (err) {
    console.warn('Calculation failed:', err);
    if (!options.stayOnTab) window.alert(failureAlert(err));
    setStatus(FAILURE_STATUS);
  } finally {
    const button = $('calculateBtn');
    if (button) button.disabled = false;
  }
}
