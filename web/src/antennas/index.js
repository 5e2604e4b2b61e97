// Start-up of the antenna library and the DX antenna setups: the check of a restored copy, the views,
// and the wiring of their buttons and selectors.
import { $ } from '../core/dom.js';
import { state } from '../state/state.js';
import { addRestoreListener } from '../state/workspace.js';
import { onChange } from '../settings/changeEvents.js';
import { initAntennaFiles } from './antennaFiles.js';
import { openAntennaModal } from './antennaModal.js';
import { restoredAntenna } from './antennaRecord.js';
import {
  deleteAntenna, loadExampleAntennas, renderAntennas, setAnalysisAntenna, syncAntennaSelectors,
} from './antennaTable.js';
import {
  autoSelectDxAntennaSetupForCallsign, deleteDxAntennaSetup, deleteSelectedDxAntennaSetup, renderDxAntennaManager,
} from './dxManager.js';
import { openDxAntennaSetupModal, openSelectedDxAntennaSetup } from './dxSetupModal.js';
import { makeDxSetupId, restoredDxSetup } from './dxSetups.js';

/** Repairs the restored antenna library and DX setups record by record (records that are not objects are dropped). */
export function checkRestoredAntennas(st = state) {
  st.antennas = (Array.isArray(st.antennas) ? st.antennas : []).map(restoredAntenna).filter(Boolean);
  st.dxAntennaSetups = (Array.isArray(st.dxAntennaSetups) ? st.dxAntennaSetups : [])
    .map((s) => restoredDxSetup(s, makeDxSetupId()))
    .filter(Boolean);
  if (typeof st.analysisAntenna !== 'string') st.analysisAntenna = '';
  if (typeof st.activeDxAntennaSetupId !== 'string') st.activeDxAntennaSetupId = '';
}

/** Checks every saved copy restored from now on. Runs before the saved workspace is loaded. */
export function prepareAntennas() {
  addRestoreListener(checkRestoredAntennas);
}

/** Runs fn(index) for clicks on buttons inside `host` that carry the data attribute `attr`. */
function delegate(host, attr, fn) {
  host?.addEventListener('click', (ev) => {
    const button = ev.target instanceof Element ? ev.target.closest(`[${attr}]`) : null;
    if (button) fn(Number(button.getAttribute(attr)));
  });
}

/** Draws the library and the DX manager and wires their controls. */
export function initAntennas() {
  renderAntennas();
  renderDxAntennaManager();

  $('addAntennaBtn')?.addEventListener('click', () => openAntennaModal(-1));
  $('antennaTabAddBtn')?.addEventListener('click', () => openAntennaModal(-1));
  $('loadExampleAntennasBtn')?.addEventListener('click', loadExampleAntennas);
  initAntennaFiles();
  delegate($('antennaLibrary'), 'data-antenna-edit', openAntennaModal);
  delegate($('antennaLibrary'), 'data-antenna-delete', deleteAntenna);
  $('analysisAntennaSelect')?.addEventListener('change', (ev) => setAnalysisAntenna(ev.target.value));

  const manager = $('dxAntennaSetupManager');
  manager?.addEventListener('click', (ev) => {
    const id = ev.target instanceof Element ? ev.target.closest('button')?.id : '';
    if (id === 'addDxAntennaSetupBtn') openDxAntennaSetupModal(-1);
    else if (id === 'editDxAntennaSetupBtn') openSelectedDxAntennaSetup();
    else if (id === 'deleteDxAntennaSetupBtn') deleteSelectedDxAntennaSetup();
  });
  delegate(manager, 'data-dx-edit', openDxAntennaSetupModal);
  delegate(manager, 'data-dx-delete', deleteDxAntennaSetup);
  // The summary shows the band chosen in the results table.
  $('resultFilterBand')?.addEventListener('change', renderDxAntennaManager);
  // Runs after the route form's own handler, which has stored the new callsign.
  $('dxCallInput')?.addEventListener('input', () => autoSelectDxAntennaSetupForCallsign(state.dxCall));

  onChange('setting', (key) => {
    if (key === null || key.startsWith('dx_antenna_')) renderDxAntennaManager();
  });
  onChange('scope', syncAntennaSelectors);
}
