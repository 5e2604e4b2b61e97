// A measured azimuth pattern from a CSV file: one point per row, azimuth (degrees) and relative gain (dB).
import { parseCSVRows } from './csvRows.js';

// An empty cell reads as 0; anything else must be wholly a finite number.
function _cellNumber(cell) {
  if (cell === '') return 0;
  const n = Number(cell);
  return Number.isFinite(n) ? n : NaN;
}

/**
 * Pattern points [[azimuth°, gain dB], …] from CSV text, in file order. Rows whose first two cells are not
 * both numbers (headers, notes, other separators) are skipped; azimuths are brought into 0…360, gains kept
 * as given. A file without a numeric row gives an empty pattern.
 */
export function parsePatternCSV(text) {
  const points = [];
  for (const row of parseCSVRows(text)) {
    if (row.length < 2) continue;
    const azimuth = _cellNumber(row[0]);
    const gain = _cellNumber(row[1]);
    if (Number.isNaN(azimuth) || Number.isNaN(gain)) continue;
    points.push([((azimuth % 360) + 360) % 360, gain]);
  }
  return points;
}
