// The analysis day hour by hour: the path's MUF, sunrise and sunset at both ends, and the best score
// of each band at each whole hour, for the band chart and the report.
import { BAND_ORDER } from '../core/bands.js';
import { instantMs } from './modelInputs.js';
import { bandCandidate, prepareAnalysis, prepareInstant, stationLink } from './evaluatePath.js';
import { modeBonus } from './linkTerms.js';
import { sunriseSunset } from './sunTimes.js';

const HOUR_MS = 3600000;
const DAY_MS = 24 * HOUR_MS;
const CLOSED_MAX_SCORE = 5;

function _paths(pathSelection) {
  if (pathSelection === 'Compare both') return ['Short path', 'Long path'];
  return pathSelection === 'Long path' ? ['Long path'] : ['Short path'];
}

function _sun(analysis, ms) {
  const { origin, destination } = analysis;
  return {
    origin: sunriseSunset(ms, origin.latitude, origin.longitude),
    destination: sunriseSunset(ms, destination.latitude, destination.longitude),
  };
}

/**
 * The ionosphere of a route on the UTC day of an instant: {dayStart (epoch ms), r12, sun {origin,
 * destination} (see sunriseSunset), paths: [{path_type, hours: 24 × {muf50, muf90, muf10, layer}}]}
 * for the paths of a selection ("Short path", "Long path", "Compare both"). `inputs` needs only
 * {origin, destination}.
 */
export function pathIonosphere(instant, solar, pathSelection, inputs) {
  const ms = instantMs(instant);
  const analysis = prepareAnalysis(solar, { origin: inputs?.origin, destination: inputs?.destination });
  const paths = _paths(pathSelection).map((pathType) => {
    const record = analysis.paths[pathType];
    return { path_type: pathType, hours: analysis.mufDay(record, ms) };
  });
  return { dayStart: Math.floor(ms / DAY_MS) * DAY_MS, r12: analysis.paths['Short path'].muf?.r12 ?? null, sun: _sun(analysis, ms), paths };
}

/**
 * The band chart of one path on the UTC day of an instant: {dayStart, hour (of the instant, fractional),
 * sun, muf (24 records as pathIonosphere), bands: [{band, cells: 24 × {score, quality, closed,
 * mechanism, antenna}}]} with, in each cell, the best result of the station antennas that cover the
 * band at that whole hour. Same mode, solar record and `inputs` as evaluatePath.
 */
export function hourlyBandGrid(instant, mode, solar, pathType, inputs) {
  const ms = instantMs(instant);
  const dayStart = Math.floor(ms / DAY_MS) * DAY_MS;
  const analysis = prepareAnalysis(solar, inputs);
  const pathRecord = analysis.paths[pathType === 'Long path' ? 'Long path' : 'Short path'];
  const M = modeBonus(mode);
  const instants = [];
  for (let h = 0; h < 24; h++) instants.push(prepareInstant(analysis, dayStart + h * HOUR_MS, false));
  const bands = [];
  for (const band of BAND_ORDER) {
    const stations = analysis.stationsFor(band);
    if (stations.length === 0) continue;
    const cells = instants.map((at) => {
      const { candidate, score0 } = bandCandidate(analysis, at, pathRecord, band);
      let best = null;
      for (const station of stations) {
        const link = stationLink(analysis, station, band, pathRecord, candidate, score0, M);
        if (!best || link.score > best.score) best = { score: link.score, antenna: station.name };
      }
      const score = candidate.closed ? Math.min(best.score, CLOSED_MAX_SCORE) : best.score;
      return { score, closed: candidate.closed, mechanism: candidate.mechanism, antenna: best.antenna };
    });
    bands.push({ band, cells });
  }
  return {
    dayStart,
    hour: (ms - dayStart) / HOUR_MS,
    path_type: pathRecord.pathType,
    sun: _sun(analysis, ms),
    muf: analysis.mufDay(pathRecord, ms),
    bands,
  };
}
