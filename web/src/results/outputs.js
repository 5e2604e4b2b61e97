// Every view of the latest results, redrawn together after a calculation or when the results go.
import { $, esc } from '../core/dom.js';
import { requestMapRedraw } from '../map/worldMap.js';
import { updateRouteGeometry } from '../places/routeSummary.js';
import { emitChange } from '../settings/changeEvents.js';
import { renderWhenShown } from '../shell/tabs.js';
import { state } from '../state/state.js';
import { renderBandCharts } from './bandChart.js';
import { fixed } from './format.js';
import { updateReport } from './reportView.js';
import { renderResults } from './resultsTable.js';
import { renderSeasonal } from './seasonalCards.js';

/**
 * The route summary's best-result cells for the first result: {band, mechanism, antenna, score}
 * texts, the score as "{quality} — {score}/100" (whole number); null without a result.
 */
export function routeBestValues(first) {
  if (!first) return null;
  return {
    band: `${first.band} m`,
    mechanism: String(first.mechanism ?? ''),
    antenna: String(first.antenna ?? ''),
    score: `${first.quality} — ${fixed(first.score, 0)}/100`,
  };
}

/** Redraws the route summary's best-result cells (hidden without results). */
export function renderRouteBest() {
  const box = $('routeBestResult');
  if (!box) return;
  const values = routeBestValues(state.results?.[0]);
  box.hidden = !values;
  if (!values) {
    box.innerHTML = '';
    return;
  }
  const stat = (id, label, value) =>
    `<div class="route-stat"><span class="route-stat-label">${label}</span><strong class="route-best-value" id="${id}">${esc(value)}</strong></div>`;
  box.innerHTML =
    `<div class="route-stats">${stat('routeBestBand', 'Best band', values.band)}${stat('routeBestScore', 'Score', values.score)}` +
    `${stat('routeBestMechanism', 'Mechanism', values.mechanism)}${stat('routeBestAntenna', 'Antenna', values.antenna)}</div>`;
}

/**
 * Redraws everything that shows results: route geometry and best-result cells, the results table, the
 * seasonal cards, the report and the map; then tells listeners of "results" (the overview). The
 * Forecast cards and the report of new results are built when their tab is shown (a calculation shows
 * the Band Analysis tab, so they would be built for nobody); dropped results empty them at once.
 */
export function updateAllOutputs() {
  updateRouteGeometry();
  renderRouteBest();
  renderResults();
  if (state.results?.length) {
    renderWhenShown('seasonal', renderSeasonal);
    renderWhenShown('reports', updateReport);
    renderWhenShown('results', renderBandCharts);
    renderWhenShown('overview', renderBandCharts);
  } else {
    renderSeasonal();
    updateReport();
    renderBandCharts();
  }
  requestMapRedraw();
  emitChange('results');
}

/** Drops the results, the outlook and their record, and redraws every output. */
export function clearResults() {
  state.results = [];
  state.seasonal = {};
  state.lastAnalysis = null;
  updateAllOutputs();
}
