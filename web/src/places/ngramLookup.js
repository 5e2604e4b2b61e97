// Looking up place queries in the n-gram index (ngramIndex.js): which records of a chunk can match,
// and for two- and three-character queries, how well each does.
import { BIGRAMS, STARTING, SYMBOLS, TRIGRAMS, WHOLE, symbolAt } from './ngramIndex.js';

/** True when every character of the text is in the normalized alphabet. */
function indexable(query) {
  for (let k = 0; k < query.length; k += 1) if (symbolAt(query, k) < 0) return false;
  return true;
}

/**
 * How the index can answer a place query: {short} for two or three characters (the query's own
 * bigram or trigram code), {trigrams} (distinct codes) for more, or null when it cannot (a shorter
 * query, or a character outside the normalized alphabet), so the caller scans instead.
 */
export function queryNgrams(query) {
  if (typeof query !== 'string' || query.length < 2 || !indexable(query)) return null;
  const trigram = (k) => symbolAt(query, k - 2) * BIGRAMS + symbolAt(query, k - 1) * SYMBOLS + symbolAt(query, k);
  if (query.length === 2) return { short: { pair: symbolAt(query, 0) * SYMBOLS + symbolAt(query, 1) } };
  if (query.length === 3) return { short: { trigram: trigram(2) } };
  const codes = new Set();
  for (let k = 2; k < query.length; k += 1) codes.add(TRIGRAMS + trigram(k));
  return { trigrams: [...codes] };
}

/** Posting lists shorter than this are not narrowed further; checking their records is cheaper. */
const SMALL_ENOUGH = 48;

function nextGeneration(marks, step) {
  marks.generation += step;
  return marks.generation;
}

/**
 * A growable list of (record number, alias-match score) pairs in typed arrays: on a heap that holds
 * the whole place database, ordinary arrays of tens of thousands of numbers are far slower to fill.
 */
export class MatchList {
  constructor(capacity = 256) {
    this.index = new Int32Array(capacity);
    this.score = new Uint8Array(capacity);
    this.length = 0;
  }

  /** Makes room for `more` further pairs. */
  reserve(more) {
    const need = this.length + more;
    if (need <= this.index.length) return;
    const size = Math.max(need, this.index.length * 2);
    const index = new Int32Array(size);
    const score = new Uint8Array(size);
    index.set(this.index.subarray(0, this.length));
    score.set(this.score.subarray(0, this.length));
    this.index = index;
    this.score = score;
  }

  /** Appends one pair: record number, score (0–100). */
  push(i, score) {
    this.reserve(1);
    this.index[this.length] = i;
    this.score[this.length] = score;
    this.length += 1;
  }
}

/** First position in a sorted list whose value is ≥ `value`. */
function lowerBound(list, value) {
  let lo = 0;
  let hi = list.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (list[mid] < value) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** Sets mark[local] = value for every local number listed under `trigram` in a sorted trigram list. */
function markTrigram(list, trigram, mark, value) {
  const end = lowerBound(list, (trigram + 1) * 65536);
  for (let p = lowerBound(list, trigram * 65536); p < end; p += 1) mark[list[p] & 0xffff] = value;
}

/**
 * Appends to `out` (a MatchList) every record of a chunk whose place aliases contain a two- or
 * three-character query (`short` from queryNgrams), scored 100 when an alias is the query, 72 when
 * one starts with it, else 45. `marks` is a scratch {array: Uint32Array(chunk size), generation}.
 */
export function chunkShortMatches(chunk, short, marks, out) {
  const { offsets, postings, start } = chunk;
  const gen = nextGeneration(marks, 2);
  const mark = marks.array;
  // Every whole alias also starts an alias, so the later write leaves the higher tier.
  let contains;
  if (short.pair !== undefined) {
    const { pair } = short;
    for (let p = offsets[STARTING + pair]; p < offsets[STARTING + pair + 1]; p += 1) mark[postings[p]] = gen;
    for (let p = offsets[WHOLE + pair]; p < offsets[WHOLE + pair + 1]; p += 1) mark[postings[p]] = gen + 1;
    contains = pair;
  } else {
    markTrigram(chunk.startingTrigrams, short.trigram, mark, gen);
    markTrigram(chunk.wholeTrigrams, short.trigram, mark, gen + 1);
    contains = TRIGRAMS + short.trigram;
  }
  const from = offsets[contains];
  const to = offsets[contains + 1];
  out.reserve(to - from);
  let length = out.length;
  for (let p = from; p < to; p += 1) {
    const local = postings[p];
    const m = mark[local];
    out.index[length] = start + local;
    out.score[length] = m === gen + 1 ? 100 : m === gen ? 72 : 45;
    length += 1;
  }
  out.length = length;
}

/**
 * Local record numbers (ascending, a Uint16Array) in a chunk that hold every trigram code of `codes`:
 * a superset of the records whose aliases contain the query. `marks` as for chunkShortMatches.
 */
export function chunkCandidates(chunk, codes, marks) {
  const { offsets, postings } = chunk;
  const lists = codes.map((code) => [offsets[code], offsets[code + 1]]);
  lists.sort((a, b) => a[1] - a[0] - (b[1] - b[0]));
  if (lists.length === 0 || lists[0][1] === lists[0][0]) return postings.subarray(0, 0);
  let candidates = postings.subarray(lists[0][0], lists[0][1]);
  for (let j = 1; j < lists.length && candidates.length > SMALL_ENOUGH; j += 1) {
    const gen = nextGeneration(marks, 1);
    const mark = marks.array;
    const [from, to] = lists[j];
    for (let p = from; p < to; p += 1) mark[postings[p]] = gen;
    candidates = candidates.filter((local) => mark[local] === gen);
  }
  return candidates;
}
