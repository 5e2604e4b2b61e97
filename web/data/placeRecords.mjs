// Turns GeoNames rows into the records of the offline place database: 12 values each, in this order:
// name, ASCII name, country code, country name, division name, division code, latitude, longitude,
// population, place aliases, division aliases, country aliases (aliases normalized, "|"-separated).
import { normalizePlace } from '../src/places/normalizePlace.js';
import { isCities1000 } from './geonamesTable.mjs';
import { lookupDivision, uniqueNonEmpty } from './divisionNames.mjs';
import { lookupCountry } from './countryNames.mjs';

/** Place aliases of a row: its normalized name first, then its ASCII name and alternate names. */
export function placeAliases(row) {
  const names = [row.name, row.asciiName, ...row.alternateNames].map((text) => normalizePlace(text));
  // A bare number (a district number, a postcode) is not a name anyone searches a place by.
  return uniqueNonEmpty(names).filter((alias) => /[a-z]/.test(alias));
}

/** Degrees rounded to at most 5 decimals (GeoNames gives 5; this only guards the file format). */
function degrees(value) {
  return Math.round(value * 1e5) / 1e5;
}

/** One GeoNames row → database record (the 12-value list). */
export function placeRecord(row, { divisions, countries }) {
  const country = lookupCountry(countries, row.countryCode);
  const division = lookupDivision(divisions, row.countryCode, row.admin1Code);
  return [
    row.name,
    row.asciiName || row.name,
    row.countryCode,
    country.name,
    division.name,
    division.code,
    degrees(row.latitude),
    degrees(row.longitude),
    row.population,
    placeAliases(row).join('|'),
    division.aliases,
    country.aliases,
  ];
}

/** Rows → records of the cities1000 extract, ordered by country code and then GeoNames id. */
export function buildPlaceRecords(rows, lookups) {
  const kept = rows.filter(isCities1000);
  kept.sort((a, b) => {
    if (a.countryCode !== b.countryCode) return a.countryCode < b.countryCode ? -1 : 1;
    return a.geonameId - b.geonameId;
  });
  return kept.map((row) => placeRecord(row, lookups));
}
