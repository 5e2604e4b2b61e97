// Antenna files on the Antenna Toolkit page: JSON and antenna-definition CSV imports through the hidden
// file pickers, the import summary, and the library's JSON export. Every import appends; a failed
// import adds nothing.
import { $, esc } from '../core/dom.js';
import { downloadFile } from '../results/download.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { showInfo } from '../themes/infoDialog.js';
import { MAX_ANTENNA_FILE_CHARS, parseAntennaDefinitionCSV } from './antennaDefinitionCsv.js';
import { parseAntennaJSON } from './antennaJson.js';
import { renderAntennas } from './antennaTable.js';
import { antennaRangeProblem } from './antennaRecord.js';
import { appendImportedAntennas } from './appendAntennas.js';

/** File name of the library export. */
export const ANTENNA_EXPORT_FILE = 'ORVEX_Lumivar_Antennas.json';

const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;

/** The status line after an import, from appendImportedAntennas' summary. */
export function importSummaryStatus(s) {
  const b = s.bands;
  let text =
    `Imported ${plural(s.antennas, 'antenna')} / ${plural(b, 'band')} — Gain ${s.gains}/${b}, ` +
    `Feedline Loss ${s.losses}/${b}, Takeoff ${s.takeoffs}/${b}. Existing antennas preserved: ${s.existing}.`;
  if (s.renamed === 1) text += ' 1 duplicate name was safely renamed.';
  else if (s.renamed > 1) text += ` ${s.renamed} duplicate names were safely renamed.`;
  return text;
}

/** The import summary dialog's HTML for an import of `kind` ("JSON", "Antenna Definition CSV"). */
export function importSummaryHtml(kind, s) {
  const rows = [
    ['Antennas imported', s.antennas],
    ['Band records', s.bands],
    ['Band-specific gain', `${s.gains} / ${s.bands}`],
    ['Band-specific feedline loss', `${s.losses} / ${s.bands}`],
    ['Band-specific takeoff range', `${s.takeoffs} / ${s.bands}`],
    ['Existing antennas preserved', s.existing],
    ['Duplicate names renamed', s.renamed],
  ];
  return (
    `<p>${esc(kind)} import completed.</p><dl class="kv info-kv">` +
    rows.map(([label, value]) => `<dt>${esc(label)}</dt><dd>${esc(value)}</dd>`).join('') +
    '</dl><p class="hint">Imported antennas are appended to the saved library. If an imported name already exists, ' +
    'the new copy is renamed rather than overwriting either antenna.</p>'
  );
}

/**
 * Throws, naming the file, the antenna's place in it and the field, when an imported antenna holds a
 * value the editor would refuse; a file is taken whole or not at all.
 */
export function checkImportedAntennas(records, fileName) {
  records.forEach((record, i) => {
    const problem = antennaRangeProblem(record);
    if (problem) {
      const name = String(record?.name ?? '').trim();
      throw new Error(`${fileName}, antenna ${i + 1}${name ? ` (“${name}”)` : ''}, field ${problem.field}: ${problem.message}`);
    }
  });
  return records;
}

/** Shows the status line and the summary dialog of a finished import. */
export function showAntennaImportSummary(kind, summary) {
  setStatus(importSummaryStatus(summary));
  showInfo('Antenna Import Complete', importSummaryHtml(kind, summary));
}

/**
 * Reads the file chosen in a picker, converts it with `parse`, appends the antennas and shows the
 * summary; a failure is one alert "{failurePrefix}: {message}" and leaves the library as it was. The
 * picker is cleared so the same file can be chosen again. Resolves to the summary, or null.
 */
async function importFromPicker(input, kind, failurePrefix, parse) {
  const file = input?.files?.[0];
  if (input) input.value = '';
  if (!file) return null;
  try {
    if (file.size > MAX_ANTENNA_FILE_CHARS) throw new Error('The file is larger than 5 MB; an antenna file is far smaller.');
    const records = checkImportedAntennas(parse(await file.text(), file.name), file.name);
    const summary = appendImportedAntennas(state.antennas, records);
    renderAntennas();
    showAntennaImportSummary(kind, summary);
    return summary;
  } catch (err) {
    window.alert(`${failurePrefix}: ${err?.message || err}`);
    return null;
  }
}

/** Imports the JSON file chosen in the JSON picker. */
export function importAntennas() {
  return importFromPicker($('jsonImportInput'), 'JSON', 'Import failed', parseAntennaJSON);
}

/** Imports the antenna-definition CSV chosen in the CSV picker. */
export function importAntennaDefinitionCSV() {
  return importFromPicker($('antennaCsvImportInput'), 'Antenna Definition CSV', 'Antenna CSV import failed', parseAntennaDefinitionCSV);
}

/** The library as the export file's text: the antenna records as JSON indented by two spaces. */
export function antennaExportText(antennas = state.antennas) {
  return JSON.stringify(antennas, null, 2);
}

/** Downloads the antenna library as "ORVEX_Lumivar_Antennas.json". */
export function exportAntennas() {
  downloadFile(ANTENNA_EXPORT_FILE, antennaExportText(), 'application/json');
  const n = state.antennas.length;
  setStatus(`Exported ${plural(n, 'antenna')} to ${ANTENNA_EXPORT_FILE}.`);
}

/** Wires the import and export buttons of the Antenna Toolkit page to the file pickers. */
export function initAntennaFiles() {
  $('importAntennasBtn')?.addEventListener('click', () => $('jsonImportInput')?.click());
  $('importAntennaCsvBtn')?.addEventListener('click', () => $('antennaCsvImportInput')?.click());
  $('exportAntennasBtn')?.addEventListener('click', exportAntennas);
  $('jsonImportInput')?.addEventListener('change', importAntennas);
  $('antennaCsvImportInput')?.addEventListener('change', importAntennaDefinitionCSV);
}
