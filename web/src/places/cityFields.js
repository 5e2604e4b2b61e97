// The offline place database as the page sees it: the record list loaded by cities.js before the main
// script, and safe readers for the fields of one record. The file is ours, but it is still read
// defensively: a damaged record reads as empty fields and simply never matches.

/** Index of each value in a place record (a list of 12 values). */
export const CITY = Object.freeze({
  NAME: 0,
  ASCII_NAME: 1,
  COUNTRY_CODE: 2,
  COUNTRY: 3,
  DIVISION: 4,
  DIVISION_CODE: 5,
  LATITUDE: 6,
  LONGITUDE: 7,
  POPULATION: 8,
  PLACE_ALIASES: 9,
  DIVISION_ALIASES: 10,
  COUNTRY_ALIASES: 11,
});

/** The record list of a database object (default: the page's ORVEX_CITY_DATA), or an empty list. */
export function cityRecords(data = globalThis.ORVEX_CITY_DATA) {
  return Array.isArray(data?.records) ? data.records : [];
}

/** A text value of a record ('' when the record or the value is missing or not text). */
export function cityText(record, index) {
  const value = Array.isArray(record) ? record[index] : undefined;
  return typeof value === 'string' ? value : '';
}

/** Population of a record (persons); 0 when missing or not a finite non-negative number. */
export function cityPopulation(record) {
  const value = Array.isArray(record) ? Number(record[CITY.POPULATION]) : NaN;
  return Number.isFinite(value) && value > 0 ? value : 0;
}

/**
 * Identity of a record for the search: country code, division code, latitude and longitude together.
 * Two rows of the database at the same spot in the same division count as one place.
 */
export function cityIdentity(record) {
  if (!Array.isArray(record)) return '';
  return `${cityText(record, CITY.COUNTRY_CODE)}|${cityText(record, CITY.DIVISION_CODE)}|${record[CITY.LATITUDE]}|${record[CITY.LONGITUDE]}`;
}
