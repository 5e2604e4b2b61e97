// The displayed size of the page's canvases, read where reading it costs nothing. Asking a canvas for
// its clientWidth in the middle of other work makes the browser lay out the whole page there and then
// (and for a canvas on a hidden tab page, only to learn that it has no size). A resize observer is told
// after each layout, when the layout is clean; its callback reads every size first and only then lets
// the canvases draw, so drawing code works from the sizes kept here and never touches the layout.

const sizes = new WeakMap();
const watched = new WeakSet();
const redraws = new Map();
let observer = null;

function observed(entries) {
  // Read all sizes before anything draws: a drawing may change a canvas and dirty the layout again.
  for (const { target } of entries) sizes.set(target, { width: target.clientWidth, height: target.clientHeight });
  const calls = new Set(entries.map(({ target }) => redraws.get(target)).filter(Boolean));
  for (const redraw of calls) {
    try {
      redraw();
    } catch (err) {
      console.error('Canvas redraw failed:', err);
    }
  }
}

/**
 * Keeps the displayed size of `canvas` (CSS px, as clientWidth and clientHeight give it) up to date and
 * calls `redraw()` after every layout that changed it, including its tab page being shown or hidden.
 * Without a resize observer the size is read when it is asked for.
 */
export function watchCanvasSize(canvas, redraw) {
  if (!canvas) return;
  if (redraw) redraws.set(canvas, redraw);
  if (typeof ResizeObserver !== 'function') return;
  watched.add(canvas);
  observer ??= new ResizeObserver(observed);
  observer.observe(canvas);
}

/**
 * The displayed size {width, height} of a canvas in CSS px as of the last layout, or null when it is not
 * shown (no size, or its tab page is hidden now). Reads no layout for a watched canvas; an unwatched one
 * is measured on the spot.
 */
export function displayedSize(canvas) {
  if (!canvas || canvas.closest?.('[hidden]')) return null;
  // A watched canvas not yet seen by the observer has not been laid out: it draws when it is.
  const size = watched.has(canvas) ? sizes.get(canvas) : { width: canvas.clientWidth, height: canvas.clientHeight };
  return size && size.width > 0 && size.height > 0 ? size : null;
}
