// Start-up of the result views: first drawing, the filters, the export buttons and actions, and the
// changes that drop or redraw results.
import { $ } from '../core/dom.js';
import { onChange } from '../settings/changeEvents.js';
import { registerAction } from '../shell/actions.js';
import { exportBestPathADIF, exportCSV } from './exportActions.js';
import { clearResults, updateAllOutputs } from './outputs.js';
import { exportReport } from './reportView.js';
import { renderResults } from './resultsTable.js';
import { renderSeasonalHeading } from './seasonalCards.js';

const FILTER_IDS = ['resultFilterBand', 'resultFilterPath', 'resultFilterAntenna'];
const ADIF_BUTTON_IDS = ['resultsAdifBtn', 'reportAdifBtn'];

/** Draws the result views and wires their controls. */
export function initResults() {
  updateAllOutputs();
  for (const id of FILTER_IDS) $(id)?.addEventListener('change', renderResults);
  for (const id of ADIF_BUTTON_IDS) $(id)?.addEventListener('click', exportBestPathADIF);
  registerAction('export-txt', exportReport);
  registerAction('export-csv', exportCSV);
  // Results belong to the scope and the settings they were made with.
  onChange('scope', clearResults);
  onChange('reset', clearResults);
  // The antenna filter may have lost its choice when the library changed.
  onChange('antennas', renderResults);
  onChange('setting', (key) => {
    if (key === null || key === 'path_mode') renderSeasonalHeading();
  });
}
