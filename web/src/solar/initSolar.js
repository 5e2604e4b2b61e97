// Start-up of the solar panel: its empty state and the Refresh button on the conditions page.
import { $ } from '../core/dom.js';
import { state } from '../state/state.js';
import { loadSolar } from './loadSolar.js';
import { solarPanelHtml } from './renderSolar.js';

/** Shows the panel (empty until a record is loaded) and wires Refresh to a fresh load. */
export function initSolarPanel() {
  const panel = $('solarPanel');
  if (panel && !state.solar) panel.innerHTML = solarPanelHtml(null);
  $('refreshSolarBtn')?.addEventListener('click', () => loadSolar(true));
}
