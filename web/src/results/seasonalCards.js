// The Forecast tab: one card per season with the best result of each band on the route.
import { $, esc, setText } from '../core/dom.js';
import { pathSelection } from '../solar/settingValues.js';
import { state } from '../state/state.js';
import { SEASON_DAY, SEASON_HOUR_UTC, SEASON_INSTANTS } from '../model/seasonalOutlook.js';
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

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
const hour = `${String(SEASON_HOUR_UTC).padStart(2, '0')}:00 UTC`;

/** When a season is rated: "15 Jan 18:00 UTC". */
export function seasonMoment(season) {
  const month = SEASON_INSTANTS.find(([name]) => name === season)?.[1];
  return month === undefined ? '' : `${SEASON_DAY} ${MONTHS[month]} ${hour}`;
}

/**
 * The heading line above the cards for a path selection (unset reads as "Short path"), saying when the
 * scores hold: a band rated poor at that hour may still open at another, which its window shows.
 */
export function seasonalHeading(selection) {
  return (
    `Path selection: ${selection || 'Short path'}. Scores are for ${hour} on the ${SEASON_DAY}th of January, April, ` +
    'July and October; each band’s best four-hour window of that day is shown beside it.'
  );
}

/** A band's best window of the season's day, its UTC hours only ("09:00–13:00 UTC"), or ''. */
function windowHours(result) {
  let text;
  try {
    text = String(result.best_window ?? '');
  } catch {
    return '';
  }
  const first = text.split(';')[0].trim();
  // The window text starts with the day ("2025-01-15 09:00–13:00 UTC"); the card names the day already.
  return first.replace(/^\d{4}-\d{2}-\d{2}\s+/, '');
}

function rowHtml(result) {
  return `<li class="season-row">
    <div><div class="cell-main">${esc(result.band)} m</div><div class="cell-sub season-window" title="Best window that day">${esc(windowHours(result))}</div></div>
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
    return (
      `<article class="card season-card"><header class="card-head"><h3>${esc(season)}</h3>` +
      `<span class="hint season-moment">${esc(seasonMoment(season))}</span></header><ol class="season-list">${body}</ol></article>`
    );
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
