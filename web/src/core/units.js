// Units of length for what the page shows and writes: statute miles and feet, or kilometres and
// metres. The model works in miles and feet throughout; only the words and figures shown change. The
// choice is an interface choice (state.ui.units): "auto" follows the browser's locale.

/** Kilometres per statute mile and metres per foot (exact by definition). */
export const KM_PER_MILE = 1.609344;
export const M_PER_FOOT = 0.3048;

/** The interface choices, in menu order. */
export const UNIT_CHOICES = Object.freeze(['auto', 'imperial', 'metric']);

// Regions that use miles and feet day to day: the United States (with its territories), Liberia and
// Myanmar; the United Kingdom signs roads in miles but its radio amateurs give heights in metres.
const IMPERIAL_REGIONS = new Set(['US', 'LR', 'MM', 'PR', 'GU', 'VI', 'AS', 'MP', 'UM']);

/** "imperial" or "metric" for a BCP 47 locale ("en-US" → imperial, "de-DE" → metric, "en" → imperial). */
export function localeUnits(locale) {
  const text = String(locale ?? '').trim();
  if (!text) return 'imperial';
  const region = text.split(/[-_]/).slice(1).find((part) => /^[A-Za-z]{2}$/.test(part));
  // A bare "en" is the US English default of most browsers.
  if (!region) return /^en$/i.test(text) ? 'imperial' : 'metric';
  return IMPERIAL_REGIONS.has(region.toUpperCase()) ? 'imperial' : 'metric';
}

function browserLocale() {
  return typeof navigator === 'undefined' ? '' : navigator.language || '';
}

/** The unit system in force: the stored choice, or the locale's for "auto" or anything unknown. */
export function unitSystem(ui, locale = browserLocale()) {
  const choice = ui?.units;
  if (choice === 'imperial' || choice === 'metric') return choice;
  return localeUnits(locale);
}

function fixedOrDash(value, decimals) {
  return Number.isFinite(value) ? value.toFixed(decimals) : '—';
}

/** A distance given in statute miles, as "5406 mi" or "8700 km" (`long`: "miles"/"km"). */
export function distanceText(miles, system, decimals = 0, { long = false } = {}) {
  const n = typeof miles === 'number' ? miles : Number(miles);
  if (system === 'metric') return `${fixedOrDash(n * KM_PER_MILE, decimals)} km`;
  return `${fixedOrDash(n, decimals)} ${long ? 'miles' : 'mi'}`;
}

/** A distance in statute miles as a number in the system's unit. */
export function distanceValue(miles, system) {
  return system === 'metric' ? Number(miles) * KM_PER_MILE : Number(miles);
}

/** The distance unit's short name: "mi" or "km". */
export function distanceUnit(system) {
  return system === 'metric' ? 'km' : 'mi';
}

/** A height given in feet, as "20 ft" or "6.1 m". */
export function heightText(feet, system, decimals = 0) {
  const n = typeof feet === 'number' ? feet : Number(feet);
  if (system === 'metric') return `${fixedOrDash(n * M_PER_FOOT, Math.max(decimals, 1))} m`;
  return `${fixedOrDash(n, decimals)} ft`;
}
