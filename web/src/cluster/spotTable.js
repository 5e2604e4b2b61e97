// The spot table draws only the rows near its scrolled view, with spacer rows for the rest: a full list
// of 1,000 spots would otherwise cost the layout of 9,000 cells at every redraw, for the dozen rows the
// box shows. Rows are one line high (no wrapping), so a row's height places every row.
import { spotRowsHtml } from './spotFormat.js';

/** Rows drawn above and below the view. */
const BUFFER_ROWS = 20;
/** Row height assumed before one has been measured (px). */
const DEFAULT_ROW_PX = 28;

let view = { body: null, wrap: null, spots: [], selectedId: undefined, nowMs: 0, markOf: () => '' };
let drawn = { first: 0, last: 0 };
let rowPx = DEFAULT_ROW_PX;
let frame = 0;
const wired = new WeakSet();

function spacer(px, columns) {
  return px > 0 ? `<tr class="spacer" aria-hidden="true"><td colspan="${columns}" style="height:${px}px"></td></tr>` : '';
}

/** The slice of `total` rows to draw for a scroll position: the view plus a buffer on each side. */
export function rowWindow(scrollTop, viewHeight, total, rowHeight, buffer = BUFFER_ROWS) {
  const first = Math.max(0, Math.floor(scrollTop / rowHeight) - buffer);
  const last = Math.min(total, Math.ceil((scrollTop + viewHeight) / rowHeight) + buffer);
  return { first, last: Math.max(first, last) };
}

function draw(columns) {
  const { body, wrap, spots } = view;
  const range = rowWindow(wrap.scrollTop, wrap.clientHeight || 420, spots.length, rowPx);
  body.innerHTML =
    spacer(range.first * rowPx, columns) +
    spotRowsHtml(spots.slice(range.first, range.last), view.selectedId, view.nowMs, range.first, view.markOf) +
    spacer((spots.length - range.last) * rowPx, columns);
  drawn = range;
  return range;
}

function onScroll(columns) {
  if (frame) return;
  frame = requestAnimationFrame(() => {
    frame = 0;
    const { wrap, spots } = view;
    const need = rowWindow(wrap.scrollTop, wrap.clientHeight || 420, spots.length, rowPx, 0);
    if (need.first < drawn.first || need.last > drawn.last) draw(columns);
  });
}

/** Marks the selected spot for the rows drawn when the table scrolls. */
export function setSpotTableSelection(id) {
  view.selectedId = id;
}

/**
 * Fills `body` (inside the scrolling `wrap`) with the rows of `spots` around the view, the row with
 * `selectedId` marked and each with its log-book mark from `markOf(spot)`. Later scrolling draws the
 * rows that come into view.
 */
export function renderSpotTable(body, wrap, spots, selectedId, nowMs, columns, markOf = () => '') {
  view = { body, wrap, spots, selectedId, nowMs, markOf };
  if (!wired.has(wrap)) {
    wired.add(wrap);
    wrap.addEventListener('scroll', () => onScroll(columns), { passive: true });
  }
  const range = draw(columns);
  // The theme and density set the row height: measure a drawn row, and place the rows again if it
  // differs from what the spacers assumed.
  const row = body.querySelector('tr[data-id]');
  const measured = row ? row.getBoundingClientRect().height : 0;
  if (measured > 0 && Math.abs(measured - rowPx) > 0.5) {
    rowPx = measured;
    if (range.first > 0 || range.last < spots.length) draw(columns);
  }
}
