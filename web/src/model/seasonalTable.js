// Seasonal tendencies of each mechanism and band: a factor on the path score and a note for the operator.

const SPORADIC_E = {
  Summer: [1.25, 'Primary Sporadic-E season; strongest regional-to-medium-distance opportunity.'],
  Winter: [1.08, 'Secondary mid-winter Sporadic-E season; openings are less frequent.'],
  Spring: [0.82, 'Sporadic-E is possible but less favored than the main seasonal peaks.'],
  Autumn: [0.82, 'Sporadic-E is possible but less favored than the main seasonal peaks.'],
};
const WEATHER_SUMMER = [1.08, 'Warm-season inversions can help tropo; current tropospheric conditions are not automatically modeled.'];
const WEATHER_OTHER = [0.98, 'Mostly weather/event dependent rather than solar-cycle dependent.'];

const NOTE = {
  a: 'Long winter nights and lower atmospheric noise favor low-band paths.',
  b: 'Shoulder seasons are generally good, especially after dark.',
  c: 'Summer absorption, shorter nights, and static reduce low-band reliability.',
  d: 'Winter favors longer nighttime paths; daytime regional NVIS remains useful.',
  e: 'Daytime regional paths remain useful; nighttime absorption/noise may rise.',
  f: 'Usually dependable when the path is near or below the usable MUF.',
  g: 'Equinoctial ionization and balanced day/night paths often favor this band.',
  h: 'Winter daytime F2 can be strong when solar flux supports the band.',
  i: 'Equinoctial conditions favor higher-HF F2 paths.',
  j: 'Summer F2 may be less consistent; 10 m can gain Sporadic-E openings.',
  k: '6 m is event-driven; F2, Sporadic-E, meteor scatter, and tropo require separate treatment.',
  n: 'Broadly usable year-round; daily ionospheric conditions dominate.',
};

// [factor, note key] for Winter, Spring, Summer, Autumn, by group of bands.
const LOW = { Winter: [1.18, 'a'], Spring: [1.04, 'b'], Summer: [0.78, 'c'], Autumn: [1.04, 'b'] };
const MID_LOW = { Winter: [1.1, 'd'], Spring: [1, 'n'], Summer: [0.94, 'e'], Autumn: [1, 'n'] };
const MID = { Winter: [1.02, 'f'], Spring: [1.1, 'g'], Summer: [1.02, 'f'], Autumn: [1.1, 'g'] };
const HIGH = { Winter: [1.06, 'h'], Spring: [1.14, 'i'], Summer: [0.92, 'j'], Autumn: [1.14, 'i'] };
const SIX = { Winter: [0.85, 'k'], Spring: [0.85, 'k'], Summer: [0.85, 'k'], Autumn: [0.85, 'k'] };
const BY_BAND = { 160: LOW, 80: LOW, 60: MID_LOW, 40: MID_LOW, 30: MID, 20: MID, 17: HIGH, 15: HIGH, 12: HIGH, 10: HIGH, 6: SIX };

/**
 * Seasonal factor and note {factor, note} for a band, a season ("Winter", "Spring", "Summer", "Autumn")
 * and a mechanism name. Sporadic E, tropo and meteor scatter follow their own calendar on every band.
 */
export function seasonalMultiplier(band, season, mechanism) {
  let entry;
  if (mechanism === 'Sporadic E') entry = Object.hasOwn(SPORADIC_E, season) ? SPORADIC_E[season] : undefined;
  else if (mechanism === 'Tropo / troposcatter' || mechanism === 'Meteor scatter') {
    entry = season === 'Summer' ? WEATHER_SUMMER : WEATHER_OTHER;
  } else {
    const row = Object.hasOwn(BY_BAND, band) ? BY_BAND[band] : undefined;
    const cell = row && Object.hasOwn(row, season) ? row[season] : undefined;
    entry = cell && [cell[0], NOTE[cell[1]]];
  }
  return entry ? { factor: entry[0], note: entry[1] } : { factor: 1, note: '' };
}
