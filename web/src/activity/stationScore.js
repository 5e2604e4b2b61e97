// The model's score for a heard station on its band, now: the same planning score the band analysis
// gives, with the station's position (grid, else its country's reference point) as the far end and the
// operator's antennas in scope. Positions are taken to their 4-character square and time to the
// quarter hour, so a few thousand heard stations cost a few hundred evaluations.
import { modelInputs } from '../analysis/analysisInputs.js';
import { selectedAnalysisAntennas } from '../antennas/analysisScope.js';
import { fieldValue } from '../core/dom.js';
import { latLonToMaidenhead, maidenheadToLatLon } from '../geo/maidenhead.js';
import { bandCandidate, prepareAnalysis, prepareInstant, stationLink } from '../model/evaluatePath.js';
import { modeBonus } from '../model/linkTerms.js';
import { state } from '../state/state.js';

const QUARTER_HOUR = 15 * 60000;
const CACHE_LIMIT = 4000;
let cache = new Map();
let cacheContext = '';

function context(st) {
  const o = st.origin;
  return [o?.latitude, o?.longitude, st.antennas.length, st.analysisAntenna, st.solar?.timestamp ?? st.solar?.f107, JSON.stringify(st.settings ?? {}).length].join('|');
}

/** Forgets every score (the home station, antennas, settings or solar record changed). */
export function clearScoreCache() {
  cache = new Map();
}

/**
 * The 0–100 score of the best antenna for a station at `square` (4- or 6-character locator) on `band`,
 * at `nowMs`; null without a home position, an antenna for the band, or a usable square.
 */
export function stationScore(square, band, nowMs = Date.now(), st = state) {
  const grid = String(square ?? '').slice(0, 4).toUpperCase();
  if (!grid || !band || !st.origin || !Number.isFinite(st.origin.latitude)) return null;
  const ctx = context(st);
  if (ctx !== cacheContext) {
    cacheContext = ctx;
    cache = new Map();
  }
  const bucket = Math.floor(nowMs / QUARTER_HOUR);
  const key = `${grid}|${band}|${bucket}`;
  if (cache.has(key)) return cache.get(key);
  let score = null;
  try {
    const [latitude, longitude] = maidenheadToLatLon(grid);
    const antennas = selectedAnalysisAntennas(st);
    const inputs = { ...modelInputs(antennas, st), destination: { latitude, longitude, grid } };
    const analysis = prepareAnalysis(st.solar, inputs);
    const instant = prepareInstant(analysis, bucket * QUARTER_HOUR, false);
    const pathRecord = analysis.paths['Short path'];
    const found = bandCandidate(analysis, instant, pathRecord, band);
    if (found) {
      const M = modeBonus(fieldValue('modeSelect') || 'SSB');
      for (const station of analysis.stationsFor(band)) {
        const link = stationLink(analysis, station, band, pathRecord, found.candidate, found.score0, M);
        if (score === null || link.score > score) score = link.score;
      }
    }
  } catch {
    score = null;
  }
  if (cache.size > CACHE_LIMIT) cache = new Map();
  cache.set(key, score);
  return score;
}

/** The square a row is scored at: its grid, else its country's reference point. */
export function scoringSquare(row) {
  if (row.grid) return row.grid;
  const c = row.country;
  return c && Number.isFinite(c.latitude) && Number.isFinite(c.longitude) ? latLonToMaidenhead(c.latitude, c.longitude) : '';
}
