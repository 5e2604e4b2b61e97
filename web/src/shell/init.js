// Start-up of the page: one step after another, in the order the features depend on each other.
import { initAnalysis } from '../analysis/index.js';
import { initActivity } from '../activity/index.js';
import { initAntennas, prepareAntennas } from '../antennas/index.js';
import { initCallbook } from '../callbook/index.js';
import { initIntegrations } from '../integrationSettings/initIntegrations.js';
import { initClusterViewer } from '../cluster/index.js';
import { APP_NAME, APP_TAGLINE, APP_VERSION } from '../core/constants.js';
import { $, setText } from '../core/dom.js';
import { initGPSPanel } from '../gps/gpsPanel.js';
import { initWorldMaps, requestMapRedraw } from '../map/worldMap.js';
import { initIntegrationEvents, startIntegrationStatusPoll } from '../integrations/index.js';
import { initLogBook } from '../logbook/index.js';
import { initPlaces } from '../places/initPlaces.js';
import { loadPlaceDatabase } from '../places/placeData.js';
import { announcePageReady } from './pageReady.js';
import { initV120Dashboard } from '../overview/index.js';
import { initResults } from '../results/index.js';
import { onChange } from '../settings/changeEvents.js';
import { updateAllOutputs } from '../results/outputs.js';
import { initSettings, prepareSettings } from '../settings/index.js';
import { initSolarPanel } from '../solar/initSolar.js';
import { loadSolar } from '../solar/loadSolar.js';
import { initSolarStaleness } from '../solar/solarStaleness.js';
import { initRouteStaleness } from '../analysis/routeStaleness.js';
import { initServiceSwitchLinks } from '../connectivity/serviceSwitch.js';
import { state } from '../state/state.js';
import { loadState, saveState } from '../state/workspace.js';
import { initThemes } from '../themes/index.js';
import { initActions, registerAction } from './actions.js';
import { wireCallbookContexts } from './callbookContexts.js';
import { setUTCNow } from './analysisTime.js';
import { initButtons } from './buttons.js';
import { initDialogs } from './dialogs.js';
import { closeLocalWindowLifecycle, startLocalWindowLifecycle } from './localWindow.js';
import { initMenus } from './menus.js';
import { stopIntegrationServer, switchOperatingMode, syncOperatingModeSelector } from './operatingMode.js';
import { flushPortableState, initPortableState, loadPortableState } from './portableState.js';
import { INTEGRATION_ACTIVE, readPageMode, showOperatingMode } from './pageMode.js';
import { fillStaticChoices } from './staticChoices.js';
import { setStatus } from './status.js';
import { initTabs, markActiveTab } from './tabs.js';

/** The analysis time is reset to now at every start unless the operator locked it. */
function initAnalysisTime() {
  const field = $('dateTimeInput');
  if (!state.analysisTimeLocked || !field?.value) setUTCNow();
  const lock = $('lockAnalysisTime');
  if (lock) lock.checked = Boolean(state.analysisTimeLocked);
  const call = $('dxCallInput');
  if (call) call.value = state.dxCall;
}

function showIdentity() {
  const count = state.antennas.length;
  setText('antennaCount', `${count} ${count === 1 ? 'antenna' : 'antennas'}`);
  setText('appTagline', APP_TAGLINE);
  setText('versionText', APP_VERSION);
  document.title = APP_NAME;
}

/** The mode selector, Switch Mode and Exit, and File → Exit. */
function initOperatingModeControls() {
  syncOperatingModeSelector();
  $('switchModeBtn')?.addEventListener('click', switchOperatingMode);
  $('exitAppBtn')?.addEventListener('click', stopIntegrationServer);
  registerAction('exit', stopIntegrationServer);
}

/** The page's window session with the host, and saving when the page goes away. */
function initWindowLifecycle() {
  startLocalWindowLifecycle();
  window.addEventListener('beforeunload', () => {
    saveState();
    flushPortableState(true);
    closeLocalWindowLifecycle();
  });
  window.addEventListener('pagehide', closeLocalWindowLifecycle);
  window.addEventListener('pageshow', (ev) => {
    if (ev.persisted) startLocalWindowLifecycle(true);
  });
}

/**
 * Views that follow the settings: the map shows the path selection, and a reset (which drops the solar
 * record) loads a fresh one at once when a host can be asked and its NOAA module is switched on.
 */
function followSettingChanges() {
  onChange('setting', (key) => {
    if (key === null || key === 'path_mode') requestMapRedraw();
  });
  // Every output shows distances and heights again in the chosen units.
  onChange('units', () => updateAllOutputs());
  onChange('reset', () => {
    if (INTEGRATION_ACTIVE && state.integrationConfig?.modules?.noaa?.enabled === true) loadSolar(true);
  });
}

/** Starts the page once its document is ready. A failure leaves the page as far as it got. */
export async function init() {
  try {
    // The place database is read as soon as its bytes are in; a place search waits for it (placeData.js).
    loadPlaceDatabase();
    readPageMode();
    markActiveTab('overview');
    showOperatingMode();
    prepareSettings();
    prepareAntennas();
    // The saved copy's form texts land after this step; wait so the steps below see them.
    initPortableState();
    await loadState();
    // In portable operation the host's copy wins over the browser's.
    await loadPortableState();
    // One turn of the event loop before the views are drawn: the page's load event goes out here, and
    // with it the native window shows the page, rather than after the whole start-up.
    await new Promise((resolve) => setTimeout(resolve, 0));
    fillStaticChoices();
    initAnalysisTime();
    initMenus();
    initTabs();
    initActions();
    initDialogs();
    initButtons();
    initOperatingModeControls();
    initSettings();
    initAntennas();
    initPlaces();
    showIdentity();
    initWindowLifecycle();
    initSolarPanel();
    initSolarStaleness();
    initRouteStaleness();
    initServiceSwitchLinks();
    initWorldMaps();
    initThemes();
    initResults();
    initAnalysis();
    initV120Dashboard();
    initGPSPanel();
    followSettingChanges();
    initIntegrationEvents();
    // Before the integration start-up, which connects the cluster through the viewer's connector.
    initClusterViewer();
    initActivity();
    initCallbook();
    // The log book and the cluster viewer take their callbook look-ups and fall-backs from here on.
    wireCallbookContexts();
    // Runs on by itself: the host's configuration, then the online services (their statuses follow).
    initIntegrations().catch((err) => console.error('Integration start-up failed:', err));
    initLogBook();
    setStatus('Ready.');
    announcePageReady();
    // Last, so every view the first reply feeds is in place.
    if (INTEGRATION_ACTIVE) startIntegrationStatusPoll();
  } catch (err) {
    console.error('Start-up failed:', err);
    setStatus('Startup initialization failed');
    // The message is the operator's to read: show the window with it.
    announcePageReady();
  }
}
