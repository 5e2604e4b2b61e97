// Start-up of the solar panel: its empty state, the Refresh button on the conditions page, and the
// follow-up that keeps NOAA values current without a Calculate.
import { $ } from '../core/dom.js';
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { state } from '../state/state.js';
import { lastSolarRequestMs, loadSolar } from './loadSolar.js';
import { renderSolar, solarPanelHtml } from './renderSolar.js';
import { isManualSolar } from './settingValues.js';
import { holdsNOAAData } from './solarProvenance.js';

/** How often the shown age is brought up to date, ms. */
export const SOLAR_TICK_MS = 60 * 1000;
/**
 * How often NOAA values are fetched again while they are shown, ms: SWPC publishes the 1-minute Kp
 * estimate and its products every few minutes and the planetary Kp every 3 hours; a quarter of an hour
 * keeps a storm from reaching the page late without asking NOAA more than it changes.
 */
export const SOLAR_FOLLOW_MS = 15 * 60 * 1000;

/** True when the page should fetch NOAA again now: NOAA values on show, NOAA on, and the interval over. */
export function solarFollowDue(st, nowMs, lastFetchMs, integrationActive = INTEGRATION_ACTIVE) {
  if (!integrationActive || isManualSolar(st.settings)) return false;
  if (st.integrationConfig?.modules?.noaa?.enabled !== true) return false;
  if (!holdsNOAAData(st.solar)) return false;
  return nowMs - lastFetchMs >= SOLAR_FOLLOW_MS;
}

async function tick() {
  if (solarFollowDue(state, Date.now(), lastSolarRequestMs())) {
    await loadSolar(true, { quiet: true });
  } else if (state.solar) {
    // The age shown beside the values moves on even when nothing new arrived.
    renderSolar();
  }
}

/** Shows the panel (empty until a record is loaded), wires Refresh, and starts following NOAA. */
export function initSolarPanel() {
  const panel = $('solarPanel');
  if (panel && !state.solar) panel.innerHTML = solarPanelHtml(null);
  $('refreshSolarBtn')?.addEventListener('click', () => loadSolar(true));
  setInterval(() => tick().catch((err) => console.warn('Solar follow-up failed:', err)), SOLAR_TICK_MS);
}
