// Scoring and ranking of place records against query variants. The indexed search and the plain
// full scan both rank through these functions, so they cannot drift apart.
import { CITY, cityPopulation, cityText } from './cityFields.js';
import { pipeMatchScore } from './pipeMatchScore.js';

/** Largest population bonus (points); reached near 31.6 million inhabitants. */
const MAX_POPULATION_BONUS = 18;

/** Score bonus (points) for a population (persons): 2.4 per decade, at most 18. */
export function populationBonus(population) {
  return Math.min(MAX_POPULATION_BONUS, 2.4 * Math.log10(Math.max(1, population)));
}

/**
 * The points qualifiers add (0 without qualifiers, −1 when they reject the record), from two alias
 * matches: `division` of qualifier 1 against the division aliases and `country` of qualifier 2 (or,
 * with one qualifier, of qualifier 1) against the country aliases. One qualifier may name either;
 * two name the division and then the country.
 */
export function qualifierPoints(variant, division, country) {
  if (!variant[1]) return 0;
  if (variant[2]) return division && country ? 0.45 * division + 0.55 * country : -1;
  const either = Math.max(division, country);
  return either ? 0.55 * either : -1;
}

/** The points the qualifiers of a variant [place, q1, q2] add to a record (see qualifierPoints). */
export function qualifierScore(record, variant) {
  if (!variant[1]) return 0;
  const division = pipeMatchScore(cityText(record, CITY.DIVISION_ALIASES), variant[1]);
  const country = pipeMatchScore(cityText(record, CITY.COUNTRY_ALIASES), variant[2] || variant[1]);
  return qualifierPoints(variant, division, country);
}

/** A record's total score (points) from its place match, qualifier points and population bonus; 0 if rejected. */
export function totalScore(placeScore, qualifiers, bonus) {
  return qualifiers < 0 ? 0 : placeScore + qualifiers + bonus;
}

/**
 * Total score (points) of a record for one variant whose place already scored `placeScore` against
 * the record's place aliases; 0 when a qualifier rejects the record.
 */
export function variantScore(record, variant, placeScore) {
  return totalScore(placeScore, qualifierScore(record, variant), populationBonus(cityPopulation(record)));
}

/**
 * Keeps the best score per place identity in `best` (Map identity → entry). A tie between two rows
 * of the same identity goes to the earlier row, so the outcome never depends on the scan order.
 */
export function keepBest(best, identity, record, index, score) {
  const held = best.get(identity);
  if (held && (held.score > score || (held.score === score && held.index < index))) return;
  best.set(identity, { record, index, score });
}

let collator = null;

/** Locale-aware comparison of place names (created on first use). */
function compareNames(a, b) {
  collator ??= new Intl.Collator();
  return collator.compare(a, b);
}

/**
 * Ranking order: higher score, then larger population, then place name in locale order, then the
 * earlier row of the database (so the order is total and repeatable).
 */
export function compareCandidates(a, b) {
  return (
    b.score - a.score ||
    cityPopulation(b.record) - cityPopulation(a.record) ||
    compareNames(cityText(a.record, CITY.NAME), cityText(b.record, CITY.NAME)) ||
    a.index - b.index
  );
}

/** A search limit as a whole number ≥ 0 (30 when not a number). */
export function searchLimit(limit) {
  const n = Number(limit);
  return Number.isFinite(n) ? Math.max(0, Math.floor(n)) : 30;
}

/** Entries → the public candidates {record, score}. */
export function asCandidates(entries) {
  return entries.map(({ record, score }) => ({ record, score }));
}
