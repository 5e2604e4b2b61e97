// Showing the solar record: the conditions page's panel and the header's telemetry. Other views that
// show it (the overview) register with onSolarChange and are redrawn after every change.
import { $, esc, setText } from '../core/dom.js';
import { state } from '../state/state.js';
import { solarProvenance } from './solarProvenance.js';
import { solarFigures } from './solarRecord.js';

const listeners = [];

/** Registers fn(), called after the solar record is shown (and when there is none to show). */
export function onSolarChange(fn) {
  listeners.push(fn);
}

function notifyListeners() {
  for (const fn of listeners) {
    try {
      fn();
    } catch (err) {
      console.warn('Solar view update failed:', err);
    }
  }
}

/** HTML of the conditions page's solar panel for a record (or none). */
export function solarPanelHtml(record) {
  const f = solarFigures(record);
  const stat = (label, value, id) => `<div><dt>${label}</dt><dd id="${id}">${esc(value)}</dd></div>`;
  const rows = [
    '<dl class="stat-row solar-stats">',
    stat('F10.7', f.f107, 'solarF107'),
    stat('Kp', f.kp, 'solarKp'),
    stat('Ap', f.ap, 'solarAp'),
    stat('SSN', f.ssn, 'solarSsn'),
    '</dl>',
    `<p class="hint solar-source" id="solarSource" title="${esc(record ? f.sourceLine : '')}">${esc(solarProvenance(record).line)}</p>`,
  ];
  // A partial NOAA reply keeps its own source text; say what was missing from it.
  const error = record && typeof record.error === 'string' ? record.error.trim() : '';
  if (error && !record.refreshError && !f.sourceLine.includes(error)) rows.push(`<p class="hint solar-note" id="solarError">Not received: ${esc(error)}</p>`);
  return rows.join('');
}

/** The header's line under the indices: the source and age, amber when fresher data is missing. */
function showHeaderSource(record) {
  const p = solarProvenance(record);
  const el = setText('headerSolarSource', record ? [p.label, p.age].filter(Boolean).join(' · ') : '');
  if (!el) return;
  el.title = p.line;
  el.classList.toggle('warn', Boolean(record && (p.warning || p.label.startsWith('baseline'))));
}

/**
 * Shows state.solar: F10.7 and Ap with 0 decimals, Kp with 1, and its source and time stamp, on the
 * conditions page and in the header; then the views registered with onSolarChange are redrawn. Without
 * a record only those views are redrawn.
 */
export function renderSolar() {
  const record = state.solar;
  if (record) {
    const panel = $('solarPanel');
    if (panel) panel.innerHTML = solarPanelHtml(record);
    const f = solarFigures(record);
    setText('v120HeaderSfi', f.f107);
    setText('v120HeaderSsn', f.ssn);
    setText('v120HeaderAp', f.ap);
    setText('v120HeaderKp', f.kp);
  }
  showHeaderSource(record);
  notifyListeners();
}
