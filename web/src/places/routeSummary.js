// The route summary: distance and initial bearing between the two endpoints, for the path selection.
import { esc, $ } from '../core/dom.js';
import { PATH_MODE_CHOICES } from '../core/constants.js';
import { cardinal } from '../geo/compass.js';
import { greatCircle, longPath } from '../geo/greatCircle.js';
import { distanceValue } from '../core/units.js';
import { formatUTCMinutes, sunriseSunset } from '../model/sunTimes.js';
import { getDateUTC } from '../shell/analysisTime.js';
import { state } from '../state/state.js';
import { shownUnits } from '../themes/unitChoice.js';
import { notifyLocationListeners } from './locationEvents.js';
import { isResolvedLocation } from './locationRecord.js';

/** The path selection of the settings: "Short path", "Long path" or "Compare both" (default short). */
export function currentPathMode(settings = state.settings) {
  const value = settings?.path_mode;
  return PATH_MODE_CHOICES.includes(value) ? value : 'Short path';
}

/** A bearing in degrees with `decimals` decimals; a value that rounds up to 360 reads as 0. */
function bearingText(bearing, decimals) {
  const text = bearing.toFixed(decimals);
  return Number(text) >= 360 ? (0).toFixed(decimals) : text;
}

/**
 * Route summary values for two resolved records and a path selection: {distance, distanceHint,
 * bearing, bearingHint} as display texts (statute miles or km by `units`, degrees true); null unless
 * both are resolved.
 */
export function routeSummaryValues(origin, destination, pathMode, units = 'imperial') {
  if (!isResolvedLocation(origin) || !isResolvedLocation(destination)) return null;
  const unitWord = units === 'metric' ? 'kilometres' : 'statute miles';
  const short = greatCircle(origin, destination);
  const long = longPath(short);
  if (pathMode === 'Compare both') {
    return {
      distance: `SP ${distanceValue(short.distance, units).toFixed(0)} / LP ${distanceValue(long.distance, units).toFixed(0)}`,
      distanceHint: `short / long · ${unitWord}`,
      bearing: `SP ${bearingText(short.bearing, 0)}° / LP ${bearingText(long.bearing, 0)}°`,
      bearingHint: 'short / long initial bearings',
    };
  }
  const isLong = pathMode === 'Long path';
  const path = isLong ? long : short;
  const kind = isLong ? 'long' : 'short';
  return {
    distance: distanceValue(path.distance, units).toFixed(0),
    distanceHint: `${kind} path · ${unitWord}`,
    bearing: `${bearingText(path.bearing, 1)}° ${cardinal(path.bearing)}`,
    bearingHint: `${kind}-path initial bearing`,
  };
}

/** Sunrise and sunset at a resolved record on the UTC day of `ms`, as "HH:MM / HH:MM UTC" (or all day). */
export function sunTimesText(record, ms) {
  const times = sunriseSunset(ms, record.latitude, record.longitude);
  if (times.always === 'day') return 'Sun up all day';
  if (times.always === 'night') return 'Sun down all day';
  return `${formatUTCMinutes(times.sunrise)} / ${formatUTCMinutes(times.sunset)} UTC`;
}

function endpointText(record) {
  return isResolvedLocation(record) ? record.grid || `${record.latitude.toFixed(2)}, ${record.longitude.toFixed(2)}` : '—';
}

/** Redraws the route summary (container routeSummary) and tells the overview to redraw. */
export function updateRouteGeometry() {
  const box = $('routeSummary');
  if (box) {
    const values = routeSummaryValues(state.origin, state.destination, currentPathMode(), shownUnits());
    const stat = (id, label, value, hint) =>
      `<div class="route-stat"><span class="route-stat-label">${label}</span>` +
      `<strong class="route-stat-value" id="${id}">${esc(value)}</strong>` +
      `<span class="hint" id="${id}Hint">${esc(hint)}</span></div>`;
    const day = getDateUTC().getTime();
    const sunHint = 'sunrise / sunset, analysis day';
    box.innerHTML = values
      ? `<div class="route-stats">${stat('routeDistance', 'Distance', values.distance, values.distanceHint)}` +
        `${stat('routeBearing', 'Bearing', values.bearing, values.bearingHint)}` +
        `${stat('routeSunOrigin', 'Sun at origin', sunTimesText(state.origin, day), sunHint)}` +
        `${stat('routeSunDx', 'Sun at DX', sunTimesText(state.destination, day), sunHint)}</div>` +
        `<p class="hint route-ends">${esc(endpointText(state.origin))} → ${esc(endpointText(state.destination))} · ${esc(currentPathMode())}</p>`
      : '<p class="empty">Resolve both endpoints to see the distance and bearing.</p>';
  }
  notifyLocationListeners('route');
}
