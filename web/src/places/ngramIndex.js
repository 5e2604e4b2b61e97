// An n-gram index over the place aliases, built in chunks of records. A normalized query can only
// occur inside an alias if every one of its trigrams occurs in that alias, so the records listed
// under all of them are a superset of the matches; each is then checked with the exact alias match.
// A two-character query is answered by the index alone: besides every bigram, it lists the bigrams
// that begin an alias and the aliases that are a bigram, which are exactly the 100/72/45 tiers of
// the alias match. N-grams never span the "|" between aliases or any character outside the
// normalized alphabet, because a normalized query cannot match across those either.
import { CITY, cityText } from './cityFields.js';

const SYMBOLS = 37; // a–z, 0–9 and the space
const BIGRAMS = SYMBOLS * SYMBOLS;
// Code ranges: a bigram anywhere, a bigram that begins an alias, an alias that is just a bigram,
// then every trigram.
const STARTING = BIGRAMS;
const WHOLE = 2 * BIGRAMS;
const TRIGRAMS = 3 * BIGRAMS;
/** Number of distinct n-gram codes. */
export const NGRAM_SLOTS = TRIGRAMS + SYMBOLS * BIGRAMS;
/** Most records in one chunk: local record numbers are stored as 16-bit values. */
export const MAX_CHUNK_RECORDS = 65536;

const SYMBOL_OF = new Int8Array(128).fill(-1);
for (let c = 0; c < 26; c += 1) SYMBOL_OF[97 + c] = c;
for (let d = 0; d < 10; d += 1) SYMBOL_OF[48 + d] = 26 + d;
SYMBOL_OF[32] = 36;

function symbolAt(text, k) {
  const ch = text.charCodeAt(k);
  return ch < 128 ? SYMBOL_OF[ch] : -1;
}

function visitOnce(code, id, stamp, visit) {
  if (stamp[code] !== id) {
    stamp[code] = id;
    visit(code);
  }
}

/**
 * Calls visit(code) once for every distinct n-gram code of an alias field (stamp[code] is set to id
 * to skip repeats); used by both build passes.
 */
function eachNgram(field, id, stamp, visit) {
  let prev1 = -1;
  let prev2 = -1;
  let aliasStart = 0;
  for (let k = 0; k < field.length; k += 1) {
    const s = symbolAt(field, k);
    if (s < 0) {
      prev1 = -1;
      prev2 = -1;
      if (field.charCodeAt(k) === 124) aliasStart = k + 1; // "|"
      continue;
    }
    if (prev1 >= 0) {
      const bigram = prev1 * SYMBOLS + s;
      visitOnce(bigram, id, stamp, visit);
      if (k - 1 === aliasStart) {
        visitOnce(STARTING + bigram, id, stamp, visit);
        if (k + 1 === field.length || field.charCodeAt(k + 1) === 124) visitOnce(WHOLE + bigram, id, stamp, visit);
      }
      if (prev2 >= 0) visitOnce(TRIGRAMS + prev2 * BIGRAMS + bigram, id, stamp, visit);
    }
    prev2 = prev1;
    prev1 = s;
  }
}

/** Scratch arrays for building chunks; reusable across the chunks of one record list. */
export function createBuildScratch() {
  return { countStamp: new Int32Array(NGRAM_SLOTS).fill(-1), fillStamp: new Int32Array(NGRAM_SLOTS).fill(-1) };
}

/**
 * Index of records start…end−1 (at most MAX_CHUNK_RECORDS): {start, end, offsets, postings}, where
 * postings[offsets[code] … offsets[code+1]−1] are the local numbers (record − start) of the records
 * whose place aliases hold n-gram `code`, ascending.
 */
export function buildNgramChunk(records, start, end, scratch = createBuildScratch()) {
  if (end - start > MAX_CHUNK_RECORDS) throw new RangeError('chunk too large');
  const offsets = new Uint32Array(NGRAM_SLOTS + 1);
  for (let i = start; i < end; i += 1) {
    eachNgram(cityText(records[i], CITY.PLACE_ALIASES), i, scratch.countStamp, (code) => {
      offsets[code + 1] += 1;
    });
  }
  for (let code = 0; code < NGRAM_SLOTS; code += 1) offsets[code + 1] += offsets[code];
  const postings = new Uint16Array(offsets[NGRAM_SLOTS]);
  const cursor = offsets.slice(0, NGRAM_SLOTS);
  for (let i = start; i < end; i += 1) {
    const local = i - start;
    eachNgram(cityText(records[i], CITY.PLACE_ALIASES), i, scratch.fillStamp, (code) => {
      postings[cursor[code]] = local;
      cursor[code] += 1;
    });
  }
  return { start, end, offsets, postings };
}

/** True when every character of the text is in the normalized alphabet. */
function indexable(query) {
  for (let k = 0; k < query.length; k += 1) if (symbolAt(query, k) < 0) return false;
  return true;
}

/**
 * How the index can answer a place query: {pair} (the bigram code) for two characters, {trigrams}
 * (distinct codes) for more, or null when it cannot (shorter query, or a character outside the
 * normalized alphabet), so the caller scans instead.
 */
export function queryNgrams(query) {
  if (typeof query !== 'string' || query.length < 2 || !indexable(query)) return null;
  if (query.length === 2) return { pair: symbolAt(query, 0) * SYMBOLS + symbolAt(query, 1) };
  const codes = new Set();
  for (let k = 2; k < query.length; k += 1) {
    codes.add(TRIGRAMS + symbolAt(query, k - 2) * BIGRAMS + symbolAt(query, k - 1) * SYMBOLS + symbolAt(query, k));
  }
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

/**
 * Appends to `out` (a MatchList) every record of a chunk whose place aliases hold the two-character
 * query coded `pair`, scored 100 when an alias is the pair, 72 when one starts with it, else 45.
 * `marks` is a scratch {array: Uint32Array(chunk size), generation}.
 */
export function chunkPairMatches(chunk, pair, marks, out) {
  const { offsets, postings, start } = chunk;
  const gen = nextGeneration(marks, 2);
  const mark = marks.array;
  // Every whole-alias pair also starts an alias, so the later write leaves the higher tier.
  for (let p = offsets[STARTING + pair]; p < offsets[STARTING + pair + 1]; p += 1) mark[postings[p]] = gen;
  for (let p = offsets[WHOLE + pair]; p < offsets[WHOLE + pair + 1]; p += 1) mark[postings[p]] = gen + 1;
  const from = offsets[pair];
  const to = offsets[pair + 1];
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
 * a superset of the records whose aliases contain the query. `marks` as for chunkPairMatches.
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
