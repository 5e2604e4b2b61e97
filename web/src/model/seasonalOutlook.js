// The whole analysis for one instant, and the four-season outlook of the same route.
import { instantMs } from './modelInputs.js';
import { prepareInstant, evaluatePrepared } from './evaluatePath.js';
import { resultSort, bestByBand, bandIndex } from './ordering.js';

// One afternoon instant in the middle of each calendar season: [label, month index].
const SEASON_INSTANTS = [
  ['Winter', 0],
  ['Spring', 3],
  ['Summer', 6],
  ['Autumn', 9],
];
const SEASON_DAY = 15;
const SEASON_HOUR_UTC = 18;

// The paths a selection asks for: "Long path", "Compare both", anything else the short path.
function _paths(pathSelection) {
  if (pathSelection === 'Compare both') return ['Short path', 'Long path'];
  return pathSelection === 'Long path' ? ['Long path'] : ['Short path'];
}

/**
 * The four-season outlook {Winter, Spring, Summer, Autumn} → band results for a year: 15 January, April,
 * July and October at 18:00 UTC, best result per band of each selected path, in band order (short path
 * before long within a band). Same mode, solar record and `inputs` as evaluatePath.
 */
export function buildSeasonal(year, mode, solar, pathSelection, inputs) {
  const y = Math.trunc(Number(year));
  const outlook = {};
  for (const [season, month] of SEASON_INSTANTS) {
    const ms = instantMs(Number.isFinite(y) ? Date.UTC(y, month, SEASON_DAY, SEASON_HOUR_UTC, 0, 0) : NaN);
    const prepared = prepareInstant(ms, solar, inputs);
    const merged = _paths(pathSelection).flatMap((path) => bestByBand(evaluatePrepared(prepared, path, mode)));
    outlook[season] = merged.sort((a, b) => bandIndex(a.band) - bandIndex(b.band));
  }
  return outlook;
}

/**
 * The full analysis for the analysis instant: {results, seasonal}, where results are the band results
 * of every selected path sorted by resultSort and seasonal is buildSeasonal for the instant's UTC year.
 */
export function computeAnalysis(instant, mode, solar, pathSelection, inputs) {
  const ms = instantMs(instant);
  const prepared = prepareInstant(ms, solar, inputs);
  const results = _paths(pathSelection).flatMap((path) => evaluatePrepared(prepared, path, mode));
  results.sort(resultSort);
  return { results, seasonal: buildSeasonal(new Date(ms).getUTCFullYear(), mode, solar, pathSelection, inputs) };
}
