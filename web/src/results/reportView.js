// The Reports tab: the report text and its one-line summary, and the report download.
import { shownUnits } from '../themes/unitChoice.js';
import { $, setText } from '../core/dom.js';
import { outputView } from '../analysis/analysisRecord.js';
import { state } from '../state/state.js';
import { downloadFile } from './download.js';
import { buildReport, reportSummary } from './report.js';

/** File name of the report download. */
export const REPORT_FILE_NAME = 'LUMIVAR_by_ORVEX_Report.txt';

/** Writes the report of the latest results into the report page's text box and its summary line. */
export function updateReport() {
  const box = $('reportText');
  if (box) box.textContent = buildReport({ ...outputView(state, Date.now()), units: shownUnits() });
  setText('reportSummary', reportSummary(state.results, shownUnits()));
}

/** Refreshes the report and downloads the text box's content (works without results too). */
export function exportReport() {
  updateReport();
  const text = $('reportText')?.textContent ?? buildReport({ ...outputView(state, Date.now()), units: shownUnits() });
  downloadFile(REPORT_FILE_NAME, text, 'text/plain');
}
