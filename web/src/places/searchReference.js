// The offline search as a plain scan: every record against every query variant. It is the reference
// the indexed search must agree with, candidate for candidate, in tests and benchmarks.
import { CITY, cityIdentity, cityText } from './cityFields.js';
import { pipeMatchScore } from './pipeMatchScore.js';
import { asCandidates, compareCandidates, keepBest, searchLimit, variantScore } from './placeScore.js';
import { queryVariants } from './queryVariants.js';

/**
 * Ranked candidates {record, score} for a search text over a record list, by scanning every record
 * for every variant; at most `limit` of them (points, best first).
 */
export function searchOfflineCitiesFullScan(records, text, limit = 30) {
  if (!Array.isArray(records) || records.length === 0) return [];
  const best = new Map();
  for (const variant of queryVariants(text)) {
    const place = variant[0];
    for (let i = 0; i < records.length; i += 1) {
      const field = cityText(records[i], CITY.PLACE_ALIASES);
      // One substring test of the whole field turns away almost every record before any alias work.
      if (!field.includes(place)) continue;
      const placeScore = pipeMatchScore(field, place);
      if (!placeScore) continue;
      const score = variantScore(records[i], variant, placeScore);
      if (score) keepBest(best, cityIdentity(records[i]), records[i], i, score);
    }
  }
  return asCandidates([...best.values()].sort(compareCandidates).slice(0, searchLimit(limit)));
}
