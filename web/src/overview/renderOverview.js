// Drawing the overview's cards from the workspace. Every text from outside (place names, callsigns,
// antenna names, solar sources) goes into the page as text or through esc.
import { $, esc, setText } from '../core/dom.js';
import { state } from '../state/state.js';
import { renderStatusStrip } from '../themes/statusStrip.js';
import { liveContext, overviewIntegrationRows } from './integrationStatus.js';
import { bestBandRows, footerLine, pathSummaryTexts, recentRows, solarTexts, stationTexts } from './overviewCards.js';
import { renderQuickRoute } from './quickRoute.js';
import { renderV120FeaturedIntegrationStatus } from './featured.js';
import { FRAME_MEASURE, redrawVisuals } from './visuals.js';

/** Name of the User Timing entry of one overview redraw (read by bench/). */
export const REDRAW_MEASURE = 'lumivar-overview-redraw';

/** The quick-route band: the saved choice, else 20. */
export function quickBand(st = state) {
  return String(st.ui?.quickBand || '20');
}

function renderStation() {
  const t = stationTexts(state);
  setText('overviewStationCall', t.call);
  setText('overviewStationPlace', t.place);
  setText('overviewStationGrid', t.grid);
  setText('overviewStationCoords', t.coords);
}

function renderPathSummary() {
  const t = pathSummaryTexts(state);
  for (const [key, id] of Object.entries({
    route: 'overviewRouteCalls', grids: 'overviewRouteGrids', distance: 'overviewDistance', bearing: 'overviewBearing',
    midpoint: 'overviewMidpoint', midGrid: 'overviewMidGrid', bestBand: 'overviewBestBand', bestDetail: 'overviewBestDetail',
    bestWindow: 'overviewBestWindow', antenna: 'overviewFocusAntenna', mechanism: 'overviewFocusMechanism',
    scoreOf: 'overviewFocusScore', selected: 'overviewFocusSelected', takeoff: 'overviewFocusTakeoff',
    gain: 'overviewFocusGain', displayBearing: 'overviewFocusBearing', pointing: 'overviewFocusPointing',
  })) {
    const el = setText(id, t[key]);
    if (el) el.title = key === 'bestWindow' ? t.bestWindowFull : t[key];
  }
}

function renderSolarCard() {
  const t = solarTexts(state.solar);
  setText('overviewSfi', t.f107);
  setText('overviewKp', t.kp);
  setText('overviewAp', t.ap);
  const ssn = setText('overviewSsn', t.ssn);
  if (ssn) ssn.title = t.ssnTitle;
  setText('overviewSolarUpdated', t.updated);
}

/** The header's solar figures: the same as the overview's Solar card. */
function renderHeaderFigures() {
  const t = solarTexts(state.solar);
  setText('v120HeaderSfi', t.f107);
  setText('v120HeaderKp', t.kp);
  setText('v120HeaderAp', t.ap);
  const header = setText('v120HeaderSsn', t.ssn);
  if (header) header.title = t.ssnTitle;
}

/** The Best Bands card: each band's best result by score, the first highlighted. */
export function renderOverviewBands() {
  const list = $('overviewBestBands');
  if (!list) return;
  const rows = bestBandRows(state.results);
  list.innerHTML = rows.length
    ? rows
        .map(
          (r, i) =>
            `<li class="band-row${i === 0 ? ' top' : ''}"><span class="band-name">${esc(r.band)}m</span>` +
            `<span class="band-bar"><span style="width:${r.score}%"></span></span>` +
            `<span class="band-score">${r.score}</span><span class="band-quality">${esc(r.quality)}</span></li>`,
        )
        .join('')
    : '<li class="empty">Run a calculation.</li>';
}

/** The Recent Analyses card: the first 5 entries; a click puts the call and grid into the route form. */
export function renderV120RecentAnalyses() {
  const list = $('overviewRecentList');
  if (!list) return;
  const rows = recentRows(state.recentAnalyses);
  list.innerHTML = rows.length
    ? rows
        .map(
          (r, i) =>
            `<li><button type="button" class="recent-item" data-recent-index="${i}" title="Put ${esc(r.title)} into the route form">` +
            `<span class="recent-title">${esc(r.title)}</span><span class="recent-time">${esc(r.time)}</span>` +
            `<span class="recent-detail">${esc(r.detail)}</span></button></li>`,
        )
        .join('')
    : '<li class="empty">No analyses yet.</li>';
}

/** The integrations card's HTML for a live context. */
function integrationTilesHtml(ctx) {
  return (
    '<dl class="integration-tiles">' +
    overviewIntegrationRows(ctx)
      .map((r) => `<div class="integration-tile ${esc(r.cls)}"><dt>${esc(r.label)}</dt><dd>${esc(r.text)}</dd></div>`)
      .join('') +
    '</dl>'
  );
}

/** The Integrations card (and the featured logger buttons and the status strip, which read the same state). */
export function renderOverviewIntegrations(ctx = liveContext()) {
  const box = $('overviewIntegrations');
  if (box) {
    // The status poll asks every few seconds; an unchanged card is left as it is.
    const html = integrationTilesHtml(ctx);
    if (html !== shownTiles || !box.firstChild) {
      box.innerHTML = html;
      shownTiles = html;
    }
  }
  renderV120FeaturedIntegrationStatus(ctx);
  renderStatusStrip(ctx);
}

let shownTiles = '';

/**
 * Redraws what the page shows of the overview on every tab: the header's figures and pictures, the
 * featured logger buttons and the status strip.
 */
export function renderOverviewHeader() {
  renderHeaderFigures();
  const ctx = liveContext();
  renderV120FeaturedIntegrationStatus(ctx);
  renderStatusStrip(ctx);
  redrawVisuals();
}

/** Redraws the whole overview, the header's figures and pictures, and the status strip. */
export function renderOverview() {
  const start = performance.now();
  renderStation();
  renderQuickRoute();
  renderV120RecentAnalyses();
  renderSolarCard();
  renderHeaderFigures();
  renderPathSummary();
  renderOverviewBands();
  renderOverviewIntegrations();
  setText('overviewFooterLine', footerLine(state));
  redrawVisuals();
  performance.measure?.(REDRAW_MEASURE, { start });
  performance.clearMeasures?.(REDRAW_MEASURE);
}

export { FRAME_MEASURE };
