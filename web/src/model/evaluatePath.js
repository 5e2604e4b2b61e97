// One path of the analysis: every band, with every station antenna that covers it, as band results.
import { BAND_FREQUENCIES, BAND_ORDER } from '../core/bands.js';
import { clamp } from '../core/numbers.js';
import { greatCircle, longPath, midpoint } from '../geo/greatCircle.js';
import { quality } from '../geo/grades.js';
import { instantMs, endpoint, solarIndices } from './modelInputs.js';
import { settingNumber, settingText } from './settingsFallback.js';
import { OPEN_GATE, finishCandidate, isIonospheric, pathBases, winnerAt } from './mechanisms.js';
import { mufGate, pathMufModel } from './pathMuf.js';
import { pathWeighting, pathScore } from './pathScore.js';
import { skyAt } from './sky.js';
import { daySkies, scanBases, solarSourceLabel } from './windowScan.js';
import { modeBonus } from './linkTerms.js';
import { adjustmentDb, advancedSettingsParts, dxAntennaFor, dxAntennaPart } from './advancedAdjustment.js';
import { stationTerms } from './stationTerms.js';

// Each dB of link margin moves the 0–100 path score by this many points.
const LINK_WEIGHT = 1.35;
// A band above the path's MUF scores at most this, whatever the station, and is graded Closed.
const CLOSED_MAX_SCORE = 5;
const CLOSED = 'Closed';
const HOUR_MS = 3600000;
const DAY_MS = 24 * HOUR_MS;
const GROUND_WAVE = 'Ground wave';

/**
 * Everything of an analysis that no instant changes: validated endpoints, both path geometries, the
 * solar indices and their texts, the settings' weighting and adjustments, the far station's antenna
 * per band, each station antenna's terms, and each band's mechanism bases per path (all worked out when
 * first needed and then kept). `inputs` is {origin, destination, antennas, settings, dxAntennaForBand?,
 * terrainProfile?}.
 */
export function prepareAnalysis(solar, inputs) {
  const given = inputs ?? {};
  const origin = endpoint(given.origin);
  const destination = endpoint(given.destination);
  const short = greatCircle(origin, destination);
  const settings = given.settings;
  const magnetic = settingText(settings, 'bearing_reference') === 'Magnetic';
  const declination = settingNumber(settings, 'magnetic_declination_deg');
  const indices = solarIndices(solar);
  const { f107, kp, ap } = indices;
  const solarSource = String(solar?.source ?? '');
  const path = (pathType, geometry) => ({
    pathType,
    distance: geometry.distance,
    bearing: geometry.bearing,
    displayBearing: magnetic ? (((geometry.bearing - declination) % 360) + 360) % 360 : geometry.bearing,
    reference: magnetic ? 'Magnetic' : 'True',
    assumptionsPrefix: `Relative planning score; not a guaranteed signal report. Path selection: ${pathType}. `,
    bases: new Map(),
    muf: null,
    mufAt: new Map(),
    mufDays: new Map(),
  });
  const stations = (Array.isArray(given.antennas) ? given.antennas : []).map((a) => stationTerms(a, given.terrainProfile));
  const inBand = new Map();
  const dx = new Map();
  return {
    origin,
    destination,
    mid: midpoint(origin, destination),
    paths: { 'Short path': path('Short path', short), 'Long path': path('Long path', longPath(short)) },
    indices,
    sourceLabel: solarSourceLabel(solar),
    solarPrefix: `F10.7 ${f107.toFixed(0)} sfu, Kp ${kp.toFixed(1)}, Ap ${ap.toFixed(0)}; ${solarSource}.`,
    weighting: pathWeighting(settings),
    advancedParts: advancedSettingsParts(settings),
    // Off only to reproduce the scores of the model without the ionosphere (comparisons and hand checks).
    gateOn: given.mufGate !== false,
    /** The station antennas (see stationTerms) that cover a band, in library order. */
    stationsFor(band) {
      if (!inBand.has(band)) inBand.set(band, stations.filter((s) => s.covers(band)));
      return inBand.get(band);
    },
    /** The far station's antenna on a band as a contribution {db, note}. */
    dxPart(band) {
      if (!dx.has(band)) dx.set(band, dxAntennaPart(dxAntennaFor(given, band)));
      return dx.get(band);
    },
    /** The path's MUF record (see pathMufModel) at an instant (epoch ms), worked out once per instant. */
    mufAt(pathRecord, ms) {
      let muf = pathRecord.mufAt.get(ms);
      if (!muf) {
        pathRecord.muf ??= pathMufModel(origin, pathRecord.bearing, pathRecord.distance, f107);
        muf = pathRecord.muf.at(ms);
        pathRecord.mufAt.set(ms, muf);
      }
      return muf;
    },
    /** The path's MUF records at the 24 whole hours of the UTC day that holds `ms`. */
    mufDay(pathRecord, ms) {
      const start = Math.floor(ms / DAY_MS) * DAY_MS;
      let day = pathRecord.mufDays.get(start);
      if (!day) {
        day = [];
        for (let h = 0; h < 24; h++) day.push(this.mufAt(pathRecord, start + h * HOUR_MS));
        pathRecord.mufDays.set(start, day);
      }
      return day;
    },
    /** A band's MUF gate at each hour of the UTC day that holds `ms` (null with the gate off). */
    gatesFor(pathRecord, band, ms) {
      if (!this.gateOn) return null;
      const f = BAND_FREQUENCIES[band];
      return this.mufDay(pathRecord, ms).map((muf) => mufGate(f, muf));
    },
    /** Mechanism bases (see pathBases) of a band on a path record of `paths`. */
    basesFor(pathRecord, band) {
      let bases = pathRecord.bases.get(band);
      if (!bases) {
        bases = pathBases(band, pathRecord.distance, indices);
        pathRecord.bases.set(band, bases);
      }
      return bases;
    },
  };
}

/**
 * The sky at an instant (epoch ms) over a prepared analysis, and, when `withDay` is true, the skies of
 * its 24 hours that the window scan needs: {ms, sky, day}.
 */
export function prepareInstant(analysis, ms, withDay = true) {
  const { origin, destination, mid } = analysis;
  return { ms, sky: skyAt(ms, origin, destination, mid), day: withDay ? daySkies(ms, origin, destination, mid) : null };
}

/**
 * The link of one station on a band and path for a finished candidate: every number of a band result,
 * {G, P, H, powerAtAntenna, eirp, advanced, score}. `notes`, when an array, receives the notes of the
 * advanced adjustment.
 */
export function stationLink(analysis, station, band, pathRecord, candidate, score0, M, notes = null) {
  const t = station.band(band);
  const G = t.G;
  const P = station.pointing(pathRecord.bearing);
  const H = t.H(candidate.elevation);
  const groundCounts = station.groundAlways || candidate.mechanism === GROUND_WAVE;
  const advanced = adjustmentDb(analysis.advancedParts, analysis.dxPart(band), station.profileHorizon, groundCounts, candidate.elevation, notes);
  const link = G + P + H + station.powerTerm - t.L + M + advanced;
  return {
    G,
    P,
    H,
    powerAtAntenna: t.powerAtAntenna,
    eirp: t.eirpBase + G + P + H,
    advanced,
    score: clamp(score0 + LINK_WEIGHT * link, 0, 100),
  };
}

/** The final score of a link: a band above the MUF is capped whatever the station adds. */
function _finalScore(candidate, link) {
  return candidate.closed ? Math.min(link.score, CLOSED_MAX_SCORE) : link.score;
}

/** A band result record from a station's link; `texts` gives best_window, seasonal_note, solar_note, assumptions. */
export function bandResult(station, band, pathRecord, candidate, link, texts) {
  const score = _finalScore(candidate, link);
  return {
    band,
    antenna: station.name,
    path_type: pathRecord.pathType,
    score,
    quality: candidate.closed ? CLOSED : quality(score),
    mechanism: candidate.mechanism,
    distance_miles: pathRecord.distance,
    azimuth_deg: pathRecord.bearing,
    display_bearing_deg: pathRecord.displayBearing,
    bearing_reference: pathRecord.reference,
    required_elevation_deg: candidate.elevation,
    estimated_hops: candidate.hops,
    estimated_gain_dbi: link.G,
    pattern_penalty_db: link.P,
    height_penalty_db: link.H,
    power_at_antenna_w: link.powerAtAntenna,
    eirp_dbw: link.eirp,
    advanced_adjustment_db: link.advanced,
    best_window: texts.best_window,
    seasonal_note: texts.seasonal_note,
    solar_note: texts.solar_note,
    assumptions: texts.assumptions,
    muf_mhz: candidate.muf.muf50,
    band_open: !candidate.aboveMuf,
  };
}

/**
 * The winning candidate (see finishCandidate) and path score of a band on a path at a prepared instant,
 * or null when no station antenna covers the band (nothing is worked out for it then). The candidate
 * also carries the path's MUF record `muf` at the instant; the band's MUF gate has been applied.
 */
export function bandCandidate(analysis, instant, pathRecord, band) {
  if (analysis.stationsFor(band).length === 0) return null;
  const bases = analysis.basesFor(pathRecord, band);
  const muf = analysis.mufAt(pathRecord, instant.ms);
  const gate = mufGate(BAND_FREQUENCIES[band], muf);
  const candidate = finishCandidate(bases, instant.sky, winnerAt(bases, instant.sky, analysis.gateOn ? gate : OPEN_GATE));
  candidate.muf = muf;
  candidate.aboveMuf = gate.closed && isIonospheric(candidate.mechanism);
  return { bases, candidate, score0: pathScore(candidate.score, instant.sky.midSun, analysis.weighting) };
}

/** The solar note of a candidate: the indices, the closed band's MUF when it is closed, the explanation. */
export function solarNote(analysis, candidate) {
  const closed = candidate.closed ? ` Band closed: above the path MUF (${candidate.muf.muf50.toFixed(1)} MHz).` : '';
  return `${analysis.solarPrefix}${closed} ${candidate.explanation}`;
}

/** Band results of one path ("Short path" or "Long path") at a prepared instant (see prepareInstant). */
export function evaluatePrepared(analysis, instant, pathType, mode) {
  const pathRecord = analysis.paths[pathType === 'Long path' ? 'Long path' : 'Short path'];
  const M = modeBonus(mode);
  const { origin, destination } = analysis;
  const results = [];
  for (const band of BAND_ORDER) {
    const found = bandCandidate(analysis, instant, pathRecord, band);
    if (!found) continue;
    const { bases, candidate, score0 } = found;
    const texts = {
      best_window: scanBases(bases, instant.day, analysis.weighting, origin, destination, analysis.sourceLabel, analysis.gatesFor(pathRecord, band, instant.ms)),
      seasonal_note: candidate.seasonal_note,
      solar_note: solarNote(analysis, candidate),
      assumptions: '',
    };
    for (const station of analysis.stationsFor(band)) {
      const notes = [];
      const link = stationLink(analysis, station, band, pathRecord, candidate, score0, M, notes);
      texts.assumptions = pathRecord.assumptionsPrefix + notes.join('; ');
      results.push(bandResult(station, band, pathRecord, candidate, link, texts));
    }
  }
  return results;
}

/**
 * Band results (band order, then antenna library order) for one path ("Short path" or "Long path") at an
 * instant (Date or epoch ms, UTC), in an operating mode, under a solar record. `inputs` is {origin,
 * destination (location records), antennas (antenna records), settings (key → value), dxAntennaForBand?
 * (band → {source, gain_dbi, loss_db}), terrainProfile? ({name, text}), mufGate? (false: leave bands
 * above the path's MUF unmarked and unscaled)}.
 */
export function evaluatePath(pathType, instant, mode, solar, inputs) {
  const analysis = prepareAnalysis(solar, inputs);
  return evaluatePrepared(analysis, prepareInstant(analysis, instantMs(instant)), pathType, mode);
}
