// Column widths of the results table, worked out from the figures it shows. The table is laid out with
// fixed column widths (styles.css), so a recalculation that changes figures re-lays only the cells that
// changed, not every column of every row; the widths change only when a longer text arrives.
/** Column headings, as index.html has them (their length bounds each column from below). */
export const RESULT_HEADINGS = [
  '#', 'Band', 'Antenna', 'Path', 'Score', 'Quality', 'Mechanism', 'Distance', 'Bearing', 'Elevation', 'Hops',
  'Gain', 'Power', 'EIRP', 'Best window',
];

// Columns whose text wraps inside a bounded width (two lines at most for the window), in em:
// [narrowest, widest].
const WRAPPING = new Map([[2, [7, 13]], [6, [7, 13]], [14, [14, 20]]]);
// Headings are small capitals with letter spacing: about one character width per letter.
const HEADING_WIDTH = 1;
// Figures and words of the body: a little over the width of a digit per character, on average.
const TEXT_WIDTH = 1.1;
// Cell padding and border, in pixels (styles.css: 8 px either side).
const CELL_EXTRA_PX = 17;

/**
 * The width of each column for the results shown, as CSS lengths: the longest text of the column (or
 * its heading) in character widths, the wrapping columns held between their narrowest and widest.
 * `cellsOf(result, rank)` gives a row's cell texts.
 */
export function columnWidths(shown, cellsOf) {
  const longest = RESULT_HEADINGS.map((heading) => heading.length * HEADING_WIDTH);
  const list = Array.isArray(shown) ? shown : [];
  for (let i = 0; i < list.length; i++) {
    const cells = cellsOf(list[i], i + 1);
    for (let col = 0; col < cells.length; col++) {
      const chars = cells[col].length * TEXT_WIDTH;
      if (chars > longest[col]) longest[col] = chars;
    }
  }
  return longest.map((chars, col) => {
    const ch = Math.ceil(chars);
    const bounds = WRAPPING.get(col);
    if (!bounds) return `calc(${ch}ch + ${CELL_EXTRA_PX}px)`;
    return `clamp(${bounds[0]}em, calc(${ch}ch + ${CELL_EXTRA_PX}px), ${bounds[1]}em)`;
  });
}

/** Gives the table a column group with these widths, touching only the columns that changed. */
export function setColumnWidths(table, widths) {
  let group = table.querySelector(':scope > colgroup');
  if (!group || group.children.length !== widths.length) {
    group?.remove();
    group = table.ownerDocument.createElement('colgroup');
    group.innerHTML = '<col>'.repeat(widths.length);
    table.prepend(group);
  }
  widths.forEach((width, i) => {
    const col = group.children[i];
    if (col.style.width !== width) col.style.width = width;
  });
}
