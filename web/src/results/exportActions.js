// The results CSV and the best-path ADIF record, built from the latest calculation and downloaded.
import { shownUnits } from '../themes/unitChoice.js';
import { outputView } from '../analysis/analysisRecord.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { ADIF_FILE_NAME, buildBestPathADIF } from './adifExport.js';
import { CSV_FILE_NAME, buildResultsCSV } from './csvExport.js';
import { downloadFile } from './download.js';

/** Alert of an export that needs results before any calculation. */
export const NO_RESULTS_ALERT = 'Run a calculation first.';
/** Status after the ADIF download. */
export const ADIF_EXPORTED_STATUS = 'Best-path ADIF planning record exported.';

/** Downloads every result of the latest calculation as CSV, whatever the table's filters show. */
export function exportCSV() {
  if (!Array.isArray(state.results) || state.results.length === 0) {
    window.alert(NO_RESULTS_ALERT);
    return;
  }
  downloadFile(CSV_FILE_NAME, buildResultsCSV(state.results, shownUnits()), 'text/csv');
}

/** Downloads the best result as a one-record ADIF file. */
export function exportBestPathADIF() {
  const text = buildBestPathADIF({ ...outputView(state), units: shownUnits() });
  if (!text) {
    window.alert(NO_RESULTS_ALERT);
    return;
  }
  downloadFile(ADIF_FILE_NAME, text, 'text/plain');
  setStatus(ADIF_EXPORTED_STATUS);
}
