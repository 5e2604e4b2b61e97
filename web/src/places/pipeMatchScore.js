// How well a query matches one "|"-separated alias field of the place database.

/** Separator of the aliases in a field; never part of a normalized text. */
const SEPARATOR = '|';

/**
 * Match score of a normalized query against an alias field ("alias|alias|..."): 100 when one alias
 * equals the query, 72 when one starts with it, 45 when one contains it, else 0 (also for an empty
 * query or field, and for a match that only exists across a separator).
 */
export function pipeMatchScore(field, query) {
  if (typeof field !== 'string' || typeof query !== 'string' || !field || !query) return 0;
  let pos = field.indexOf(query);
  if (pos < 0) return 0;
  // Walk the occurrences rather than splitting the field: most fields are matched once, and this
  // runs for every candidate of every search.
  let best = 0;
  while (pos >= 0) {
    const aliasEnd = endOfAlias(field, pos);
    if (pos + query.length <= aliasEnd) {
      const atStart = pos === 0 || field.charCodeAt(pos - 1) === 124; // "|"
      if (atStart && pos + query.length === aliasEnd) return 100;
      best = Math.max(best, atStart ? 72 : 45);
    }
    pos = field.indexOf(query, pos + 1);
  }
  return best;
}

function endOfAlias(field, from) {
  const end = field.indexOf(SEPARATOR, from);
  return end < 0 ? field.length : end;
}
