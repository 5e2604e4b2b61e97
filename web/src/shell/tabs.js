// Tab pages: exactly one is shown; its name is marked on the page body for the style sheet.
import { saveState } from '../state/workspace.js';

/** Every tab page, in page order. The last four are reached from the Options menu. */
export const TAB_NAMES = [
  'overview', 'route', 'seasonal', 'results', 'antennas', 'conditions', 'logbook', 'cluster', 'activity',
  'station', 'advanced', 'integrations', 'reports',
];

const shownListeners = [];

/** Registers fn(name), called each time a tab page is shown; returns a function that removes it. */
export function onTabShown(fn) {
  shownListeners.push(fn);
  return () => {
    const at = shownListeners.indexOf(fn);
    if (at >= 0) shownListeners.splice(at, 1);
  };
}

/** Marks the active tab on the page body. */
export function markActiveTab(name) {
  document.body.dataset.activeTab = name;
}

/** True when the tab page "tab-{name}" is on the page and not hidden. */
export function isTabShown(name) {
  const page = typeof document === 'undefined' ? null : document.getElementById(`tab-${name}`);
  return Boolean(page) && !page.hidden;
}

// Drawings waiting for their tab page to be shown: tab name → set of functions.
const waiting = new Map();

/** Runs one drawing of the tab page `name`; a failing one is reported and does not stop the others. */
function drawSafely(name, render) {
  try {
    render();
  } catch (err) {
    console.error(`Drawing the ${name} tab failed:`, err);
  }
}

/**
 * Runs `render()` now when the tab page `name` is shown; otherwise once, when it is next shown, so a
 * pane nobody looks at costs nothing until it is opened. Asking again for the same function while it
 * waits changes nothing.
 */
export function renderWhenShown(name, render) {
  if (isTabShown(name)) {
    waiting.get(name)?.delete(render);
    render();
    return;
  }
  if (!waiting.has(name)) waiting.set(name, new Set());
  waiting.get(name).add(render);
}

/**
 * For a pane filled at start-up: `render()` runs when its tab page `name` is first shown, or else in
 * the first idle moment after start-up, so it costs the start-up nothing and is still in place soon
 * after for whatever reads the pane unopened. Runs at once when the tab page is already shown.
 */
export function renderShownOrIdle(name, render) {
  renderWhenShown(name, render);
  if (isTabShown(name)) return;
  const later = () => {
    if (waiting.get(name)?.delete(render)) drawSafely(name, render);
  };
  if (typeof requestIdleCallback === 'function') requestIdleCallback(later, { timeout: 2000 });
  else setTimeout(later, 0);
}

/** Runs the drawings that wait for a tab page that is now shown. */
function renderWaiting(name) {
  const renders = waiting.get(name);
  if (!renders?.size) return;
  waiting.delete(name);
  for (const render of renders) drawSafely(name, render);
}

/**
 * Scrolls a tab bar too narrow for its tabs (a phone) so that `button` is wholly in view, and marks on
 * which sides more tabs lie, for the bar's fade-out cue. Moves only the bar, never the page.
 */
export function keepTabInView(button) {
  const bar = button?.closest('.tabbar');
  if (!bar) return;
  const left = button.offsetLeft - bar.offsetLeft;
  const right = left + button.offsetWidth;
  if (left < bar.scrollLeft) bar.scrollLeft = Math.max(0, left - 24);
  else if (right > bar.scrollLeft + bar.clientWidth) bar.scrollLeft = right - bar.clientWidth + 24;
  markTabOverflow(bar);
}

/** Marks a tab bar "more-left"/"more-right" while tabs lie beyond its visible part on that side. */
export function markTabOverflow(bar) {
  bar.classList.toggle('more-left', bar.scrollLeft > 1);
  bar.classList.toggle('more-right', bar.scrollLeft + bar.clientWidth < bar.scrollWidth - 1);
}

/** Shows the tab page "tab-{name}", highlights its button and saves the workspace. Unknown names are ignored. */
export function showTab(name) {
  if (!TAB_NAMES.includes(name) || !document.getElementById(`tab-${name}`)) return;
  markActiveTab(name);
  for (const button of document.querySelectorAll('.tabbar .tab')) {
    const active = button.dataset.tab === name;
    button.classList.toggle('active', active);
    button.setAttribute('aria-selected', String(active));
    if (active) keepTabInView(button);
  }
  for (const tab of TAB_NAMES) {
    const page = document.getElementById(`tab-${tab}`);
    if (page) page.hidden = tab !== name;
  }
  renderWaiting(name);
  for (const fn of [...shownListeners]) {
    try {
      fn(name);
    } catch (err) {
      console.error(`Showing tab "${name}" failed:`, err);
    }
  }
  saveState();
}

/** Wires the tab buttons and every element that names a tab to open (data-open-tab). */
export function initTabs() {
  for (const button of document.querySelectorAll('.tabbar .tab')) {
    button.addEventListener('click', () => showTab(button.dataset.tab));
  }
  for (const bar of document.querySelectorAll('.tabbar')) {
    bar.addEventListener('scroll', () => markTabOverflow(bar), { passive: true });
    window.addEventListener('resize', () => {
      const active = bar.querySelector('.tab.active');
      if (active) keepTabInView(active);
      else markTabOverflow(bar);
    });
    markTabOverflow(bar);
  }
  for (const el of document.querySelectorAll('[data-open-tab]')) {
    el.addEventListener('click', () => showTab(el.dataset.openTab));
  }
}
