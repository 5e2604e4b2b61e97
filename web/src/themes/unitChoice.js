// The workspace's choice of units (an interface choice, saved with the workspace) and its control in
// the appearance dialog.
import { UNIT_CHOICES, unitSystem } from '../core/units.js';
import { state } from '../state/state.js';

/** The unit system the page shows and writes now: "imperial" or "metric". */
export function shownUnits(st = state) {
  return unitSystem(st?.ui);
}

const LABELS = { auto: 'Automatic (from the browser’s language)', imperial: 'Miles and feet', metric: 'Kilometres and metres' };

/** The dialog's units section: one button per choice, the current one highlighted. */
export function unitChoiceHtml(ui = state.ui) {
  const current = UNIT_CHOICES.includes(ui?.units) ? ui.units : 'auto';
  return (
    '<h4>Units</h4><div class="density-choices">' +
    UNIT_CHOICES.map((u) => `<button type="button" class="btn${u === current ? ' primary' : ''}" data-units-choice="${u}">${LABELS[u]}</button>`).join('') +
    `</div><p class="hint">Distances and heights in reports, exports and every view: now ${shownUnits({ ui }) === 'metric' ? 'km and m' : 'miles and feet'}.</p>`
  );
}
