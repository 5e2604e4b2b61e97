// Reading CSV text: the rows of a file, and an azimuth pattern (azimuth in degrees, relative gain in dB)
// for one antenna.
import { normalizeAzimuth } from './antennaRecord.js';

/**
 * The rows of CSV text, each a list of trimmed cells. A leading byte-order mark is dropped; a double
 * quote starts quoted text (also mid-cell), where two double quotes stand for one; LF, CR or CR LF end
 * a row outside quotes; rows whose cells are all empty are left out.
 */
export function parseCSVRows(text) {
  const source = String(text ?? '').replace(/^\uFEFF/, '');
  const rows = [];
  let row = [];
  let cell = '';
  let quoted = false;
  const endRow = () => {
    row.push(cell.trim());
    if (row.some((c) => c !== '')) rows.push(row);
    row = [];
    cell = '';
  };
  for (let i = 0; i < source.length; i += 1) {
    const ch = source[i];
    if (quoted) {
      if (ch !== '"') cell += ch;
      else if (source[i + 1] === '"') {
        cell += '"';
        i += 1;
      } else quoted = false;
    } else if (ch === '"') quoted = true;
    else if (ch === ',') {
      row.push(cell.trim());
      cell = '';
    } else if (ch === '\r' || ch === '\n') {
      if (ch === '\r' && source[i + 1] === '\n') i += 1;
      endRow();
    } else cell += ch;
  }
  if (cell !== '' || row.length > 0) endRow();
  return rows;
}

/** A cell as a number: an empty cell reads as 0; text that is not wholly a finite number gives null. */
function cellNumber(cell) {
  const n = Number(cell);
  return Number.isFinite(n) ? n : null;
}

/**
 * An azimuth pattern from CSV text: [azimuth (° true, 0 ≤ a < 360), relative gain (dB)] for every row
 * whose first two cells are numbers (headers and text rows are skipped; an empty cell reads as 0).
 */
export function parsePatternCSV(text) {
  const points = [];
  for (const row of parseCSVRows(text)) {
    if (row.length < 2) continue;
    const azimuth = cellNumber(row[0]);
    const gain = cellNumber(row[1]);
    if (azimuth === null || gain === null) continue;
    points.push([normalizeAzimuth(azimuth), gain]);
  }
  return points;
}
