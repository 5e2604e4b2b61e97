// The path layer of the model: which propagation mechanisms can carry a band over a distance at an
// instant, and how favoured each is under the season and the solar and geomagnetic indices.
import { clamp } from '../core/numbers.js';
import { requiredElevation } from '../geo/hops.js';
import { instantMs, endpoint, solarIndices } from './modelInputs.js';
import { modelNum } from './settingsFallback.js';
import { seasonalMultiplier } from './seasonalTable.js';
import { skyAt } from './sky.js';

// Per band: ground-wave reach (miles), NVIS base by day and by night, minimum F10.7 for F2 (sfu), Es base.
const BAND_CONSTANTS = {
  160: { gw: 120, nvisDay: 18, nvisNight: 70, minFlux: 65 },
  80: { gw: 85, nvisDay: 46, nvisNight: 82, minFlux: 65 },
  60: { gw: 65, nvisDay: 76, nvisNight: 70, minFlux: 65 },
  40: { gw: 45, nvisDay: 78, nvisNight: 48, minFlux: 65 },
  30: { gw: 30, minFlux: 65 },
  20: { gw: 20, minFlux: 70 },
  17: { gw: 15, minFlux: 80 },
  15: { gw: 12, minFlux: 90, esBase: 25 },
  12: { gw: 10, minFlux: 105, esBase: 34 },
  10: { gw: 8, minFlux: 115, esBase: 50 },
  6: { gw: 6, minFlux: 175, esBase: 62 },
};
// F2 illumination factor [by day, by night].
const F2_ILLUMINATION = {
  160: [0.35, 1], 80: [0.35, 1], 60: [0.82, 0.95], 40: [0.82, 0.95], 30: [0.82, 0.95], 20: [1, 0.83],
  17: [1, 0.38], 15: [1, 0.38], 12: [1, 0.38], 10: [1, 0.38], 6: [1, 0.38],
};
const LOW_BANDS = new Set(['160', '80', '60', '40']);
const GRAY_LINE_BANDS = new Set(['160', '80', '60', '40', '30', '20']);
const GEOMAGNETIC_FULL_BANDS = new Set(['15', '12', '10', '6']);

const EXPLANATIONS = {
  'Ground wave': 'Conservative ground-wave estimate.',
  'NVIS / regional skywave': 'High-angle regional path; D-layer absorption and critical frequency are simplified.',
  'Sporadic E': 'Seasonal opportunity; use current beacon, cluster, and on-air evidence where available.',
  'Tropo / troposcatter':
    'Terrain, clutter, and horizon blockage are represented by the entered path assumptions; current tropo conditions are not automatically modeled.',
  'Meteor scatter': 'Represents weak-signal meteor-scatter opportunity; shower calendars and burst rates are not modeled.',
  'No favored modeled mechanism': 'The selected distance/band combination falls outside the strongest simplified model ranges.',
};
const F2 = 'F2-layer skywave';
const gauss = (d, centre, spread) => Math.exp(-(((d - centre) / spread) ** 2));

// Sporadic-E season by calendar month in both hemispheres: main peak May–July, a small one Dec–Jan.
function _esMonthBonus(month) {
  if (month >= 5 && month <= 7) return 18;
  if (month === 12 || month === 1) return 6;
  return -13;
}

// Scores of every mechanism that applies, in the order they are tried: [{mechanism, height, score}].
// Hop geometry and texts are left to _finish, which only the winner needs.
function _scored(band, d, sky, indices) {
  if (!Object.hasOwn(BAND_CONSTANTS, band)) return [];
  const k = BAND_CONSTANTS[band];
  const { f107, kp, ap } = indices;
  const sensitivity = GEOMAGNETIC_FULL_BANDS.has(band) ? 1 : 0.65;
  const geomagnetic = (Math.max(0, kp - 2) * 4 + Math.max(0, ap - 7) * 0.12) * sensitivity;
  const grayBonus = sky.gray && GRAY_LINE_BANDS.has(band) ? 8 : 0;
  const list = [];
  const add = (mechanism, base, height) => {
    const adjusted = base * seasonalMultiplier(band, sky.season, mechanism).factor - geomagnetic + grayBonus;
    list.push({ mechanism, height, score: clamp(adjusted, 0, 100) });
  };

  if (d <= 1.5 * k.gw) add('Ground wave', 72 * Math.exp(-((d / Math.max(1, k.gw)) ** 1.35)), 1);
  if (LOW_BANDS.has(band) && d >= 20 && d <= 650) {
    const base = sky.day ? k.nvisDay : k.nvisNight;
    add('NVIS / regional skywave', base * (0.55 + 0.45 * gauss(d, 250, 310)), 250);
  }
  if (d >= (LOW_BANDS.has(band) ? 180 : 350)) {
    const solar = clamp(42 + (f107 - k.minFlux) * 0.42, 12, 88);
    const illumination = F2_ILLUMINATION[band][sky.day ? 0 : 1];
    const distance = d < 600 ? 0.68 : d > 7500 ? clamp(1 - (d - 7500) / 8000, 0.45, 1) : 1;
    add(F2, solar * illumination * distance, 300);
  }
  if (k.esBase !== undefined && d >= 400 && d <= 2800) {
    const [optimum, spread] = d <= 1500 ? [1050, 650] : [2100, 700];
    add('Sporadic E', (k.esBase + _esMonthBonus(sky.month)) * (0.55 + 0.45 * gauss(d, optimum, spread)), 110);
  }
  if (band === '6' && d <= 500) add('Tropo / troposcatter', 30 + (sky.season === 'Summer' ? 12 : 2) - d / 35, 1);
  if (band === '6' && d >= 450 && d <= 1400) add('Meteor scatter', 36 + 8 * gauss(d, 850, 420), 100);
  if (list.length === 0) add('No favored modeled mechanism', 10, 300);
  return list;
}

// The highest score wins; on a tie the mechanism tried first.
function _winner(list) {
  let best = null;
  for (const candidate of list) if (!best || candidate.score > best.score) best = candidate;
  return best;
}

// A scored mechanism as a full candidate record: hop geometry, seasonal note and explanation.
function _finish(scored, band, d, sky, indices) {
  const { elevation, hops } = requiredElevation(d, scored.height);
  let explanation =
    scored.mechanism === F2
      ? `Uses F10.7=${indices.f107.toFixed(0)} sfu as a solar-cycle/ionization proxy; this is not a full VOACAP MUF calculation.`
      : EXPLANATIONS[scored.mechanism];
  if (sky.gray && GRAY_LINE_BANDS.has(band)) explanation += ' Gray-line enhancement is possible.';
  return {
    mechanism: scored.mechanism,
    score: scored.score,
    elevation,
    hops,
    seasonal_note: `${sky.season}: ${seasonalMultiplier(band, sky.season, scored.mechanism).note}`,
    explanation,
  };
}

/**
 * Every mechanism candidate that applies to a band over `d` miles under a sky (see skyAt) and solar
 * indices {f107, kp, ap}, in the order they are tried. Each is {mechanism, score 0–100, elevation°,
 * hops, seasonal_note, explanation}.
 */
export function mechanismCandidates(band, d, sky, indices) {
  return _scored(band, d, sky, indices).map((scored) => _finish(scored, band, d, sky, indices));
}

/** The winning candidate of mechanismCandidates (highest score, the earlier on a tie), or null. */
export function bestCandidate(band, d, sky, indices) {
  const best = _winner(_scored(band, d, sky, indices));
  return best && _finish(best, band, d, sky, indices);
}

/** Score (0–100) and mechanism {score, mechanism} of the winner alone, as the hourly scan needs. */
export function bestScore(band, d, sky, indices) {
  const best = _winner(_scored(band, d, sky, indices));
  return best && { score: best.score, mechanism: best.mechanism };
}

/**
 * The best mechanism candidate for a band (text of BAND_ORDER) over `distanceMiles` statute miles at an
 * instant (Date or epoch ms, UTC) between two location records, under a solar record ({f107, kp, ap};
 * missing indices read as 100 sfu, Kp 2, Ap 7). Null for a band the model does not know.
 */
export function propagationOpportunity(band, distanceMiles, instant, origin, destination, solar) {
  const o = endpoint(origin);
  const dest = endpoint(destination);
  const d = Math.max(0, modelNum(distanceMiles, 0));
  return bestCandidate(String(band), d, skyAt(instantMs(instant), o, dest), solarIndices(solar));
}
