// Start-up of the overview dashboard: its cards, the header's clock and pictures, and the hooks that
// redraw it whenever the route, the results, the solar record, the settings or the live status change.
import { $ } from '../core/dom.js';
import { requestMapRedraw } from '../map/worldMap.js';
import { addLocationListener } from '../places/locationEvents.js';
import { placeDatabaseReady } from '../places/placeData.js';
import { onChange } from '../settings/changeEvents.js';
import { onSolarChange } from '../solar/renderSolar.js';
import { isTabShown } from '../shell/tabs.js';
import { onStatus } from '../state/statusEvents.js';
import { onActivityRedraw } from '../activity/index.js';
import { startV120Clock } from './clock.js';
import { initHeardCard, renderHeardCard } from './heardCard.js';
import { initV120FeaturedIntegrations } from './featured.js';
import { renderLiveStation } from './liveStation.js';
import { initQuickRoute } from './quickRoute.js';
import { renderOverview, renderOverviewHeader } from './renderOverview.js';
import { recentRows } from './overviewCards.js';
import { state } from '../state/state.js';
import { startV120VisualAnimation } from './visuals.js';

let pending = false;

/**
 * Asks for one overview redraw after the current step; any number of asks in one step make one redraw.
 * While another tab is shown only the header, the featured logger buttons and the status strip are
 * redrawn: the cards are drawn afresh whenever the overview tab is shown.
 */
export function scheduleOverview() {
  if (pending) return;
  pending = true;
  queueMicrotask(() => {
    pending = false;
    if (isTabShown('overview')) {
      renderOverview();
      renderHeardCard();
    } else {
      renderOverviewHeader();
    }
  });
}

/**
 * The entry point for the live-status poll and the connectivity monitor: after storing the status
 * reply (state.integrationStatus), the probe result (state.connectivityProbeOnline) or the callbook
 * sessions (state.callbookProviderStatus), call this or emitStatus() from state/statusEvents.js.
 */
export function renderIntegrationStatus() {
  scheduleOverview();
}

/** A click on a recent analysis puts its callsign and grid into the route form and shows that tab. */
function openRecent(index) {
  const row = recentRows(state.recentAnalyses)[index];
  if (!row) return;
  const fill = (id, value) => {
    const el = $(id);
    if (!el) return;
    el.value = value;
    el.dispatchEvent(new Event('input', { bubbles: true }));
  };
  fill('dxCallInput', row.call === 'DX' ? '' : row.call);
  fill('destinationInput', row.grid);
  document.querySelector('.tabbar .tab[data-tab="route"]')?.click();
}

/** Starts the overview: cards, clock, featured loggers, pictures and every redraw hook. */
export function initV120Dashboard() {
  initQuickRoute(scheduleOverview);
  initV120FeaturedIntegrations();
  initHeardCard();
  onActivityRedraw(scheduleOverview);
  for (const topic of ['results', 'reset', 'antennas', 'scope', 'dx-setup', 'setting']) onChange(topic, scheduleOverview);
  addLocationListener(scheduleOverview);
  onSolarChange(scheduleOverview);
  onStatus(scheduleOverview);
  onStatus(() => renderLiveStation());
  $('dxCallInput')?.addEventListener('input', scheduleOverview);
  $('dateTimeInput')?.addEventListener('change', () => {
    scheduleOverview();
    requestMapRedraw();
  });
  $('useCurrentUtcBtn')?.addEventListener('click', () => {
    scheduleOverview();
    requestMapRedraw();
  });
  $('overviewRecentList')?.addEventListener('click', (ev) => {
    const item = ev.target instanceof Element ? ev.target.closest('[data-recent-index]') : null;
    if (item) openRecent(Number(item.dataset.recentIndex));
  });
  // Showing the overview tab redraws it (the map follows by itself).
  new MutationObserver(() => {
    if (document.body.dataset.activeTab === 'overview') scheduleOverview();
  }).observe(document.body, { attributes: true, attributeFilter: ['data-active-tab'] });
  renderOverview();
  startV120Clock();
  // The pictures stay still until the place database is in (it loads beside the page's start-up).
  startV120VisualAnimation(placeDatabaseReady());
}
