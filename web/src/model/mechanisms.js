// The path layer of the model: which propagation mechanisms can carry a band over a distance at an
// instant, and how favoured each is under the season and the solar and geomagnetic indices.
//
// The work is split by what it depends on, because an analysis asks the same band and distance about
// many instants (the analysis time, its 24 hours, the four seasons): pathBases() works out, once per
// band, distance and solar indices, the base score of every mechanism that can apply; winnerAt() then
// only picks the day or night base, the season's factor and the gray-line bonus for one sky.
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

const GROUND = 'Ground wave';
const NVIS = 'NVIS / regional skywave';
const F2 = 'F2-layer skywave';
const ES = 'Sporadic E';
const TROPO = 'Tropo / troposcatter';
const METEOR = 'Meteor scatter';
const NONE = 'No favored modeled mechanism';
// Mechanisms in the order they are tried, with the height (km) of the layer that reflects them.
const MECHANISMS = [
  [GROUND, 1], [NVIS, 250], [F2, 300], [ES, 110], [TROPO, 1], [METEOR, 100], [NONE, 300],
];
const SEASONS = ['Winter', 'Spring', 'Summer', 'Autumn'];

const EXPLANATIONS = {
  [GROUND]: 'Conservative ground-wave estimate.',
  [NVIS]: 'High-angle regional path; D-layer absorption and critical frequency are simplified.',
  [ES]: 'Seasonal opportunity; use current beacon, cluster, and on-air evidence where available.',
  [TROPO]:
    'Terrain, clutter, and horizon blockage are represented by the entered path assumptions; current tropo conditions are not automatically modeled.',
  [METEOR]: 'Represents weak-signal meteor-scatter opportunity; shower calendars and burst rates are not modeled.',
  [NONE]: 'The selected distance/band combination falls outside the strongest simplified model ranges.',
};
const GRAY_LINE_SENTENCE = ' Gray-line enhancement is possible.';
const gauss = (d, centre, spread) => Math.exp(-(((d - centre) / spread) ** 2));

// Seasonal factor of every mechanism, by band and season, read from the seasonal table once.
const FACTORS = {};
for (const band of Object.keys(BAND_CONSTANTS)) {
  FACTORS[band] = {};
  for (const season of SEASONS) {
    FACTORS[band][season] = MECHANISMS.map(([mechanism]) => seasonalMultiplier(band, season, mechanism).factor);
  }
}
const FACTOR = Object.fromEntries(MECHANISMS.map(([mechanism], i) => [mechanism, i]));

// Sporadic-E season by calendar month in both hemispheres: main peak May–July, a small one Dec–Jan.
function _esMonthBonus(month) {
  if (month >= 5 && month <= 7) return 18;
  if (month === 12 || month === 1) return 6;
  return -13;
}

/**
 * What a band (text of BAND_ORDER) can do over `d` statute miles under solar indices {f107, kp, ap},
 * whatever the hour: the base score of each mechanism that applies (NaN where it does not), the
 * geomagnetic penalty and the gray-line bonus. Null for a band the model does not know.
 */
export function pathBases(band, d, indices) {
  if (!Object.hasOwn(BAND_CONSTANTS, band)) return null;
  const k = BAND_CONSTANTS[band];
  const { f107, kp, ap } = indices;
  const low = LOW_BANDS.has(band);
  const sensitivity = GEOMAGNETIC_FULL_BANDS.has(band) ? 1 : 0.65;
  const bases = {
    band,
    d,
    f107,
    geomagnetic: (Math.max(0, kp - 2) * 4 + Math.max(0, ap - 7) * 0.12) * sensitivity,
    grayLine: GRAY_LINE_BANDS.has(band),
    factors: FACTORS[band],
    ground: d <= 1.5 * k.gw ? 72 * Math.exp(-((d / Math.max(1, k.gw)) ** 1.35)) : NaN,
    nvisDay: NaN,
    nvisNight: NaN,
    f2Day: NaN,
    f2Night: NaN,
    esShape: NaN,
    esBase: k.esBase,
    tropo: band === '6' && d <= 500,
    meteor: band === '6' && d >= 450 && d <= 1400 ? 36 + 8 * gauss(d, 850, 420) : NaN,
    geometry: [],
  };
  if (low && d >= 20 && d <= 650) {
    const shape = 0.55 + 0.45 * gauss(d, 250, 310);
    bases.nvisDay = k.nvisDay * shape;
    bases.nvisNight = k.nvisNight * shape;
  }
  if (d >= (low ? 180 : 350)) {
    const solar = clamp(42 + (f107 - k.minFlux) * 0.42, 12, 88);
    const distance = d < 600 ? 0.68 : d > 7500 ? clamp(1 - (d - 7500) / 8000, 0.45, 1) : 1;
    bases.f2Day = solar * F2_ILLUMINATION[band][0] * distance;
    bases.f2Night = solar * F2_ILLUMINATION[band][1] * distance;
  }
  if (k.esBase !== undefined && d >= 400 && d <= 2800) {
    const [optimum, spread] = d <= 1500 ? [1050, 650] : [2100, 700];
    bases.esShape = 0.55 + 0.45 * gauss(d, optimum, spread);
  }
  return bases;
}

// Mechanisms that need the regular E or F2 layer to reflect the band: they are gated by the path's MUF.
const IONOSPHERIC = new Set([NVIS, F2]);
/** The gate of a band the path's ionosphere carries in full (see mufGate in pathMuf.js). */
export const OPEN_GATE = Object.freeze({ open: true, closed: false, factor: 1 });

/** True for a mechanism that the path's MUF gates. */
export function isIonospheric(mechanism) {
  return IONOSPHERIC.has(mechanism);
}

/**
 * Calls visit(mechanism number, score) for every mechanism that applies to prepared bases (see
 * pathBases) under a sky (see skyAt), in the order they are tried. Under a gate that is not open, the
 * ionospheric mechanisms score 0 above the MUF (closed) and are scaled by the probability between.
 */
function _eachScore(bases, sky, visit, gate = OPEN_GATE) {
  const factors = bases.factors[sky.season];
  const penalty = bases.geomagnetic;
  const bonus = sky.gray && bases.grayLine ? 8 : 0;
  let any = false;
  const add = (i, base) => {
    any = true;
    visit(i, clamp(base * factors[i] - penalty + bonus, 0, 100));
  };
  if (!Number.isNaN(bases.ground)) add(FACTOR[GROUND], bases.ground);
  const gated = (i, base) => {
    if (gate.open) add(i, base);
    else {
      any = true;
      visit(i, gate.closed ? 0 : clamp(base * factors[i] - penalty + bonus, 0, 100) * gate.factor);
    }
  };
  if (!Number.isNaN(bases.nvisDay)) gated(FACTOR[NVIS], sky.day ? bases.nvisDay : bases.nvisNight);
  if (!Number.isNaN(bases.f2Day)) gated(FACTOR[F2], sky.day ? bases.f2Day : bases.f2Night);
  if (!Number.isNaN(bases.esShape)) add(FACTOR[ES], (bases.esBase + _esMonthBonus(sky.month)) * bases.esShape);
  if (bases.tropo) add(FACTOR[TROPO], 30 + (sky.season === 'Summer' ? 12 : 2) - bases.d / 35);
  if (!Number.isNaN(bases.meteor)) add(FACTOR[METEOR], bases.meteor);
  if (!any) add(FACTOR[NONE], 10);
}

/**
 * The winning mechanism of prepared bases under a sky and the band's MUF gate: {mechanism, height (km),
 * score 0–100, closed}. The highest score wins; on a tie the mechanism tried first. `closed` is true
 * when the winner is an ionospheric mechanism on a band above the path's MUF.
 */
export function winnerAt(bases, sky, gate = OPEN_GATE) {
  let best = -1;
  let bestScore = 0;
  _eachScore(
    bases,
    sky,
    (i, score) => {
      if (best < 0 || score > bestScore) {
        best = i;
        bestScore = score;
      }
    },
    gate,
  );
  const mechanism = MECHANISMS[best][0];
  return { mechanism, height: MECHANISMS[best][1], score: bestScore, closed: gate.closed && IONOSPHERIC.has(mechanism) };
}

// Take-off angle and hops over the bases' distance for a layer height; the same at every instant.
function _geometry(bases, height) {
  let entry = bases.geometry.find((g) => g.height === height);
  if (!entry) {
    entry = { height, ...requiredElevation(bases.d, height) };
    bases.geometry.push(entry);
  }
  return entry;
}

/** The explanation sentence of a mechanism on the bases' band under a sky (gray line included). */
function _explanationOf(bases, sky, mechanism) {
  const explanation =
    mechanism === F2
      ? `Uses F10.7=${bases.f107.toFixed(0)} sfu as a solar-cycle/ionization proxy; this is not a full VOACAP MUF calculation.`
      : EXPLANATIONS[mechanism];
  return sky.gray && bases.grayLine ? explanation + GRAY_LINE_SENTENCE : explanation;
}

/** The seasonal note "{season}: {note}" of a mechanism on the bases' band under a sky. */
function _seasonalNoteOf(bases, sky, mechanism) {
  return `${sky.season}: ${seasonalMultiplier(bases.band, sky.season, mechanism).note}`;
}

/**
 * A scored mechanism (see winnerAt) with its geometry, as {mechanism, score, elevation, hops}, and the
 * texts only a shown result needs as lazy properties `seasonal_note` and `explanation`.
 */
export function finishCandidate(bases, sky, scored) {
  const { elevation, hops } = _geometry(bases, scored.height);
  const { mechanism } = scored;
  let note = null;
  let explanation = null;
  return {
    mechanism,
    score: scored.score,
    closed: scored.closed === true,
    // The path's MUF record at the instant and whether the band is above it (set by the caller).
    muf: null,
    aboveMuf: false,
    elevation,
    hops,
    get seasonal_note() {
      note ??= _seasonalNoteOf(bases, sky, mechanism);
      return note;
    },
    get explanation() {
      explanation ??= _explanationOf(bases, sky, mechanism);
      return explanation;
    },
  };
}

// A finished candidate as a plain record, as the exported functions have always returned it.
function _plain(candidate) {
  const { mechanism, score, elevation, hops, seasonal_note, explanation } = candidate;
  return { mechanism, score, elevation, hops, seasonal_note, explanation };
}

/**
 * Every mechanism candidate that applies to a band over `d` miles under a sky (see skyAt) and solar
 * indices {f107, kp, ap}, in the order they are tried. Each is {mechanism, score 0–100, elevation°,
 * hops, seasonal_note, explanation}.
 */
export function mechanismCandidates(band, d, sky, indices) {
  const bases = pathBases(band, d, indices);
  if (!bases) return [];
  const list = [];
  _eachScore(bases, sky, (i, score) => {
    const [mechanism, height] = MECHANISMS[i];
    list.push(_plain(finishCandidate(bases, sky, { mechanism, height, score })));
  });
  return list;
}

/** The winning candidate of mechanismCandidates (highest score, the earlier on a tie), or null. */
export function bestCandidate(band, d, sky, indices) {
  const bases = pathBases(band, d, indices);
  return bases && _plain(finishCandidate(bases, sky, winnerAt(bases, sky)));
}

/** Score (0–100) and mechanism {score, mechanism} of the winner alone, as the hourly scan needs. */
export function bestScore(band, d, sky, indices) {
  const bases = pathBases(band, d, indices);
  if (!bases) return null;
  const { score, mechanism } = winnerAt(bases, sky);
  return { score, mechanism };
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
