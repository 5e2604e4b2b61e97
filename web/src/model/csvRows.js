// Comma-separated text as rows of trimmed cells. Written out by hand because the rules are our own: a
// double quote may open quoted text in the middle of a cell, and rows with nothing in them vanish.

/**
 * Rows of trimmed cells from CSV text: cells split at ",", rows at LF, CR or CR LF outside quotes; inside
 * quotes "" is one quote and a lone quote closes; a leading byte-order mark is dropped; rows whose cells
 * are all empty are left out.
 */
export function parseCSVRows(text) {
  const src = String(text ?? '').replace(/^\uFEFF/, '');
  const rows = [];
  let row = [];
  let cell = '';
  let quoted = false;
  const endCell = () => {
    row.push(cell.trim());
    cell = '';
  };
  const endRow = () => {
    endCell();
    if (row.some((c) => c !== '')) rows.push(row);
    row = [];
  };
  for (let i = 0; i < src.length; i++) {
    const ch = src[i];
    if (quoted) {
      if (ch !== '"') cell += ch;
      else if (src[i + 1] === '"') {
        cell += '"';
        i++;
      } else quoted = false;
    } else if (ch === '"') quoted = true;
    else if (ch === ',') endCell();
    else if (ch === '\n') endRow();
    else if (ch === '\r') {
      if (src[i + 1] === '\n') i++;
      endRow();
    } else cell += ch;
  }
  endRow();
  return rows;
}
