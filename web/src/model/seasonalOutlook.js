// The whole analysis for one instant, and the four-season outlook of the same route.
import { BAND_ORDER } from '../core/bands.js';
import { instantMs } from './modelInputs.js';
import { bandCandidate, bandResult, evaluatePrepared, prepareAnalysis, prepareInstant, solarNote, stationLink } from './evaluatePath.js';
import { modeBonus } from './linkTerms.js';
import { resultSort } from './ordering.js';
import { daySkies, scanBases } from './windowScan.js';

// One afternoon instant in the middle of each calendar season: [label, month index].
export const SEASON_INSTANTS = [
  ['Winter', 0],
  ['Spring', 3],
  ['Summer', 6],
  ['Autumn', 9],
];
/** Day of the month and UTC hour at which each season is rated. */
export const SEASON_DAY = 15;
export const SEASON_HOUR_UTC = 18;

// The paths a selection asks for: "Long path", "Compare both", anything else the short path.
function _paths(pathSelection) {
  if (pathSelection === 'Compare both') return ['Short path', 'Long path'];
  return pathSelection === 'Long path' ? ['Long path'] : ['Short path'];
}

/**
 * A band result whose texts (best_window, seasonal_note, solar_note, assumptions) are worked out by
 * compute(key) when first read, then kept; assigning one simply stores it. They are ordinary
 * enumerable fields in their usual place, so a copy, a spread or JSON of the row holds them too.
 * The fields are written out one by one: a spread into a literal with accessors costs the engine
 * several times as much, more than the outlook saves.
 */
function _outlookRow(r, compute) {
  const texts = {};
  const read = (key) => {
    if (!Object.hasOwn(texts, key)) texts[key] = compute(key);
    return texts[key];
  };
  return {
    band: r.band,
    antenna: r.antenna,
    path_type: r.path_type,
    score: r.score,
    quality: r.quality,
    mechanism: r.mechanism,
    distance_miles: r.distance_miles,
    azimuth_deg: r.azimuth_deg,
    display_bearing_deg: r.display_bearing_deg,
    bearing_reference: r.bearing_reference,
    required_elevation_deg: r.required_elevation_deg,
    estimated_hops: r.estimated_hops,
    estimated_gain_dbi: r.estimated_gain_dbi,
    pattern_penalty_db: r.pattern_penalty_db,
    height_penalty_db: r.height_penalty_db,
    power_at_antenna_w: r.power_at_antenna_w,
    eirp_dbw: r.eirp_dbw,
    advanced_adjustment_db: r.advanced_adjustment_db,
    get best_window() {
      return read('best_window');
    },
    set best_window(value) {
      texts.best_window = value;
    },
    get seasonal_note() {
      return read('seasonal_note');
    },
    set seasonal_note(value) {
      texts.seasonal_note = value;
    },
    get solar_note() {
      return read('solar_note');
    },
    set solar_note(value) {
      texts.solar_note = value;
    },
    get assumptions() {
      return read('assumptions');
    },
    set assumptions(value) {
      texts.assumptions = value;
    },
    muf_mhz: r.muf_mhz,
    band_open: r.band_open,
  };
}

/**
 * One season's rows: for each band in band order and each selected path, the best result of the
 * antennas that cover it (the first in library order on a tie). The cards and the report read the
 * numbers and names only, so a row's window text and notes are worked out only if something reads them.
 */
function _seasonRows(analysis, ms, paths, mode) {
  const instant = prepareInstant(analysis, ms, false);
  const M = modeBonus(mode);
  const rows = [];
  for (const band of BAND_ORDER) {
    for (const pathType of paths) {
      const pathRecord = analysis.paths[pathType];
      const found = bandCandidate(analysis, instant, pathRecord, band);
      if (!found) continue;
      const { bases, candidate, score0 } = found;
      let best = null;
      let bestLink = null;
      for (const station of analysis.stationsFor(band)) {
        const link = stationLink(analysis, station, band, pathRecord, candidate, score0, M);
        if (!best || link.score > bestLink.score) {
          best = station;
          bestLink = link;
        }
      }
      const compute = (key) => {
        if (key === 'best_window') {
          instant.day ??= daySkies(ms, analysis.origin, analysis.destination, analysis.mid);
          const gates = analysis.gatesFor(pathRecord, band, ms);
          return scanBases(bases, instant.day, analysis.weighting, analysis.origin, analysis.destination, analysis.sourceLabel, gates);
        }
        if (key === 'seasonal_note') return candidate.seasonal_note;
        if (key === 'solar_note') return solarNote(analysis, candidate);
        const notes = [];
        stationLink(analysis, best, band, pathRecord, candidate, score0, M, notes);
        return pathRecord.assumptionsPrefix + notes.join('; ');
      };
      rows.push(_outlookRow(bandResult(best, band, pathRecord, candidate, bestLink, {}), compute));
    }
  }
  return rows;
}

function _seasonInstants(year) {
  const y = Math.trunc(Number(year));
  return SEASON_INSTANTS.map(([season, month]) => [season, instantMs(Number.isFinite(y) ? Date.UTC(y, month, SEASON_DAY, SEASON_HOUR_UTC, 0, 0) : NaN)]);
}

function _outlook(analysis, year, mode, pathSelection) {
  const paths = _paths(pathSelection);
  const outlook = {};
  for (const [season, ms] of _seasonInstants(year)) outlook[season] = _seasonRows(analysis, ms, paths, mode);
  return outlook;
}

/**
 * The four-season outlook {Winter, Spring, Summer, Autumn} → band results for a year: 15 January, April,
 * July and October at 18:00 UTC, best result per band of each selected path, in band order (short path
 * before long within a band). Same mode, solar record and `inputs` as evaluatePath.
 */
export function buildSeasonal(year, mode, solar, pathSelection, inputs) {
  _seasonInstants(year);
  return _outlook(prepareAnalysis(solar, inputs), year, mode, pathSelection);
}

/**
 * The full analysis for the analysis instant: {results, seasonal}, where results are the band results
 * of every selected path sorted by resultSort and seasonal is buildSeasonal for the instant's UTC year.
 */
export function computeAnalysis(instant, mode, solar, pathSelection, inputs) {
  const ms = instantMs(instant);
  const analysis = prepareAnalysis(solar, inputs);
  const prepared = prepareInstant(analysis, ms);
  const results = _paths(pathSelection).flatMap((path) => evaluatePrepared(analysis, prepared, path, mode));
  results.sort(resultSort);
  return { results, seasonal: _outlook(analysis, new Date(ms).getUTCFullYear(), mode, pathSelection) };
}
