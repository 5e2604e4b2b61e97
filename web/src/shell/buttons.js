// Buttons of the page frame. Each feature wires its own buttons when it is added; these are the ones
// the frame itself owns.
import { $ } from '../core/dom.js';
import { initRouteForm } from './routeForm.js';
import { setStatus } from './status.js';
import { showTab } from './tabs.js';

/** The overview's "edit home station" button: brings "Your QTH" into view, focused and selected. */
function editHomeStation() {
  showTab('route');
  const input = $('originInput');
  if (input) {
    input.scrollIntoView({ behavior: 'smooth', block: 'center' });
    input.focus();
    input.select();
  }
  setStatus('Edit Your QTH, then press Resolve or Calculate All Antennas.');
}

/** Wires the frame's buttons and the route form. */
export function initButtons() {
  $('quickResultsBtn')?.addEventListener('click', () => showTab('results'));
  $('overviewEditHomeBtn')?.addEventListener('click', editHomeStation);
  initRouteForm();
}
