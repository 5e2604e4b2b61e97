// The Forecast tab: one card per season with the best result of each band on the route.
import { $, esc, setText } from '../core/dom.js';
import { pathSelection } from '../solar/settingValues.js';
import { state } from '../state/state.js';
import { fixed, qualityClass } from './format.js';

/** The seasons of the outlook, in display order. */
export const SEASONS = ['Winter', 'Spring', 'Summer', 'Autumn'];
/** Shown in place of the cards before any calculation. */
export const NO_SEASONAL_TEXT = 'Run a calculation to build the seasonal forecast.';

/** The rows of one season of an outlook map (an empty list when the season is missing or damaged). */
export function seasonRows(seasonal, season) {
  const rows = seasonal && typeof seasonal === 'object' ? seasonal[season] : null;
  return Array.isArray(rows) ? rows : [];
}

/** True when an outlook map holds at least one row in some season. */
export function hasSeasonal(seasonal) {
  return SEASONS.some((season) => seasonRows(seasonal, season).length > 0);
}

/** The heading line above the cards for a path selection (unset reads as "Short path"). */
export function seasonalHeading(selection) {
  return `Path selection: ${selection || 'Short path'}.`;
}

function rowHtml(result) {
  return `<li class="season-row">
    <div><div class="cell-main">${esc(result.band)} m</div></div>
    <div class="season-antenna"><div>${esc(result.antenna)}</div><div class="cell-sub">${esc(`${result.mechanism} · ${result.path_type}`)}</div></div>
    <div class="season-score"><strong>${fixed(result.score, 0)}</strong><div class="cell-sub quality ${esc(qualityClass(result.quality))}">${esc(result.quality)}</div></div>
  </li>`;
}

/** The cards' HTML for an outlook map, or the empty note when it holds nothing. */
export function seasonalCardsHtml(seasonal) {
  if (!hasSeasonal(seasonal)) return `<p class="empty">${esc(NO_SEASONAL_TEXT)}</p>`;
  return SEASONS.map((season) => {
    const rows = seasonRows(seasonal, season);
    const body = rows.length ? rows.map(rowHtml).join('') : '<li class="empty">No results.</li>';
    return `<article class="card season-card"><header class="card-head"><h3>${esc(season)}</h3></header><ol class="season-list">${body}</ol></article>`;
  }).join('');
}

/** Redraws the Forecast tab's heading line (the current path selection). */
export function renderSeasonalHeading() {
  setText('seasonalPathNote', seasonalHeading(pathSelection(state.settings)));
}

/** Redraws the Forecast tab: heading line and season cards from state.seasonal. */
export function renderSeasonal() {
  renderSeasonalHeading();
  const grid = $('seasonalGrid');
  if (grid) grid.innerHTML = seasonalCardsHtml(state.seasonal);
}
