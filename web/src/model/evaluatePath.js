// One path of the analysis: every band, with every station antenna that covers it, as band results.
import { BAND_ORDER } from '../core/bands.js';
import { clamp } from '../core/numbers.js';
import { greatCircle, longPath, midpoint } from '../geo/greatCircle.js';
import { quality } from '../geo/grades.js';
import { instantMs, endpoint, solarIndices } from './modelInputs.js';
import { modelNum, settingNumber, settingText } from './settingsFallback.js';
import { bestCandidate } from './mechanisms.js';
import { pathWeighting, pathScore } from './pathScore.js';
import { skyAt } from './sky.js';
import { daySkies, scanWindow, solarSourceLabel } from './windowScan.js';
import { estimatedGain, pointingTerm, elevationPenalty, antennaLoss, modeBonus } from './linkTerms.js';
import { advancedAdjustment, advancedSettingsParts } from './advancedAdjustment.js';

// Each dB of link margin moves the 0–100 path score by this many points.
const LINK_WEIGHT = 1.35;
const MIN_POWER_W = 0.001;
const REFERENCE_POWER_W = 100;

/**
 * Everything about an analysis instant that does not depend on the band or path: validated endpoints,
 * the short path, the sky now and at each hour of the day, the solar indices and the settings' weighting.
 * `inputs` is {origin, destination, antennas, settings, dxAntennaForBand?, terrainProfile?}.
 */
export function prepareInstant(instant, solar, inputs) {
  const origin = endpoint(inputs?.origin);
  const destination = endpoint(inputs?.destination);
  const ms = instantMs(instant);
  const mid = midpoint(origin, destination);
  return {
    origin,
    destination,
    short: greatCircle(origin, destination),
    sky: skyAt(ms, origin, destination, mid),
    day: daySkies(ms, origin, destination, mid),
    indices: solarIndices(solar),
    sourceLabel: solarSourceLabel(solar),
    solarSource: String(solar?.source ?? ''),
    weighting: pathWeighting(inputs?.settings),
    advancedParts: advancedSettingsParts(inputs?.settings),
    inputs: inputs ?? {},
  };
}

function _coversBand(antenna, band) {
  return Array.isArray(antenna?.bands) && antenna.bands.some((b) => String(b) === band);
}

function _bandResult(antenna, band, candidate, score0, common, mode, prepared) {
  const { bearing } = common;
  const G = estimatedGain(antenna, band);
  const P = pointingTerm(antenna, bearing);
  const H = elevationPenalty(antenna, band, candidate.elevation);
  const L = antennaLoss(antenna, band);
  const W = modelNum(antenna?.power_w, 100);
  const advanced = advancedAdjustment(antenna, band, candidate.mechanism, candidate.elevation, prepared.inputs, prepared.advancedParts);
  const powerAtAntenna = Math.max(MIN_POWER_W, W * 10 ** (-L / 10));
  const link = G + P + H + 10 * Math.log10(Math.max(MIN_POWER_W, W / REFERENCE_POWER_W)) - L + modeBonus(mode) + advanced.db;
  const score = clamp(score0 + LINK_WEIGHT * link, 0, 100);
  return {
    band,
    antenna: String(antenna?.name ?? ''),
    path_type: common.pathType,
    score,
    quality: quality(score),
    mechanism: candidate.mechanism,
    distance_miles: common.distance,
    azimuth_deg: bearing,
    display_bearing_deg: common.displayBearing,
    bearing_reference: common.reference,
    required_elevation_deg: candidate.elevation,
    estimated_hops: candidate.hops,
    estimated_gain_dbi: G,
    pattern_penalty_db: P,
    height_penalty_db: H,
    power_at_antenna_w: powerAtAntenna,
    eirp_dbw: 10 * Math.log10(powerAtAntenna) + G + P + H,
    advanced_adjustment_db: advanced.db,
    best_window: common.window,
    seasonal_note: candidate.seasonal_note,
    solar_note: `${common.solarPrefix} ${candidate.explanation}`,
    assumptions: `Relative planning score; not a guaranteed signal report. Path selection: ${common.pathType}. ${advanced.notes.join('; ')}`,
  };
}

/** Band results of one path ("Short path" or "Long path") from a prepared instant (see prepareInstant). */
export function evaluatePrepared(prepared, pathType, mode) {
  const long = pathType === 'Long path';
  const geometry = long ? longPath(prepared.short) : prepared.short;
  const settings = prepared.inputs.settings;
  const magnetic = settingText(settings, 'bearing_reference') === 'Magnetic';
  const declination = settingNumber(settings, 'magnetic_declination_deg');
  const { f107, kp, ap } = prepared.indices;
  const common = {
    pathType: long ? 'Long path' : 'Short path',
    distance: geometry.distance,
    bearing: geometry.bearing,
    displayBearing: magnetic ? (((geometry.bearing - declination) % 360) + 360) % 360 : geometry.bearing,
    reference: magnetic ? 'Magnetic' : 'True',
    solarPrefix: `F10.7 ${f107.toFixed(0)} sfu, Kp ${kp.toFixed(1)}, Ap ${ap.toFixed(0)}; ${prepared.solarSource}.`,
    window: '',
  };
  const antennas = Array.isArray(prepared.inputs.antennas) ? prepared.inputs.antennas : [];
  const results = [];
  for (const band of BAND_ORDER) {
    // A band no antenna covers has no result, so its mechanisms and window are not worked out at all.
    const inBand = antennas.filter((antenna) => _coversBand(antenna, band));
    if (inBand.length === 0) continue;
    const candidate = bestCandidate(band, geometry.distance, prepared.sky, prepared.indices);
    const { origin, destination } = prepared;
    common.window = scanWindow(band, geometry.distance, prepared.day, prepared.indices, prepared.weighting, origin, destination, prepared.sourceLabel);
    const score0 = pathScore(candidate.score, prepared.sky.midSun, prepared.weighting);
    for (const antenna of inBand) results.push(_bandResult(antenna, band, candidate, score0, common, mode, prepared));
  }
  return results;
}

/**
 * Band results (band order, then antenna library order) for one path ("Short path" or "Long path") at an
 * instant (Date or epoch ms, UTC), in an operating mode, under a solar record. `inputs` is {origin,
 * destination (location records), antennas (antenna records), settings (key → value), dxAntennaForBand?
 * (band → {source, gain_dbi, loss_db}), terrainProfile? ({name, text})}.
 */
export function evaluatePath(pathType, instant, mode, solar, inputs) {
  return evaluatePrepared(prepareInstant(instant, solar, inputs), pathType, mode);
}
