// The rows of a long table that are worth drawing: those in view and a few either side. The rest are
// stood in for by two spacer rows of the same total height, so the scroll bar and the scroll position
// stay those of the whole table while the browser lays out and paints a screenful of rows.

/** Rows drawn beyond each edge of the view, so a short scroll never shows a gap before the redraw. */
export const OVERSCAN_ROWS = 6;

/**
 * The rows to draw, [first, end), for `count` rows of `rowHeight` pixels seen through a view
 * `viewHeight` pixels tall scrolled `scrollTop` pixels down. `first` is always even, so the rows'
 * alternate shading does not flicker as the window moves.
 */
export function visibleRows(count, scrollTop, viewHeight, rowHeight, overscan = OVERSCAN_ROWS) {
  if (count <= 0) return { first: 0, end: 0 };
  const height = rowHeight > 0 ? rowHeight : 1;
  const top = Math.max(0, Number.isFinite(scrollTop) ? scrollTop : 0);
  let first = Math.max(0, Math.floor(top / height) - overscan);
  first -= first % 2;
  const inView = Math.ceil(Math.max(0, viewHeight) / height);
  const end = Math.min(count, first + inView + 2 * overscan);
  // Scrolled past the end (the table just got shorter): the last rows, still a whole window of them.
  if (first >= end) return { first: Math.max(0, (count - inView - 2 * overscan) & ~1), end: count };
  return { first, end };
}

/** True when a table is long enough to draw in a window: more rows than fit on `screens` screens. */
export function wantsWindow(count, viewHeight, rowHeight, screens = 1) {
  return rowHeight > 0 && count * rowHeight > screens * viewHeight;
}

/** A spacer row standing in for undrawn rows, `columns` wide and `height` pixels tall. */
export function spacerRowHtml(columns, height) {
  return `<tr class="row-spacer" aria-hidden="true"><td colspan="${columns}" style="height:${height}px"></td></tr>`;
}

/** True for a spacer row made by spacerRowHtml. */
export function isSpacerRow(tr) {
  return tr?.classList?.contains('row-spacer') === true;
}

/** Sets a spacer row's height in pixels, touching it only when it changes. */
export function setSpacerHeight(tr, height) {
  const td = tr.cells[0];
  const text = `${height}px`;
  if (td.style.height !== text) td.style.height = text;
}
